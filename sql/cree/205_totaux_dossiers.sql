-- Totals of each production file (dossiers_totaux) and of each file, product and equipment
-- number (dossiers_totaux_produits), kept by the four entry tables' triggers in the same
-- transaction as the entries, whatever writes them.

-- Recomputes the totals of files `ids` (every file when NULL) from table `partie`
-- ('fabrication', 'sechage', 'sorties_fours' or 'depilage'; every table when NULL).
-- Cancelled moulding segments and kiln exits are left out, as everywhere else.
-- One statement per table: the file's totals, its product rows, and the product rows no
-- entry stands behind any more. (Generic plans: the statements run at most entries, for
-- one file nearly always, and planning them again each time would cost more than running them.)
CREATE OR REPLACE FUNCTION dbo.P_Calculer_Totaux_Dossiers(ids integer[] DEFAULT NULL, partie text DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql
SET plan_cache_mode = force_generic_plan
AS $$
DECLARE
    v_ids    integer[] := P_Calculer_Totaux_Dossiers.ids;
    v_partie text := P_Calculer_Totaux_Dossiers.partie;
    v_nombre bigint;
    v_videes bigint := 0;
BEGIN
    -- (the files are always named: a condition that may also take every file would keep
    -- the server from planning the one-file case on the file index)
    IF v_ids IS NULL THEN
        v_ids := ARRAY(SELECT d.id FROM dbo.dossiers_production d);
    END IF;
    IF v_partie IS NULL OR v_partie = 'fabrication' THEN
        WITH totaux AS (
            INSERT INTO dbo.dossiers_totaux AS t (dossier_id, piles_l1, piles_l2, produit_l1, produit_l2,
                                                  pertes_mouleuse_l1, base_mouleuse_l1, pertes_mouleuse_l2,
                                                  base_mouleuse_l2, changements_filiere)
            SELECT u.id, x.*
            FROM (SELECT DISTINCT unnest(v_ids) AS id) u
            JOIN dbo.dossiers_production d ON d.id = u.id
            CROSS JOIN LATERAL (
                SELECT sum(f.nb_piles) FILTER (WHERE f.ligne = 1),
                       sum(f.nb_piles) FILTER (WHERE f.ligne = 2),
                       string_agg(pr.code, ' > ' ORDER BY f.ordre) FILTER (WHERE f.ligne = 1),
                       string_agg(pr.code, ' > ' ORDER BY f.ordre) FILTER (WHERE f.ligne = 2),
                       sum(f.q_theorique - f.q_chargee) FILTER (WHERE f.ligne = 1 AND f.casse_mouleuse_pct IS NOT NULL),
                       sum(f.q_theorique) FILTER (WHERE f.ligne = 1 AND f.casse_mouleuse_pct IS NOT NULL),
                       sum(f.q_theorique - f.q_chargee) FILTER (WHERE f.ligne = 2 AND f.casse_mouleuse_pct IS NOT NULL),
                       sum(f.q_theorique) FILTER (WHERE f.ligne = 2 AND f.casse_mouleuse_pct IS NOT NULL),
                       count(*) FILTER (WHERE f.ordre > 1)
                FROM dbo.fabrication f
                JOIN dbo.produits pr ON pr.id = f.produit_id
                WHERE f.dossier_id = u.id AND NOT f.annule) x
            ON CONFLICT (dossier_id) DO UPDATE
               SET piles_l1 = EXCLUDED.piles_l1, piles_l2 = EXCLUDED.piles_l2,
                   produit_l1 = EXCLUDED.produit_l1, produit_l2 = EXCLUDED.produit_l2,
                   pertes_mouleuse_l1 = EXCLUDED.pertes_mouleuse_l1, base_mouleuse_l1 = EXCLUDED.base_mouleuse_l1,
                   pertes_mouleuse_l2 = EXCLUDED.pertes_mouleuse_l2, base_mouleuse_l2 = EXCLUDED.base_mouleuse_l2,
                   changements_filiere = EXCLUDED.changements_filiere),
        ecrits AS (
            INSERT INTO dbo.dossiers_totaux_produits AS t (dossier_id, produit_id, n, nb_fabrication, fabriquees, piles,
                                                           compteur_mouleuse_sec, coupes, q_theorique, claies_chargees,
                                                           q_chargee, pertes_moulage, base_moulage)
            SELECT f.dossier_id, f.produit_id, f.ligne, count(*),
                   sum(f.nb_piles * (r.briques_par_wagon / r.piles_par_wagon)),
                   sum(f.nb_piles), sum(f.compteur_mouleuse_sec), sum(f.compteur_coupeur), sum(f.q_theorique),
                   sum(f.nb_claies_chargees), sum(f.q_chargee),
                   sum(f.q_theorique - f.q_chargee) FILTER (WHERE f.casse_mouleuse_pct IS NOT NULL),
                   sum(f.q_theorique) FILTER (WHERE f.casse_mouleuse_pct IS NOT NULL)
            FROM dbo.fabrication f
            JOIN dbo.references_production r ON r.id = f.reference_id
            WHERE f.dossier_id = ANY (v_ids) AND NOT f.annule
            GROUP BY f.dossier_id, f.produit_id, f.ligne
            ON CONFLICT (dossier_id, produit_id, n) DO UPDATE
               SET nb_fabrication = EXCLUDED.nb_fabrication, fabriquees = EXCLUDED.fabriquees, piles = EXCLUDED.piles,
                   compteur_mouleuse_sec = EXCLUDED.compteur_mouleuse_sec, coupes = EXCLUDED.coupes,
                   q_theorique = EXCLUDED.q_theorique, claies_chargees = EXCLUDED.claies_chargees,
                   q_chargee = EXCLUDED.q_chargee, pertes_moulage = EXCLUDED.pertes_moulage,
                   base_moulage = EXCLUDED.base_moulage
            RETURNING t.dossier_id, t.produit_id, t.n)
        UPDATE dbo.dossiers_totaux_produits t
           SET nb_fabrication = 0, fabriquees = NULL, piles = NULL, compteur_mouleuse_sec = NULL, coupes = NULL,
               q_theorique = NULL, claies_chargees = NULL, q_chargee = NULL, pertes_moulage = NULL, base_moulage = NULL
         WHERE t.dossier_id = ANY (v_ids) AND t.nb_fabrication <> 0
           AND NOT EXISTS (SELECT 1 FROM ecrits e
                            WHERE e.dossier_id = t.dossier_id AND e.produit_id = t.produit_id AND e.n = t.n);
        GET DIAGNOSTICS v_nombre = ROW_COUNT;
        v_videes := v_videes + v_nombre;
    END IF;
    IF v_partie IS NULL OR v_partie = 'sechage' THEN
        WITH totaux AS (
            INSERT INTO dbo.dossiers_totaux AS t (dossier_id, pertes_sechoir_1, base_sechoir_1, pertes_sechoir_2,
                                                  base_sechoir_2)
            SELECT u.id, x.*
            FROM (SELECT DISTINCT unnest(v_ids) AS id) u
            JOIN dbo.dossiers_production d ON d.id = u.id
            CROSS JOIN LATERAL (
                SELECT sum(s.q_sortie_sechoir - s.q_apres_tri) FILTER (WHERE s.sechoir = 1 AND s.casse_sechoir_pct IS NOT NULL),
                       sum(s.q_sortie_sechoir) FILTER (WHERE s.sechoir = 1 AND s.casse_sechoir_pct IS NOT NULL),
                       sum(s.q_sortie_sechoir - s.q_apres_tri) FILTER (WHERE s.sechoir = 2 AND s.casse_sechoir_pct IS NOT NULL),
                       sum(s.q_sortie_sechoir) FILTER (WHERE s.sechoir = 2 AND s.casse_sechoir_pct IS NOT NULL)
                FROM dbo.sechage s
                WHERE s.dossier_id = u.id) x
            ON CONFLICT (dossier_id) DO UPDATE
               SET pertes_sechoir_1 = EXCLUDED.pertes_sechoir_1, base_sechoir_1 = EXCLUDED.base_sechoir_1,
                   pertes_sechoir_2 = EXCLUDED.pertes_sechoir_2, base_sechoir_2 = EXCLUDED.base_sechoir_2),
        ecrits AS (
            INSERT INTO dbo.dossiers_totaux_produits AS t (dossier_id, produit_id, n, nb_sechage, claies_dechargees,
                                                           q_sortie_sechoir, q_apres_tri, pertes_sechoir, base_sechoir)
            SELECT s.dossier_id, s.produit_id, s.sechoir, count(*), sum(s.nb_claies_dechargees), sum(s.q_sortie_sechoir),
                   sum(s.q_apres_tri),
                   sum(s.q_sortie_sechoir - s.q_apres_tri) FILTER (WHERE s.casse_sechoir_pct IS NOT NULL),
                   sum(s.q_sortie_sechoir) FILTER (WHERE s.casse_sechoir_pct IS NOT NULL)
            FROM dbo.sechage s
            WHERE s.dossier_id = ANY (v_ids)
            GROUP BY s.dossier_id, s.produit_id, s.sechoir
            ON CONFLICT (dossier_id, produit_id, n) DO UPDATE
               SET nb_sechage = EXCLUDED.nb_sechage, claies_dechargees = EXCLUDED.claies_dechargees,
                   q_sortie_sechoir = EXCLUDED.q_sortie_sechoir, q_apres_tri = EXCLUDED.q_apres_tri,
                   pertes_sechoir = EXCLUDED.pertes_sechoir, base_sechoir = EXCLUDED.base_sechoir
            RETURNING t.dossier_id, t.produit_id, t.n)
        UPDATE dbo.dossiers_totaux_produits t
           SET nb_sechage = 0, claies_dechargees = NULL, q_sortie_sechoir = NULL, q_apres_tri = NULL,
               pertes_sechoir = NULL, base_sechoir = NULL
         WHERE t.dossier_id = ANY (v_ids) AND t.nb_sechage <> 0
           AND NOT EXISTS (SELECT 1 FROM ecrits e
                            WHERE e.dossier_id = t.dossier_id AND e.produit_id = t.produit_id AND e.n = t.n);
        GET DIAGNOSTICS v_nombre = ROW_COUNT;
        v_videes := v_videes + v_nombre;
    END IF;
    IF v_partie IS NULL OR v_partie = 'sorties_fours' THEN
        WITH totaux AS (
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
                   briques_four2 = EXCLUDED.briques_four2, tonnage_four2 = EXCLUDED.tonnage_four2),
        ecrits AS (
            INSERT INTO dbo.dossiers_totaux_produits AS t (dossier_id, produit_id, n, nb_sorties_fours, wagons, defournees,
                                                           tonnage)
            SELECT s.dossier_id, s.produit_id, s.four, count(*), sum(s.nb_wagons), sum(s.nb_briques), sum(s.tonnage)
            FROM dbo.sorties_fours s
            WHERE s.dossier_id = ANY (v_ids) AND NOT s.annule
            GROUP BY s.dossier_id, s.produit_id, s.four
            ON CONFLICT (dossier_id, produit_id, n) DO UPDATE
               SET nb_sorties_fours = EXCLUDED.nb_sorties_fours, wagons = EXCLUDED.wagons,
                   defournees = EXCLUDED.defournees, tonnage = EXCLUDED.tonnage
            RETURNING t.dossier_id, t.produit_id, t.n)
        UPDATE dbo.dossiers_totaux_produits t
           SET nb_sorties_fours = 0, wagons = NULL, defournees = NULL, tonnage = NULL
         WHERE t.dossier_id = ANY (v_ids) AND t.nb_sorties_fours <> 0
           AND NOT EXISTS (SELECT 1 FROM ecrits e
                            WHERE e.dossier_id = t.dossier_id AND e.produit_id = t.produit_id AND e.n = t.n);
        GET DIAGNOSTICS v_nombre = ROW_COUNT;
        v_videes := v_videes + v_nombre;
    END IF;
    IF v_partie IS NULL OR v_partie = 'depilage' THEN
        WITH totaux AS (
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
                   palettes_recycler = EXCLUDED.palettes_recycler, palettes_transferees = EXCLUDED.palettes_transferees),
        ecrits AS (
            INSERT INTO dbo.dossiers_totaux_produits AS t (dossier_id, produit_id, n, nb_depilage, palettes_depilees,
                                                           palettes_recycler, palettes_transferees)
            SELECT y.dossier_id, y.produit_id, y.ligne, count(*), sum(y.nb_palettes), sum(y.nb_palettes_recycler),
                   sum(y.palettes_transferees)
            FROM dbo.depilage y
            WHERE y.dossier_id = ANY (v_ids)
            GROUP BY y.dossier_id, y.produit_id, y.ligne
            ON CONFLICT (dossier_id, produit_id, n) DO UPDATE
               SET nb_depilage = EXCLUDED.nb_depilage, palettes_depilees = EXCLUDED.palettes_depilees,
                   palettes_recycler = EXCLUDED.palettes_recycler, palettes_transferees = EXCLUDED.palettes_transferees
            RETURNING t.dossier_id, t.produit_id, t.n)
        UPDATE dbo.dossiers_totaux_produits t
           SET nb_depilage = 0, palettes_depilees = NULL, palettes_recycler = NULL, palettes_transferees = NULL
         WHERE t.dossier_id = ANY (v_ids) AND t.nb_depilage <> 0
           AND NOT EXISTS (SELECT 1 FROM ecrits e
                            WHERE e.dossier_id = t.dossier_id AND e.produit_id = t.produit_id AND e.n = t.n);
        GET DIAGNOSTICS v_nombre = ROW_COUNT;
        v_videes := v_videes + v_nombre;
    END IF;
    -- rows no entry stands behind any more (only a part emptied above leaves one)
    IF v_videes > 0 THEN
        DELETE FROM dbo.dossiers_totaux_produits t
         WHERE t.dossier_id = ANY (v_ids)
           AND t.nb_fabrication = 0 AND t.nb_sechage = 0 AND t.nb_sorties_fours = 0 AND t.nb_depilage = 0;
    END IF;
END;
$$;
GO

-- Statement trigger of the four entry tables for insertions and deletions: the totals of
-- every file the statement touched are computed again from that table.
CREATE OR REPLACE FUNCTION dbo.TR_Production_TOTAUX()
RETURNS trigger
LANGUAGE plpgsql
AS $$
DECLARE
    v_ids integer[];
BEGIN
    IF TG_OP = 'INSERT' THEN
        v_ids := ARRAY(SELECT n.dossier_id FROM nouveaux n);
    ELSE
        v_ids := ARRAY(SELECT a.dossier_id FROM anciens a);
    END IF;
    IF cardinality(v_ids) > 0 THEN
        PERFORM dbo.P_Calculer_Totaux_Dossiers(v_ids, TG_TABLE_NAME);
    END IF;
    RETURN NULL;
END;
$$;

-- Row trigger of the four entry tables for updates (a row left as it was never reaches
-- it): the totals of the row's old and new file are computed again from that table.
-- A moulding correction that keeps the segment's file, line, order, product and reference,
-- leaves it in force and keeps or lacks its breakage rate as before (the usual save of a
-- shift chief) leaves the same rows behind every total: its totals then move by the row's
-- differences alone, the figures a recomputation gives (a missing totals row: every part of
-- the file's totals computed afresh).
CREATE OR REPLACE FUNCTION dbo.TR_Production_TOTAUX_MODIF()
RETURNS trigger
LANGUAGE plpgsql
AS $$
DECLARE
    v_fichier integer;
    v_produit integer;
    v_piles   integer;
    v_pertes  integer := 0;
    v_base    integer := 0;
BEGIN
    -- (nested: the moulding columns are only named when the row is a moulding segment)
    IF TG_TABLE_NAME = 'fabrication' THEN
        IF NEW.dossier_id = OLD.dossier_id AND NEW.ligne = OLD.ligne AND NEW.ordre = OLD.ordre
           AND NEW.produit_id = OLD.produit_id AND NEW.reference_id = OLD.reference_id
           AND NOT NEW.annule AND NOT OLD.annule
           AND (NEW.casse_mouleuse_pct IS NULL) = (OLD.casse_mouleuse_pct IS NULL) THEN
            IF (NEW.nb_piles, NEW.compteur_mouleuse_sec, NEW.compteur_coupeur, NEW.nb_claies_chargees,
                NEW.q_theorique, NEW.q_chargee)
               IS NOT DISTINCT FROM (OLD.nb_piles, OLD.compteur_mouleuse_sec, OLD.compteur_coupeur,
                                     OLD.nb_claies_chargees, OLD.q_theorique, OLD.q_chargee) THEN
                RETURN NULL;
            END IF;
            -- the row's differences (the losses and their base only count segments with a rate)
            v_piles := NEW.nb_piles - OLD.nb_piles;
            IF NEW.casse_mouleuse_pct IS NOT NULL THEN
                v_pertes := (NEW.q_theorique - NEW.q_chargee) - (OLD.q_theorique - OLD.q_chargee);
                v_base := NEW.q_theorique - OLD.q_theorique;
            END IF;
            UPDATE dbo.dossiers_totaux t
               SET piles_l1 = t.piles_l1 + CASE WHEN NEW.ligne = 1 THEN v_piles ELSE 0 END,
                   piles_l2 = t.piles_l2 + CASE WHEN NEW.ligne = 2 THEN v_piles ELSE 0 END,
                   pertes_mouleuse_l1 = t.pertes_mouleuse_l1 + CASE WHEN NEW.ligne = 1 THEN v_pertes ELSE 0 END,
                   base_mouleuse_l1 = t.base_mouleuse_l1 + CASE WHEN NEW.ligne = 1 THEN v_base ELSE 0 END,
                   pertes_mouleuse_l2 = t.pertes_mouleuse_l2 + CASE WHEN NEW.ligne = 2 THEN v_pertes ELSE 0 END,
                   base_mouleuse_l2 = t.base_mouleuse_l2 + CASE WHEN NEW.ligne = 2 THEN v_base ELSE 0 END
             WHERE t.dossier_id = NEW.dossier_id
            RETURNING t.dossier_id INTO v_fichier;
            UPDATE dbo.dossiers_totaux_produits t
               SET fabriquees = t.fabriquees + v_piles
                       * (SELECT r.briques_par_wagon / r.piles_par_wagon
                            FROM dbo.references_production r WHERE r.id = NEW.reference_id),
                   piles = t.piles + v_piles,
                   compteur_mouleuse_sec = t.compteur_mouleuse_sec + (NEW.compteur_mouleuse_sec - OLD.compteur_mouleuse_sec),
                   coupes = t.coupes + (NEW.compteur_coupeur - OLD.compteur_coupeur),
                   q_theorique = t.q_theorique + (NEW.q_theorique - OLD.q_theorique),
                   claies_chargees = t.claies_chargees + (NEW.nb_claies_chargees - OLD.nb_claies_chargees),
                   q_chargee = t.q_chargee + (NEW.q_chargee - OLD.q_chargee),
                   pertes_moulage = t.pertes_moulage + v_pertes,
                   base_moulage = t.base_moulage + v_base
             WHERE t.dossier_id = NEW.dossier_id AND t.produit_id = NEW.produit_id AND t.n = NEW.ligne
            RETURNING t.produit_id INTO v_produit;
            -- (a totals row found missing has the file's totals computed afresh, every part)
            IF v_fichier IS NULL OR v_produit IS NULL THEN
                PERFORM set_config('ormizan.totaux_a_refaire',
                                   concat_ws(',', nullif(current_setting('ormizan.totaux_a_refaire', true), ''), NEW.dossier_id),
                                   true);
            END IF;
            RETURN NULL;
        END IF;
        -- A moulding segment's files are computed afresh once the whole statement has run
        -- (TR_Production_TOTAUX_FIN): computed now, they would already hold the changes of the
        -- statement's rows whose triggers come later, and those rows' differences, added then,
        -- would count twice (which row comes first depends on the plan).
        PERFORM set_config('ormizan.totaux_a_refaire',
                           concat_ws(',', nullif(current_setting('ormizan.totaux_a_refaire', true), ''), OLD.dossier_id,
                                     NEW.dossier_id),
                           true);
        RETURN NULL;
    END IF;
    PERFORM dbo.P_Calculer_Totaux_Dossiers(ARRAY[OLD.dossier_id, NEW.dossier_id], TG_TABLE_NAME);
    RETURN NULL;
END;
$$;
GO

-- End of an UPDATE of moulding segments: the files marked by its rows computed afresh, every
-- part, after every row's own trigger.
CREATE OR REPLACE FUNCTION dbo.TR_Production_TOTAUX_FIN()
RETURNS trigger
LANGUAGE plpgsql
AS $$
DECLARE
    v_ids text := nullif(current_setting('ormizan.totaux_a_refaire', true), '');
BEGIN
    IF v_ids IS NOT NULL THEN
        PERFORM set_config('ormizan.totaux_a_refaire', '', true);
        PERFORM dbo.P_Calculer_Totaux_Dossiers(ARRAY(SELECT DISTINCT x::integer FROM unnest(string_to_array(v_ids, ',')) x));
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
        EXECUTE format('CREATE TRIGGER %I AFTER UPDATE ON dbo.%I FOR EACH ROW WHEN (OLD.* IS DISTINCT FROM NEW.*)
                        EXECUTE FUNCTION dbo.TR_Production_TOTAUX_MODIF()', 'tr_' || t || '_totaux_modif', t);
        EXECUTE format('DROP TRIGGER IF EXISTS %I ON dbo.%I', 'tr_' || t || '_totaux_suppr', t);
        EXECUTE format('CREATE TRIGGER %I AFTER DELETE ON dbo.%I REFERENCING OLD TABLE AS anciens
                        FOR EACH STATEMENT EXECUTE FUNCTION dbo.TR_Production_TOTAUX()', 'tr_' || t || '_totaux_suppr', t);
    END LOOP;
    DROP TRIGGER IF EXISTS tr_fabrication_totaux_fin ON dbo.fabrication;
    CREATE TRIGGER tr_fabrication_totaux_fin AFTER UPDATE ON dbo.fabrication
        FOR EACH STATEMENT EXECUTE FUNCTION dbo.TR_Production_TOTAUX_FIN();
END;
$$;
GO

-- Files entered before their totals were kept (an upgraded database) get them now.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM dbo.dossiers_totaux) THEN
        PERFORM dbo.P_Calculer_Totaux_Dossiers();
    END IF;
END;
$$;
GO
