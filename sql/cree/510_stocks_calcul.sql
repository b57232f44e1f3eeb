-- Stocks: computation of one stock day from the day before it and the flows since, and
-- the chained recalculation of a product's days after a change.

-- Computes one stock day: previous day's closing stocks (counted where counted), flows since
-- that day, theoretical stocks, cumulative breakage and gaps. Does nothing for an unknown id.
CREATE OR REPLACE FUNCTION dbo.P_Calculer_Stock_Journee(id integer)
RETURNS void
LANGUAGE plpgsql
AS $$
#variable_conflict use_column
DECLARE
    j       record;
    v_prec  date;
    v_pc    integer := 0;
    v_p2    integer := 0;
    v_pr    integer := 0;
    v_pk    integer := 0;
    f       record;
    v_tc    integer;
    v_t2    integer;
    v_tr    integer;
BEGIN
    SELECT s.id, s.date_operationnelle, s.produit_id, s.nb_declasses_2c, s.nb_casses,
           s.inv_conforme, s.inv_2c, s.inv_recyclage
      INTO j
      FROM dbo.stock_journees s
     WHERE s.id = P_Calculer_Stock_Journee.id;
    IF NOT FOUND THEN
        RETURN;
    END IF;

    -- A counted stock replaces the theoretical one from the next day on.
    SELECT s.date_operationnelle,
           coalesce(s.inv_conforme, s.theo_conforme), coalesce(s.inv_2c, s.theo_2c),
           coalesce(s.inv_recyclage, s.theo_recyclage), s.cumul_casses
      INTO v_prec, v_pc, v_p2, v_pr, v_pk
      FROM dbo.stock_journees s
     WHERE s.produit_id = j.produit_id
       AND s.date_operationnelle < j.date_operationnelle
     ORDER BY s.date_operationnelle DESC
     LIMIT 1;
    IF NOT FOUND THEN
        v_prec := NULL; v_pc := 0; v_p2 := 0; v_pr := 0; v_pk := 0;
    END IF;

    -- Days without an entry of their own are carried by the next entered day.
    SELECT * INTO f FROM dbo.F_Flux_Stock(j.produit_id, v_prec, j.date_operationnelle);

    v_tc := v_pc + f.transferes_depilage - f.charges_camion - j.nb_declasses_2c - j.nb_casses;
    v_t2 := v_p2 + j.nb_declasses_2c - f.sorties_2c;
    v_tr := v_pr + f.recycler_depilage - f.recycles;

    UPDATE dbo.stock_journees s
       SET prec_conforme = v_pc,
           prec_2c = v_p2,
           prec_recyclage = v_pr,
           prec_cumul_casses = v_pk,
           transferes_depilage = f.transferes_depilage,
           recycler_depilage = f.recycler_depilage,
           charges_camion = f.charges_camion,
           sorties_2c = f.sorties_2c,
           recycles = f.recycles,
           theo_conforme = v_tc,
           theo_2c = v_t2,
           theo_recyclage = v_tr,
           cumul_casses = v_pk + j.nb_casses,
           ecart_conforme = j.inv_conforme - v_tc,
           ecart_2c = j.inv_2c - v_t2,
           ecart_recyclage = j.inv_recyclage - v_tr,
           calcule_le = dbo.F_Maintenant()
     WHERE s.id = j.id;
END;
$$;

-- Stock days of one product in date order (recalculation reads them this way).
CREATE INDEX IF NOT EXISTS IX_stock_journees_produit ON dbo.stock_journees (produit_id, date_operationnelle);

-- Recomputes, in date order, the stock days of a product (every product when NULL) from its
-- last day before `jour` (that day included) onward; every day when `jour` is NULL.

CREATE OR REPLACE FUNCTION dbo.P_Recalculer_Stocks(jour date DEFAULT NULL, produit_id integer DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql
AS $$
#variable_conflict use_column
DECLARE
    v_jour     date := P_Recalculer_Stocks.jour;
    v_produit  integer := P_Recalculer_Stocks.produit_id;
    v_depuis   date;
    v_p        record;
    r          record;
BEGIN
    -- Locks first, in product order, so that the days read below are never stale.
    IF v_produit IS NOT NULL THEN
        PERFORM dbo.P_Verrou_Stock_Produit(v_produit);
    ELSE
        FOR r IN SELECT p.id FROM dbo.produits p ORDER BY p.id LOOP
            PERFORM dbo.P_Verrou_Stock_Produit(r.id);
        END LOOP;
    END IF;

    -- Per product: from the last stock day before the change (all days without one),
    -- read through the (product, date) index so the cost follows the days recalculated,
    -- not the length of the history.
    FOR v_p IN SELECT pr.id FROM dbo.produits pr WHERE v_produit IS NULL OR pr.id = v_produit ORDER BY pr.id LOOP
        v_depuis := NULL;
        IF v_jour IS NOT NULL THEN
            SELECT a.date_operationnelle INTO v_depuis
              FROM dbo.stock_journees a
             WHERE a.produit_id = v_p.id AND a.date_operationnelle < v_jour
             ORDER BY a.date_operationnelle DESC
             LIMIT 1;
        END IF;
        v_depuis := coalesce(v_depuis, '-infinity'::date);
        FOR r IN
            SELECT s.id
              FROM dbo.stock_journees s
             WHERE s.produit_id = v_p.id AND s.date_operationnelle >= v_depuis
             ORDER BY s.date_operationnelle
        LOOP
            PERFORM dbo.P_Calculer_Stock_Journee(r.id);
        END LOOP;
    END LOOP;
END;
$$;
GO
