-- Management figures: the periods of the reports, the per-file indicators of the dashboard
-- and the evolution of the breakage rates of both lines.

-- First day of the period of a date: J day (also any unknown code), S week from Monday,
-- M month, T quarter, A year, P the whole range (its first day `du`).
CREATE OR REPLACE FUNCTION dbo.F_Debut_Periode(jour date, regroupement varchar, du date)
RETURNS date
LANGUAGE sql IMMUTABLE
AS $$
    SELECT CASE upper(trim(F_Debut_Periode.regroupement))
               WHEN 'S' THEN F_Debut_Periode.jour - (((F_Debut_Periode.jour - date '1900-01-01') % 7 + 7) % 7)
               WHEN 'M' THEN date_trunc('month', F_Debut_Periode.jour::timestamp)::date
               WHEN 'T' THEN date_trunc('quarter', F_Debut_Periode.jour::timestamp)::date
               WHEN 'A' THEN date_trunc('year', F_Debut_Periode.jour::timestamp)::date
               WHEN 'P' THEN F_Debut_Periode.du
               ELSE F_Debut_Periode.jour
           END
$$;

-- Last day of a period from its first day: week + 6 days, end of month, quarter or year,
-- `au` for the whole range, the day itself otherwise.
CREATE OR REPLACE FUNCTION dbo.F_Fin_Periode(debut date, regroupement varchar, au date)
RETURNS date
LANGUAGE sql IMMUTABLE
AS $$
    SELECT CASE upper(trim(F_Fin_Periode.regroupement))
               WHEN 'S' THEN F_Fin_Periode.debut + 6
               WHEN 'M' THEN (F_Fin_Periode.debut + interval '1 month' - interval '1 day')::date
               WHEN 'T' THEN (F_Fin_Periode.debut + interval '3 months' - interval '1 day')::date
               WHEN 'A' THEN (F_Fin_Periode.debut + interval '1 year' - interval '1 day')::date
               WHEN 'P' THEN F_Fin_Periode.au
               ELSE F_Fin_Periode.debut
           END
$$;
GO

-- One row per measured quantity of every production file (moulding made, kiln exits,
-- unstacking), tagged with the file's validation state, for the dashboard.
CREATE OR REPLACE VIEW dbo.V_Indicateurs AS
    SELECT d.date_operationnelle, po.code AS poste_code, e.code AS equipe, d.statut,
           (CASE d.statut WHEN 'VALIDATED_DIRECTION' THEN 'Validé'
                          WHEN 'SUBMITTED' THEN 'Transmis'
                          ELSE 'Provisoire' END)::varchar(20) AS etat,
           x.indicateur, x.equipement, p.code AS produit, x.quantite, x.quantite2, x.quantite3
    FROM (
        SELECT f.dossier_id, 'FABRIQUE'::varchar(10) AS indicateur, ('L' || f.ligne)::varchar(5) AS equipement,
               f.produit_id,
               (f.nb_piles::bigint * (r.briques_par_wagon / r.piles_par_wagon))::numeric(18,3) AS quantite,
               f.nb_piles::numeric(18,3) AS quantite2,
               f.q_chargee::numeric(18,3) AS quantite3
        FROM dbo.fabrication f
        JOIN dbo.references_production r ON r.id = f.reference_id
        WHERE NOT f.annule
        UNION ALL
        SELECT s.dossier_id, 'DEFOURNE', 'F' || s.four, s.produit_id,
               s.nb_briques::numeric(18,3), s.tonnage::numeric(18,3), s.nb_wagons::numeric(18,3)
        FROM dbo.sorties_fours s
        WHERE NOT s.annule
        UNION ALL
        SELECT dp.dossier_id, 'DEPILE', 'D' || dp.ligne, dp.produit_id,
               dp.nb_palettes::numeric(18,3), dp.palettes_transferees::numeric(18,3), dp.nb_palettes_recycler::numeric(18,3)
        FROM dbo.depilage dp
    ) x
    JOIN dbo.dossiers_production d ON d.id = x.dossier_id
    JOIN dbo.postes po ON po.id = d.poste_id
    JOIN dbo.equipes e ON e.id = d.equipe_id
    JOIN dbo.produits p ON p.id = x.produit_id;

-- Weighted moulding and drying breakage of lines 1 and 2 per day, or per month with code
-- "M", from `du` to `au`; one row per period that has moulding or drying rows.
CREATE OR REPLACE FUNCTION dbo.P_Casse_Evolution(du date, au date, periode_code varchar DEFAULT 'J')
RETURNS TABLE (periode date, casse_mouleuse_l1 numeric(7,3), casse_mouleuse_l2 numeric(7,3),
               casse_sechoir_1 numeric(7,3), casse_sechoir_2 numeric(7,3))
LANGUAGE sql STABLE
AS $$
    WITH lignes AS (
        SELECT dbo.F_Debut_Periode(d.date_operationnelle,
                   CASE WHEN upper(trim(P_Casse_Evolution.periode_code)) = 'M' THEN 'M' ELSE 'J' END, NULL) AS periode,
               f.ligne,
               CASE WHEN f.casse_mouleuse_pct IS NOT NULL THEN f.q_theorique - f.q_chargee END AS perte_m,
               CASE WHEN f.casse_mouleuse_pct IS NOT NULL THEN f.q_theorique END AS base_m,
               NULL::integer AS perte_s,
               NULL::integer AS base_s
        FROM dbo.dossiers_production d
        JOIN dbo.fabrication f ON f.dossier_id = d.id AND NOT f.annule
        WHERE d.date_operationnelle BETWEEN P_Casse_Evolution.du AND P_Casse_Evolution.au
        UNION ALL
        SELECT dbo.F_Debut_Periode(d.date_operationnelle,
                   CASE WHEN upper(trim(P_Casse_Evolution.periode_code)) = 'M' THEN 'M' ELSE 'J' END, NULL),
               s.sechoir,
               NULL, NULL,
               CASE WHEN s.casse_sechoir_pct IS NOT NULL THEN s.q_sortie_sechoir - s.q_apres_tri END,
               CASE WHEN s.casse_sechoir_pct IS NOT NULL THEN s.q_sortie_sechoir END
        FROM dbo.dossiers_production d
        JOIN dbo.sechage s ON s.dossier_id = d.id
        WHERE d.date_operationnelle BETWEEN P_Casse_Evolution.du AND P_Casse_Evolution.au
    ), taux AS (
        SELECT l.periode, l.ligne,
               dbo.F_Taux_Casse(sum(l.perte_m), sum(l.base_m)) AS moulage,
               dbo.F_Taux_Casse(sum(l.perte_s), sum(l.base_s)) AS sechage
        FROM lignes l
        GROUP BY l.periode, l.ligne
    )
    SELECT t.periode,
           max(t.moulage) FILTER (WHERE t.ligne = 1),
           max(t.moulage) FILTER (WHERE t.ligne = 2),
           max(t.sechage) FILTER (WHERE t.ligne = 1),
           max(t.sechage) FILTER (WHERE t.ligne = 2)
    FROM taux t
    GROUP BY t.periode
    ORDER BY t.periode
$$;
GO
