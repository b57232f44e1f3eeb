-- Fixtures of the stock tests (after assertions.sql and production.sql): days counted from
-- a base date 40 days before the current operational date, unstacking entries, movements
-- and stock days entered through the procedures, and one-line summaries of stock days.

-- Day n of the fixtures: the current operational date - 40 + n.
CREATE OR REPLACE FUNCTION essai.j(n integer)
RETURNS date LANGUAGE sql STABLE AS $$
    SELECT (SELECT c.date_operationnelle FROM dbo.F_Contexte_Poste(dbo.F_Maintenant()) c) - 40 + n
$$;

-- Sets the start of stock tracking directly (no recalculation).
CREATE OR REPLACE FUNCTION essai.debut_stocks(jour date)
RETURNS void LANGUAGE sql AS $$
    UPDATE dbo.parametres SET valeur = to_char(jour, 'YYYY-MM-DD') WHERE cle = 'DATE_DEBUT_STOCKS'
$$;

-- Unstacking entry of a product on the morning file of a day (session: chef).
CREATE OR REPLACE FUNCTION essai.depiler(jour date, produit integer, palettes integer, recycler integer,
                                         ligne integer DEFAULT 1)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    PERFORM dbo.P_Enregistrer_Depilage(essai.dossier(jour, 'M'), ligne, produit, palettes, recycler);
END $$;

-- Adds a movement with a fresh operation identifier and returns its id (session: chef).
CREATE OR REPLACE FUNCTION essai.mouvement(type text, instant timestamp, produit integer, palettes integer,
                                           texte text DEFAULT NULL, ref text DEFAULT NULL)
RETURNS integer LANGUAGE sql AS $$
    SELECT m.mouvement_id
    FROM dbo.P_Ajouter_Mouvement_Stock(type, instant, produit, palettes, texte, ref, NULL, gen_random_uuid()) m
$$;

-- 06:00 entry of a stock day (session: chef); returns its id.
CREATE OR REPLACE FUNCTION essai.stock(jour date, produit integer, declasses integer, casses integer,
                                       inv_c integer, inv_2c integer, inv_r integer)
RETURNS integer LANGUAGE sql AS $$
    SELECT s.id FROM dbo.P_Enregistrer_Stock_Journee(jour, produit, declasses, casses, inv_c, inv_2c, inv_r) s
$$;

-- Computed columns of a stock day, in one line: previous stocks and breakage | the five
-- flows | theoretical stocks and cumulative breakage | the three gaps.
CREATE OR REPLACE FUNCTION essai.calcul(jour date, produit integer)
RETURNS text LANGUAGE sql STABLE AS $$
    SELECT concat_ws(' | ',
               concat_ws(',', s.prec_conforme, s.prec_2c, s.prec_recyclage, s.prec_cumul_casses),
               concat_ws(',', s.transferes_depilage, s.recycler_depilage, s.charges_camion, s.sorties_2c, s.recycles),
               concat_ws(',', s.theo_conforme, s.theo_2c, s.theo_recyclage, s.cumul_casses),
               concat_ws(',', coalesce(s.ecart_conforme::text, '-'), coalesce(s.ecart_2c::text, '-'),
                         coalesce(s.ecart_recyclage::text, '-')))
    FROM dbo.stock_journees s
    WHERE s.date_operationnelle = jour AND s.produit_id = produit
$$;
