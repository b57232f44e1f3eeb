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
    v_decl     integer := coalesce(P_Enregistrer_Stock_Journee.nb_declasses_2c, 0);
    v_casses   integer := coalesce(P_Enregistrer_Stock_Journee.nb_casses, 0);
    v_inv_c    integer := P_Enregistrer_Stock_Journee.inv_conforme;
    v_inv_2    integer := P_Enregistrer_Stock_Journee.inv_2c;
    v_inv_r    integer := P_Enregistrer_Stock_Journee.inv_recyclage;
    v_obs      varchar := dbo.F_Texte_Borne(P_Enregistrer_Stock_Journee.observation, 500, 'Observation');
    v_user     integer;
    v_id       integer;
BEGIN
    PERFORM dbo.P_Exiger_Droit('SAISIE_STOCKS');
    IF v_jour IS NULL OR NOT isfinite(v_jour) OR v_produit IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Journée et produit obligatoires.';
    END IF;
    IF v_jour > (SELECT c.date_operationnelle FROM dbo.F_Contexte_Poste(dbo.F_Maintenant()) c) THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Cette journée n''est pas encore commencée.';
    END IF;
    IF v_jour < dbo.F_Debut_Stocks() THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = 'Journée antérieure au début du suivi des stocks (paramètre DATE_DEBUT_STOCKS).';
    END IF;
    IF v_decl < 0 OR v_casses < 0 OR v_inv_c < 0 OR v_inv_2 < 0 OR v_inv_r < 0 THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Les quantités ne peuvent pas être négatives.';
    END IF;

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
