-- Typed values the server refuses with a clear message, and its clock: texts longer
-- than their column (the field named), a time of 24:00, dates that are not finite
-- calendar dates, the dryer calculation without product, and one clock whatever the
-- connection's time zone.
--   psql -X -v ON_ERROR_STOP=1 -d <database> -f test_durcissement.sql
\set ON_ERROR_STOP 1
\ir outils/assertions.sql
\ir outils/production.sql

-- The refusal of a date outside the window of its kind, as the server words it.
CREATE OR REPLACE FUNCTION essai.fenetre(champ text, genre text)
RETURNS text LANGUAGE plpgsql AS $$
DECLARE
    v_message text;
BEGIN
    PERFORM dbo.F_Date_Saisie('infinity', genre, champ);
    RETURN NULL;
EXCEPTION WHEN SQLSTATE '50004' THEN
    GET STACKED DIAGNOSTICS v_message = MESSAGE_TEXT;
    RETURN v_message;
END $$;
SELECT essai.comptes_production();

-- Over-long texts: one case per procedure and field, refused before anything is written.
DO $$
DECLARE
    d integer;
    f integer;
    c record;
    avant bigint;
BEGIN
    PERFORM essai.en('chef');
    d := essai.dossier('2026-10-28', 'M');
    PERFORM essai.saisir_obligatoire(d);
    f := (SELECT x.id FROM dbo.fabrication x WHERE x.dossier_id = d AND x.ligne = 1);
    avant := (SELECT count(*) FROM dbo.journal_audit WHERE table_nom <> 'utilisateurs');
    FOR c IN SELECT * FROM (VALUES
            ('chef', format('P_Enregistrer_Fabrication(%s, 1, 1, 150, 20000, 32, 100, 60, repeat(''o'', 501))', d),
             'Le champ « Observation » ne peut pas dépasser 500 caractères (501 saisis).'),
            ('chef', format('P_Enregistrer_Sechage(%s, 1, 1, 30, repeat(''o'', 600))', d),
             'Le champ « Observation » ne peut pas dépasser 500 caractères (600 saisis).'),
            ('chef', format('P_Annuler_Fabrication(%s, repeat(''m'', 301))', f),
             'Le champ « Motif d''annulation » ne peut pas dépasser 300 caractères (301 saisis).'),
            ('chef', format('P_Ajouter_Commentaire(%s, repeat(''c'', 1001))', d),
             'Le champ « Commentaire » ne peut pas dépasser 1000 caractères (1001 saisis).'),
            ('chef', format('P_Ajouter_Commentaire(%s, ''court'', repeat(''s'', 31))', d),
             'Le champ « Section » ne peut pas dépasser 30 caractères (31 saisis).'),
            ('dir', format('P_Retourner_Correction(%s, repeat(''c'', 1001), ''Fabrication'')', d),
             'Le champ « Commentaire » ne peut pas dépasser 1000 caractères (1001 saisis).'),
            ('admin', 'P_Admin_Nouveau_Calendrier(dbo.F_Maintenant()::date + 30, dbo.F_Maintenant()::date + 30, 2, repeat(''m'', 301))',
             'Le champ « Motif » ne peut pas dépasser 300 caractères (301 saisis).'),
            ('chef', 'P_Ajouter_Mouvement_Stock(''EXP'', dbo.F_Maintenant(), 1, 1, repeat(''k'', 51), NULL, NULL, gen_random_uuid())',
             'Le champ « Camion » ne peut pas dépasser 50 caractères (51 saisis).')) AS t (qui, appel, message)
    LOOP
        IF c.qui = 'admin' THEN PERFORM essai.connecter('admin', 'admin'); ELSE PERFORM essai.en(c.qui); END IF;
        PERFORM essai.erreur('SELECT * FROM dbo.' || c.appel, '50004', c.message, c.appel);
    END LOOP;
    PERFORM essai.egal((SELECT count(*) FROM dbo.journal_audit WHERE table_nom <> 'utilisateurs')::text, avant::text,
                       'rien d''écrit (hors ouvertures de session)');
    -- At the limit, accepted.
    PERFORM essai.en('chef');
    PERFORM dbo.P_Ajouter_Commentaire(d, repeat('c', 1000), repeat('s', 30));
END $$;

-- Die-change time: 24:00 and beyond refused, 23:59 accepted.
DO $$
DECLARE
    d integer;
BEGIN
    PERFORM essai.en('chef');
    d := essai.dossier('2026-10-29', 'N');
    PERFORM dbo.P_Enregistrer_Fabrication(d, 1, 1, 50, 5000, 8, 40, 20);
    PERFORM essai.erreur(format('SELECT * FROM dbo.P_Enregistrer_Fabrication(%s, 1, 2, 50, 5000, 8, 40, 20, NULL, 2, ''24:00'')', d),
                         '50004', 'Le champ « Heure du changement » attend une heure de 00:00 à 23:59.', '24:00');
    PERFORM dbo.P_Enregistrer_Fabrication(d, 1, 2, 50, 5000, 8, 40, 20, NULL, 2, '05:59');
    PERFORM essai.egal((SELECT to_char(heure_changement, 'HH24:MI') FROM dbo.fabrication WHERE dossier_id = d AND ordre = 2),
                       '05:59', 'heure juste avant la fin de la journée acceptée');
END $$;

-- Dates that are not finite calendar dates: refused everywhere, the field and its window named.
DO $$
DECLARE
    c record;
