-- Validation circuit: the shift chief validates and transmits a file, management validates
-- it for good or returns it for correction, and may reopen a validated file. Each step
-- locks the file's row before testing its status, so simultaneous steps are served one
-- after the other and the second sees the status left by the first.

-- Locks a file's row for a status change and returns its status; refuses a missing file.
CREATE OR REPLACE FUNCTION dbo.F_Statut_Verrouille(dossier_id integer)
RETURNS varchar
LANGUAGE plpgsql
AS $$
DECLARE
    v_statut varchar;
BEGIN
    SELECT d.statut INTO v_statut
      FROM dbo.dossiers_production d
     WHERE d.id = F_Statut_Verrouille.dossier_id
       FOR NO KEY UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Dossier introuvable.';
    END IF;
    RETURN v_statut;
END;
$$;

-- The shift chief validates a file (right VALIDATION_CHEF): refused while blocking items
-- remain (50003, listed one per line), or while warnings are not confirmed (50005).
-- A non-blank comment is also kept as a VALIDATION comment.
CREATE OR REPLACE FUNCTION dbo.P_Valider_Chef(dossier_id integer, commentaire varchar DEFAULT NULL,
                                              confirmer_avertissements boolean DEFAULT false)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_id          integer := P_Valider_Chef.dossier_id;
    v_commentaire text;
    v_statut      varchar;
    v_bloquants   text;
BEGIN
    PERFORM dbo.P_Exiger_Droit('VALIDATION_CHEF');
    PERFORM dbo.P_Verrou_Dossier(v_id);
    v_commentaire := dbo.F_Texte_Saisi(P_Valider_Chef.commentaire, 'COMMENTAIRE');
    SELECT d.statut INTO v_statut FROM dbo.dossiers_production d WHERE d.id = v_id;
    IF v_statut NOT IN ('DRAFT', 'READY', 'RETURNED', 'REOPENED') THEN
        RAISE EXCEPTION USING ERRCODE = '50003',
            MESSAGE = 'Ce dossier ne peut pas être validé par le chef de poste dans son statut actuel.';
    END IF;

    SELECT string_agg(E'\r\n - ' || c.rubrique || ' : ' || c.message, '' ORDER BY c.ordre)
      INTO v_bloquants
      FROM dbo.F_Controle_Dossier(v_id) c
     WHERE c.niveau = 'BLOQUANT';
    IF v_bloquants IS NOT NULL THEN
        RAISE EXCEPTION USING ERRCODE = '50003', MESSAGE = 'Validation impossible :' || v_bloquants;
    END IF;
    IF P_Valider_Chef.confirmer_avertissements IS NOT TRUE
       AND EXISTS (SELECT 1 FROM dbo.F_Controle_Dossier(v_id) c WHERE c.niveau = 'AVERTISSEMENT') THEN
        RAISE EXCEPTION USING ERRCODE = '50005',
            MESSAGE = 'Des avertissements doivent être confirmés avant la validation.';
    END IF;

    UPDATE dbo.dossiers_production d
       SET valide_chef_par = dbo.F_User_Id(), valide_chef_le = dbo.F_Maintenant()
     WHERE d.id = v_id;
    PERFORM dbo.P_Changer_Statut(v_id, 'CHEF_VALIDATED', 'VALIDATION_CHEF', v_commentaire);
    IF char_length(rtrim(coalesce(v_commentaire, ''), ' ')) > 0 THEN
        INSERT INTO dbo.commentaires (dossier_id, type, section, texte, utilisateur_id)
        VALUES (v_id, 'VALIDATION', NULL, v_commentaire, dbo.F_User_Id());
    END IF;
END;
$$;

