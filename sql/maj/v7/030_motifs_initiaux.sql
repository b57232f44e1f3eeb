-- Version 7: reasons of the initial calendar and calculation references as this
-- system writes them (older installations added a suffix after " - "). The references
-- refuse any change, so their guard is lifted for this one correction and restored
-- before the transaction ends.

ALTER TABLE dbo.references_production DISABLE TRIGGER USER;
UPDATE dbo.references_production
   SET motif = 'Référence initiale'
 WHERE motif COLLATE "C" LIKE 'Référence initiale - %';
ALTER TABLE dbo.references_production ENABLE TRIGGER USER;

UPDATE dbo.calendriers_rotation
   SET motif = 'Calendrier initial'
 WHERE motif COLLATE "C" LIKE 'Calendrier initial - %';
GO