BEGIN
    PERFORM essai.connecter('admin', 'admin');
    FOR c IN SELECT * FROM (VALUES
            ('admin', 'P_Admin_Nouveau_Calendrier(''infinity'', ''2026-01-01'', 2, ''essai'')', essai.fenetre('Date d''effet', 'EFFET')),
            ('admin', 'P_Admin_Nouveau_Calendrier(dbo.F_Maintenant()::date + 30, ''infinity'', 2, ''essai'')',
             essai.fenetre('Date de référence', 'EFFET')),
            ('admin', 'P_Admin_Nouveau_Calendrier(dbo.F_Maintenant()::date + 30, ''-infinity'', 2, ''essai'')',
             essai.fenetre('Date de référence', 'EFFET')),
            ('admin', 'P_Admin_Ajouter_Reference(1, ''infinity'', 32, 96, 48, 176, 6912, 3, 4, ''essai'')', essai.fenetre('Date d''effet', 'EFFET')),
            ('chef', 'P_Ouvrir_Dossier(''infinity'', ''M'')', essai.fenetre('Date du dossier', 'DOSSIER')),
            ('admin', 'P_Generer_Dossiers(''2026-10-01'', ''infinity'')', essai.fenetre('Au', 'DOSSIER')),
            ('chef', 'P_Enregistrer_Stock_Journee(''-infinity'', 1, 0, 0, 0, 0, 0)', essai.fenetre('Journée', 'STOCK')),
            ('chef', 'P_Ajouter_Mouvement_Stock(''EXP'', ''infinity'', 1, 1, ''AB-1'', NULL, NULL, gen_random_uuid())',
             'Le champ « Date et heure » est obligatoire.'),
            ('dir', 'P_Rapport_Production(''-infinity'', ''2026-10-01'')', 'Date invalide.')) AS t (qui, appel, message)
    LOOP
        IF c.qui = 'admin' THEN PERFORM essai.connecter('admin', 'admin'); ELSE PERFORM essai.en(c.qui); END IF;
        PERFORM essai.erreur('SELECT * FROM dbo.' || c.appel, '50004', c.message, c.appel);
    END LOOP;
    PERFORM essai.verifier(NOT EXISTS (SELECT 1 FROM dbo.calendriers_rotation WHERE NOT isfinite(date_effet) OR NOT isfinite(date_reference)),
                           'aucun calendrier infini');
END $$;

-- The dryer calculation without product changes nothing; with its product, it recomputes.
DO $$
DECLARE
    d integer;
    avant text;
BEGIN
    PERFORM essai.en('chef');
    d := essai.dossier('2026-10-30', 'M');
    PERFORM essai.saisir_obligatoire(d);
    ALTER TABLE dbo.sechage DISABLE TRIGGER USER;
    UPDATE dbo.sechage SET q_sortie_sechoir = 0 WHERE dossier_id = d;
    ALTER TABLE dbo.sechage ENABLE TRIGGER USER;
    avant := (SELECT string_agg(q_sortie_sechoir::text, ',' ORDER BY sechoir) FROM dbo.sechage WHERE dossier_id = d);
    PERFORM dbo.P_Calculer_Sechage(d, 1, NULL);
    PERFORM essai.egal((SELECT string_agg(q_sortie_sechoir::text, ',' ORDER BY sechoir) FROM dbo.sechage WHERE dossier_id = d),
                       avant, 'sans produit : rien de recalculé');
    PERFORM dbo.P_Calculer_Sechoir(d, 1);
    PERFORM essai.verifier((SELECT q_sortie_sechoir FROM dbo.sechage WHERE dossier_id = d AND sechoir = 1) > 0,
                           'le séchoir entier recalcule son produit');
    PERFORM essai.egal((SELECT q_sortie_sechoir::text FROM dbo.sechage WHERE dossier_id = d AND sechoir = 2), '0',
                       'l''autre séchoir intact');
END $$;

-- One clock whatever the connection's time zone: the clock function and every column
-- default give the same instant under zones 25 hours apart.
BEGIN;
SET LOCAL TimeZone = 'Pacific/Kiritimati';
CREATE TEMP TABLE horloge AS SELECT dbo.F_Maintenant() AS t, 'Kiritimati'::text AS zone;
SET LOCAL TimeZone = 'Pacific/Pago_Pago';
INSERT INTO horloge SELECT dbo.F_Maintenant(), 'Pago_Pago';
SET LOCAL TimeZone = 'UTC';
INSERT INTO horloge SELECT (now() AT TIME ZONE current_setting('log_timezone'))::timestamp, 'serveur';
DO $$
DECLARE
    r record;
    n integer := 0;
    t timestamp := (SELECT h.t FROM horloge h WHERE h.zone = 'serveur');
BEGIN
    PERFORM essai.egal((SELECT count(DISTINCT h.t)::text FROM horloge h), '1', 'même heure dans toutes les zones');
    SET LOCAL TimeZone = 'Pacific/Kiritimati';
    FOR r IN
        SELECT c.relname, a.attname, pg_get_expr(d.adbin, d.adrelid) AS defaut, format_type(a.atttypid, a.atttypmod) AS type
        FROM pg_attrdef d
        JOIN pg_class c ON c.oid = d.adrelid AND c.relnamespace = 'dbo'::regnamespace
        JOIN pg_attribute a ON a.attrelid = d.adrelid AND a.attnum = d.adnum
        WHERE a.atttypid IN ('timestamp'::regtype, 'date'::regtype)
          AND pg_get_expr(d.adbin, d.adrelid) ~* '(maintenant|localtimestamp|now\(|current_)'
    LOOP
        EXECUTE format('SELECT %s', r.defaut) INTO STRICT r.defaut;
        PERFORM essai.verifier(abs(extract(epoch FROM r.defaut::timestamp - t)) < 1,
                               format('défaut %s.%s à l''heure du serveur (%s)', r.relname, r.attname, r.defaut));
        n := n + 1;
    END LOOP;
    PERFORM essai.verifier(n >= 15, format('valeurs par défaut horodatées vérifiées (%s)', n));
END $$;
COMMIT;
