-- Stocks: truck loadings (EXP), second-choice exits (2C) and recyclings (REC): adding a
-- movement once per operation identifier, and cancelling it with a reason.

-- Right that a movement type requires: SAISIE_EXPEDITION for loadings, SAISIE_STOCKS for
-- every other type. The type is compared without trailing blanks and without regard to case.
CREATE OR REPLACE FUNCTION dbo.F_Droit_Mouvement(type varchar)
RETURNS varchar
LANGUAGE sql IMMUTABLE
AS $$
    SELECT CASE WHEN upper(rtrim(F_Droit_Mouvement.type)) = 'EXP' THEN 'SAISIE_EXPEDITION' ELSE 'SAISIE_STOCKS' END::varchar
$$;
GO

-- Records a movement dated by its operational date (a repeated operation identifier returns
-- the stored movement), recomputes the product's chain and returns the movement's row.
CREATE OR REPLACE FUNCTION dbo.P_Ajouter_Mouvement_Stock(
    type                   varchar,
    date_heure             timestamp,
    produit_id             integer,
    nb_palettes            integer,
    camion_ou_destination  varchar DEFAULT NULL,
    reference              varchar DEFAULT NULL,
    commentaire            varchar DEFAULT NULL,
    op_guid                uuid DEFAULT NULL)
RETURNS SETOF dbo.V_Mouvements_Stock
LANGUAGE plpgsql
AS $$
#variable_conflict use_column
DECLARE
    v_type     varchar := upper(rtrim(P_Ajouter_Mouvement_Stock.type));
    v_dh       timestamp(0) := P_Ajouter_Mouvement_Stock.date_heure;
    v_produit  integer := P_Ajouter_Mouvement_Stock.produit_id;
    v_nb       integer := P_Ajouter_Mouvement_Stock.nb_palettes;
    v_texte    text;
    v_ref      text;
    v_comm     text;
    v_guid     uuid := P_Ajouter_Mouvement_Stock.op_guid;
    v_jour     date;
    v_auto     varchar;
    v_id       integer;
    v_user     integer;
    m          record;
BEGIN
    PERFORM dbo.P_Exiger_Droit(dbo.F_Droit_Mouvement(v_type));
    IF v_type IS NULL OR v_type NOT IN ('EXP', '2C', 'REC') THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Type de mouvement inconnu : EXP, 2C ou REC attendu.';
    END IF;
    IF v_guid IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Le champ « Identifiant d''opération » est obligatoire.';
    END IF;
    -- A product that exists (active for a new movement), then the values typed.
    PERFORM dbo.P_Exiger_Produit(v_produit, false);
    IF v_dh IS NULL OR NOT isfinite(v_dh) THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Le champ « Date et heure » est obligatoire.';
    END IF;
    v_nb := dbo.F_Entier_Borne(v_nb, 'PALETTES_MOUVEMENT');
    IF P_Ajouter_Mouvement_Stock.date_heure > dbo.F_Maintenant() + interval '10 minutes' THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'La date et l''heure ne peuvent pas être dans le futur.';
    END IF;
    v_jour := (SELECT c.date_operationnelle FROM dbo.F_Contexte_Poste(v_dh) c);
    IF v_jour < dbo.F_Debut_Stocks() THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = format('Date antérieure au début du suivi des stocks (%s).', dbo.F_Date_Texte(dbo.F_Debut_Stocks()));
    END IF;
    IF v_type = 'EXP' THEN
        v_texte := dbo.F_Texte_Saisi(P_Ajouter_Mouvement_Stock.camion_ou_destination, 'CAMION');
    ELSE
        v_texte := dbo.F_Texte_Saisi(P_Ajouter_Mouvement_Stock.camion_ou_destination, 'DESTINATION', v_type = '2C');
    END IF;
    v_ref := dbo.F_Texte_Saisi(P_Ajouter_Mouvement_Stock.reference, 'REFERENCE_MOUVEMENT');
    v_comm := dbo.F_Texte_Saisi(P_Ajouter_Mouvement_Stock.commentaire, 'COMMENTAIRE_MOUVEMENT');
    -- The identifier of an operation of another type is refused.
    IF EXISTS (SELECT 1 FROM dbo.expeditions e WHERE e.op_guid = v_guid AND v_type <> 'EXP')
       OR EXISTS (SELECT 1 FROM dbo.sorties_deuxieme_choix s WHERE s.op_guid = v_guid AND v_type <> '2C')
       OR EXISTS (SELECT 1 FROM dbo.recyclages r WHERE r.op_guid = v_guid AND v_type <> 'REC') THEN
        PERFORM dbo.P_Exiger_Meme_Operation(false, false);
    END IF;

    -- A repeated sending (double click, network retry, or the same operation stored by another
    -- workstation meanwhile) returns the stored movement instead of adding a second one.
    v_user := dbo.F_User_Id();
    LOOP
        IF v_type = 'EXP' THEN
            SELECT e.id, e.date_operationnelle, e.produit_id, e.nb_palettes, e.annule INTO m FROM dbo.expeditions e WHERE e.op_guid = v_guid;
        ELSIF v_type = '2C' THEN
            SELECT s.id, s.date_operationnelle, s.produit_id, s.nb_palettes, s.annule INTO m FROM dbo.sorties_deuxieme_choix s WHERE s.op_guid = v_guid;
        ELSE
            SELECT r.id, r.date_operationnelle, r.produit_id, r.nb_palettes, r.annule INTO m FROM dbo.recyclages r WHERE r.op_guid = v_guid;
        END IF;
        IF FOUND THEN
            -- The same operation: same day, product and pallets.
            PERFORM dbo.P_Exiger_Meme_Operation((m.date_operationnelle, m.produit_id, m.nb_palettes)
                                                    IS NOT DISTINCT FROM (v_jour, v_produit, v_nb), m.annule);
            v_id := m.id;
            EXIT;
        END IF;
        -- A new movement needs a product still active.
        PERFORM dbo.P_Exiger_Produit(v_produit);
        IF v_type = 'EXP' THEN
            INSERT INTO dbo.expeditions (date_heure, date_operationnelle, produit_id, nb_palettes, camion,
                                         commentaire, op_guid, saisi_par, saisi_le)
            VALUES (v_dh, v_jour, v_produit, v_nb, nullif(trim(v_texte), ''), v_comm, v_guid, v_user, dbo.F_Maintenant())
            ON CONFLICT ON CONSTRAINT UQ_expeditions_guid DO NOTHING
            RETURNING id INTO v_id;
        ELSIF v_type = '2C' THEN
            INSERT INTO dbo.sorties_deuxieme_choix (date_heure, date_operationnelle, produit_id, nb_palettes, destination,
                                                    reference, commentaire, op_guid, saisi_par, saisi_le)
            VALUES (v_dh, v_jour, v_produit, v_nb, trim(v_texte), v_ref, v_comm, v_guid, v_user, dbo.F_Maintenant())
            ON CONFLICT ON CONSTRAINT UQ_sorties_2c_guid DO NOTHING
            RETURNING id INTO v_id;
        ELSE
            -- Automatic references are made unique by the row's own id.
            v_id := nextval(pg_get_serial_sequence('dbo.recyclages', 'id'));
            v_auto := 'REC-' || to_char(v_jour, 'YYYYMMDD');
            v_ref := coalesce(nullif(trim(v_ref), ''), v_auto);
            IF v_ref = v_auto THEN
                v_ref := v_ref || '-' || v_id;
            END IF;
            INSERT INTO dbo.recyclages (id, date_heure, date_operationnelle, produit_id, nb_palettes, reference,
                                        commentaire, op_guid, saisi_par, saisi_le)
            VALUES (v_id, v_dh, v_jour, v_produit, v_nb, v_ref, v_comm, v_guid, v_user, dbo.F_Maintenant())
            ON CONFLICT ON CONSTRAINT UQ_recyclages_guid DO NOTHING
            RETURNING id INTO v_id;
        END IF;
        EXIT WHEN v_id IS NOT NULL;
    END LOOP;

    PERFORM dbo.P_Recalculer_Stocks(v_jour, v_produit);
    RETURN QUERY SELECT * FROM dbo.V_Mouvements_Stock x WHERE x.type_mouvement = v_type AND x.mouvement_id = v_id;
