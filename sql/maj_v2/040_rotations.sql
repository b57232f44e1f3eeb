-- The existing rotations join calendar 1; their keys now include the calendar. The two
-- rotation settings of version 1 are replaced by the calendar.
ALTER TABLE dbo.rotations ADD COLUMN calendrier_id integer NOT NULL DEFAULT 1;
ALTER TABLE dbo.rotations ALTER COLUMN calendrier_id DROP DEFAULT;
ALTER TABLE dbo.rotations DROP CONSTRAINT PK_rotations;
ALTER TABLE dbo.rotations DROP CONSTRAINT UQ_rotations_ordre;
ALTER TABLE dbo.rotations ADD CONSTRAINT PK_rotations PRIMARY KEY (calendrier_id, code);
ALTER TABLE dbo.rotations ADD CONSTRAINT UQ_rotations_ordre UNIQUE (calendrier_id, ordre);
ALTER TABLE dbo.rotations ADD CONSTRAINT FK_rotations_calendrier
    FOREIGN KEY (calendrier_id) REFERENCES dbo.calendriers_rotation (id);
DELETE FROM dbo.parametres WHERE cle IN ('DATE_REF_ROTATION', 'DUREE_ROTATION_JOURS');
GO
