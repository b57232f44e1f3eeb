-- Production files: creation on demand (once per operational date and shift, even when
-- several workstations open it at the same moment), opening, the current shift's file,
-- and the creation of files in advance.

-- Returns the id of the file of a date and shift, creating it when missing with the team
-- and rotation in force at the start of its shift, status DRAFT and a CREATION history row.
-- Building block (no right checked); two simultaneous calls create the file only once.
CREATE OR REPLACE FUNCTION dbo.P_Creer_Dossier(date_operationnelle date, poste_code char(1))
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    v_date   date := P_Creer_Dossier.date_operationnelle;
    v_poste  integer;
    v_debut  time;
    v_equipe integer;
    v_rot    char(2);
    v_id     integer;
BEGIN
    SELECT p.id, p.heure_debut INTO v_poste, v_debut
      FROM dbo.postes p
     WHERE p.code = P_Creer_Dossier.poste_code;
    IF v_poste IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Poste inconnu : M, A ou N attendu.';
    END IF;
    PERFORM dbo.F_Date_Saisie(v_date, 'DOSSIER', 'Date du dossier');

    SELECT d.id INTO v_id
      FROM dbo.dossiers_production d
     WHERE d.date_operationnelle = v_date AND d.poste_id = v_poste;
    IF v_id IS NOT NULL THEN
        RETURN v_id;
    END IF;

    -- Team and rotation at the start of the shift: the night file of the 28th is the one
    -- that starts at 22:00 on the 28th, whenever it is created.
    SELECT c.equipe_id, c.rotation_code INTO v_equipe, v_rot
      FROM dbo.F_Contexte_Poste(v_date + v_debut) c;

    -- The unique key (date, shift) arbitrates between simultaneous creations: the loser
    -- waits for the winner's commit, inserts nothing and reads the winner's file.
    INSERT INTO dbo.dossiers_production AS d (date_operationnelle, poste_id, equipe_id, rotation_code, statut, cree_par)
    VALUES (v_date, v_poste, v_equipe, v_rot, 'DRAFT', dbo.F_User_Id())
    ON CONFLICT ON CONSTRAINT UQ_dossiers_date_poste DO NOTHING
    RETURNING d.id INTO v_id;

    IF v_id IS NULL THEN
        SELECT d.id INTO v_id
          FROM dbo.dossiers_production d
         WHERE d.date_operationnelle = v_date AND d.poste_id = v_poste;
    ELSE
        INSERT INTO dbo.validations (dossier_id, action, ancien_statut, nouveau_statut, utilisateur_id, commentaire)
        VALUES (v_id, 'CREATION', NULL, 'DRAFT', dbo.F_User_Id(), 'Création automatique du dossier');
    END IF;
    RETURN v_id;
END;
$$;

-- Opens the file of a date and shift for a logged-in user, creating it when missing,
-- and returns its row of V_Dossiers. Opening an existing file changes nothing; a shift that
-- has not begun yet by the server's clock is refused (files in advance: P_Generer_Dossiers).
CREATE OR REPLACE FUNCTION dbo.P_Ouvrir_Dossier(date_operationnelle date, poste_code char(1))
RETURNS SETOF dbo.V_Dossiers
LANGUAGE plpgsql
AS $$
DECLARE
    v_id     integer;
    v_debut  timestamp;
BEGIN
    IF dbo.F_User_Id() IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '50001', MESSAGE = 'Session non authentifiée.';
    END IF;
    PERFORM dbo.F_Date_Saisie(P_Ouvrir_Dossier.date_operationnelle, 'DOSSIER', 'Date du dossier');
    SELECT P_Ouvrir_Dossier.date_operationnelle + p.heure_debut INTO v_debut
      FROM dbo.postes p WHERE p.code = P_Ouvrir_Dossier.poste_code;
    IF isfinite(v_debut) AND v_debut > dbo.F_Maintenant() THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = format('Le poste du %s (%s) n''a pas encore commencé : seuls les dossiers jusqu''au poste en cours peuvent être ouverts.',
                             to_char(P_Ouvrir_Dossier.date_operationnelle, 'DD/MM/YYYY'), P_Ouvrir_Dossier.poste_code);
    END IF;
    v_id := dbo.P_Creer_Dossier(P_Ouvrir_Dossier.date_operationnelle, P_Ouvrir_Dossier.poste_code);
    RETURN QUERY SELECT * FROM dbo.V_Dossiers v WHERE v.id = v_id;
