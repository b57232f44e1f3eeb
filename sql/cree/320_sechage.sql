-- Dryer-exit entry: one record per file, dryer and product, updated in place; only the
-- racks unloaded are typed, everything else is computed from the line that feeds the dryer.

-- Records the racks unloaded of a product at a dryer exit and returns the computed record
-- from V_Sechage (right SAISIE_SECHAGE); the file's status is updated.
CREATE OR REPLACE FUNCTION dbo.P_Enregistrer_Sechage(
    dossier_id            integer,
    sechoir               integer,
    produit_id            integer,
    nb_claies_dechargees  integer,
    observation           varchar DEFAULT NULL)
RETURNS SETOF dbo.V_Sechage
LANGUAGE plpgsql
AS $$
DECLARE
    v_dossier  integer := P_Enregistrer_Sechage.dossier_id;
    v_sechoir  integer := P_Enregistrer_Sechage.sechoir;
    v_produit  integer := P_Enregistrer_Sechage.produit_id;
    v_decharge integer;
    v_obs      text;
    v_date     date;
    v_ref      dbo.references_production;
    v_id       integer;
BEGIN
    PERFORM dbo.P_Exiger_Droit('SAISIE_SECHAGE');
    -- What the ids name: the file (locked for the rest of the transaction), dryer, product.
    v_date := dbo.P_Verrou_Dossier(v_dossier);
    PERFORM dbo.P_Exiger_Equipement('SECHOIR', v_sechoir, 'Séchoir');
    PERFORM dbo.P_Exiger_Produit(v_produit, false);
    -- The values typed.
    v_decharge := dbo.F_Entier_Borne(P_Enregistrer_Sechage.nb_claies_dechargees, 'CLAIES_DECHARGEES');
    v_obs := dbo.F_Texte_Saisi(P_Enregistrer_Sechage.observation, 'OBSERVATION');
    v_ref := dbo.F_Reference_Exigee(v_produit, v_date);

    SELECT s.id INTO v_id
      FROM dbo.sechage s
     WHERE s.dossier_id = v_dossier AND s.sechoir = v_sechoir AND s.produit_id = v_produit
       FOR UPDATE;
    -- A new record needs a product still active and its dryer in service.
    IF v_id IS NULL THEN
        PERFORM dbo.P_Exiger_Produit(v_produit);
        PERFORM dbo.P_Exiger_Equipement('SECHOIR', v_sechoir, 'Séchoir', true);
    END IF;
    IF v_id IS NOT NULL THEN
        UPDATE dbo.sechage s
           SET nb_claies_dechargees = v_decharge,
               observation = v_obs,
               modifie_par = dbo.F_User_Id(),
               modifie_le = dbo.F_Maintenant()
         WHERE s.id = v_id;
    ELSE
        INSERT INTO dbo.sechage AS s (dossier_id, sechoir, produit_id, nb_claies_dechargees, reference_id,
                ref_pieces_par_claie, ref_pieces_par_butee, q_sortie_sechoir, observation, saisi_par, saisi_le)
        VALUES (v_dossier, v_sechoir, v_produit, v_decharge, v_ref.id, v_ref.pieces_par_claie,
                v_ref.pieces_par_butee, 0, v_obs, dbo.F_User_Id(), dbo.F_Maintenant())
        RETURNING s.id INTO v_id;
    END IF;

    PERFORM dbo.P_Calculer_Sechage(v_dossier, v_sechoir, v_produit);
    PERFORM dbo.P_MAJ_Statut_Saisie(v_dossier);
    RETURN QUERY SELECT * FROM dbo.V_Sechage v WHERE v.id = v_id;
END;
$$;
GO
