-- Shift context, rotation arithmetic, calendars and calculation references, on a freshly
-- installed database (administrator password "admin").
--   psql -X -v ON_ERROR_STOP=1 -d <database> -f test_contexte_poste.sql
\set ON_ERROR_STOP 1
\ir outils/assertions.sql

-- Operational date, shift, rotation and team of instants under the initial calendar
-- (R1 starts on 2026-10-28, 2-day rotations, shifts at 06:00, 14:00 and 22:00).
DO $$
DECLARE
    c record;
    obtenu text;
BEGIN
    FOR c IN SELECT * FROM (VALUES
            ('2026-10-29 23:00:00', '2026-10-29|N|R1|2|B'),
            ('2026-10-30 03:00:00', '2026-10-29|N|R1|2|B'),
            ('2026-10-30 06:00:00', '2026-10-30|M|R2|4|D'),
            ('2026-10-28 10:00:00', '2026-10-28|M|R1|3|C'),
            ('2026-10-30 23:30:00', '2026-10-30|N|R2|1|A'),
            -- boundaries, exact to the second
            ('2026-10-28 05:59:59', '2026-10-27|N|R4|4|D'),
            ('2026-10-28 06:00:00', '2026-10-28|M|R1|3|C'),
            ('2026-10-28 13:59:59', '2026-10-28|M|R1|3|C'),
            ('2026-10-28 14:00:00', '2026-10-28|A|R1|1|A'),
            ('2026-10-28 21:59:59', '2026-10-28|A|R1|1|A'),
            ('2026-10-28 22:00:00', '2026-10-28|N|R1|2|B'),
            ('2026-10-28 23:59:59', '2026-10-28|N|R1|2|B'),
            ('2026-10-29 00:00:00', '2026-10-28|N|R1|2|B'),
            ('2026-10-29 05:59:59', '2026-10-28|N|R1|2|B'),
            -- an instant is taken to the second, rounded like the stored times
            ('2026-10-28 05:59:59.4', '2026-10-27|N|R4|4|D'),
            ('2026-10-28 05:59:59.6', '2026-10-28|M|R1|3|C'),
            -- before the reference date the cycle runs backwards
            ('2026-10-27 10:00:00', '2026-10-27|M|R4|1|A'),
            ('2026-10-26 10:00:00', '2026-10-26|M|R4|1|A'),
            ('2026-10-25 10:00:00', '2026-10-25|M|R3|2|B'),
            ('2026-10-20 10:00:00', '2026-10-20|M|R1|3|C'),
            ('2026-11-05 14:00:00', '2026-11-05|A|R1|1|A'),
            -- the first day of the calendar year and the turn of the year
            ('2027-01-01 05:00:00', '2026-12-31|N|R1|2|B')) AS t (instant, attendu)
    LOOP
        SELECT concat_ws('|', k.date_operationnelle, k.poste_code, k.rotation_code, k.equipe_id, k.equipe_code)
          INTO obtenu FROM dbo.F_Contexte_Poste(c.instant::timestamp) k;
        PERFORM essai.egal(obtenu, c.attendu, 'F_Contexte_Poste(' || c.instant || ')');
    END LOOP;
    PERFORM essai.verifier(NOT EXISTS (SELECT 1 FROM dbo.F_Contexte_Poste(NULL)), 'instant absent : aucune ligne');
END $$;

-- Planning of the days around the reference date.
DO $$
DECLARE
    c record;
    obtenu text;
