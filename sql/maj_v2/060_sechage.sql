-- Drying per dryer and product, with the racks loaded taken from the moulding of the
-- same file, line (= dryer) and product.
ALTER TABLE dbo.sechage ADD COLUMN nb_claies_chargees integer NULL;
ALTER TABLE dbo.sechage DROP CONSTRAINT UQ_sechage;
ALTER TABLE dbo.sechage ADD CONSTRAINT UQ_sechage UNIQUE (dossier_id, sechoir, produit_id);
UPDATE dbo.sechage s
   SET nb_claies_chargees = (SELECT sum(f.nb_claies_chargees)
                               FROM dbo.fabrication f
                              WHERE f.dossier_id = s.dossier_id
                                AND f.ligne = s.sechoir
                                AND f.produit_id = s.produit_id
                                AND NOT f.annule);
GO
