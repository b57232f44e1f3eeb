-- A version-6 database (tests/sql/maj/base_v6.dump: a new database of that version with
-- one file, one comment and a changed setting) after the program's upgrade: the current version,
-- its data kept, every object handed to the owner role, the server clock in the column
-- defaults, the initial reasons rewritten, sessions bound to the server process, and the
-- kept file's totals computed.
--   psql -X -v ON_ERROR_STOP=1 -d <upgraded database> -f test_maj_v6.sql
\set ON_ERROR_STOP 1
\ir ../outils/assertions.sql

DO $$
BEGIN
    PERFORM essai.egal((SELECT valeur FROM dbo.parametres WHERE cle = 'VERSION_BASE'), '13', 'version du schéma');
    -- Logins in their stored form: the active account keeps "chef.a", the other takes its id.
    PERFORM essai.egal((SELECT string_agg(concat_ws('|', nom_complet, replace(login COLLATE "C", id::text, '<id>')), ',' ORDER BY nom_complet)
                          FROM dbo.utilisateurs WHERE id > 1),
                       'Chef A|chef.a,Chef A ancien|chef.a.<id>,Direction B|dir.b,Sans identifiant|compte.<id>',
                       'identifiants ramenés à leur forme enregistrée');
    PERFORM essai.egal((SELECT valeur FROM dbo.parametres WHERE cle = 'SOCIETE'), 'Briqueterie v6', 'paramètre conservé');
    PERFORM essai.egal((SELECT texte FROM dbo.commentaires), 'Observation de la version 6', 'commentaire conservé');
    PERFORM essai.egal((SELECT count(*)::text FROM dbo.dossiers_production), '1', 'dossier conservé');
    PERFORM essai.egal((SELECT count(*)::text FROM dbo.dossiers_totaux), '1', 'totaux du dossier conservé calculés');
    PERFORM essai.egal((SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = current_database()),
                       current_user, 'base confiée au rôle propriétaire');
    PERFORM essai.egal((SELECT string_agg(DISTINCT pg_get_userbyid(relowner), ',') FROM pg_class
                         WHERE relnamespace = 'dbo'::regnamespace), current_user, 'tables, vues et index confiés au rôle propriétaire');
    PERFORM essai.egal((SELECT string_agg(DISTINCT pg_get_userbyid(proowner), ',') FROM pg_proc
                         WHERE pronamespace = 'dbo'::regnamespace), current_user, 'routines confiées au rôle propriétaire');
    PERFORM essai.verifier(NOT EXISTS (SELECT 1 FROM pg_attrdef d JOIN pg_class c ON c.oid = d.adrelid
                                        WHERE c.relnamespace = 'dbo'::regnamespace
                                          AND pg_get_expr(d.adbin, d.adrelid) ILIKE '%localtimestamp%'),
                           'plus aucune valeur par défaut à l''heure de la connexion');
    PERFORM essai.egal((SELECT string_agg(motif, ',' ORDER BY id) FROM dbo.references_production),
                       'Référence initiale,Référence initiale', 'motifs des références');
    PERFORM essai.egal((SELECT motif FROM dbo.calendriers_rotation WHERE id = 1), 'Calendrier initial', 'motif du calendrier');
    PERFORM essai.erreur($q$UPDATE dbo.references_production SET motif = 'x'$q$, '50002', NULL, 'références de nouveau protégées');

    -- A log-in binds the session to this server process; the old setting means nothing.
    PERFORM set_config('ormizan.user_id', '1', false);
    PERFORM essai.verifier(dbo.F_User_Id() IS NULL, 'réglage ormizan.user_id sans effet');
    PERFORM essai.connecter('admin', 'admin');
    PERFORM essai.egal(dbo.F_User_Id()::text, '1', 'session ouverte');
    PERFORM essai.egal((SELECT count(*)::text FROM dbo.sessions_connexion WHERE pid = pg_backend_pid()), '1', 'session du processus');
END $$;