BEGIN
    FOR c IN SELECT * FROM (VALUES
            ('2026-10-27', 'R4|A|B|D|C'), ('2026-10-28', 'R1|C|A|B|D'), ('2026-10-29', 'R1|C|A|B|D'),
            ('2026-10-30', 'R2|D|C|A|B'), ('2026-10-31', 'R2|D|C|A|B'), ('2026-11-01', 'R3|B|D|C|A'),
            ('2026-11-02', 'R3|B|D|C|A'), ('2026-11-03', 'R4|A|B|D|C'), ('2026-11-04', 'R4|A|B|D|C'),
            ('2026-11-05', 'R1|C|A|B|D')) AS t (jour, attendu)
    LOOP
        SELECT concat_ws('|', p.rotation_code, p.equipe_matin, p.equipe_apres_midi, p.equipe_nuit, p.equipe_repos)
          INTO obtenu FROM dbo.F_Planning_Jour(c.jour::date) p;
        PERFORM essai.egal(obtenu, c.attendu, 'F_Planning_Jour(' || c.jour || ')');
    END LOOP;
    PERFORM essai.egal((SELECT jour || '|' || calendrier_id FROM dbo.F_Planning_Jour('2026-10-28')), '2026-10-28|1',
        'jour et calendrier du planning');

    -- Over two years around the reference date every rotation lasts exactly two days and
    -- the rotations follow each other R1, R2, R3, R4, R1...
    PERFORM essai.verifier(NOT EXISTS (
        SELECT 1
        FROM (SELECT p.jour, p.rotation_code,
                     lag(p.rotation_code) OVER (ORDER BY p.jour) AS veille,
                     lag(p.rotation_code, 2) OVER (ORDER BY p.jour) AS avant_veille
              FROM generate_series(date '2025-10-01', date '2027-10-01', interval '1 day') AS g (d)
              CROSS JOIN LATERAL dbo.F_Planning_Jour(g.d::date) p) s
        WHERE avant_veille IS NOT NULL
          AND NOT (   (rotation_code = veille AND rotation_code <> avant_veille)
                   OR (rotation_code <> veille AND veille = avant_veille
                       AND right(rotation_code, 1)::int = right(veille, 1)::int % 4 + 1))),
        'cycle régulier de deux jours, y compris avant la date de référence');
END $$;

-- Shift boundaries follow the shifts' start times.
UPDATE dbo.postes SET heure_debut = CASE code WHEN 'M' THEN time '05:00' WHEN 'A' THEN time '13:00' ELSE time '21:00' END;
DO $$
BEGIN
    PERFORM essai.egal((SELECT date_operationnelle || poste_code FROM dbo.F_Contexte_Poste('2026-10-28 05:00:00')), '2026-10-28M', 'début du matin déplacé');
    PERFORM essai.egal((SELECT date_operationnelle || poste_code FROM dbo.F_Contexte_Poste('2026-10-28 04:59:59')), '2026-10-27N', 'nuit avant le matin déplacé');
    PERFORM essai.egal((SELECT date_operationnelle || poste_code FROM dbo.F_Contexte_Poste('2026-10-28 13:00:00')), '2026-10-28A', 'début de l''après-midi déplacé');
    PERFORM essai.egal((SELECT date_operationnelle || poste_code FROM dbo.F_Contexte_Poste('2026-10-28 21:00:00')), '2026-10-28N', 'début de la nuit déplacé');
END $$;
UPDATE dbo.postes SET heure_debut = CASE code WHEN 'M' THEN time '06:00' WHEN 'A' THEN time '14:00' ELSE time '22:00' END;

-- The calendars below take effect in 2099, and a calendar is created at most a year ahead:
-- the server's clock reads December 2098 for the rest of this suite.
CREATE OR REPLACE FUNCTION dbo.F_Maintenant() RETURNS timestamp LANGUAGE sql STABLE
AS $$ SELECT timestamp '2098-12-01 10:00' $$;

-- Calendars: creation rules, copy of the rotations, editing while no file falls under it.
DO $$
DECLARE
    c record;
    v_cal integer;
