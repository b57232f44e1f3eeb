-- Stocks: the 06:00 entry of a stock day (downgraded and broken pallets, physical counts).

-- Creates or overwrites the entered values of the stock day (date, product), recomputes the
-- product's chain from the day before it and returns the day (right SAISIE_STOCKS).
CREATE OR REPLACE FUNCTION dbo.P_Enregistrer_Stock_Journee(
    date_operationnelle  date,
    produit_id           integer,
    nb_declasses_2c      integer,
    nb_casses            integer,
    inv_conforme         integer,
    inv_2c               integer,
    inv_recyclage        integer,
    observation          varchar DEFAULT NULL)
RETURNS SETOF dbo.V_Stock_Journees
LANGUAGE plpgsql
AS $$
#variable_conflict use_column
DECLARE
    v_jour     date    := P_Enregistrer_Stock_Journee.date_operationnelle;
    v_produit  integer := P_Enregistrer_Stock_Journee.produit_id;
    v_decl     integer;
    v_casses   integer;
    v_inv_c    integer;
    v_inv_2    integer;
    v_inv_r    integer;
    v_obs      text;
    v_user     integer;
    v_id       integer;
BEGIN
    PERFORM dbo.P_Exiger_Droit('SAISIE_STOCKS');
    -- The product (a day not entered yet needs it active), then the values typed.
    PERFORM dbo.P_Exiger_Produit(v_produit,
        NOT EXISTS (SELECT 1 FROM dbo.stock_journees s WHERE s.date_operationnelle = v_jour AND s.produit_id = v_produit));
    PERFORM dbo.F_Date_Saisie(v_jour, 'STOCK', 'Journée');
    v_decl := dbo.F_Entier_Borne(coalesce(P_Enregistrer_Stock_Journee.nb_declasses_2c, 0), 'DECLASSES_2C');
    v_casses := dbo.F_Entier_Borne(coalesce(P_Enregistrer_Stock_Journee.nb_casses, 0), 'CASSES');
    v_inv_c := dbo.F_Entier_Borne(P_Enregistrer_Stock_Journee.inv_conforme, 'INV_CONFORME', false);
    v_inv_2 := dbo.F_Entier_Borne(P_Enregistrer_Stock_Journee.inv_2c, 'INV_2C', false);
    v_inv_r := dbo.F_Entier_Borne(P_Enregistrer_Stock_Journee.inv_recyclage, 'INV_RECYCLAGE', false);
    v_obs := dbo.F_Texte_Saisi(P_Enregistrer_Stock_Journee.observation, 'OBSERVATION');

    v_user := dbo.F_User_Id();
    PERFORM dbo.P_Verrou_Stock_Produit(v_produit);
    LOOP
        SELECT s.id INTO v_id
          FROM dbo.stock_journees s
         WHERE s.date_operationnelle = v_jour AND s.produit_id = v_produit
           FOR UPDATE;
        IF FOUND THEN
            -- A count sent as NULL becomes uncounted again.
            UPDATE dbo.stock_journees s
               SET nb_declasses_2c = v_decl, nb_casses = v_casses,
                   inv_conforme = v_inv_c, inv_2c = v_inv_2, inv_recyclage = v_inv_r,
                   observation = v_obs,
                   modifie_par = v_user, modifie_le = dbo.F_Maintenant()
             WHERE s.id = v_id;
            EXIT;
        END IF;
        INSERT INTO dbo.stock_journees (date_operationnelle, produit_id, nb_declasses_2c, nb_casses,
                                        inv_conforme, inv_2c, inv_recyclage, observation, saisi_par, saisi_le)
        VALUES (v_jour, v_produit, v_decl, v_casses, v_inv_c, v_inv_2, v_inv_r, v_obs, v_user, dbo.F_Maintenant())
        ON CONFLICT ON CONSTRAINT UQ_stock_journees DO NOTHING
        RETURNING id INTO v_id;
        EXIT WHEN v_id IS NOT NULL;
    END LOOP;

    PERFORM dbo.P_Recalculer_Stocks(v_jour, v_produit);
    RETURN QUERY SELECT * FROM dbo.V_Stock_Journees v WHERE v.id = v_id;
END;
$$;
GO