-- The shift chief transmits a file he validated to management (right VALIDATION_CHEF);
-- from then on the file is locked.
CREATE OR REPLACE FUNCTION dbo.P_Transmettre_Direction(dossier_id integer, commentaire varchar DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_statut      varchar;
    v_commentaire text;
BEGIN
    PERFORM dbo.P_Exiger_Droit('VALIDATION_CHEF');
    v_statut := dbo.F_Statut_Verrouille(P_Transmettre_Direction.dossier_id);
    v_commentaire := dbo.F_Texte_Saisi(P_Transmettre_Direction.commentaire, 'COMMENTAIRE');
    IF v_statut <> 'CHEF_VALIDATED' THEN
        RAISE EXCEPTION USING ERRCODE = '50003',
            MESSAGE = 'Seul un dossier validé par le chef de poste peut être transmis à la Direction.';
    END IF;
    PERFORM dbo.P_Changer_Statut(P_Transmettre_Direction.dossier_id, 'SUBMITTED', 'TRANSMISSION', v_commentaire);
END;
$$;

-- Management validates a transmitted file for good (right VALIDATION_DIRECTION); it stays locked.
CREATE OR REPLACE FUNCTION dbo.P_Valider_Direction(dossier_id integer, commentaire varchar DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_id          integer := P_Valider_Direction.dossier_id;
    v_statut      varchar;
    v_commentaire text;
BEGIN
    PERFORM dbo.P_Exiger_Droit('VALIDATION_DIRECTION');
    v_statut := dbo.F_Statut_Verrouille(v_id);
    v_commentaire := dbo.F_Texte_Saisi(P_Valider_Direction.commentaire, 'COMMENTAIRE');
    IF v_statut <> 'SUBMITTED' THEN
        RAISE EXCEPTION USING ERRCODE = '50003',
            MESSAGE = 'Seul un dossier transmis à la Direction peut être validé définitivement.';
    END IF;
    UPDATE dbo.dossiers_production d
       SET valide_direction_par = dbo.F_User_Id(), valide_direction_le = dbo.F_Maintenant()
     WHERE d.id = v_id;
    PERFORM dbo.P_Changer_Statut(v_id, 'VALIDATED_DIRECTION', 'VALIDATION_DIRECTION', v_commentaire);
END;
$$;

-- Management returns a transmitted file for correction with a comment of 3 characters at
-- least and the section concerned (right VALIDATION_DIRECTION): the file is unlocked and
-- the chief's validation is cleared.
CREATE OR REPLACE FUNCTION dbo.P_Retourner_Correction(dossier_id integer, commentaire varchar,
                                                      section varchar DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_id          integer := P_Retourner_Correction.dossier_id;
    v_commentaire text;
    v_section     text;
    v_statut      varchar;
BEGIN
    PERFORM dbo.P_Exiger_Droit('VALIDATION_DIRECTION');
    v_statut := dbo.F_Statut_Verrouille(v_id);
    IF dbo.F_Longueur_Visible(P_Retourner_Correction.commentaire) < 3 THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = 'Un commentaire précisant les corrections demandées est obligatoire.';
    END IF;
    v_commentaire := dbo.F_Texte_Saisi(P_Retourner_Correction.commentaire, 'COMMENTAIRE', true);
    v_section := dbo.F_Texte_Saisi(P_Retourner_Correction.section, 'SECTION');
    IF v_statut <> 'SUBMITTED' THEN
        RAISE EXCEPTION USING ERRCODE = '50003',
            MESSAGE = 'Seul un dossier transmis à la Direction peut être retourné pour correction.';
    END IF;
    UPDATE dbo.dossiers_production d
       SET valide_chef_par = NULL, valide_chef_le = NULL
     WHERE d.id = v_id;
    PERFORM dbo.P_Changer_Statut(v_id, 'RETURNED', 'RETOUR_CORRECTION', v_commentaire);
    INSERT INTO dbo.commentaires (dossier_id, type, section, texte, utilisateur_id)
    VALUES (v_id, 'CORRECTION', v_section, v_commentaire, dbo.F_User_Id());
END;
$$;

-- Management reopens a validated file with a reason of 3 characters at least (right
-- REOUVERTURE): both validations are cleared, the reopening is counted, kept as a comment
-- and written to the audit journal; the file goes through the whole circuit again.
CREATE OR REPLACE FUNCTION dbo.P_Reouvrir_Dossier(dossier_id integer, motif varchar)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_id    integer := P_Reouvrir_Dossier.dossier_id;
    v_motif  text;
    v_statut varchar;
BEGIN
    PERFORM dbo.P_Exiger_Droit('REOUVERTURE');
    v_statut := dbo.F_Statut_Verrouille(v_id);
    IF dbo.F_Longueur_Visible(P_Reouvrir_Dossier.motif) < 3 THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Le motif de réouverture est obligatoire.';
    END IF;
    v_motif := dbo.F_Texte_Saisi(P_Reouvrir_Dossier.motif, 'MOTIF_REOUVERTURE');
    IF v_statut <> 'VALIDATED_DIRECTION' THEN
        RAISE EXCEPTION USING ERRCODE = '50003', MESSAGE = 'Seul un dossier validé par la Direction peut être réouvert.';
    END IF;
    UPDATE dbo.dossiers_production d
       SET nb_reouvertures = d.nb_reouvertures + 1,
           valide_chef_par = NULL, valide_chef_le = NULL,
           valide_direction_par = NULL, valide_direction_le = NULL
     WHERE d.id = v_id;
    PERFORM dbo.P_Changer_Statut(v_id, 'REOPENED', 'REOUVERTURE', v_motif);
    INSERT INTO dbo.commentaires (dossier_id, type, section, texte, utilisateur_id)
    VALUES (v_id, 'REOUVERTURE', NULL, v_motif, dbo.F_User_Id());
    INSERT INTO dbo.journal_audit (utilisateur_id, poste_travail, table_nom, enregistrement_id, dossier_id,
                                   action, nouvelles_valeurs)
    VALUES (dbo.F_User_Id(), dbo.F_Poste_Travail(), 'dossiers_production', v_id::text, v_id,
            'REOUVERTURE', v_motif);
END;
$$;
GO
