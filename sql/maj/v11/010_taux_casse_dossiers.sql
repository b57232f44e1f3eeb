-- Version 11: each file's four breakage rates are kept beside their losses and base, so
-- that the list of files reads them instead of dividing four times per file shown. They
-- are generated columns: the server derives them from the same row at every change of the
-- totals. Their expression is the rule of F_Taux_Casse written out (100 x losses / base,
-- decimal(7,3), NULL on a zero or missing base): a generated column's expression is prepared
-- again by every statement that writes the row, and a function call in it would have its
-- body parsed each time, on every entry. The SQL tests check after each suite that every
-- stored rate is the one F_Taux_Casse gives.

DO $$
DECLARE
    c record;
BEGIN
    FOR c IN SELECT * FROM (VALUES ('casse_mouleuse_l1', 'pertes_mouleuse_l1', 'base_mouleuse_l1'),
                                   ('casse_mouleuse_l2', 'pertes_mouleuse_l2', 'base_mouleuse_l2'),
                                   ('casse_sechoir_1', 'pertes_sechoir_1', 'base_sechoir_1'),
                                   ('casse_sechoir_2', 'pertes_sechoir_2', 'base_sechoir_2')) AS x (taux, pertes, base) LOOP
        EXECUTE format('ALTER TABLE dbo.dossiers_totaux ADD COLUMN IF NOT EXISTS %I numeric(7,3) GENERATED ALWAYS AS '
                       '(CASE WHEN %3$I = 0 THEN NULL ELSE CAST(100.0 * %2$I / %3$I AS numeric(7,3)) END) STORED',
                       c.taux, c.pertes, c.base);
    END LOOP;
END;
$$;
GO