BEGIN
    PERFORM essai.creer_compte('essai_chef', 3, 'chef1234');
    PERFORM essai.connecter('essai_chef', 'chef1234');
    PERFORM essai.erreur($q$SELECT * FROM dbo.P_Admin_Nouveau_Calendrier('2099-01-10', '2099-01-20', 3, 'Essai')$q$, '50001',
        'Accès refusé : le droit « Paramétrage des équipes et des rotations » est requis.', 'chef : calendrier refusé');
    PERFORM essai.erreur($q$SELECT dbo.P_Admin_Modifier_Rotation(1, 'R1', 1, 2, 3, 4)$q$, '50001',
        'Accès refusé : le droit « Paramétrage des équipes et des rotations » est requis.', 'chef : rotation refusée');

    PERFORM essai.connecter('admin', 'admin');
    FOR c IN SELECT * FROM (VALUES
            (NULL::date, '2099-01-20'::date, 3, 'Essai', 'Le champ « Date d''effet » est obligatoire.'),
            ('2099-01-10', NULL, 3, 'Essai', 'Le champ « Date de référence » est obligatoire.'),
            ('2099-01-10', '2099-01-20', 0, 'Essai', 'Le champ « Durée d''une rotation (jours) » doit être compris entre 1 et 30 (0 saisi).'),
            ('2099-01-10', '2099-01-20', -2, 'Essai', 'Le champ « Durée d''une rotation (jours) » doit être compris entre 1 et 30 (-2 saisi).'),
            ('2099-01-10', '2099-01-20', 2147483647, 'Essai',
             'Le champ « Durée d''une rotation (jours) » doit être compris entre 1 et 30 (2 147 483 647 saisi).'),
            ('2099-01-10', '2099-01-20', NULL, 'Essai', 'Le champ « Durée d''une rotation (jours) » est obligatoire.'),
            ('2099-01-10', '2099-01-20', 3, '  ab  ', 'Le champ « Motif » doit contenir au moins 3 caractères.'),
            ('2099-01-10', '2099-01-20', 3, NULL, 'Le champ « Motif » est obligatoire.'),
            ('2099-12-03', '2099-01-20', 3, 'Essai',
             'Le champ « Date d''effet » doit être une date comprise entre le 01/01/2000 et le 02/12/2099.'),
            ('1999-12-31', '2099-01-20', 3, 'Essai',
             'Le champ « Date d''effet » doit être une date comprise entre le 01/01/2000 et le 02/12/2099.'),
            ('2000-01-01', '2099-01-20', 3, 'Essai', 'Un calendrier existe déjà à cette date d''effet.'))
            AS t (effet, ref, duree, motif, message)
    LOOP
        PERFORM essai.erreur(format('SELECT * FROM dbo.P_Admin_Nouveau_Calendrier(%L, %L, %L, %L)', c.effet, c.ref, c.duree, c.motif),
                             '50004', c.message, 'calendrier refusé : ' || c.message);
    END LOOP;

    -- Calendar 2: effective 2099-01-10, R1 starts on 2099-01-20, 3-day rotations.
    SELECT k.id INTO v_cal FROM dbo.P_Admin_Nouveau_Calendrier('2099-01-10', '2099-01-20', 3, 'Passage à 3 jours') k;
    PERFORM essai.egal(v_cal::text, '2', 'nouveau calendrier après le calendrier initial');
    PERFORM essai.egal((SELECT string_agg(concat_ws(',', code, ordre, equipe_matin, equipe_apres_midi, equipe_nuit, equipe_repos), ';' ORDER BY ordre)
                          FROM dbo.rotations WHERE calendrier_id = 2),
                       (SELECT string_agg(concat_ws(',', code, ordre, equipe_matin, equipe_apres_midi, equipe_nuit, equipe_repos), ';' ORDER BY ordre)
                          FROM dbo.rotations WHERE calendrier_id = 1), 'rotations copiées du calendrier en vigueur');
    PERFORM essai.egal((SELECT cree_par::text || '|' || motif FROM dbo.calendriers_rotation WHERE id = 2), '1|Passage à 3 jours', 'auteur et motif');

    -- Editing rotations of calendars that no file falls under.
    PERFORM dbo.P_Admin_Modifier_Rotation(2, 'R1', 1, 2, 3, 4);
    PERFORM dbo.P_Admin_Modifier_Rotation(2, 'r2', 2, 3, 4, 1);
    PERFORM essai.erreur($q$SELECT dbo.P_Admin_Modifier_Rotation(2, 'R9', 4, 3, 2, 1)$q$, '50004',
        'Rotation « R9 » introuvable dans ce calendrier.', 'code de rotation inconnu');
    PERFORM essai.erreur($q$SELECT dbo.P_Admin_Modifier_Rotation(2, 'R1', 1, 2, 3, 99)$q$, '50004',
        'Équipe introuvable (identifiant 99).', 'équipe inconnue');
    PERFORM dbo.P_Admin_Modifier_Rotation(1, 'R4', 1, 2, 4, 3);
    PERFORM essai.egal((SELECT string_agg(concat_ws(',', code, equipe_matin, equipe_apres_midi, equipe_nuit, equipe_repos), ';' ORDER BY ordre)
                          FROM dbo.rotations WHERE calendrier_id = 2),
                       'R1,1,2,3,4;R2,2,3,4,1;R3,2,4,3,1;R4,1,2,4,3', 'rotations modifiées, code inconnu refusé');
    PERFORM essai.erreur($q$SELECT dbo.P_Admin_Modifier_Rotation(2, 'R3', 1, 2, 3, 1)$q$, '50004',
        'Une équipe ne peut occuper qu''une seule position dans une rotation.', 'même équipe deux fois');
    PERFORM essai.erreur($q$SELECT dbo.P_Admin_Modifier_Rotation(99, 'R1', 1, 2, 3, 4)$q$, '50004',
        'Calendrier introuvable.', 'calendrier inconnu');
