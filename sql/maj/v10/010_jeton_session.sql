-- Version 10: a connection's session is recognised by a secret drawn at its log-in and
-- kept by its server process alone (only its digest is stored here), instead of the
-- process's start time read from the server's activity at every call. Sessions opened
-- before the upgrade end with it.

DELETE FROM dbo.sessions_connexion;
ALTER TABLE dbo.sessions_connexion ADD COLUMN IF NOT EXISTS jeton bytea NOT NULL;
