-- @@DEBUT_OBJETS
-- From here to the end marker everything can run again on an existing database, once
-- the numbered migrations of each later version have brought its tables up to date:
-- functions, procedures, views and triggers are created or replaced (columns that
-- databases of version 2 to 6 may lack are added behind existence tests).

SET client_min_messages = warning;

-- Readable text of the audit journal, missing from databases created before it existed.
ALTER TABLE dbo.journal_audit ADD COLUMN IF NOT EXISTS modifications text NULL;
GO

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
