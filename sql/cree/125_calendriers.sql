-- Administration of the versioned rotation calendars: a new dated calendar, the teams
-- of a rotation of a calendar that applies to no production file yet, and their list.

-- Refuses (50004) a team id that names no team, the field named.
CREATE OR REPLACE FUNCTION dbo.P_Exiger_Equipe(equipe_id integer, champ text)
RETURNS void
LANGUAGE plpgsql STABLE
AS $$
BEGIN
    IF P_Exiger_Equipe.equipe_id IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = format('Le champ « %s » est obligatoire.', P_Exiger_Equipe.champ);
    END IF;
    IF NOT EXISTS (SELECT 1 FROM dbo.equipes e WHERE e.id = P_Exiger_Equipe.equipe_id) THEN
        PERFORM dbo.P_Introuvable('Équipe', P_Exiger_Equipe.equipe_id::text);
    END IF;
END;
$$;

-- Creates a calendar effective after the last production file, starting as a copy of the
-- rotations in force at its effective date, and returns its id (right ADMIN_PLANNING).
CREATE OR REPLACE FUNCTION dbo.P_Admin_Nouveau_Calendrier(
    date_effet      date,
    date_reference  date,
    duree_jours     integer,
    motif           varchar)
RETURNS TABLE (id integer)
LANGUAGE plpgsql
AS $$
#variable_conflict use_column
DECLARE
    v_effet     date    := P_Admin_Nouveau_Calendrier.date_effet;
    v_ref       date    := P_Admin_Nouveau_Calendrier.date_reference;
    v_duree     integer := P_Admin_Nouveau_Calendrier.duree_jours;
    v_motif     text;
    v_dernier   date;
    v_source    integer;
    v_id        integer;
BEGIN
    PERFORM dbo.P_Exiger_Droit('ADMIN_PLANNING');
    PERFORM dbo.F_Date_Saisie(v_effet, 'EFFET', 'Date d''effet');
    PERFORM dbo.F_Date_Saisie(v_ref, 'EFFET', 'Date de référence');
    PERFORM dbo.F_Entier_Borne(v_duree, 'DUREE_ROTATION');
    v_motif := dbo.F_Texte_Saisi(P_Admin_Nouveau_Calendrier.motif, 'MOTIF_CALENDRIER');
    SELECT max(d.date_operationnelle) INTO v_dernier FROM dbo.dossiers_production d;
    IF v_effet <= v_dernier THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = 'Des dossiers existent déjà à cette date ou après : choisissez une date d''effet postérieure au dernier dossier.';
    END IF;
    IF EXISTS (SELECT 1 FROM dbo.calendriers_rotation c WHERE c.date_effet = v_effet) THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Un calendrier existe déjà à cette date d''effet.';
    END IF;

    SELECT k.id INTO v_source FROM dbo.F_Calendrier(v_effet) k;
    INSERT INTO dbo.calendriers_rotation (date_effet, date_reference, duree_jours, motif, cree_par)
    VALUES (v_effet, v_ref, v_duree, v_motif, dbo.F_User_Id())
    RETURNING id INTO v_id;
    INSERT INTO dbo.rotations (calendrier_id, code, ordre, equipe_matin, equipe_apres_midi, equipe_nuit, equipe_repos)
    SELECT v_id, r.code, r.ordre, r.equipe_matin, r.equipe_apres_midi, r.equipe_nuit, r.equipe_repos
    FROM dbo.rotations r
    WHERE r.calendrier_id = v_source
    ORDER BY r.ordre;
    RETURN QUERY SELECT v_id;
END;
$$;

-- Sets the four teams of a rotation of a calendar (right ADMIN_PLANNING), refused once a
-- production file falls under the calendar, for an unknown rotation code or team.
CREATE OR REPLACE FUNCTION dbo.P_Admin_Modifier_Rotation(
    calendrier_id      integer,
    code               char(2),
    equipe_matin       integer,
    equipe_apres_midi  integer,
    equipe_nuit        integer,
    equipe_repos       integer)
