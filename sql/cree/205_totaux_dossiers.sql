-- Totals of each production file (dossiers_totaux), kept by the four entry tables'
-- statement triggers in the same transaction as the entries, whatever writes them.

-- Recomputes the totals of files `ids` (every file when NULL) from table `partie`
-- ('fabrication', 'sechage', 'sorties_fours' or 'depilage'; every table when NULL).
-- Cancelled moulding segments and kiln exits are left out, as everywhere else.
CREATE OR REPLACE FUNCTION dbo.P_Calculer_Totaux_Dossiers(ids integer[] DEFAULT NULL, partie text DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_ids    integer[] := P_Calculer_Totaux_Dossiers.ids;
    v_partie text := P_Calculer_Totaux_Dossiers.partie;
BEGIN
    IF v_ids IS NULL THEN
        v_ids := ARRAY(SELECT d.id FROM dbo.dossiers_production d);
    END IF;
    IF v_partie IS NULL OR v_partie = 'fabrication' THEN
        INSERT INTO dbo.dossiers_totaux AS t (dossier_id, piles_l1, piles_l2, produit_l1, produit_l2,
                                              casse_mouleuse_l1, casse_mouleuse_l2, changements_filiere)
        SELECT u.id, x.*
        FROM (SELECT DISTINCT unnest(v_ids) AS id) u
        JOIN dbo.dossiers_production d ON d.id = u.id
        CROSS JOIN LATERAL (
            SELECT sum(f.nb_piles) FILTER (WHERE f.ligne = 1),
                   sum(f.nb_piles) FILTER (WHERE f.ligne = 2),
                   string_agg(pr.code, ' > ' ORDER BY f.ordre) FILTER (WHERE f.ligne = 1),
                   string_agg(pr.code, ' > ' ORDER BY f.ordre) FILTER (WHERE f.ligne = 2),
                   dbo.F_Taux_Casse(
                       sum(f.q_theorique - f.q_chargee) FILTER (WHERE f.ligne = 1 AND f.casse_mouleuse_pct IS NOT NULL),
                       sum(f.q_theorique) FILTER (WHERE f.ligne = 1 AND f.casse_mouleuse_pct IS NOT NULL)),
                   dbo.F_Taux_Casse(
                       sum(f.q_theorique - f.q_chargee) FILTER (WHERE f.ligne = 2 AND f.casse_mouleuse_pct IS NOT NULL),
                       sum(f.q_theorique) FILTER (WHERE f.ligne = 2 AND f.casse_mouleuse_pct IS NOT NULL)),
                   count(*) FILTER (WHERE f.ordre > 1)
            FROM dbo.fabrication f
            JOIN dbo.produits pr ON pr.id = f.produit_id
            WHERE f.dossier_id = u.id AND NOT f.annule) x
        ON CONFLICT (dossier_id) DO UPDATE
           SET piles_l1 = EXCLUDED.piles_l1, piles_l2 = EXCLUDED.piles_l2,
               produit_l1 = EXCLUDED.produit_l1, produit_l2 = EXCLUDED.produit_l2,
               casse_mouleuse_l1 = EXCLUDED.casse_mouleuse_l1, casse_mouleuse_l2 = EXCLUDED.casse_mouleuse_l2,
               changements_filiere = EXCLUDED.changements_filiere;
    END IF;
    IF v_partie IS NULL OR v_partie = 'sechage' THEN
        INSERT INTO dbo.dossiers_totaux AS t (dossier_id, casse_sechoir_1, casse_sechoir_2)
        SELECT u.id, x.*
        FROM (SELECT DISTINCT unnest(v_ids) AS id) u
        JOIN dbo.dossiers_production d ON d.id = u.id
        CROSS JOIN LATERAL (
            SELECT dbo.F_Taux_Casse(
                       sum(s.q_sortie_sechoir - s.q_apres_tri) FILTER (WHERE s.sechoir = 1 AND s.casse_sechoir_pct IS NOT NULL),
                       sum(s.q_sortie_sechoir) FILTER (WHERE s.sechoir = 1 AND s.casse_sechoir_pct IS NOT NULL)),
                   dbo.F_Taux_Casse(
                       sum(s.q_sortie_sechoir - s.q_apres_tri) FILTER (WHERE s.sechoir = 2 AND s.casse_sechoir_pct IS NOT NULL),
                       sum(s.q_sortie_sechoir) FILTER (WHERE s.sechoir = 2 AND s.casse_sechoir_pct IS NOT NULL))
            FROM dbo.sechage s
            WHERE s.dossier_id = u.id) x
        ON CONFLICT (dossier_id) DO UPDATE
           SET casse_sechoir_1 = EXCLUDED.casse_sechoir_1, casse_sechoir_2 = EXCLUDED.casse_sechoir_2;
    END IF;
    IF v_partie IS NULL OR v_partie = 'sorties_fours' THEN
        INSERT INTO dbo.dossiers_totaux AS t (dossier_id, wagons_four1, briques_four1, tonnage_four1,
                                              wagons_four2, briques_four2, tonnage_four2)
        SELECT u.id, x.*
        FROM (SELECT DISTINCT unnest(v_ids) AS id) u
        JOIN dbo.dossiers_production d ON d.id = u.id
        CROSS JOIN LATERAL (
            SELECT sum(s.nb_wagons) FILTER (WHERE s.four = 1),
                   sum(s.nb_briques) FILTER (WHERE s.four = 1),
                   sum(s.tonnage) FILTER (WHERE s.four = 1),
                   sum(s.nb_wagons) FILTER (WHERE s.four = 2),
                   sum(s.nb_briques) FILTER (WHERE s.four = 2),
                   sum(s.tonnage) FILTER (WHERE s.four = 2)
            FROM dbo.sorties_fours s
            WHERE s.dossier_id = u.id AND NOT s.annule) x
        ON CONFLICT (dossier_id) DO UPDATE
           SET wagons_four1 = EXCLUDED.wagons_four1, briques_four1 = EXCLUDED.briques_four1,
               tonnage_four1 = EXCLUDED.tonnage_four1, wagons_four2 = EXCLUDED.wagons_four2,
               briques_four2 = EXCLUDED.briques_four2, tonnage_four2 = EXCLUDED.tonnage_four2;
    END IF;
    IF v_partie IS NULL OR v_partie = 'depilage' THEN
        INSERT INTO dbo.dossiers_totaux AS t (dossier_id, briques_depilees, palettes, palettes_recycler,
                                              palettes_transferees)
        SELECT u.id, x.*
        FROM (SELECT DISTINCT unnest(v_ids) AS id) u
        JOIN dbo.dossiers_production d ON d.id = u.id
        CROSS JOIN LATERAL (
            SELECT sum(y.nb_briques), sum(y.nb_palettes), sum(y.nb_palettes_recycler), sum(y.palettes_transferees)
            FROM dbo.depilage y
            WHERE y.dossier_id = u.id) x
        ON CONFLICT (dossier_id) DO UPDATE
           SET briques_depilees = EXCLUDED.briques_depilees, palettes = EXCLUDED.palettes,
               palettes_recycler = EXCLUDED.palettes_recycler, palettes_transferees = EXCLUDED.palettes_transferees;
    END IF;
END;
$$;
GO

-- Statement trigger of the four entry tables: the totals of every file the statement
-- touched (old and new rows alike) are computed again from that table.
CREATE OR REPLACE FUNCTION dbo.TR_Production_TOTAUX()
RETURNS trigger
LANGUAGE plpgsql
AS $$
DECLARE
    v_ids integer[] := '{}';
BEGIN
    IF TG_OP <> 'DELETE' THEN
        v_ids := v_ids || ARRAY(SELECT n.dossier_id FROM nouveaux n);
    END IF;
    IF TG_OP <> 'INSERT' THEN
        v_ids := v_ids || ARRAY(SELECT a.dossier_id FROM anciens a);
    END IF;
    IF cardinality(v_ids) > 0 THEN
        PERFORM dbo.P_Calculer_Totaux_Dossiers(v_ids, TG_TABLE_NAME);
    END IF;
    RETURN NULL;
END;
$$;
GO

DO $$
DECLARE
    t text;
BEGIN
    FOREACH t IN ARRAY ARRAY['fabrication', 'sechage', 'depilage', 'sorties_fours'] LOOP
        EXECUTE format('DROP TRIGGER IF EXISTS %I ON dbo.%I', 'tr_' || t || '_totaux_ajout', t);
        EXECUTE format('CREATE TRIGGER %I AFTER INSERT ON dbo.%I REFERENCING NEW TABLE AS nouveaux
                        FOR EACH STATEMENT EXECUTE FUNCTION dbo.TR_Production_TOTAUX()', 'tr_' || t || '_totaux_ajout', t);
        EXECUTE format('DROP TRIGGER IF EXISTS %I ON dbo.%I', 'tr_' || t || '_totaux_modif', t);
        EXECUTE format('CREATE TRIGGER %I AFTER UPDATE ON dbo.%I REFERENCING OLD TABLE AS anciens NEW TABLE AS nouveaux
                        FOR EACH STATEMENT EXECUTE FUNCTION dbo.TR_Production_TOTAUX()', 'tr_' || t || '_totaux_modif', t);
        EXECUTE format('DROP TRIGGER IF EXISTS %I ON dbo.%I', 'tr_' || t || '_totaux_suppr', t);
        EXECUTE format('CREATE TRIGGER %I AFTER DELETE ON dbo.%I REFERENCING OLD TABLE AS anciens
                        FOR EACH STATEMENT EXECUTE FUNCTION dbo.TR_Production_TOTAUX()', 'tr_' || t || '_totaux_suppr', t);
    END LOOP;
END;
$$;
GO

-- Files entered before their totals were kept (an upgraded database) get them now.
DO $$
BEGIN
    PERFORM dbo.P_Calculer_Totaux_Dossiers(ARRAY(
        SELECT d.id FROM dbo.dossiers_production d
        WHERE NOT EXISTS (SELECT 1 FROM dbo.dossiers_totaux t WHERE t.dossier_id = d.id)));
END;
$$;
GO
