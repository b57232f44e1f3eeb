-- Unstacking: pallets set aside for recycling and pallets transferred to the stock.
ALTER TABLE dbo.depilage ADD COLUMN nb_palettes_recycler integer NOT NULL DEFAULT 0
    CONSTRAINT CK_depilage_recycler CHECK (nb_palettes_recycler >= 0);
ALTER TABLE dbo.depilage ADD COLUMN palettes_transferees integer
    GENERATED ALWAYS AS (nb_palettes - nb_palettes_recycler) STORED;
ALTER TABLE dbo.depilage ADD CONSTRAINT CK_depilage_recycler_max CHECK (nb_palettes_recycler <= nb_palettes);
GO
