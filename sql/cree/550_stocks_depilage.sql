-- Stocks: unstacking feeds the stock chain. Whatever writes an unstacking row (the entry
-- procedure or any other statement), the stock days of its product from the day before
-- its file's date onward are recomputed in the same transaction.

-- Recomputes, once per statement and product, the stock chain from the earliest file date
-- among the unstacking rows the statement wrote (old and new versions alike).
CREATE OR REPLACE FUNCTION dbo.TR_depilage_STOCKS()
RETURNS trigger
LANGUAGE plpgsql
AS $$
DECLARE
    v_dossiers  integer[] := '{}';
    v_produits  integer[] := '{}';
    r           record;
BEGIN
    IF TG_OP <> 'DELETE' THEN
        SELECT v_dossiers || array_agg(n.dossier_id), v_produits || array_agg(n.produit_id)
          INTO v_dossiers, v_produits
          FROM nouveaux n;
    END IF;
    IF TG_OP <> 'INSERT' THEN
        SELECT v_dossiers || array_agg(a.dossier_id), v_produits || array_agg(a.produit_id)
          INTO v_dossiers, v_produits
          FROM anciens a;
    END IF;
    FOR r IN
        SELECT u.produit_id, min(d.date_operationnelle) AS jour
        FROM unnest(v_dossiers, v_produits) AS u (dossier_id, produit_id)
        JOIN dbo.dossiers_production d ON d.id = u.dossier_id
        GROUP BY u.produit_id
        ORDER BY u.produit_id
    LOOP
        PERFORM dbo.P_Recalculer_Stocks(r.jour, r.produit_id);
    END LOOP;
    RETURN NULL;
END;
$$;

DROP TRIGGER IF EXISTS TR_depilage_STOCKS_AJOUT ON dbo.depilage;
CREATE TRIGGER TR_depilage_STOCKS_AJOUT AFTER INSERT ON dbo.depilage
    REFERENCING NEW TABLE AS nouveaux
    FOR EACH STATEMENT EXECUTE FUNCTION dbo.TR_depilage_STOCKS();
DROP TRIGGER IF EXISTS TR_depilage_STOCKS_MODIF ON dbo.depilage;
CREATE TRIGGER TR_depilage_STOCKS_MODIF AFTER UPDATE ON dbo.depilage
    REFERENCING OLD TABLE AS anciens NEW TABLE AS nouveaux
    FOR EACH STATEMENT EXECUTE FUNCTION dbo.TR_depilage_STOCKS();
DROP TRIGGER IF EXISTS TR_depilage_STOCKS_SUPPR ON dbo.depilage;
CREATE TRIGGER TR_depilage_STOCKS_SUPPR AFTER DELETE ON dbo.depilage
    REFERENCING OLD TABLE AS anciens
    FOR EACH STATEMENT EXECUTE FUNCTION dbo.TR_depilage_STOCKS();
GO
