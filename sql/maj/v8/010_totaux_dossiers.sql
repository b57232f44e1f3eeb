-- Version 8: the totals of each production file (moulding, drying, kiln and unstacking),
-- kept by the entry tables' triggers, so that the list of files reads one row per file
-- instead of summing four tables for every file it shows.

CREATE TABLE IF NOT EXISTS dbo.dossiers_totaux (
    dossier_id            integer NOT NULL CONSTRAINT PK_dossiers_totaux PRIMARY KEY
                          CONSTRAINT FK_dossiers_totaux_dossier REFERENCES dbo.dossiers_production (id) ON DELETE CASCADE,
    piles_l1              bigint  NULL,
    piles_l2              bigint  NULL,
    produit_l1            text    NULL,
    produit_l2            text    NULL,
    casse_mouleuse_l1     numeric NULL,
    casse_mouleuse_l2     numeric NULL,
    changements_filiere   bigint  NOT NULL DEFAULT 0,
    casse_sechoir_1       numeric NULL,
    casse_sechoir_2       numeric NULL,
    wagons_four1          bigint  NULL,
    briques_four1         bigint  NULL,
    tonnage_four1         numeric NULL,
    wagons_four2          bigint  NULL,
    briques_four2         bigint  NULL,
    tonnage_four2         numeric NULL,
    briques_depilees      bigint  NULL,
    palettes              bigint  NULL,
    palettes_recycler     bigint  NULL,
    palettes_transferees  bigint  NULL
);
GO
