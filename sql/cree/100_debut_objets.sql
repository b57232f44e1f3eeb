-- @@DEBUT_OBJETS
-- From here to the end marker everything can run again on an existing database of
-- version 2 to 6: functions, procedures, views and triggers are created or replaced,
-- later columns and tables are added behind existence tests.

SET client_min_messages = warning;

-- Readable text of the audit journal, missing from databases created before it existed.
ALTER TABLE dbo.journal_audit ADD COLUMN IF NOT EXISTS modifications text NULL;
GO

-- Server clock: every date and time of the system comes from here (server local time).
-- Transaction start time, so one operation sees one instant.
CREATE OR REPLACE FUNCTION dbo.F_Maintenant()
RETURNS timestamp
LANGUAGE sql STABLE
AS $$ SELECT localtimestamp $$;

-- Workstation name of the connection: the name sent by the client when it connected,
-- else the client's address, else 'inconnu'.
CREATE OR REPLACE FUNCTION dbo.F_Poste_Travail()
RETURNS varchar
LANGUAGE sql STABLE
AS $$
    SELECT left(coalesce(nullif(current_setting('ormizan.poste', true), ''),
                         host(inet_client_addr()),
                         'inconnu'), 128)::varchar
$$;
GO
