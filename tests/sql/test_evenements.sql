-- Change events: the EV table and its rows, one statement trigger per watched table, the
-- stamps that move once per change and transaction, the exclusions, and the redeployment
-- that follows tables created or dropped later, on a freshly installed database.
--   psql -X -v ON_ERROR_STOP=1 -d <database> -f test_evenements.sql
\set ON_ERROR_STOP 1
\ir outils/assertions.sql

-- Tables of schema dbo that must be watched, and those that are.
CREATE FUNCTION essai.a_surveiller() RETURNS text LANGUAGE sql STABLE AS $$
    SELECT string_agg(c.relname, ',' ORDER BY c.relname)
    FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
    WHERE n.nspname = 'dbo' AND c.relkind = 'r' AND lower(c.relname) NOT IN ('ev', 'journal_audit', 'connexions', 'sessions_connexion',
                                                                          'dossiers_totaux', 'dossiers_totaux_produits',
                                                                          'demandes_serveur', 'essais_connexion',
                                                                          'blocages_connexion', 'reglages_serveur',
                                                                          'verrous_serveur')
$$;
CREATE FUNCTION essai.surveillees() RETURNS text LANGUAGE sql STABLE AS $$
    SELECT string_agg(tb, ',' ORDER BY tb) FROM dbo.EV
$$;
CREATE FUNCTION essai.declencheurs() RETURNS text LANGUAGE sql STABLE AS $$
    SELECT string_agg(c.relname || ':' || t.tgname, ',' ORDER BY c.relname)
    FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid JOIN pg_namespace n ON n.oid = c.relnamespace
    WHERE t.tgname LIKE '%\_ev' AND NOT t.tgisinternal AND n.nspname = 'dbo'
      AND t.tgtype & 1 = 0        -- statement level
      AND t.tgtype & 28 = 28      -- insert, delete and update
$$;
CREATE FUNCTION essai.tampon(t text) RETURNS timestamp LANGUAGE sql STABLE AS $$
    SELECT date_ev FROM dbo.EV WHERE tb = t
$$;
CREATE TABLE essai.repere (tb text, date_ev timestamp, version text);
CREATE FUNCTION essai.marquer(t text) RETURNS void LANGUAGE sql AS $$
    DELETE FROM essai.repere WHERE tb = t;
    INSERT INTO essai.repere SELECT t, date_ev, ctid::text FROM dbo.EV WHERE tb = t;
$$;

-- After installation: one EV row and one trigger per watched table, none for the others.
SELECT essai.verifier(essai.a_surveiller() LIKE '%stock_journees%' AND essai.a_surveiller() LIKE '%modeles_impression%',
                      'tables de référence présentes');
SELECT essai.egal(essai.surveillees(), essai.a_surveiller(), 'une ligne EV par table surveillée');
SELECT essai.egal(essai.declencheurs(),
                  (SELECT string_agg(x || ':' || x || '_ev', ',' ORDER BY x) FROM unnest(string_to_array(essai.a_surveiller(), ',')) x),
                  'un déclencheur par instruction sur chaque table surveillée');
SELECT essai.verifier(NOT EXISTS (SELECT 1 FROM dbo.EV WHERE date_ev IS NULL), 'lignes EV horodatées');
SELECT essai.verifier(NOT dbo.F_EV_Surveillee('Journal_Audit') AND NOT dbo.F_EV_Surveillee('CONNEXIONS')
                      AND NOT dbo.F_EV_Surveillee('sysdiagrams') AND NOT dbo.F_EV_Surveillee('EV') AND dbo.F_EV_Surveillee('produits'),
                      'exclusions sans égard à la casse');
-- The software's login is no superuser: the automatic handling of later tables is not installed.
SELECT essai.verifier(NOT EXISTS (SELECT 1 FROM pg_event_trigger WHERE evtname LIKE 'tr_db_auto_ev%'), 'pas de déclencheur d''événement');

