-- Free observations on a production file, accepted whatever the file's status.

-- Adds an observation (type OBSERVATION) to a file, with the section it is about, for any
-- logged-in user, locked files included.
CREATE OR REPLACE FUNCTION dbo.P_Ajouter_Commentaire(dossier_id integer, texte varchar, section varchar DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    IF dbo.F_User_Id() IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '50001', MESSAGE = 'Session non authentifiée.';
    END IF;
    IF char_length(trim(coalesce(P_Ajouter_Commentaire.texte, ''))) = 0 THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Commentaire vide.';
    END IF;
    INSERT INTO dbo.commentaires (dossier_id, type, section, texte, utilisateur_id)
    VALUES (P_Ajouter_Commentaire.dossier_id, 'OBSERVATION', dbo.F_Texte_Borne(P_Ajouter_Commentaire.section, 30, 'Section'),
            dbo.F_Texte_Borne(P_Ajouter_Commentaire.texte, 1000, 'Commentaire'), dbo.F_User_Id());
END;
$$;
GO
