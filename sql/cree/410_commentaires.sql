-- Free observations on a production file, accepted whatever the file's status.

-- Adds an observation (type OBSERVATION) to a file, with the section it is about, for any
-- logged-in user, locked files included.
CREATE OR REPLACE FUNCTION dbo.P_Ajouter_Commentaire(dossier_id integer, texte varchar, section varchar DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_texte   text;
    v_section text;
BEGIN
    IF dbo.F_User_Id() IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '50001', MESSAGE = 'Session non authentifiée.';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM dbo.dossiers_production d WHERE d.id = P_Ajouter_Commentaire.dossier_id) THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Dossier introuvable.';
    END IF;
    IF dbo.F_Longueur_Visible(P_Ajouter_Commentaire.texte) = 0 THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Commentaire vide.';
    END IF;
    v_texte := dbo.F_Texte_Saisi(P_Ajouter_Commentaire.texte, 'COMMENTAIRE', true);
    v_section := dbo.F_Texte_Saisi(P_Ajouter_Commentaire.section, 'SECTION');
    INSERT INTO dbo.commentaires (dossier_id, type, section, texte, utilisateur_id)
    VALUES (P_Ajouter_Commentaire.dossier_id, 'OBSERVATION', v_section, v_texte, dbo.F_User_Id());
END;
$$;
GO
