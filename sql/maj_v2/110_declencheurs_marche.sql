-- The triggers of the migrated tables are switched on again.
ALTER TABLE dbo.fabrication ENABLE TRIGGER USER;
ALTER TABLE dbo.sechage ENABLE TRIGGER USER;
ALTER TABLE dbo.depilage ENABLE TRIGGER USER;
ALTER TABLE dbo.dossiers_production ENABLE TRIGGER USER;
ALTER TABLE dbo.validations ENABLE TRIGGER USER;
ALTER TABLE dbo.rotations ENABLE TRIGGER USER;
GO
