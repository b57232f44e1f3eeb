-- Change events: every watched table carries a statement trigger "<table>_EV" that stamps
-- the table's row of dbo.EV; every change of EV sends a notification on the channel
-- "ormizan_ev" to the workstations that LISTEN to it (payload: the table name, a tab and the
-- row's new stamp as 'YYYY-MM-DD HH24:MI:SS.MS'; the table name alone when the row is gone).
-- QUELTA_CREATE_EV deploys or redeploys all of it; the creation script runs it last.

-- Tables whose changes are not shown live (the change table itself, the audit journal and
-- the log-in log, which change too often, the files' totals, which change only with the
-- entry tables that announce them, and the owner's private tables of the log-in and the
-- server): compared without regard to case.
CREATE OR REPLACE FUNCTION dbo.F_EV_Surveillee(nom text)
RETURNS boolean
LANGUAGE sql IMMUTABLE
AS $$
    SELECT lower(F_EV_Surveillee.nom) NOT IN ('ev', 'sysdiagrams', 'journal_audit', 'connexions', 'sessions_connexion',
                                          'dossiers_totaux', 'dossiers_totaux_produits', 'demandes_serveur',
                                          'essais_connexion', 'blocages_connexion', 'reglages_serveur', 'verrous_serveur')
$$;

-- Trigger function of every "<table>_EV" trigger: stamps the table's EV row with the server
-- clock, once per transaction and table (a row this transaction already wrote is left as it
-- is: nothing a client sets can skip the stamp); a stamp always moves forward, so two changes
-- never leave the same value.
CREATE OR REPLACE FUNCTION dbo.P_EV()
RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
    -- (the table's row is there from its installation on: an update is the usual case,
    -- cheaper than an insertion that finds its conflict)
    UPDATE dbo.EV ev
       SET Date_EV = greatest(clock_timestamp()::timestamp(3), ev.Date_EV + interval '1 millisecond')
     WHERE ev.TB = TG_TABLE_NAME::varchar
       AND ev.xmin <> xid(pg_current_xact_id());
    IF NOT FOUND AND NOT EXISTS (SELECT 1 FROM dbo.EV ev WHERE ev.TB = TG_TABLE_NAME::varchar) THEN
        INSERT INTO dbo.EV AS ev (TB, Date_EV)
        VALUES (TG_TABLE_NAME, clock_timestamp()::timestamp(3))
        ON CONFLICT ON CONSTRAINT PK_EV DO UPDATE
           SET Date_EV = greatest(excluded.Date_EV, ev.Date_EV + interval '1 millisecond');
    END IF;
    RETURN NULL;
END;
$$;

-- Notifies the listening workstations of a change of EV (sent at commit; one notification
-- per table and transaction). The stamp travels with the name, so that a workstation knows
-- what changed without reading EV back.
CREATE OR REPLACE FUNCTION dbo.TR_EV_Notifier()
RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
    IF TG_OP = 'DELETE' THEN
        PERFORM pg_notify('ormizan_ev', OLD.TB);
    ELSE
        PERFORM pg_notify('ormizan_ev', NEW.TB || coalesce(E'\t' || to_char(NEW.Date_EV, 'YYYY-MM-DD HH24:MI:SS.MS'), ''));
    END IF;
    RETURN NULL;
END;
$$;

-- Gives one watched table its "<table>_EV" trigger and its EV row when it has none.
CREATE OR REPLACE FUNCTION dbo.P_EV_Installer_Table(table_oid oid)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_nom text := (SELECT c.relname FROM pg_class c WHERE c.oid = P_EV_Installer_Table.table_oid);
BEGIN
    EXECUTE format('CREATE OR REPLACE TRIGGER %I AFTER INSERT OR UPDATE OR DELETE ON %s '
                   'FOR EACH STATEMENT EXECUTE FUNCTION dbo.P_EV()',
                   v_nom || '_ev', P_EV_Installer_Table.table_oid::regclass);
    INSERT INTO dbo.EV (TB, Date_EV) VALUES (v_nom, clock_timestamp()::timestamp(3))
    ON CONFLICT ON CONSTRAINT PK_EV DO NOTHING;
END;
$$;

-- Event trigger function (CREATE TABLE): a new table of schema dbo is watched at once.
-- A failure is only reported, so that it never blocks the creation of the table.
CREATE OR REPLACE FUNCTION dbo.TR_DB_AUTO_EV()
RETURNS event_trigger
LANGUAGE plpgsql
AS $$
DECLARE
    r record;
BEGIN
    IF to_regclass('dbo.ev') IS NULL THEN
        RETURN;
    END IF;
    FOR r IN
        SELECT c.oid, c.relname
        FROM pg_event_trigger_ddl_commands() x
        JOIN pg_class c ON c.oid = x.objid
        JOIN pg_namespace n ON n.oid = c.relnamespace
        WHERE x.classid = 'pg_class'::regclass AND c.relkind IN ('r', 'p')
          AND n.nspname = 'dbo' AND dbo.F_EV_Surveillee(c.relname)
    LOOP
        BEGIN
            PERFORM dbo.P_EV_Installer_Table(r.oid);
        EXCEPTION WHEN OTHERS THEN
            RAISE WARNING 'ERREUR : % -> %', r.relname, SQLERRM;
        END;
    END LOOP;
END;
$$;

-- Event trigger function (DROP TABLE): a dropped table of schema dbo loses its EV row.
CREATE OR REPLACE FUNCTION dbo.TR_DB_AUTO_EV_Suppression()
RETURNS event_trigger
LANGUAGE plpgsql
AS $$
BEGIN
    IF to_regclass('dbo.ev') IS NULL THEN
        RETURN;
    END IF;
    DELETE FROM dbo.EV
     WHERE TB IN (SELECT o.object_name FROM pg_event_trigger_dropped_objects() o
                   WHERE o.object_type = 'table' AND o.schema_name = 'dbo' AND NOT o.is_temporary);
EXCEPTION WHEN OTHERS THEN
    RAISE WARNING 'ERREUR : EV -> %', SQLERRM;
END;
$$;

-- Deploys or redeploys the change events of the current database and prints what it did:
-- the EV table, a trigger per watched table, the removal of rows of vanished tables, and the
-- automatic handling of later tables (installed only by a superuser). Safe to run again.
CREATE OR REPLACE FUNCTION dbo.QUELTA_CREATE_EV(ResetBroker boolean DEFAULT true)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_base  text := current_database();
    r       record;
BEGIN
    IF ResetBroker THEN
        -- Nothing to reset: LISTEN/NOTIFY needs no setting on the database.
        RAISE NOTICE 'Notifications (LISTEN/NOTIFY) : OK -> %', v_base;
    END IF;

    IF to_regclass('dbo.ev') IS NULL THEN
        CREATE TABLE dbo.EV (
            TB       varchar(255) NOT NULL CONSTRAINT PK_EV PRIMARY KEY,
            Date_EV  timestamp(3) NULL
        );
        RAISE NOTICE 'Table dbo.EV creee';
    END IF;
    CREATE OR REPLACE TRIGGER TR_EV_NOTIFIER AFTER INSERT OR UPDATE OR DELETE ON dbo.EV
        FOR EACH ROW EXECUTE FUNCTION dbo.TR_EV_Notifier();

    FOR r IN
        SELECT c.oid, c.relname
        FROM pg_class c
        JOIN pg_namespace n ON n.oid = c.relnamespace
        WHERE n.nspname = 'dbo' AND c.relkind IN ('r', 'p') AND dbo.F_EV_Surveillee(c.relname)
        ORDER BY c.relname
    LOOP
        BEGIN
            PERFORM dbo.P_EV_Installer_Table(r.oid);
            RAISE NOTICE 'OK : %', r.relname;
        EXCEPTION WHEN OTHERS THEN
            RAISE NOTICE 'ERREUR : % -> %', r.relname, SQLERRM;
        END;
    END LOOP;
    DELETE FROM dbo.EV
     WHERE NOT EXISTS (SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
                        WHERE n.nspname = 'dbo' AND c.relkind IN ('r', 'p') AND c.relname::text = EV.TB
                          AND dbo.F_EV_Surveillee(c.relname));

    BEGIN
        IF (SELECT ro.rolsuper FROM pg_roles ro WHERE ro.rolname = current_user) THEN
            DROP EVENT TRIGGER IF EXISTS TR_DB_AUTO_EV;
            CREATE EVENT TRIGGER TR_DB_AUTO_EV ON ddl_command_end
                WHEN TAG IN ('CREATE TABLE', 'CREATE TABLE AS', 'SELECT INTO')
                EXECUTE FUNCTION dbo.TR_DB_AUTO_EV();
            DROP EVENT TRIGGER IF EXISTS TR_DB_AUTO_EV_SUPPRESSION;
            CREATE EVENT TRIGGER TR_DB_AUTO_EV_SUPPRESSION ON sql_drop
                WHEN TAG IN ('DROP TABLE')
                EXECUTE FUNCTION dbo.TR_DB_AUTO_EV_Suppression();
            RAISE NOTICE 'TR_DB_AUTO_EV : OK';
        ELSIF EXISTS (SELECT 1 FROM pg_event_trigger e WHERE e.evtname = 'tr_db_auto_ev') THEN
            RAISE NOTICE 'TR_DB_AUTO_EV : déjà installé par un superutilisateur, conservé';
        ELSE
            RAISE NOTICE 'TR_DB_AUTO_EV : non installé (le rôle « % » n''est pas superutilisateur) : '
                         'les tables créées ou supprimées plus tard seront prises en compte au prochain '
                         'déploiement (SELECT dbo.QUELTA_CREATE_EV(false))', current_user;
        END IF;
    EXCEPTION WHEN OTHERS THEN
        RAISE NOTICE 'TR_DB_AUTO_EV : ERREUR -> %', SQLERRM;
    END;

    RAISE NOTICE 'Deploiement termine sur : %', v_base;
END;
$$;
GO
