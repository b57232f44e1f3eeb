-- Kiln exits: any number per kiln and shift, each carrying the operation id drawn by the
-- client, so that a repeated sending returns the exit already recorded; modified or
-- cancelled one by one.

-- Refuses (50004) a kiln's cars of a shift, this exit's included and the exit sauf_id
-- left out, past the limit of cars of one kiln in a shift.
CREATE OR REPLACE FUNCTION dbo.P_Exiger_Wagons_Poste(dossier_id integer, four integer, sauf_id integer, nb_wagons integer)
RETURNS void
LANGUAGE plpgsql STABLE
AS $$
DECLARE
    v_limite dbo.V_Limites_Saisie := dbo.F_Limite('NB_WAGONS');
    v_total  bigint;
BEGIN
    SELECT coalesce(sum(sf.nb_wagons), 0) + P_Exiger_Wagons_Poste.nb_wagons INTO v_total
      FROM dbo.sorties_fours sf
     WHERE sf.dossier_id = P_Exiger_Wagons_Poste.dossier_id AND sf.four = P_Exiger_Wagons_Poste.four
       AND NOT sf.annule AND sf.id IS DISTINCT FROM P_Exiger_Wagons_Poste.sauf_id;
    IF v_total > v_limite.maximum THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = format('Le champ « %s » du four %s ne peut pas dépasser %s wagons sur un poste (%s avec cette sortie).',
                             v_limite.champ, P_Exiger_Wagons_Poste.four, dbo.F_Nombre_Texte(v_limite.maximum),
                             dbo.F_Nombre_Texte(v_total));
    END IF;
END;
$$;

-- Records a kiln exit (bricks and tonnes from the reference in force) and returns it from
-- V_Sorties_Fours (right SAISIE_FOURS). An operation id already recorded returns that exit
-- and records nothing, even when its file has been locked since.
CREATE OR REPLACE FUNCTION dbo.P_Ajouter_Sortie_Four(
    dossier_id  integer,
    four        integer,
    produit_id  integer,
    nb_wagons   integer,
    op_guid     uuid)
RETURNS SETOF dbo.V_Sorties_Fours
LANGUAGE plpgsql
AS $$
DECLARE
    v_dossier  integer := P_Ajouter_Sortie_Four.dossier_id;
    v_four     integer := P_Ajouter_Sortie_Four.four;
    v_produit  integer := P_Ajouter_Sortie_Four.produit_id;
    v_wagons   integer := P_Ajouter_Sortie_Four.nb_wagons;
    v_guid     uuid := P_Ajouter_Sortie_Four.op_guid;
    v_date     date;
    v_ref      dbo.references_production;
    v_id       integer;
    v_deja     record;
BEGIN
    PERFORM dbo.P_Exiger_Droit('SAISIE_FOURS');
    IF v_guid IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Le champ « Identifiant d''opération » est obligatoire.';
    END IF;
    -- A repeated sending of the same operation answers with its exit, even when its file
    -- has been locked since; the identifier of another operation is refused.
    SELECT sf.id, sf.dossier_id, sf.four, sf.produit_id, sf.nb_wagons, sf.annule INTO v_deja
      FROM dbo.sorties_fours sf WHERE sf.op_guid = v_guid;
    IF FOUND THEN
        PERFORM dbo.P_Exiger_Meme_Operation(
            (v_deja.dossier_id, v_deja.four, v_deja.produit_id, v_deja.nb_wagons)
                IS NOT DISTINCT FROM (v_dossier, v_four, v_produit, v_wagons),
            v_deja.annule);
    ELSE
        -- What the ids name: the file (locked for the rest of the transaction), kiln, product.
        v_date := dbo.P_Verrou_Dossier(v_dossier);
        PERFORM dbo.P_Exiger_Equipement('FOUR', v_four, 'Four', true);
        PERFORM dbo.P_Exiger_Produit(v_produit);
        -- The values typed, and the kiln's cars of the shift with this exit.
        PERFORM dbo.F_Entier_Borne(v_wagons, 'NB_WAGONS');
        PERFORM dbo.P_Exiger_Wagons_Poste(v_dossier, v_four, NULL, v_wagons);
        v_ref := dbo.F_Reference_Exigee(v_produit, v_date);
        -- A simultaneous sending of the same operation that got here first wins; this one
        -- then inserts nothing and answers with that exit.
        INSERT INTO dbo.sorties_fours AS sf (dossier_id, four, produit_id, nb_wagons, reference_id,
                ref_briques_par_wagon, ref_tonnage_wagon, nb_briques, tonnage, op_guid, saisi_par, saisi_le)
        VALUES (v_dossier, v_four, v_produit, v_wagons, v_ref.id, v_ref.briques_par_wagon, v_ref.tonnage_wagon,
                v_wagons * v_ref.briques_par_wagon, v_wagons * v_ref.tonnage_wagon, v_guid,
                dbo.F_User_Id(), dbo.F_Maintenant())
        ON CONFLICT ON CONSTRAINT UQ_sorties_guid DO NOTHING
        RETURNING sf.id INTO v_id;
        IF v_id IS NOT NULL THEN
            PERFORM dbo.P_MAJ_Statut_Saisie(v_dossier);
        ELSE
            SELECT sf.dossier_id, sf.four, sf.produit_id, sf.nb_wagons, sf.annule INTO v_deja
              FROM dbo.sorties_fours sf WHERE sf.op_guid = v_guid;
            PERFORM dbo.P_Exiger_Meme_Operation(
                (v_deja.dossier_id, v_deja.four, v_deja.produit_id, v_deja.nb_wagons)
                    IS NOT DISTINCT FROM (v_dossier, v_four, v_produit, v_wagons),
                v_deja.annule);
        END IF;
    END IF;
    RETURN QUERY SELECT * FROM dbo.V_Sorties_Fours v WHERE v.op_guid = v_guid;