END $$;

-- Two calendars: each date keeps the calendar in force on it; the rotation arithmetic
-- rounds down for dates before the reference date (3-day rotations).
DO $$
DECLARE
    c record;
    obtenu text;
BEGIN
    FOR c IN SELECT * FROM (VALUES
            ('1990-05-05', '1'),             -- before the first calendar: the first one
            ('2099-01-09', '1|R2|D'),        -- last day of the initial calendar
            ('2099-01-10', '2|R1|A'),        -- n = -10: floor(-3.33) = -4, position 0
            ('2099-01-16', '2|R3|B'),        -- n = -4: floor(-1.33) = -2, position 2
            ('2099-01-17', '2|R4|A'),        -- n = -3: -1, position 3
            ('2099-01-19', '2|R4|A'),        -- n = -1: -1, position 3
            ('2099-01-20', '2|R1|A'),
            ('2099-01-22', '2|R1|A'),
            ('2099-01-23', '2|R2|B')) AS t (jour, attendu)
    LOOP
        IF c.jour = '1990-05-05' THEN
            SELECT id::text INTO obtenu FROM dbo.F_Calendrier(c.jour::date);
        ELSE
            SELECT concat_ws('|', p.calendrier_id, p.rotation_code, p.equipe_matin) INTO obtenu FROM dbo.F_Planning_Jour(c.jour::date) p;
        END IF;
        PERFORM essai.egal(obtenu, c.attendu, 'deux calendriers, jour ' || c.jour);
    END LOOP;
    PERFORM essai.egal((SELECT concat_ws('|', id, date_effet, date_reference, duree_jours) FROM dbo.F_Calendrier('2099-06-01')),
        '2|2099-01-10|2099-01-20|3', 'colonnes de F_Calendrier');
    PERFORM essai.egal((SELECT count(*) FROM dbo.F_Planning_Jour('1990-05-05'))::text, '1', 'planning avant le premier calendrier');
    PERFORM essai.egal((SELECT date_operationnelle || poste_code || rotation_code || equipe_code
                          FROM dbo.F_Contexte_Poste('2099-01-17 03:00')), '2099-01-16NR3C', 'nuit à cheval, second calendrier');

    -- The calendar list: one row per calendar and rotation; the one in force today is flagged.
    PERFORM essai.egal((SELECT count(*) FROM dbo.V_Calendriers_Rotation)::text, '8', 'V_Calendriers_Rotation : 8 lignes');
    PERFORM essai.egal((SELECT string_agg(DISTINCT concat_ws('|', calendrier_id, en_vigueur, coalesce(cree_par_nom, '-')), ';')
                          FROM dbo.V_Calendriers_Rotation), '1|t|-;2|f|Administrateur', 'calendrier en vigueur et auteur');
    PERFORM essai.egal((SELECT concat_ws('|', code, ordre, equipe_matin, equipe_apres_midi, equipe_nuit, equipe_repos,
                                         equipe_matin_id, equipe_apres_midi_id, equipe_nuit_id, equipe_repos_id, duree_jours, motif)
                          FROM dbo.V_Calendriers_Rotation WHERE calendrier_id = 2 AND code = 'R2'),
                       'R2|2|B|C|D|A|2|3|4|1|3|Passage à 3 jours', 'ligne de V_Calendriers_Rotation');
END $$;

-- Once a production file exists, calendars under it are frozen and a new calendar must
-- start after the last file.
INSERT INTO dbo.dossiers_production (date_operationnelle, poste_id, equipe_id, rotation_code)
VALUES ('2026-11-10', 1, 3, 'R3'), ('2099-02-01', 3, 3, 'R1');
DO $$
DECLARE
    v_cal integer;
