-- The lock, protection and audit triggers of the migrated tables neither block nor
-- journal the migration; they are switched on again at its end.
ALTER TABLE dbo.fabrication DISABLE TRIGGER USER;
ALTER TABLE dbo.sechage DISABLE TRIGGER USER;
ALTER TABLE dbo.depilage DISABLE TRIGGER USER;
ALTER TABLE dbo.dossiers_production DISABLE TRIGGER USER;
ALTER TABLE dbo.validations DISABLE TRIGGER USER;
ALTER TABLE dbo.rotations DISABLE TRIGGER USER;
GO
