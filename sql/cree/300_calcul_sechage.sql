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

-- Recomputes one dryer record (file, dryer, product): pieces out of the dryer, pieces after
-- sorting from the line's stop movements, and the breakage rate or the anomaly that
-- prevents it. Does nothing when the record does not exist. Internal (no right).
CREATE OR REPLACE FUNCTION dbo.P_Calculer_Sechage(dossier_id integer, sechoir integer, produit_id integer)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_dossier  integer := P_Calculer_Sechage.dossier_id;
    v_sechoir  integer := P_Calculer_Sechage.sechoir;
    v_produit  integer := P_Calculer_Sechage.produit_id;
    v_id       integer;
    v_decharge integer;
    v_date     date;
    v_ref      dbo.references_production;
    v_butee    bigint;
    v_claies   bigint;
    v_sortie   integer;
    v_tri      integer;
    v_taux     numeric(7,3);
    v_anomalie varchar(300);
BEGIN
    SELECT s.id, s.nb_claies_dechargees, d.date_operationnelle
      INTO v_id, v_decharge, v_date
      FROM dbo.sechage s
      JOIN dbo.dossiers_production d ON d.id = s.dossier_id
     WHERE s.dossier_id = v_dossier AND s.sechoir = v_sechoir AND s.produit_id = v_produit;
    IF v_id IS NULL THEN
        RETURN;
    END IF;
    v_ref := dbo.F_Reference_Exigee(v_produit, v_date);

    -- Both stay NULL when the line has no segment of this product.
    SELECT sum(f.compteur_butee), sum(f.nb_claies_chargees)
      INTO v_butee, v_claies
      FROM dbo.fabrication f
     WHERE f.dossier_id = v_dossier AND f.ligne = v_sechoir AND f.produit_id = v_produit AND NOT f.annule;

    v_sortie := v_decharge * v_ref.pieces_par_claie;
    v_tri := v_butee * v_ref.pieces_par_butee;

    IF v_sortie = 0 THEN
        v_anomalie := 'Quantité sortie séchoir nulle : Non calculable.';
    ELSIF v_butee IS NULL THEN
        v_anomalie := 'Aucune butée saisie pour ce produit en fabrication ligne ' || v_sechoir || ' : Non calculable.';
    ELSIF v_tri > v_sortie THEN
        v_anomalie := 'Anomalie : quantité après tri (' || v_tri || ') supérieure à la quantité sortie séchoir ('
                      || v_sortie || '). Vérifier les claies déchargées et le compteur de butée.';
    ELSE
        v_taux := round((v_sortie - v_tri) * 100.0 / v_sortie, 3);
    END IF;

    UPDATE dbo.sechage s
       SET nb_claies_chargees = v_claies,
           compteur_butee_utilise = v_butee,
           reference_id = v_ref.id,
           ref_pieces_par_claie = v_ref.pieces_par_claie,
           ref_pieces_par_butee = v_ref.pieces_par_butee,
           q_sortie_sechoir = v_sortie,
           q_apres_tri = v_tri,
           casse_sechoir_pct = v_taux,
           anomalie_sechoir = v_anomalie
     WHERE s.id = v_id;
END;
$$;

-- Recomputes every product record of a file's dryer, one by one. Internal (no right).
CREATE OR REPLACE FUNCTION dbo.P_Calculer_Sechoir(dossier_id integer, sechoir integer)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_produit integer;
BEGIN
    FOR v_produit IN
        SELECT s.produit_id FROM dbo.sechage s
         WHERE s.dossier_id = P_Calculer_Sechoir.dossier_id AND s.sechoir = P_Calculer_Sechoir.sechoir
         ORDER BY s.id
    LOOP
        PERFORM dbo.P_Calculer_Sechage(P_Calculer_Sechoir.dossier_id, P_Calculer_Sechoir.sechoir, v_produit);
    END LOOP;
END;
$$;
GO
