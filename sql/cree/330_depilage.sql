-- Unstacking entry: one record per file, unstacking line and product (full pallets only),
-- updated in place; pallets to recycle are part of the pallets unstacked.

-- Records the pallets unstacked (and those set aside for recycling) of a product on an
-- unstacking line, with the bricks they hold, and returns every record of the file and
-- line from V_Depilage (right SAISIE_DEPILAGE); the file's status is updated.
CREATE OR REPLACE FUNCTION dbo.P_Enregistrer_Depilage(
    dossier_id            integer,
    ligne                 integer,
    produit_id            integer,
    nb_palettes           integer,
    nb_palettes_recycler  integer DEFAULT 0)
RETURNS SETOF dbo.V_Depilage
LANGUAGE plpgsql
AS $$
DECLARE
    v_dossier   integer := P_Enregistrer_Depilage.dossier_id;
    v_ligne     integer := P_Enregistrer_Depilage.ligne;
    v_produit   integer := P_Enregistrer_Depilage.produit_id;
    v_palettes  integer;
    v_recycler  integer;
    v_date      date;
    v_ref       dbo.references_production;
    v_briques   integer;
    v_id        integer;
BEGIN
    PERFORM dbo.P_Exiger_Droit('SAISIE_DEPILAGE');
    -- What the ids name: the file (locked for the rest of the transaction), line, product.
    v_date := dbo.P_Verrou_Dossier(v_dossier);
    PERFORM dbo.P_Exiger_Equipement('DEPILAGE', v_ligne, 'Ligne de dépilage');
    PERFORM dbo.P_Exiger_Produit(v_produit, false);
    -- The values typed.
    v_palettes := dbo.F_Entier_Borne(P_Enregistrer_Depilage.nb_palettes, 'PALETTES_DEPILEES');
    v_recycler := dbo.F_Entier_Borne(coalesce(P_Enregistrer_Depilage.nb_palettes_recycler, 0), 'PALETTES_RECYCLER');
    IF v_recycler > v_palettes THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = 'Les palettes à recycler ne peuvent pas dépasser les palettes dépilées.';
    END IF;

    v_ref := dbo.F_Reference_Exigee(v_produit, v_date);
    v_briques := v_palettes * v_ref.pieces_par_palette;

    SELECT x.id INTO v_id
      FROM dbo.depilage x
     WHERE x.dossier_id = v_dossier AND x.ligne = v_ligne AND x.produit_id = v_produit
       FOR UPDATE;
    -- A new record needs a product still active and its unstacking line in service.
    IF v_id IS NULL THEN
        PERFORM dbo.P_Exiger_Produit(v_produit);
        PERFORM dbo.P_Exiger_Equipement('DEPILAGE', v_ligne, 'Ligne de dépilage', true);
    END IF;
    IF v_id IS NOT NULL THEN
        UPDATE dbo.depilage x
           SET nb_palettes = v_palettes,
               nb_palettes_recycler = v_recycler,
               reference_id = v_ref.id,
               ref_pieces_par_palette = v_ref.pieces_par_palette,
               nb_briques = v_briques,
               modifie_par = dbo.F_User_Id(),
               modifie_le = dbo.F_Maintenant()
         WHERE x.id = v_id;
    ELSE
        INSERT INTO dbo.depilage (dossier_id, ligne, produit_id, nb_palettes, nb_palettes_recycler, reference_id,
                ref_pieces_par_palette, nb_briques, saisi_par, saisi_le)
        VALUES (v_dossier, v_ligne, v_produit, v_palettes, v_recycler, v_ref.id, v_ref.pieces_par_palette,
                v_briques, dbo.F_User_Id(), dbo.F_Maintenant());
    END IF;

    PERFORM dbo.P_MAJ_Statut_Saisie(v_dossier);
    RETURN QUERY SELECT * FROM dbo.V_Depilage v
                  WHERE v.dossier_id = v_dossier AND v.ligne = v_ligne
                  ORDER BY v.id;
END;
$$;
GO
