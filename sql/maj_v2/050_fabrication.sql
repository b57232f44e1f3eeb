-- Moulding segments: die changes within a shift and cancellation with a reason. Every
-- existing row becomes segment 1, not cancelled.
ALTER TABLE dbo.fabrication
    ADD COLUMN ordre smallint NOT NULL DEFAULT 1 CONSTRAINT CK_fabrication_ordre CHECK (ordre >= 1),
    ADD COLUMN heure_changement time(0) NULL,
    ADD COLUMN annule boolean NOT NULL DEFAULT false,
    ADD COLUMN motif_annulation varchar(300) NULL;
ALTER TABLE dbo.fabrication DROP CONSTRAINT UQ_fabrication;
ALTER TABLE dbo.fabrication ADD CONSTRAINT UQ_fabrication UNIQUE (dossier_id, ligne, ordre);
GO
