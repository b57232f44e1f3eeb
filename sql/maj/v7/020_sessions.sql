-- Version 7: the user of a connection, bound by the log-in procedure to the server
-- process (its pid and start time, so that a later connection reusing the pid finds
-- no session). Written only by the owner's procedures.

CREATE TABLE IF NOT EXISTS dbo.sessions_connexion (
    pid             integer     NOT NULL CONSTRAINT PK_sessions_connexion PRIMARY KEY,
    debut_processus timestamptz NOT NULL,
    utilisateur_id  integer     NOT NULL CONSTRAINT FK_sessions_connexion_utilisateur REFERENCES dbo.utilisateurs (id),
    ouverte_le      timestamp(0) NOT NULL DEFAULT (dbo.F_Maintenant())::timestamp(0)
);
GO