-- A statement moves its table's stamp, also when it changes no row; the audit journal it
-- writes has no stamp of its own.
SELECT essai.marquer('produits');
UPDATE dbo.produits SET designation = designation WHERE id = 1;
SELECT essai.verifier(essai.tampon('produits') > (SELECT date_ev FROM essai.repere WHERE tb = 'produits'), 'modification horodatée');
SELECT essai.marquer('produits');
UPDATE dbo.produits SET designation = designation WHERE false;
SELECT essai.verifier(essai.tampon('produits') > (SELECT date_ev FROM essai.repere WHERE tb = 'produits'), 'instruction sans ligne horodatée');
SELECT essai.verifier(essai.tampon('journal_audit') IS NULL AND essai.tampon('connexions') IS NULL, 'journal et connexions non surveillés');

-- Within one transaction a table is stamped once; a stamp always moves forward, even
-- when the clock has not passed the stored one.
BEGIN;
UPDATE dbo.produits SET designation = designation WHERE id = 1;
SELECT essai.marquer('produits');
UPDATE dbo.produits SET designation = designation WHERE id = 2;
INSERT INTO dbo.parametres (cle, valeur) VALUES ('ESSAI_EV', 'x');
SELECT essai.egal((SELECT ctid::text FROM dbo.EV WHERE tb = 'produits'), (SELECT version FROM essai.repere WHERE tb = 'produits'),
                  'une seule mise à jour de EV par transaction');
COMMIT;
UPDATE dbo.EV SET date_ev = localtimestamp + interval '1 hour' WHERE tb = 'produits';
SELECT essai.marquer('produits');
UPDATE dbo.produits SET designation = designation WHERE id = 1;
SELECT essai.egal((essai.tampon('produits') - (SELECT date_ev FROM essai.repere WHERE tb = 'produits'))::text, '00:00:00.001',
                  'horodatage toujours croissant');
-- A rolled-back change leaves the stamp as it was.
SELECT essai.marquer('produits');
BEGIN;
UPDATE dbo.produits SET designation = designation WHERE id = 1;
ROLLBACK;
SELECT essai.egal(essai.tampon('produits')::text, (SELECT date_ev::text FROM essai.repere WHERE tb = 'produits'), 'annulation sans trace');
-- A table whose EV row went missing gets it back at its next change.
DELETE FROM dbo.EV WHERE tb = 'produits';
UPDATE dbo.produits SET designation = designation WHERE id = 1;
SELECT essai.verifier(essai.tampon('produits') IS NOT NULL, 'ligne EV disparue recréée à la modification suivante');

-- Tables created or dropped later are followed by the next deployment (here without
-- superuser); other schemas and excluded names are never watched; a redeployment keeps
-- the existing stamps.
CREATE TABLE dbo.essai_ev (id integer);
CREATE TABLE dbo."JOURNAL_AUDIT" (id integer);
CREATE TABLE essai.autre (id integer);
CREATE TABLE essai.stamps AS SELECT tb, date_ev FROM dbo.EV WHERE tb <> 'essai_ev';
SELECT dbo.QUELTA_CREATE_EV(false);
SELECT essai.verifier(essai.tampon('essai_ev') IS NOT NULL, 'nouvelle table surveillée');
SELECT essai.egal(essai.surveillees(), essai.a_surveiller(), 'nouvelle table seule ajoutée');
SELECT essai.verifier(essai.declencheurs() LIKE '%essai_ev:essai_ev_ev%' AND essai.declencheurs() NOT LIKE '%JOURNAL%', 'déclencheur de la nouvelle table');
SELECT essai.egal((SELECT count(*) FROM essai.stamps s JOIN dbo.EV e USING (tb) WHERE e.date_ev IS DISTINCT FROM s.date_ev)::text, '0',
                  'horodatages conservés');
SELECT essai.marquer('essai_ev');
INSERT INTO dbo.essai_ev VALUES (1);
SELECT essai.verifier(essai.tampon('essai_ev') > (SELECT date_ev FROM essai.repere WHERE tb = 'essai_ev'), 'nouvelle table horodatée');
DROP TABLE dbo.essai_ev;
SELECT dbo.QUELTA_CREATE_EV(true);
SELECT essai.verifier(essai.tampon('essai_ev') IS NULL, 'table supprimée retirée de EV');
SELECT essai.egal(essai.surveillees(), essai.a_surveiller(), 'EV après redéploiement');
