-- Consultation views: breakage per day and line, a file's validation history, the accounts
-- and the calculation references as the administration screens show them.

-- One row per operational date and line number: moulding of the line (non-cancelled rows of
-- every file of the date) beside drying of the dryer of the same number, with weighted
-- breakage rates; a date with only one side keeps its row, the other side NULL.
CREATE OR REPLACE VIEW dbo.V_Casse_Jour AS
    WITH m AS (
        SELECT d.date_operationnelle, f.ligne,
               sum(f.q_theorique) AS q_theorique,
               sum(f.q_chargee) AS q_chargee,
               dbo.F_Taux_Casse(sum(f.q_theorique - f.q_chargee) FILTER (WHERE f.casse_mouleuse_pct IS NOT NULL),
                                sum(f.q_theorique) FILTER (WHERE f.casse_mouleuse_pct IS NOT NULL)) AS casse_mouleuse_pct
        FROM dbo.fabrication f
        JOIN dbo.dossiers_production d ON d.id = f.dossier_id
        WHERE NOT f.annule
        GROUP BY d.date_operationnelle, f.ligne
    ), s AS (
        SELECT d.date_operationnelle, x.sechoir,
               sum(x.q_sortie_sechoir) AS q_sortie_sechoir,
               sum(x.q_apres_tri) AS q_apres_tri,
               dbo.F_Taux_Casse(sum(x.q_sortie_sechoir - x.q_apres_tri) FILTER (WHERE x.casse_sechoir_pct IS NOT NULL),
                                sum(x.q_sortie_sechoir) FILTER (WHERE x.casse_sechoir_pct IS NOT NULL)) AS casse_sechoir_pct
        FROM dbo.sechage x
        JOIN dbo.dossiers_production d ON d.id = x.dossier_id
        GROUP BY d.date_operationnelle, x.sechoir
    )
    SELECT coalesce(m.date_operationnelle, s.date_operationnelle) AS date_operationnelle,
           coalesce(m.ligne, s.sechoir) AS ligne,
           m.q_theorique,
           m.q_chargee,
           m.casse_mouleuse_pct,
           s.q_sortie_sechoir,
           s.q_apres_tri,
           s.casse_sechoir_pct
    FROM m
    FULL JOIN s ON s.date_operationnelle = m.date_operationnelle AND s.sechoir = m.ligne;

-- Validation history of the files: one row per status change, with the labels of the old
-- and new statuses and the name of who made it.
CREATE OR REPLACE VIEW dbo.V_Historique_Dossier AS
    SELECT v.dossier_id,
           v.date_action,
           v.action,
           sa.libelle AS ancien_statut,
           sn.libelle AS nouveau_statut,
           u.nom_complet AS utilisateur,
           v.commentaire
    FROM dbo.validations v
    LEFT JOIN dbo.statuts_dossier sa ON sa.code = v.ancien_statut
    LEFT JOIN dbo.statuts_dossier sn ON sn.code = v.nouveau_statut
    LEFT JOIN dbo.utilisateurs u ON u.id = v.utilisateur_id;

-- Accounts with their role and latest log-in; the password is never exposed.
CREATE OR REPLACE VIEW dbo.V_Utilisateurs AS
    SELECT u.id,
           u.login,
           u.nom_complet,
           u.role_id,
           r.code AS role_code,
           r.libelle AS role_libelle,
           u.actif,
           u.doit_changer_mdp,
           u.date_cr,
           c.derniere_connexion
    FROM dbo.utilisateurs u
    JOIN dbo.roles r ON r.id = u.role_id
    LEFT JOIN (SELECT x.utilisateur_id, max(x.date_connexion) AS derniere_connexion
                 FROM dbo.connexions x
                GROUP BY x.utilisateur_id) c ON c.utilisateur_id = u.id;

-- Every version of every calculation reference, with the product code and its author.
CREATE OR REPLACE VIEW dbo.V_References AS
    SELECT r.id,
           r.produit_id,
           p.code AS produit,
           r.date_effet,
           r.pieces_par_coupe,
           r.pieces_par_claie,
           r.pieces_par_butee,
           r.pieces_par_palette,
           r.briques_par_wagon,
           r.piles_par_wagon,
           r.poids_brique_kg,
           r.tonnage_wagon,
           r.motif,
           u.nom_complet AS cree_par_nom,
           r.cree_le
    FROM dbo.references_production r
    JOIN dbo.produits p ON p.id = r.produit_id
    LEFT JOIN dbo.utilisateurs u ON u.id = r.cree_par;
GO
