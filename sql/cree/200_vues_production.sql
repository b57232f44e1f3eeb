-- Consultation views of the production entries and the one-row-per-file synthesis.
-- They come first in the production-file sections because the entry and opening
-- procedures return their rows (a function's row type must exist when it is created).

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

-- Moulding segments still in force (cancelled ones left out), with their file's date,
-- shift, team and status, the product code and the names of who entered and changed them.
CREATE OR REPLACE VIEW dbo.V_Fabrication AS
    SELECT f.*,
           d.date_operationnelle,
           p.code AS poste_code,
           p.libelle AS poste,
           e.code AS equipe,
           d.statut,
           pr.code AS produit,
           us.nom_complet AS saisi_par_nom,
           um.nom_complet AS modifie_par_nom
    FROM dbo.fabrication f
    JOIN dbo.dossiers_production d ON d.id = f.dossier_id
    JOIN dbo.postes p ON p.id = d.poste_id
    JOIN dbo.equipes e ON e.id = d.equipe_id
    JOIN dbo.produits pr ON pr.id = f.produit_id
    LEFT JOIN dbo.utilisateurs us ON us.id = f.saisi_par
    LEFT JOIN dbo.utilisateurs um ON um.id = f.modifie_par
    WHERE NOT f.annule;

-- Dryer exit records with their file's date, shift, team and status, the product code
-- and the names of who entered and changed them.
CREATE OR REPLACE VIEW dbo.V_Sechage AS
    SELECT s.*,
           d.date_operationnelle,
           p.code AS poste_code,
           p.libelle AS poste,
           e.code AS equipe,
           d.statut,
           pr.code AS produit,
           us.nom_complet AS saisi_par_nom,
           um.nom_complet AS modifie_par_nom
    FROM dbo.sechage s
    JOIN dbo.dossiers_production d ON d.id = s.dossier_id
    JOIN dbo.postes p ON p.id = d.poste_id
    JOIN dbo.equipes e ON e.id = d.equipe_id
    JOIN dbo.produits pr ON pr.id = s.produit_id
    LEFT JOIN dbo.utilisateurs us ON us.id = s.saisi_par
    LEFT JOIN dbo.utilisateurs um ON um.id = s.modifie_par;

-- Unstacking records with their file's date, shift, team and status, the product code
-- and the names of who entered and changed them.
CREATE OR REPLACE VIEW dbo.V_Depilage AS
    SELECT dp.*,
           d.date_operationnelle,
           p.code AS poste_code,
           p.libelle AS poste,
           e.code AS equipe,
           d.statut,
           pr.code AS produit,
           us.nom_complet AS saisi_par_nom,
           um.nom_complet AS modifie_par_nom
    FROM dbo.depilage dp
    JOIN dbo.dossiers_production d ON d.id = dp.dossier_id
    JOIN dbo.postes p ON p.id = d.poste_id
    JOIN dbo.equipes e ON e.id = d.equipe_id
    JOIN dbo.produits pr ON pr.id = dp.produit_id
    LEFT JOIN dbo.utilisateurs us ON us.id = dp.saisi_par
    LEFT JOIN dbo.utilisateurs um ON um.id = dp.modifie_par;

-- Every kiln exit, cancelled ones included (readers filter on annule), with its file's
-- date, shift, team and status, the product code and the names of who entered and changed it.
CREATE OR REPLACE VIEW dbo.V_Sorties_Fours AS
    SELECT sf.*,
           d.date_operationnelle,
           p.code AS poste_code,
           p.libelle AS poste,
           e.code AS equipe,
           d.statut,
           pr.code AS produit,
           us.nom_complet AS saisi_par_nom,
           um.nom_complet AS modifie_par_nom
    FROM dbo.sorties_fours sf
    JOIN dbo.dossiers_production d ON d.id = sf.dossier_id
    JOIN dbo.postes p ON p.id = d.poste_id
    JOIN dbo.equipes e ON e.id = d.equipe_id
    JOIN dbo.produits pr ON pr.id = sf.produit_id
    LEFT JOIN dbo.utilisateurs us ON us.id = sf.saisi_par
    LEFT JOIN dbo.utilisateurs um ON um.id = sf.modifie_par;
GO

-- One row per production file: shift, team, status, moulding, kiln and unstacking totals,
-- products of each line in segment order, weighted breakage rates and validations.
-- The sums are computed per file (lateral), so a date filter only touches its own files.
CREATE OR REPLACE VIEW dbo.V_Dossiers AS
    SELECT d.id,
           d.date_operationnelle,
           p.code AS poste_code,
           p.libelle AS poste,
           e.code AS equipe,
           e.nom AS equipe_nom,
           e.chef_equipe,
           d.rotation_code,
           d.statut,
           s.libelle AS statut_libelle,
           s.modifiable,
           fab.piles_l1,
           fab.piles_l2,
           fo.wagons_four1,
           fo.briques_four1,
           fo.tonnage_four1,
           fo.wagons_four2,
           fo.briques_four2,
           fo.tonnage_four2,
           coalesce(fo.wagons_four1, 0) + coalesce(fo.wagons_four2, 0) AS wagons_total,
           coalesce(fo.briques_four1, 0) + coalesce(fo.briques_four2, 0) AS briques_total,
           CAST(coalesce(fo.tonnage_four1, 0) + coalesce(fo.tonnage_four2, 0) AS numeric(14,3)) AS tonnage_total,
           fab.produit_l1,
           fab.produit_l2,
           fab.casse_mouleuse_l1,
           fab.casse_mouleuse_l2,
           se.casse_sechoir_1,
           se.casse_sechoir_2,
           dp.briques_depilees,
           dp.palettes,
           dp.palettes_recycler,
           dp.palettes_transferees,
           fab.changements_filiere,
           uc.nom_complet AS valide_chef_par_nom,
           d.valide_chef_le,
           ud.nom_complet AS valide_direction_par_nom,
           d.valide_direction_le,
           d.nb_reouvertures,
           d.cree_le
    FROM dbo.dossiers_production d
    JOIN dbo.postes p ON p.id = d.poste_id
    JOIN dbo.equipes e ON e.id = d.equipe_id
    JOIN dbo.statuts_dossier s ON s.code = d.statut
    LEFT JOIN dbo.utilisateurs uc ON uc.id = d.valide_chef_par
    LEFT JOIN dbo.utilisateurs ud ON ud.id = d.valide_direction_par
    CROSS JOIN LATERAL (
        SELECT sum(f.nb_piles) FILTER (WHERE f.ligne = 1) AS piles_l1,
               sum(f.nb_piles) FILTER (WHERE f.ligne = 2) AS piles_l2,
               string_agg(pr.code, ' > ' ORDER BY f.ordre) FILTER (WHERE f.ligne = 1) AS produit_l1,
               string_agg(pr.code, ' > ' ORDER BY f.ordre) FILTER (WHERE f.ligne = 2) AS produit_l2,
               dbo.F_Taux_Casse(
                   sum(f.q_theorique - f.q_chargee) FILTER (WHERE f.ligne = 1 AND f.casse_mouleuse_pct IS NOT NULL),
                   sum(f.q_theorique) FILTER (WHERE f.ligne = 1 AND f.casse_mouleuse_pct IS NOT NULL)) AS casse_mouleuse_l1,
               dbo.F_Taux_Casse(
                   sum(f.q_theorique - f.q_chargee) FILTER (WHERE f.ligne = 2 AND f.casse_mouleuse_pct IS NOT NULL),
                   sum(f.q_theorique) FILTER (WHERE f.ligne = 2 AND f.casse_mouleuse_pct IS NOT NULL)) AS casse_mouleuse_l2,
               count(*) FILTER (WHERE f.ordre > 1) AS changements_filiere
        FROM dbo.fabrication f
        JOIN dbo.produits pr ON pr.id = f.produit_id
        WHERE f.dossier_id = d.id AND NOT f.annule) fab
    CROSS JOIN LATERAL (
        SELECT dbo.F_Taux_Casse(
                   sum(x.q_sortie_sechoir - x.q_apres_tri) FILTER (WHERE x.sechoir = 1 AND x.casse_sechoir_pct IS NOT NULL),
                   sum(x.q_sortie_sechoir) FILTER (WHERE x.sechoir = 1 AND x.casse_sechoir_pct IS NOT NULL)) AS casse_sechoir_1,
               dbo.F_Taux_Casse(
                   sum(x.q_sortie_sechoir - x.q_apres_tri) FILTER (WHERE x.sechoir = 2 AND x.casse_sechoir_pct IS NOT NULL),
                   sum(x.q_sortie_sechoir) FILTER (WHERE x.sechoir = 2 AND x.casse_sechoir_pct IS NOT NULL)) AS casse_sechoir_2
        FROM dbo.sechage x
        WHERE x.dossier_id = d.id) se
    CROSS JOIN LATERAL (
        SELECT sum(sf.nb_wagons) FILTER (WHERE sf.four = 1) AS wagons_four1,
               sum(sf.nb_briques) FILTER (WHERE sf.four = 1) AS briques_four1,
               sum(sf.tonnage) FILTER (WHERE sf.four = 1) AS tonnage_four1,
               sum(sf.nb_wagons) FILTER (WHERE sf.four = 2) AS wagons_four2,
               sum(sf.nb_briques) FILTER (WHERE sf.four = 2) AS briques_four2,
               sum(sf.tonnage) FILTER (WHERE sf.four = 2) AS tonnage_four2
        FROM dbo.sorties_fours sf
        WHERE sf.dossier_id = d.id AND NOT sf.annule) fo
    CROSS JOIN LATERAL (
        SELECT sum(y.nb_briques) AS briques_depilees,
               sum(y.nb_palettes) AS palettes,
               sum(y.nb_palettes_recycler) AS palettes_recycler,
               sum(y.palettes_transferees) AS palettes_transferees
        FROM dbo.depilage y
        WHERE y.dossier_id = d.id) dp;
GO
