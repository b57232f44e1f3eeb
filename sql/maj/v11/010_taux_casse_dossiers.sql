-- Version 11: each file's four breakage rates are kept beside their losses and base, so
-- that the list of files reads them instead of dividing four times per file shown. They
-- are generated columns: the server derives them from the same row at every change of the
-- totals, and the one rule behind them, F_Taux_Casse, moves here with them (a stored value
-- depends on it, so it changes only through a migration that recomputes them).

-- Weighted breakage rate in percent: 100 x total losses / total base, decimal(7,3),
-- NULL on a zero or missing base. The one rule for every rate over several rows.
CREATE OR REPLACE FUNCTION dbo.F_Taux_Casse(pertes numeric, base numeric)
RETURNS numeric(7,3)
LANGUAGE sql IMMUTABLE
AS $$
    SELECT CASE WHEN F_Taux_Casse.base = 0 THEN NULL
                ELSE CAST(100.0 * F_Taux_Casse.pertes / F_Taux_Casse.base AS numeric(7,3)) END
$$;
GO

ALTER TABLE dbo.dossiers_totaux
    ADD COLUMN IF NOT EXISTS casse_mouleuse_l1 numeric(7,3)
        GENERATED ALWAYS AS (dbo.F_Taux_Casse(pertes_mouleuse_l1, base_mouleuse_l1)) STORED,
    ADD COLUMN IF NOT EXISTS casse_mouleuse_l2 numeric(7,3)
        GENERATED ALWAYS AS (dbo.F_Taux_Casse(pertes_mouleuse_l2, base_mouleuse_l2)) STORED,
    ADD COLUMN IF NOT EXISTS casse_sechoir_1 numeric(7,3)
        GENERATED ALWAYS AS (dbo.F_Taux_Casse(pertes_sechoir_1, base_sechoir_1)) STORED,
    ADD COLUMN IF NOT EXISTS casse_sechoir_2 numeric(7,3)
        GENERATED ALWAYS AS (dbo.F_Taux_Casse(pertes_sechoir_2, base_sechoir_2)) STORED;
GO
