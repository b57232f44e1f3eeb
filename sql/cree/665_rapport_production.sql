-- Production and stock report by day, week, month, quarter, year or whole period, with
-- filters, for the reports screen and its printed templates.

-- Row type of P_Rapport_Production (its last parameter and its third column are both named produit).
DO $$
BEGIN
    IF to_regtype('dbo.ligne_rapport_production') IS NULL THEN
        CREATE TYPE dbo.ligne_rapport_production AS (
            periode               date,
            periode_fin           date,
            produit               varchar(10),
            fabriquees            bigint,
            piles                 bigint,
            heures_moulage        numeric(18,4),
            coupes                bigint,
            q_theorique           bigint,
            claies_chargees       bigint,
            q_chargee             bigint,
            casse_moulage_pct     numeric(7,3),
            claies_dechargees     bigint,
            q_sortie_sechoir      bigint,
            q_apres_tri           bigint,
            casse_sechoir_pct     numeric(7,3),
            wagons                bigint,
            defournees            bigint,
            tonnage               numeric(18,3),
            palettes_depilees     bigint,
            palettes_recycler     bigint,
            palettes_transferees  bigint,
            palettes_camion       bigint,
            theo_conforme         integer,
            inv_conforme          integer,
            theo_2c               integer,
            inv_2c                integer,
            theo_recyclage        integer,
            inv_recyclage         integer,
            cumul_casses          integer,
            ecarts                bigint,
            casses                bigint);
    END IF;
END;
$$;
GO

-- Report rows per period and product: moulding, drying, kiln and unstacking sums of the files
-- selected by team and shift, truck loadings and end-of-period stock of every file's product
-- (those two are tracked per product only). Empty codes and 0 numbers mean no filter.
CREATE OR REPLACE FUNCTION dbo.P_Rapport_Production(
    du            date,
    au            date,
    regroupement  varchar DEFAULT 'J',
    equipe        varchar DEFAULT NULL,
    poste         varchar DEFAULT NULL,
    ligne         integer DEFAULT NULL,
    sechoir       integer DEFAULT NULL,
    four          integer DEFAULT NULL,
    depilage      integer DEFAULT NULL,
    produit       varchar DEFAULT NULL)
RETURNS SETOF dbo.ligne_rapport_production
LANGUAGE plpgsql STABLE
-- Planned for each call's own period and filters: a plan kept for any values (chosen after
-- a few calls) was measured two to three times slower over ten years.
SET plan_cache_mode = force_custom_plan
AS $$
#variable_conflict use_column
DECLARE
    v_du       date := P_Rapport_Production.du;
    v_au       date := P_Rapport_Production.au;
    v_reg      varchar := coalesce(P_Rapport_Production.regroupement, 'J');
    v_equipe   varchar := nullif(rtrim(P_Rapport_Production.equipe), '');
    v_poste    varchar := nullif(rtrim(P_Rapport_Production.poste), '');
    v_ligne    integer := nullif(P_Rapport_Production.ligne, 0);
    v_sechoir  integer := nullif(P_Rapport_Production.sechoir, 0);
    v_four     integer := nullif(P_Rapport_Production.four, 0);
    v_dep      integer := nullif(P_Rapport_Production.depilage, 0);
    v_produit  varchar := nullif(rtrim(P_Rapport_Production.produit), '');
