-- Version 13: a claimed backup remembers the server process that claimed it (only that
-- process completes it), and the locks that serialise the backup decisions are rows that
-- the software's login cannot lock.

SET client_min_messages = warning;

-- (a new database creates the table with these columns, after the migrations)
ALTER TABLE IF EXISTS dbo.sauvegardes ADD COLUMN IF NOT EXISTS pid integer NULL;
ALTER TABLE IF EXISTS dbo.sauvegardes ADD COLUMN IF NOT EXISTS debut_processus timestamptz NULL;

-- One row per decision that must be taken by one connection at a time.
CREATE TABLE IF NOT EXISTS dbo.verrous_serveur (
    nom  varchar(50) NOT NULL CONSTRAINT PK_verrous_serveur PRIMARY KEY
);
INSERT INTO dbo.verrous_serveur (nom) VALUES ('SAUVEGARDE_AUTO'), ('DEMANDE_SAUVEGARDE_AUTO')
ON CONFLICT ON CONSTRAINT PK_verrous_serveur DO NOTHING;
GO
