-- Stocks: the views read by the stocks screen and the dashboard (movements, stock days,
-- alerts, current stock).

-- Every movement that moves a stock, signed (+ enters, - leaves): loadings, second-choice
-- exits and recyclings (cancelled ones included), and the two flows of each unstacking row.
CREATE OR REPLACE VIEW dbo.V_Mouvements_Stock AS
    SELECT 'EXP'::varchar(3) AS type_mouvement,
           'Chargement camion'::varchar(40) AS mouvement,
           'Conforme'::varchar(20) AS categorie,
           e.id AS mouvement_id, e.date_heure, e.date_operationnelle, e.produit_id, p.code AS produit,
           -e.nb_palettes AS quantite, e.nb_palettes,
           e.camion::varchar(100) AS camion_ou_destination, NULL::varchar(50) AS reference,
           e.commentaire, e.annule, e.motif_annulation,
           us.nom_complet AS saisi_par_nom, e.saisi_le, um.nom_complet AS modifie_par_nom, e.modifie_le
    FROM dbo.expeditions e
    JOIN dbo.produits p ON p.id = e.produit_id
    LEFT JOIN dbo.utilisateurs us ON us.id = e.saisi_par
    LEFT JOIN dbo.utilisateurs um ON um.id = e.modifie_par
    UNION ALL
    SELECT '2C', 'Sortie 2e choix', '2e choix',
           s.id, s.date_heure, s.date_operationnelle, s.produit_id, p.code,
           -s.nb_palettes, s.nb_palettes,
           s.destination, s.reference,
           s.commentaire, s.annule, s.motif_annulation,
           us.nom_complet, s.saisi_le, um.nom_complet, s.modifie_le
    FROM dbo.sorties_deuxieme_choix s
    JOIN dbo.produits p ON p.id = s.produit_id
    LEFT JOIN dbo.utilisateurs us ON us.id = s.saisi_par
    LEFT JOIN dbo.utilisateurs um ON um.id = s.modifie_par
    UNION ALL
    SELECT 'REC', 'Recyclage effectif', 'Attente recyclage',
           r.id, r.date_heure, r.date_operationnelle, r.produit_id, p.code,
           -r.nb_palettes, r.nb_palettes,
           NULL, r.reference,
           r.commentaire, r.annule, r.motif_annulation,
           us.nom_complet, r.saisi_le, um.nom_complet, r.modifie_le
    FROM dbo.recyclages r
    JOIN dbo.produits p ON p.id = r.produit_id
    LEFT JOIN dbo.utilisateurs us ON us.id = r.saisi_par
    LEFT JOIN dbo.utilisateurs um ON um.id = r.modifie_par
    UNION ALL
    SELECT 'DEP', 'Transfert du dépilage', 'Conforme',
           dp.id, coalesce(dp.modifie_le, dp.saisi_le), d.date_operationnelle, dp.produit_id, p.code,
           dp.palettes_transferees, dp.palettes_transferees,
           'Ligne D' || dp.ligne, NULL,
           NULL, false, NULL,
           us.nom_complet, dp.saisi_le, um.nom_complet, dp.modifie_le
    FROM dbo.depilage dp
    JOIN dbo.dossiers_production d ON d.id = dp.dossier_id
    JOIN dbo.produits p ON p.id = dp.produit_id
    LEFT JOIN dbo.utilisateurs us ON us.id = dp.saisi_par
    LEFT JOIN dbo.utilisateurs um ON um.id = dp.modifie_par
    WHERE dp.palettes_transferees > 0
    UNION ALL
    SELECT 'DPR', 'À recycler (dépilage)', 'Attente recyclage',
           dp.id, coalesce(dp.modifie_le, dp.saisi_le), d.date_operationnelle, dp.produit_id, p.code,
           dp.nb_palettes_recycler, dp.nb_palettes_recycler,
           'Ligne D' || dp.ligne, NULL,
           NULL, false, NULL,
           us.nom_complet, dp.saisi_le, um.nom_complet, dp.modifie_le
    FROM dbo.depilage dp
    JOIN dbo.dossiers_production d ON d.id = dp.dossier_id
    JOIN dbo.produits p ON p.id = dp.produit_id
    LEFT JOIN dbo.utilisateurs us ON us.id = dp.saisi_par
    LEFT JOIN dbo.utilisateurs um ON um.id = dp.modifie_par
    WHERE dp.nb_palettes_recycler > 0;

