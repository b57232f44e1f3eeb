-- Dryer-exit calculation: dryer n is fed by moulding line n, so its racks loaded and its
-- stop movements come from the moulding of the same file, line and product; recomputed
-- after every dryer entry and every moulding change of the line.

-- Reference of a product at a date, refused (50004) when none applies yet.
-- Every entry and calculation takes its reference here.
CREATE OR REPLACE FUNCTION dbo.F_Reference_Exigee(produit_id integer, jour date)
RETURNS dbo.references_production
LANGUAGE plpgsql STABLE
AS $$
DECLARE
    v_ref dbo.references_production;
BEGIN
    SELECT r.* INTO v_ref FROM dbo.F_Reference(F_Reference_Exigee.produit_id, F_Reference_Exigee.jour) r;
    IF NOT FOUND THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = 'Aucune référence de calcul applicable à ce produit à cette date.';
    END IF;
    RETURN v_ref;
END;
$$;

-- Recomputes the dryer records of a file's dryer, of one product or (produit_id NULL) of
-- all of them, in one statement: pieces out of the dryer, pieces after sorting from the
-- line's stop movements, and the breakage rate or the anomaly that prevents it. A product
-- without reference at the file's date is refused. Internal (no right).
-- (An older two-argument form, every product only, is replaced by this one.)
DROP FUNCTION IF EXISTS dbo.P_Calculer_Sechoir(integer, integer);
CREATE OR REPLACE FUNCTION dbo.P_Calculer_Sechoir(dossier_id integer, sechoir integer, produit_id integer DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    UPDATE dbo.sechage s
       SET nb_claies_chargees = c.claies,
           compteur_butee_utilise = c.butee,
           reference_id = c.ref_id,
           ref_pieces_par_claie = c.par_claie,
           ref_pieces_par_butee = c.par_butee,
           q_sortie_sechoir = c.sortie,
           q_apres_tri = c.tri,
           casse_sechoir_pct = CASE WHEN c.sortie = 0 OR c.butee IS NULL OR c.tri > c.sortie THEN NULL
                                    ELSE round((c.sortie - c.tri) * 100.0 / c.sortie, 3) END,
           anomalie_sechoir = CASE
               WHEN c.sortie = 0 THEN 'Quantité sortie séchoir nulle : Non calculable.'
               WHEN c.butee IS NULL THEN 'Aucune butée saisie pour ce produit en fabrication ligne ' || s.sechoir
                                         || ' : Non calculable.'
               WHEN c.tri > c.sortie THEN 'Anomalie : quantité après tri (' || c.tri
                                          || ') supérieure à la quantité sortie séchoir (' || c.sortie
                                          || '). Vérifier les claies déchargées et le compteur de butée.'
           END
      FROM (SELECT x.id, r.id AS ref_id, r.pieces_par_claie AS par_claie, r.pieces_par_butee AS par_butee,
                   m.butee, m.claies,
                   x.nb_claies_dechargees * r.pieces_par_claie AS sortie,
                   (m.butee * r.pieces_par_butee)::integer AS tri
              FROM dbo.sechage x
              JOIN dbo.dossiers_production d ON d.id = x.dossier_id
              -- the reference in force at the file's date; none refuses the whole entry
              CROSS JOIN LATERAL (SELECT coalesce(f.id, (dbo.F_Reference_Exigee(x.produit_id, d.date_operationnelle)).id) AS id
                                    FROM (SELECT 1) un
                                    LEFT JOIN dbo.F_Reference(x.produit_id, d.date_operationnelle) f ON true) k
              JOIN dbo.references_production r ON r.id = k.id
              -- the line's stop movements and racks loaded for the product (NULL without any segment)
              CROSS JOIN LATERAL (SELECT sum(f.compteur_butee) AS butee, sum(f.nb_claies_chargees) AS claies
                                    FROM dbo.fabrication f
                                   WHERE f.dossier_id = x.dossier_id AND f.ligne = x.sechoir
                                     AND f.produit_id = x.produit_id AND NOT f.annule) m
             WHERE x.dossier_id = P_Calculer_Sechoir.dossier_id AND x.sechoir = P_Calculer_Sechoir.sechoir
               AND (P_Calculer_Sechoir.produit_id IS NULL OR x.produit_id = P_Calculer_Sechoir.produit_id)) c
     WHERE s.id = c.id;
END;
$$;

-- Recomputes the dryer record of one product of a file's dryer; no product, nothing done.
-- Internal (no right).
CREATE OR REPLACE FUNCTION dbo.P_Calculer_Sechage(dossier_id integer, sechoir integer, produit_id integer)
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    IF P_Calculer_Sechage.produit_id IS NOT NULL THEN
        PERFORM dbo.P_Calculer_Sechoir(P_Calculer_Sechage.dossier_id, P_Calculer_Sechage.sechoir,
                                       P_Calculer_Sechage.produit_id);
    END IF;
END;
$$;
GO