BEGIN
    PERFORM essai.connecter('admin', 'admin');
    PERFORM essai.erreur($q$SELECT dbo.P_Admin_Modifier_Rotation(1, 'R1', 3, 1, 2, 4)$q$, '50004',
        'Ce calendrier s''applique déjà à des dossiers : créez un nouveau calendrier avec une date d''effet (l''historique est conservé).',
        'calendrier initial figé par un dossier');
    PERFORM essai.erreur($q$SELECT dbo.P_Admin_Modifier_Rotation(2, 'R1', 1, 1, 1, 1)$q$, '50004',
        'Ce calendrier s''applique déjà à des dossiers : créez un nouveau calendrier avec une date d''effet (l''historique est conservé).',
        'calendrier figé : ce refus passe avant celui des équipes');
    PERFORM essai.erreur($q$SELECT * FROM dbo.P_Admin_Nouveau_Calendrier('2099-02-01', '2099-02-01', 2, 'Essai')$q$, '50004',
        'Des dossiers existent déjà à cette date ou après : choisissez une date d''effet postérieure au dernier dossier.',
        'calendrier daté du jour du dernier dossier');
    PERFORM essai.erreur($q$SELECT * FROM dbo.P_Admin_Nouveau_Calendrier('2099-01-10', '2099-02-01', 2, 'Essai')$q$, '50004',
        'Des dossiers existent déjà à cette date ou après : choisissez une date d''effet postérieure au dernier dossier.',
        'calendrier daté avant le dernier dossier');
    SELECT k.id INTO v_cal FROM dbo.P_Admin_Nouveau_Calendrier('2099-02-02', '2099-02-02', 2, 'Retour à 2 jours') k;
    PERFORM essai.egal((SELECT string_agg(concat_ws(',', code, equipe_matin, equipe_apres_midi, equipe_nuit, equipe_repos), ';' ORDER BY ordre)
                          FROM dbo.rotations WHERE calendrier_id = v_cal),
                       'R1,1,2,3,4;R2,2,3,4,1;R3,2,4,3,1;R4,1,2,4,3', 'le lendemain du dernier dossier : copie du calendrier en vigueur');
    PERFORM dbo.P_Admin_Modifier_Rotation(v_cal, 'R1', 4, 3, 2, 1);
END $$;

-- Calculation references: the latest effective on or before the date, none before the first.
INSERT INTO dbo.references_production (produit_id, date_effet, pieces_par_coupe, pieces_par_claie, pieces_par_butee,
        pieces_par_palette, briques_par_wagon, piles_par_wagon, poids_brique_kg, motif)
VALUES (1, '2026-11-01', 36, 108, 54, 198, 7776, 3, 4.100, 'Nouvelle filière');
DO $$
BEGIN
    PERFORM essai.verifier(NOT EXISTS (SELECT 1 FROM dbo.F_Reference(1, '2019-12-31')), 'aucune référence avant la première');
    PERFORM essai.verifier(NOT EXISTS (SELECT 1 FROM dbo.F_Reference(99, '2026-11-01')), 'produit sans référence');
    PERFORM essai.egal((SELECT concat_ws('|', pieces_par_coupe, tonnage_wagon, motif) FROM dbo.F_Reference(1, '2026-10-31')),
        '32|27.648|Référence initiale', 'veille de la nouvelle référence');
    PERFORM essai.egal((SELECT concat_ws('|', pieces_par_coupe, tonnage_wagon, motif) FROM dbo.F_Reference(1, '2026-11-01')),
        '36|31.882|Nouvelle filière', 'jour de la nouvelle référence');
    PERFORM essai.egal((SELECT pieces_par_coupe::text FROM dbo.F_Reference(2, '2030-01-01')), '24', 'l''autre produit garde la sienne');
    PERFORM essai.egal((SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute
                         WHERE attrelid = 'dbo.references_production'::regclass AND attnum > 0 AND NOT attisdropped),
                       (SELECT string_agg(column_name, ',' ORDER BY ordinal_position) FROM information_schema.columns
                         WHERE table_schema = 'dbo' AND table_name = 'references_production'), 'colonnes de la table');
    PERFORM essai.verifier((SELECT row_to_json(r)::text FROM dbo.F_Reference(1, '2020-06-01') r)
                           = (SELECT row_to_json(t)::text FROM dbo.references_production t WHERE t.id = 1),
                           'F_Reference rend toutes les colonnes de la référence');
END $$;
\echo 'test_contexte_poste : réussi'