END;
$$;

-- Cancels a movement not yet cancelled, with a reason of 3 characters or more, and
-- recomputes its product's chain. Types other than EXP and 2C address recyclings.
CREATE OR REPLACE FUNCTION dbo.P_Annuler_Mouvement_Stock(type varchar, id integer, motif varchar)
RETURNS void
LANGUAGE plpgsql
AS $$
#variable_conflict use_column
DECLARE
    v_type     varchar := upper(rtrim(P_Annuler_Mouvement_Stock.type));
    v_id       integer := P_Annuler_Mouvement_Stock.id;
    v_motif    text;
    v_existe   boolean;
    v_produit  integer;
    v_jour     date;
    v_user     integer;
BEGIN
    PERFORM dbo.P_Exiger_Droit(dbo.F_Droit_Mouvement(v_type));
    -- The movement in force first, then the reason.
    v_existe := CASE v_type
                    WHEN 'EXP' THEN EXISTS (SELECT 1 FROM dbo.expeditions e WHERE e.id = v_id AND NOT e.annule)
                    WHEN '2C' THEN EXISTS (SELECT 1 FROM dbo.sorties_deuxieme_choix s WHERE s.id = v_id AND NOT s.annule)
                    ELSE EXISTS (SELECT 1 FROM dbo.recyclages r WHERE r.id = v_id AND NOT r.annule) END;
    IF NOT v_existe THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Mouvement introuvable ou déjà annulé.';
    END IF;
    v_motif := dbo.F_Texte_Saisi(P_Annuler_Mouvement_Stock.motif, 'MOTIF_ANNULATION');
    v_user := dbo.F_User_Id();

    IF v_type = 'EXP' THEN
        UPDATE dbo.expeditions e
           SET annule = true, motif_annulation = v_motif, modifie_par = v_user, modifie_le = dbo.F_Maintenant()
         WHERE e.id = v_id AND NOT e.annule
        RETURNING e.date_operationnelle, e.produit_id INTO v_jour, v_produit;
    ELSIF v_type = '2C' THEN
        UPDATE dbo.sorties_deuxieme_choix s
           SET annule = true, motif_annulation = v_motif, modifie_par = v_user, modifie_le = dbo.F_Maintenant()
         WHERE s.id = v_id AND NOT s.annule
        RETURNING s.date_operationnelle, s.produit_id INTO v_jour, v_produit;
    ELSE
        UPDATE dbo.recyclages r
           SET annule = true, motif_annulation = v_motif, modifie_par = v_user, modifie_le = dbo.F_Maintenant()
         WHERE r.id = v_id AND NOT r.annule
        RETURNING r.date_operationnelle, r.produit_id INTO v_jour, v_produit;
    END IF;
    IF v_jour IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Mouvement introuvable ou déjà annulé.';
    END IF;

    PERFORM dbo.P_Recalculer_Stocks(v_jour, v_produit);
END;
$$;
GO
