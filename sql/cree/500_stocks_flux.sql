-- Stocks: start of tracking, the flows that move the stocks between two stock days,
-- the per-product lock that serialises every change of a product's chain of days, and
-- the indexes the flow sums need.

-- Date written "AAAA-MM-JJ" (surrounding blanks allowed), or NULL when the text is not
-- such a date (month 13, 30 February...). Never raises.
CREATE OR REPLACE FUNCTION dbo.F_Texte_Date(texte text)
RETURNS date
LANGUAGE plpgsql IMMUTABLE
AS $$
DECLARE
    t text := trim(texte);
    a integer;
    m integer;
    j integer;
BEGIN
    IF t IS NULL OR t !~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}$' THEN
        RETURN NULL;
    END IF;
    a := substr(t, 1, 4)::integer;
    m := substr(t, 6, 2)::integer;
    j := substr(t, 9, 2)::integer;
    IF a < 1 OR m NOT BETWEEN 1 AND 12 OR j < 1 THEN
        RETURN NULL;
    END IF;
    IF j > extract(day from (make_date(a, m, 1) + interval '1 month' - interval '1 day'))::integer THEN
        RETURN NULL;
    END IF;
    RETURN make_date(a, m, j);
END;
$$;

-- First day of stock tracking: the setting DATE_DEBUT_STOCKS, or 1 January 2000 when it is
-- missing or not a valid date. Flows before it never count.
CREATE OR REPLACE FUNCTION dbo.F_Debut_Stocks()
RETURNS date
LANGUAGE sql STABLE
AS $$
    SELECT coalesce((SELECT dbo.F_Texte_Date(p.valeur) FROM dbo.parametres p WHERE p.cle = 'DATE_DEBUT_STOCKS'),
                    date '2000-01-01')
$$;
GO

-- Flows of a product over the operational dates d with apres < d <= jusqu_a; apres is raised
-- to the day before the start of tracking. Unstacking counts whatever its file's status.
CREATE OR REPLACE FUNCTION dbo.F_Flux_Stock(produit_id integer, apres date, jusqu_a date)
RETURNS TABLE (transferes_depilage integer, recycler_depilage integer, charges_camion integer,
               sorties_2c integer, recycles integer)
LANGUAGE sql STABLE
AS $$
    WITH b AS (
        SELECT F_Flux_Stock.produit_id AS produit,
               greatest(F_Flux_Stock.apres, dbo.F_Debut_Stocks() - 1) AS apres,
               F_Flux_Stock.jusqu_a AS jusqu_a
    ), dep AS (
        SELECT coalesce(sum(dp.palettes_transferees), 0)::integer AS transferes,
               coalesce(sum(dp.nb_palettes_recycler), 0)::integer AS recycler
        FROM b
        JOIN dbo.dossiers_production d ON d.date_operationnelle > b.apres AND d.date_operationnelle <= b.jusqu_a
        JOIN dbo.depilage dp ON dp.dossier_id = d.id AND dp.produit_id = b.produit
    )
    SELECT dep.transferes,
           dep.recycler,
           (SELECT coalesce(sum(e.nb_palettes), 0)::integer FROM dbo.expeditions e
             WHERE e.produit_id = b.produit AND NOT e.annule
               AND e.date_operationnelle > b.apres AND e.date_operationnelle <= b.jusqu_a),
           (SELECT coalesce(sum(s.nb_palettes), 0)::integer FROM dbo.sorties_deuxieme_choix s
             WHERE s.produit_id = b.produit AND NOT s.annule
               AND s.date_operationnelle > b.apres AND s.date_operationnelle <= b.jusqu_a),
           (SELECT coalesce(sum(r.nb_palettes), 0)::integer FROM dbo.recyclages r
             WHERE r.produit_id = b.produit AND NOT r.annule
               AND r.date_operationnelle > b.apres AND r.date_operationnelle <= b.jusqu_a)
    FROM b CROSS JOIN dep
$$;

-- Serialises, until the end of the transaction, every change of one product's stock chain
-- (entries, movements, unstacking, recalculations), so a chain is never computed from a stale day.
-- The lock is the product's row, which the software's login cannot lock (no UPDATE right); a
-- key-share lock of a row referencing the product does not conflict with it.
CREATE OR REPLACE FUNCTION dbo.P_Verrou_Stock_Produit(produit_id integer)
RETURNS void
LANGUAGE sql
AS $$
    SELECT NULL::void FROM dbo.produits p WHERE p.id = P_Verrou_Stock_Produit.produit_id FOR NO KEY UPDATE
$$;
GO

-- Flow sums of second-choice exits and recyclings by date and product (as for loadings).
CREATE INDEX IF NOT EXISTS IX_sorties_2c_jour ON dbo.sorties_deuxieme_choix (date_operationnelle, produit_id)
    INCLUDE (nb_palettes, annule);
CREATE INDEX IF NOT EXISTS IX_recyclages_jour ON dbo.recyclages (date_operationnelle, produit_id)
    INCLUDE (nb_palettes, annule);
GO
