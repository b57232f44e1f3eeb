-- Version 7: one server clock whatever the connection's TimeZone.

SET client_min_messages = warning;

-- Server clock: every date and time of the system comes from here, in the server's own
-- zone (log_timezone is set in the server's configuration only, never by a client).
-- Transaction start time, so one operation sees one instant.
CREATE OR REPLACE FUNCTION dbo.F_Maintenant()
RETURNS timestamp
LANGUAGE sql STABLE
AS $$ SELECT (now() AT TIME ZONE current_setting('log_timezone'))::timestamp $$;
GO

-- Column defaults that read the connection's local time take the server clock instead
-- (same precision as the column).
DO $$
DECLARE
    r record;
BEGIN
    FOR r IN
        SELECT c.relname, a.attname, format_type(a.atttypid, a.atttypmod) AS type_colonne
        FROM pg_attrdef d
        JOIN pg_class c ON c.oid = d.adrelid AND c.relnamespace = 'dbo'::regnamespace
        JOIN pg_attribute a ON a.attrelid = d.adrelid AND a.attnum = d.adnum
        WHERE pg_get_expr(d.adbin, d.adrelid) ILIKE '%localtimestamp%'
    LOOP
        EXECUTE format('ALTER TABLE dbo.%I ALTER COLUMN %I SET DEFAULT (dbo.F_Maintenant())::%s',
                       r.relname, r.attname, r.type_colonne);
    END LOOP;
END;
$$;
GO