RETURNS void
LANGUAGE plpgsql
AS $$
#variable_conflict use_column
DECLARE
    v_cal   integer := P_Admin_Modifier_Rotation.calendrier_id;
    v_code  text    := rtrim(P_Admin_Modifier_Rotation.code);
    v_m     integer := P_Admin_Modifier_Rotation.equipe_matin;
    v_a     integer := P_Admin_Modifier_Rotation.equipe_apres_midi;
    v_n     integer := P_Admin_Modifier_Rotation.equipe_nuit;
    v_r     integer := P_Admin_Modifier_Rotation.equipe_repos;
BEGIN
    PERFORM dbo.P_Exiger_Droit('ADMIN_PLANNING');
    IF NOT EXISTS (SELECT 1 FROM dbo.calendriers_rotation c WHERE c.id = v_cal) THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Calendrier introuvable.';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM dbo.rotations r WHERE r.calendrier_id = v_cal AND r.code = v_code) THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = format('Rotation « %s » introuvable dans ce calendrier.', coalesce(rtrim(v_code), ''));
    END IF;
    PERFORM dbo.P_Exiger_Equipe(v_m, 'Équipe du matin');
    PERFORM dbo.P_Exiger_Equipe(v_a, 'Équipe de l''après-midi');
    PERFORM dbo.P_Exiger_Equipe(v_n, 'Équipe de nuit');
    PERFORM dbo.P_Exiger_Equipe(v_r, 'Équipe au repos');
    IF EXISTS (SELECT 1
               FROM (SELECT DISTINCT d.date_operationnelle FROM dbo.dossiers_production d) j
               CROSS JOIN LATERAL dbo.F_Calendrier(j.date_operationnelle) k
               WHERE k.id = v_cal) THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = 'Ce calendrier s''applique déjà à des dossiers : créez un nouveau calendrier avec une date d''effet (l''historique est conservé).';
    END IF;
    IF v_m = v_a OR v_m = v_n OR v_m = v_r OR v_a = v_n OR v_a = v_r OR v_n = v_r THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = 'Une équipe ne peut occuper qu''une seule position dans une rotation.';
    END IF;
    UPDATE dbo.rotations r
       SET equipe_matin = v_m, equipe_apres_midi = v_a, equipe_nuit = v_n, equipe_repos = v_r
     WHERE r.calendrier_id = v_cal AND r.code = v_code;
END;
$$;

-- One row per calendar and rotation, with team codes and ids, the creator's name and
-- whether the calendar is the one in force on the server's current date.
CREATE OR REPLACE VIEW dbo.V_Calendriers_Rotation AS
    SELECT c.id AS calendrier_id,
           c.date_effet,
           c.date_reference,
           c.duree_jours,
           c.motif,
           u.nom_complet AS cree_par_nom,
           c.cree_le,
           r.code,
           r.ordre,
           em.code AS equipe_matin,
           ea.code AS equipe_apres_midi,
           en.code AS equipe_nuit,
           er.code AS equipe_repos,
           r.equipe_matin AS equipe_matin_id,
           r.equipe_apres_midi AS equipe_apres_midi_id,
           r.equipe_nuit AS equipe_nuit_id,
           r.equipe_repos AS equipe_repos_id,
           coalesce(c.id = (SELECT k.id FROM dbo.F_Calendrier(dbo.F_Maintenant()::date) k), false) AS en_vigueur
    FROM dbo.calendriers_rotation c
    JOIN dbo.rotations r ON r.calendrier_id = c.id
    JOIN dbo.equipes em ON em.id = r.equipe_matin
    JOIN dbo.equipes ea ON ea.id = r.equipe_apres_midi
    JOIN dbo.equipes en ON en.id = r.equipe_nuit
    JOIN dbo.equipes er ON er.id = r.equipe_repos
    LEFT JOIN dbo.utilisateurs u ON u.id = c.cree_par;
GO
