-- A file's status code is one of the server's own constants, written by its procedures
-- alone and never typed: it is compared byte for byte. Under the case-insensitive collation
-- every look-up of a file's status (the lists, the lock trigger of every entry) cost a
-- collation comparison. The views that read the codes are dropped here and created again
-- by the objects every upgrade replays.

SET LOCAL client_min_messages = warning; -- (the views' dependants dropped with them are not news)
DROP VIEW IF EXISTS dbo.V_Dossiers, dbo.V_Fabrication, dbo.V_Sechage, dbo.V_Depilage, dbo.V_Sorties_Fours,
                    dbo.V_Indicateurs, dbo.V_Historique_Dossier CASCADE;
ALTER TABLE dbo.dossiers_production DROP CONSTRAINT FK_dossiers_statut;
-- (a code an older version wrote in another case takes the reference spelling)
UPDATE dbo.dossiers_production d SET statut = s.code
  FROM dbo.statuts_dossier s
 WHERE s.code = d.statut AND s.code COLLATE "C" <> d.statut COLLATE "C";
ALTER TABLE dbo.statuts_dossier ALTER COLUMN code TYPE varchar(20) COLLATE "C";
ALTER TABLE dbo.dossiers_production ALTER COLUMN statut TYPE varchar(20) COLLATE "C";
ALTER TABLE dbo.dossiers_production
    ADD CONSTRAINT FK_dossiers_statut FOREIGN KEY (statut) REFERENCES dbo.statuts_dossier (code);
GO
