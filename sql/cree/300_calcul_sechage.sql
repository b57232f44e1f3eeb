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
       SET (nb_claies_chargees, compteur_butee_utilise, reference_id, ref_pieces_par_claie, ref_pieces_par_butee,
            q_sortie_sechoir, q_apres_tri, casse_sechoir_pct, anomalie_sechoir) = (
           SELECT m.claies, m.butee, r.id, r.pieces_par_claie, r.pieces_par_butee, q.sortie, q.tri,
                  CASE WHEN q.sortie = 0 OR m.butee IS NULL OR q.tri > q.sortie THEN NULL
                       ELSE round((q.sortie - q.tri) * 100.0 / q.sortie, 3) END,
                  CASE
                      WHEN q.sortie = 0 THEN 'Quantité sortie séchoir nulle : Non calculable.'
                      WHEN m.butee IS NULL THEN 'Aucune butée saisie pour ce produit en fabrication ligne ' || s.sechoir
                                                || ' : Non calculable.'
                      WHEN q.tri > q.sortie THEN 'Anomalie : quantité après tri (' || q.tri
                                                 || ') supérieure à la quantité sortie séchoir (' || q.sortie
                                                 || '). Vérifier les claies déchargées et le compteur de butée.'
                  END
             FROM dbo.dossiers_production d
             -- the reference in force at the file's date; none refuses the whole entry
             LEFT JOIN dbo.F_Reference(s.produit_id, d.date_operationnelle) f ON true
             CROSS JOIN LATERAL (SELECT coalesce(f.id, (dbo.F_Reference_Exigee(s.produit_id, d.date_operationnelle)).id) AS id,
                                        f.pieces_par_claie, f.pieces_par_butee) r
             -- the line's stop movements and racks loaded for the product (NULL without any segment)
             CROSS JOIN LATERAL (SELECT sum(x.compteur_butee) AS butee, sum(x.nb_claies_chargees) AS claies
                                   FROM dbo.fabrication x
                                  WHERE x.dossier_id = s.dossier_id AND x.ligne = s.sechoir
                                    AND x.produit_id = s.produit_id AND NOT x.annule) m
             CROSS JOIN LATERAL (SELECT s.nb_claies_dechargees * r.pieces_par_claie AS sortie,
                                        (m.butee * r.pieces_par_butee)::integer AS tri) q
            WHERE d.id = s.dossier_id)
     WHERE s.dossier_id = P_Calculer_Sechoir.dossier_id AND s.sechoir = P_Calculer_Sechoir.sechoir
       AND (P_Calculer_Sechoir.produit_id IS NULL OR s.produit_id = P_Calculer_Sechoir.produit_id);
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
