-- Consultation views of the production entries and the one-row-per-file synthesis.
-- They come first in the production-file sections because the entry and opening
-- procedures return their rows (a function's row type must exist when it is created).

-- Weighted breakage rate in percent: 100 x total losses / total base, decimal(7,3),
-- NULL on a zero or missing base. The one rule for every rate over several rows (the
-- generated rates of dossiers_totaux write it out; the SQL tests check they agree).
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
-- The totals, and the rates derived from them, are those the entry tables' triggers keep
-- per file (dossiers_totaux), so a period reads one row per file; a file without any entry
-- has none (NULL, no change).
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
           t.piles_l1,
           t.piles_l2,
           t.wagons_four1,
           t.briques_four1,
           t.tonnage_four1,
           t.wagons_four2,
           t.briques_four2,
           t.tonnage_four2,
           coalesce(t.wagons_four1, 0) + coalesce(t.wagons_four2, 0) AS wagons_total,
           coalesce(t.briques_four1, 0) + coalesce(t.briques_four2, 0) AS briques_total,
           CAST(coalesce(t.tonnage_four1, 0) + coalesce(t.tonnage_four2, 0) AS numeric(14,3)) AS tonnage_total,
           t.produit_l1,
           t.produit_l2,
           t.casse_mouleuse_l1,
           t.casse_mouleuse_l2,
           t.casse_sechoir_1,
           t.casse_sechoir_2,
           t.briques_depilees,
           t.palettes,
           t.palettes_recycler,
           t.palettes_transferees,
           coalesce(t.changements_filiere, 0) AS changements_filiere,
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
    LEFT JOIN dbo.dossiers_totaux t ON t.dossier_id = d.id;
GO
