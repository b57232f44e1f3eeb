-- Version 8: the totals of each production file (moulding, drying, kiln and unstacking),
-- kept by the entry tables' triggers, so that the list of files reads one row per file
-- instead of summing four tables for every file it shows. Breakage is kept as its losses
-- and base (the rate is computed when read, as for several files).

CREATE TABLE IF NOT EXISTS dbo.dossiers_totaux (
    dossier_id            integer NOT NULL CONSTRAINT PK_dossiers_totaux PRIMARY KEY
                          CONSTRAINT FK_dossiers_totaux_dossier REFERENCES dbo.dossiers_production (id) ON DELETE CASCADE,
    piles_l1              bigint  NULL,
    piles_l2              bigint  NULL,
    produit_l1            text    COLLATE dbo.ci NULL,
    produit_l2            text    COLLATE dbo.ci NULL,
    pertes_mouleuse_l1    bigint  NULL,
    base_mouleuse_l1      bigint  NULL,
    pertes_mouleuse_l2    bigint  NULL,
    base_mouleuse_l2      bigint  NULL,
    changements_filiere   bigint  NOT NULL DEFAULT 0,
    pertes_sechoir_1      bigint  NULL,
    base_sechoir_1        bigint  NULL,
    pertes_sechoir_2      bigint  NULL,
    base_sechoir_2        bigint  NULL,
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

-- The same totals per file, product and equipment number (moulding line, dryer, kiln or
-- unstacking line n), with the number of entry rows of each kind behind them, for the
-- production report: a period reads about one row per file and product. One file's sums
-- stay far below the integer range, and integers add up fastest.
CREATE TABLE IF NOT EXISTS dbo.dossiers_totaux_produits (
    dossier_id            integer  NOT NULL CONSTRAINT FK_dossiers_totaux_produits_dossier
                                   REFERENCES dbo.dossiers_production (id) ON DELETE CASCADE,
    produit_id            integer  NOT NULL,
    n                     smallint NOT NULL,
    nb_fabrication        integer  NOT NULL DEFAULT 0,
    fabriquees            integer  NULL,
    piles                 integer  NULL,
    compteur_mouleuse_sec integer  NULL,
    coupes                integer  NULL,
    q_theorique           integer  NULL,
    claies_chargees       integer  NULL,
    q_chargee             integer  NULL,
    pertes_moulage        integer  NULL,
    base_moulage          integer  NULL,
    nb_sechage            integer  NOT NULL DEFAULT 0,
    claies_dechargees     integer  NULL,
    q_sortie_sechoir      integer  NULL,
    q_apres_tri           integer  NULL,
    pertes_sechoir        integer  NULL,
    base_sechoir          integer  NULL,
    nb_sorties_fours      integer  NOT NULL DEFAULT 0,
    wagons                integer  NULL,
    defournees            integer  NULL,
    tonnage               numeric  NULL,
    nb_depilage           integer  NOT NULL DEFAULT 0,
    palettes_depilees     integer  NULL,
    palettes_recycler     integer  NULL,
    palettes_transferees  integer  NULL,
    CONSTRAINT PK_dossiers_totaux_produits PRIMARY KEY (dossier_id, produit_id, n)
);
GO