BEGIN
    IF dbo.F_User_Id() IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '50001', MESSAGE = 'Session non authentifiée.';
    END IF;
    IF NOT isfinite(v_du) OR NOT isfinite(v_au) THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Date invalide.';
    END IF;

    RETURN QUERY
    WITH dos AS (
        SELECT d.id, dbo.F_Debut_Periode(d.date_operationnelle, v_reg, v_du) AS periode
        FROM dbo.dossiers_production d
        WHERE d.date_operationnelle BETWEEN v_du AND v_au
          AND (v_equipe IS NULL OR d.equipe_id IN (SELECT e.id FROM dbo.equipes e WHERE e.code = v_equipe))
          AND (v_poste IS NULL OR d.poste_id IN (SELECT po.id FROM dbo.postes po WHERE po.code = v_poste))
    ), tot AS (
        -- Moulding, drying, kiln and unstacking sums from the files' totals per product and
        -- equipment number; each kind counts only its rows on the chosen equipment.
        SELECT dos.periode, t.produit_id,
               sum(t.nb_fabrication) FILTER (WHERE v_ligne IS NULL OR t.n = v_ligne) AS nb_fab,
               sum(t.fabriquees) FILTER (WHERE v_ligne IS NULL OR t.n = v_ligne)::bigint AS fabriquees,
               sum(t.piles) FILTER (WHERE v_ligne IS NULL OR t.n = v_ligne)::bigint AS piles,
               (sum(t.compteur_mouleuse_sec) FILTER (WHERE v_ligne IS NULL OR t.n = v_ligne) / 3600.0)::numeric(18,4)
                   AS heures_moulage,
               sum(t.coupes) FILTER (WHERE v_ligne IS NULL OR t.n = v_ligne)::bigint AS coupes,
               sum(t.q_theorique) FILTER (WHERE v_ligne IS NULL OR t.n = v_ligne)::bigint AS q_theorique,
               sum(t.claies_chargees) FILTER (WHERE v_ligne IS NULL OR t.n = v_ligne)::bigint AS claies_chargees,
               sum(t.q_chargee) FILTER (WHERE v_ligne IS NULL OR t.n = v_ligne)::bigint AS q_chargee,
               dbo.F_Taux_Casse(sum(t.pertes_moulage) FILTER (WHERE v_ligne IS NULL OR t.n = v_ligne),
                                sum(t.base_moulage) FILTER (WHERE v_ligne IS NULL OR t.n = v_ligne)) AS casse_moulage,
               sum(t.nb_sechage) FILTER (WHERE v_sechoir IS NULL OR t.n = v_sechoir) AS nb_sec,
               sum(t.claies_dechargees) FILTER (WHERE v_sechoir IS NULL OR t.n = v_sechoir)::bigint AS claies_dechargees,
               sum(t.q_sortie_sechoir) FILTER (WHERE v_sechoir IS NULL OR t.n = v_sechoir)::bigint AS q_sortie_sechoir,
               sum(t.q_apres_tri) FILTER (WHERE v_sechoir IS NULL OR t.n = v_sechoir)::bigint AS q_apres_tri,
               dbo.F_Taux_Casse(sum(t.pertes_sechoir) FILTER (WHERE v_sechoir IS NULL OR t.n = v_sechoir),
                                sum(t.base_sechoir) FILTER (WHERE v_sechoir IS NULL OR t.n = v_sechoir)) AS casse_sechoir,
               sum(t.nb_sorties_fours) FILTER (WHERE v_four IS NULL OR t.n = v_four) AS nb_fou,
               sum(t.wagons) FILTER (WHERE v_four IS NULL OR t.n = v_four)::bigint AS wagons,
               sum(t.defournees) FILTER (WHERE v_four IS NULL OR t.n = v_four)::bigint AS defournees,
               sum(t.tonnage) FILTER (WHERE v_four IS NULL OR t.n = v_four)::numeric(18,3) AS tonnage,
               sum(t.nb_depilage) FILTER (WHERE v_dep IS NULL OR t.n = v_dep) AS nb_dep,
               sum(t.palettes_depilees) FILTER (WHERE v_dep IS NULL OR t.n = v_dep)::bigint AS palettes_depilees,
               sum(t.palettes_recycler) FILTER (WHERE v_dep IS NULL OR t.n = v_dep)::bigint AS palettes_recycler,
               sum(t.palettes_transferees) FILTER (WHERE v_dep IS NULL OR t.n = v_dep)::bigint AS palettes_transferees
        FROM dos
        JOIN dbo.dossiers_totaux_produits t ON t.dossier_id = dos.id
        GROUP BY dos.periode, t.produit_id
    ), fab AS (
        SELECT * FROM tot WHERE tot.nb_fab > 0
    ), sec AS (
        SELECT * FROM tot WHERE tot.nb_sec > 0
    ), fou AS (
        SELECT * FROM tot WHERE tot.nb_fou > 0
    ), dep AS (
        SELECT * FROM tot WHERE tot.nb_dep > 0
    ), cam AS (
        SELECT dbo.F_Debut_Periode(e.date_operationnelle, v_reg, v_du) AS periode, e.produit_id,
               sum(e.nb_palettes)::bigint AS palettes_camion
        FROM dbo.expeditions e
        WHERE e.date_operationnelle BETWEEN v_du AND v_au AND NOT e.annule
        GROUP BY 1, 2
    ), jours AS (
        -- Per period and product: its last stock day, and the differences and breakage of all its days.
        SELECT dbo.F_Debut_Periode(s.date_operationnelle, v_reg, v_du) AS periode, s.produit_id,
               max(s.date_operationnelle) AS dernier,
               sum(coalesce(s.ecart_conforme, 0) + coalesce(s.ecart_2c, 0) + coalesce(s.ecart_recyclage, 0))::bigint AS ecarts,
               sum(s.nb_casses)::bigint AS casses
        FROM dbo.stock_journees s
        WHERE s.date_operationnelle BETWEEN v_du AND v_au
        GROUP BY 1, 2
    ), stk AS (
        -- End-of-period stock: the period's last stock day of the product.
        SELECT j.periode, j.produit_id, s.theo_conforme, s.inv_conforme, s.theo_2c, s.inv_2c,
               s.theo_recyclage, s.inv_recyclage, s.cumul_casses, j.ecarts, j.casses
        FROM jours j
        JOIN dbo.stock_journees s ON s.date_operationnelle = j.dernier AND s.produit_id = j.produit_id
    ), paires AS (
        SELECT periode, produit_id FROM fab
        UNION SELECT periode, produit_id FROM sec
        UNION SELECT periode, produit_id FROM fou
        UNION SELECT periode, produit_id FROM dep
        UNION SELECT periode, produit_id FROM cam
        UNION SELECT periode, produit_id FROM stk
    )
    SELECT pa.periode, dbo.F_Fin_Periode(pa.periode, v_reg, v_au), p.code::varchar(10),
           fab.fabriquees, fab.piles, fab.heures_moulage, fab.coupes, fab.q_theorique, fab.claies_chargees,
           fab.q_chargee, fab.casse_moulage::numeric(7,3),
           sec.claies_dechargees, sec.q_sortie_sechoir, sec.q_apres_tri, sec.casse_sechoir::numeric(7,3),
           fou.wagons, fou.defournees, fou.tonnage,
           dep.palettes_depilees, dep.palettes_recycler, dep.palettes_transferees,
           cam.palettes_camion,
           stk.theo_conforme, stk.inv_conforme, stk.theo_2c, stk.inv_2c, stk.theo_recyclage, stk.inv_recyclage,
           stk.cumul_casses, stk.ecarts, stk.casses
    FROM paires pa
    JOIN dbo.produits p ON p.id = pa.produit_id
    LEFT JOIN fab ON fab.periode = pa.periode AND fab.produit_id = pa.produit_id
    LEFT JOIN sec ON sec.periode = pa.periode AND sec.produit_id = pa.produit_id
    LEFT JOIN fou ON fou.periode = pa.periode AND fou.produit_id = pa.produit_id
    LEFT JOIN dep ON dep.periode = pa.periode AND dep.produit_id = pa.produit_id
    LEFT JOIN cam ON cam.periode = pa.periode AND cam.produit_id = pa.produit_id
    LEFT JOIN stk ON stk.periode = pa.periode AND stk.produit_id = pa.produit_id
    WHERE v_produit IS NULL OR p.code = v_produit
    ORDER BY pa.periode, p.code;
END;
$$;
GO