END;
$$;

-- Changes the product and number of cars of a kiln exit still in force, recomputing bricks
-- and tonnes with the reference of the (possibly new) product at the file's date, and
-- returns it from V_Sorties_Fours (right SAISIE_FOURS).
CREATE OR REPLACE FUNCTION dbo.P_Modifier_Sortie_Four(id integer, produit_id integer, nb_wagons integer)
RETURNS SETOF dbo.V_Sorties_Fours
LANGUAGE plpgsql
AS $$
DECLARE
    v_id       integer := P_Modifier_Sortie_Four.id;
    v_produit  integer := P_Modifier_Sortie_Four.produit_id;
    v_wagons   integer := P_Modifier_Sortie_Four.nb_wagons;
    v_dossier  integer;
    v_date     date;
    v_ref      dbo.references_production;
    v_passe    integer;
    v_four     integer;
    v_actuel   integer;
BEGIN
    PERFORM dbo.P_Exiger_Droit('SAISIE_FOURS');
    -- Checked before locking the file and again under the lock.
    FOR v_passe IN 1..2 LOOP
        IF v_passe = 2 THEN
            v_date := dbo.P_Verrou_Dossier(v_dossier);
        END IF;
        SELECT sf.dossier_id, sf.four, sf.produit_id INTO v_dossier, v_four, v_actuel
          FROM dbo.sorties_fours sf WHERE sf.id = v_id AND NOT sf.annule;
        IF NOT FOUND THEN
            RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Sortie introuvable ou annulée.';
        END IF;
    END LOOP;
    -- Another product must still be active.
    PERFORM dbo.P_Exiger_Produit(v_produit, v_produit IS DISTINCT FROM v_actuel);
    PERFORM dbo.F_Entier_Borne(v_wagons, 'NB_WAGONS');
    PERFORM dbo.P_Exiger_Wagons_Poste(v_dossier, v_four, v_id, v_wagons);

    v_ref := dbo.F_Reference_Exigee(v_produit, v_date);
    UPDATE dbo.sorties_fours sf
       SET produit_id = v_produit,
           nb_wagons = v_wagons,
           reference_id = v_ref.id,
           ref_briques_par_wagon = v_ref.briques_par_wagon,
           ref_tonnage_wagon = v_ref.tonnage_wagon,
           nb_briques = v_wagons * v_ref.briques_par_wagon,
           tonnage = v_wagons * v_ref.tonnage_wagon,
           modifie_par = dbo.F_User_Id(),
           modifie_le = dbo.F_Maintenant()
     WHERE sf.id = v_id;
    PERFORM dbo.P_MAJ_Statut_Saisie(v_dossier);
    RETURN QUERY SELECT * FROM dbo.V_Sorties_Fours v WHERE v.id = v_id;
END;
$$;

-- Cancels a kiln exit still in force with a reason (one character is enough; right
-- SAISIE_FOURS); the file's status is updated.
CREATE OR REPLACE FUNCTION dbo.P_Annuler_Sortie_Four(id integer, motif varchar)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_id       integer := P_Annuler_Sortie_Four.id;
    v_motif    text;
    v_dossier  integer;
    v_passe    integer;
BEGIN
    PERFORM dbo.P_Exiger_Droit('SAISIE_FOURS');
    FOR v_passe IN 1..2 LOOP
        IF v_passe = 2 THEN
            PERFORM dbo.P_Verrou_Dossier(v_dossier);
        END IF;
        SELECT sf.dossier_id INTO v_dossier FROM dbo.sorties_fours sf WHERE sf.id = v_id AND NOT sf.annule;
        IF NOT FOUND THEN
            RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Sortie introuvable ou déjà annulée.';
        END IF;
    END LOOP;
    v_motif := dbo.F_Texte_Saisi(P_Annuler_Sortie_Four.motif, 'MOTIF_ANNULATION_SORTIE');

    UPDATE dbo.sorties_fours sf
       SET annule = true,
           motif_annulation = v_motif,
           modifie_par = dbo.F_User_Id(),
           modifie_le = dbo.F_Maintenant()
     WHERE sf.id = v_id;
    PERFORM dbo.P_MAJ_Statut_Saisie(v_dossier);
END;
$$;
GO