-- Every stock day with its product code, the morning of its count, its alert flag (a gap
-- or a negative theoretical stock) and the names of who entered and changed it.
CREATE OR REPLACE VIEW dbo.V_Stock_Journees AS
    SELECT s.*,
           p.code AS produit,
           s.date_operationnelle + 1 AS date_inventaire,
           (coalesce(s.ecart_conforme, 0) <> 0 OR coalesce(s.ecart_2c, 0) <> 0 OR coalesce(s.ecart_recyclage, 0) <> 0
            OR s.theo_conforme < 0 OR s.theo_2c < 0 OR s.theo_recyclage < 0) AS alerte,
           us.nom_complet AS saisi_par_nom,
           um.nom_complet AS modifie_par_nom
    FROM dbo.stock_journees s
    JOIN dbo.produits p ON p.id = s.produit_id
    LEFT JOIN dbo.utilisateurs us ON us.id = s.saisi_par
    LEFT JOIN dbo.utilisateurs um ON um.id = s.modifie_par;

-- One row per stock day and category in alert: a non-zero gap between count and
-- theoretical stock, or a negative theoretical stock.
CREATE OR REPLACE VIEW dbo.V_Alertes_Stock AS
    SELECT s.id, s.date_operationnelle, s.date_operationnelle + 1 AS date_inventaire, p.code AS produit,
           c.categorie, c.theorique, c.physique, c.ecart,
           (CASE WHEN c.theorique < 0 THEN 'Stock théorique négatif : vérifier les saisies'
                 ELSE 'Écart d''inventaire de ' || c.ecart || ' palette(s)' END)::varchar(100) AS message
    FROM dbo.stock_journees s
    JOIN dbo.produits p ON p.id = s.produit_id
    CROSS JOIN LATERAL (VALUES
        ('Conforme'::varchar(20), s.theo_conforme, s.inv_conforme, s.ecart_conforme),
        ('2e choix', s.theo_2c, s.inv_2c, s.ecart_2c),
        ('Attente recyclage', s.theo_recyclage, s.inv_recyclage, s.ecart_recyclage)
    ) AS c (categorie, theorique, physique, ecart)
    WHERE c.ecart <> 0 OR c.theorique < 0;

-- Stock now, per active product: its latest stock day's closing stocks (counted where
-- counted) plus the flows since that day up to the current operational date.
CREATE OR REPLACE VIEW dbo.V_Stock_Courant AS
    SELECT p.id AS produit_id,
           p.code AS produit,
           j.date_operationnelle AS derniere_journee,
           coalesce(j.inv_conforme, j.theo_conforme, 0) + f.transferes_depilage - f.charges_camion AS stock_conforme,
           coalesce(j.inv_2c, j.theo_2c, 0) - f.sorties_2c AS stock_2c,
           coalesce(j.inv_recyclage, j.theo_recyclage, 0) + f.recycler_depilage - f.recycles AS stock_recyclage,
           coalesce(j.cumul_casses, 0) AS cumul_casses
    FROM dbo.produits p
    LEFT JOIN LATERAL (
        SELECT s.date_operationnelle, s.inv_conforme, s.theo_conforme, s.inv_2c, s.theo_2c,
               s.inv_recyclage, s.theo_recyclage, s.cumul_casses
        FROM dbo.stock_journees s
        WHERE s.produit_id = p.id
        ORDER BY s.date_operationnelle DESC
        LIMIT 1
    ) j ON true
    CROSS JOIN LATERAL dbo.F_Flux_Stock(
        p.id, j.date_operationnelle,
        coalesce((SELECT c.date_operationnelle FROM dbo.F_Contexte_Poste(dbo.F_Maintenant()) c),
                 dbo.F_Maintenant()::date)) f
    WHERE p.actif;
GO