END;
$$;

-- Opens the file of the current shift by the server's clock (never the workstation's).
CREATE OR REPLACE FUNCTION dbo.P_Ouvrir_Dossier_Courant()
RETURNS SETOF dbo.V_Dossiers
LANGUAGE plpgsql
AS $$
DECLARE
    v_date  date;
    v_poste char(1);
BEGIN
    SELECT c.date_operationnelle, c.poste_code INTO v_date, v_poste
      FROM dbo.F_Contexte_Poste(dbo.F_Maintenant()) c;
    RETURN QUERY SELECT * FROM dbo.P_Ouvrir_Dossier(v_date, v_poste);
END;
$$;

-- Refuses (50004) a period of generation without both bounds, ending before it starts,
-- longer than a year, or reaching outside the window of the files' dates.
CREATE OR REPLACE FUNCTION dbo.P_Exiger_Periode_Generation(du date, au date)
RETURNS void
LANGUAGE plpgsql STABLE
AS $$
BEGIN
    PERFORM dbo.F_Date_Saisie(P_Exiger_Periode_Generation.du, 'DOSSIER', 'Du');
    PERFORM dbo.F_Date_Saisie(P_Exiger_Periode_Generation.au, 'DOSSIER', 'Au');
    IF P_Exiger_Periode_Generation.au < P_Exiger_Periode_Generation.du THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = 'La date « Au » doit être postérieure ou égale à la date « Du ».';
    END IF;
    PERFORM dbo.F_Entier_Borne(P_Exiger_Periode_Generation.au - P_Exiger_Periode_Generation.du + 1, 'JOURS_GENERATION');
END;
$$;

-- Creates in advance the files of every date from du to au inclusive (a year at most),
-- shifts M, A, N in this order (right ADMIN_PLANNING); existing files are left as they are.
CREATE OR REPLACE FUNCTION dbo.P_Generer_Dossiers(du date, au date)
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    PERFORM dbo.P_Exiger_Droit('ADMIN_PLANNING');
    PERFORM dbo.P_Exiger_Periode_Generation(P_Generer_Dossiers.du, P_Generer_Dossiers.au);
    -- In one statement (a year of files in well under a second): every shift of a date
    -- starts on that date, so its team is the one the date's rotation gives the shift, under
    -- the calendar in force that day, as P_Creer_Dossier finds it one file at a time.
    WITH crees AS (
        INSERT INTO dbo.dossiers_production AS d (date_operationnelle, poste_id, equipe_id, rotation_code, statut, cree_par)
        SELECT j.jour, p.id,
               CASE p.code WHEN 'M' THEN r.equipe_matin WHEN 'A' THEN r.equipe_apres_midi ELSE r.equipe_nuit END,
               r.code, 'DRAFT', dbo.F_User_Id()
          FROM generate_series(P_Generer_Dossiers.du, P_Generer_Dossiers.au, interval '1 day') g (t)
         CROSS JOIN LATERAL (SELECT g.t::date AS jour) j
         CROSS JOIN LATERAL dbo.F_Calendrier(j.jour) k
          JOIN dbo.rotations r
            ON r.calendrier_id = k.id AND r.ordre = dbo.F_Ordre_Rotation(j.jour, k.date_reference, k.duree_jours)
         CROSS JOIN dbo.postes p
         WHERE NOT EXISTS (SELECT 1 FROM dbo.dossiers_production x
                            WHERE x.date_operationnelle = j.jour AND x.poste_id = p.id)
         ORDER BY j.jour, p.ordre
        -- (a file a simultaneous call creates meanwhile is left to it)
        ON CONFLICT ON CONSTRAINT UQ_dossiers_date_poste DO NOTHING
        RETURNING d.id
    )
    INSERT INTO dbo.validations (dossier_id, action, ancien_statut, nouveau_statut, utilisateur_id, commentaire)
    SELECT c.id, 'CREATION', NULL, 'DRAFT', dbo.F_User_Id(), 'Création automatique du dossier'
      FROM crees c
     ORDER BY c.id;
END;
$$;
GO
