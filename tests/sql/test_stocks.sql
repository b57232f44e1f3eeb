-- Stocks: start of tracking, the chain of stock days (counted stock carried forward, flows
-- carried by the next entered day, recalculation after every change), the 06:00 entry,
-- movements and their cancellation, and the stock views, on a freshly installed database
-- (administrator password "admin").
--   psql -X -v ON_ERROR_STOP=1 -d <database> -f test_stocks.sql
\set ON_ERROR_STOP 1
\ir outils/assertions.sql
\ir outils/production.sql
\ir outils/stocks.sql
SELECT essai.comptes_production();
SELECT essai.debut_stocks(essai.j(0));

-- Dates as the parameter holds them: only AAAA-MM-JJ of a real day; anything else makes
-- the start of tracking 1 January 2000.
DO $$
DECLARE
    c record;
BEGIN
    FOR c IN SELECT * FROM (VALUES
            ('2026-03-10', '2026-03-10'), (' 2026-03-10 ', '2026-03-10'), ('2024-02-29', '2024-02-29'),
            ('2026-02-29', NULL), ('2026-13-01', NULL), ('2026-04-31', NULL), ('2026-00-10', NULL),
            ('0000-01-01', NULL), ('10/03/2026', NULL), ('20260310', NULL), ('2026-3-10', NULL),
            ('', NULL), (NULL, NULL)) AS t (texte, attendu)
    LOOP
        PERFORM essai.egal(dbo.F_Texte_Date(c.texte)::text, c.attendu, 'F_Texte_Date(' || coalesce(c.texte, 'NULL') || ')');
    END LOOP;

    PERFORM essai.egal(dbo.F_Debut_Stocks()::text, essai.j(0)::text, 'début du suivi');
    UPDATE dbo.parametres SET valeur = '2026-02-30' WHERE cle = 'DATE_DEBUT_STOCKS';
    PERFORM essai.egal(dbo.F_Debut_Stocks()::text, '2000-01-01', 'date invalide : 1er janvier 2000');
    UPDATE dbo.parametres SET cle = 'DATE_DEBUT_STOCKS_X' WHERE cle = 'DATE_DEBUT_STOCKS';
    PERFORM essai.egal(dbo.F_Debut_Stocks()::text, '2000-01-01', 'paramètre absent : 1er janvier 2000');
    UPDATE dbo.parametres SET cle = 'DATE_DEBUT_STOCKS' WHERE cle = 'DATE_DEBUT_STOCKS_X';
    PERFORM essai.debut_stocks(essai.j(0));
END $$;

-- The chain of one product: unstacking, loadings (one at 05:30 belongs to the day before),
-- a second-choice exit and a recycling, and stock days entered on days 0, 3 and 4 only.
SELECT essai.en('chef');
SELECT essai.depiler(essai.j(0), 1, 40, 3);
SELECT essai.stock(essai.j(0), 1, 2, 1, NULL, NULL, NULL);
SELECT essai.depiler(essai.j(1), 1, 20, 0);
SELECT essai.mouvement('EXP', essai.j(1) + time '10:00', 1, 10, 'Camion 1');
SELECT essai.mouvement('EXP', essai.j(3) + time '05:30', 1, 5, 'Camion 2');
SELECT essai.mouvement('2C', essai.j(2) + time '15:00', 1, 1, 'Client X');
SELECT essai.mouvement('REC', essai.j(2) + time '08:00', 1, 2);
SELECT essai.stock(essai.j(3), 1, 0, 0, 38, 1, 1);
SELECT essai.stock(essai.j(4), 1, 0, 0, NULL, NULL, NULL);
-- Product 2: an unstacking before the start of tracking never counts.
SELECT essai.depiler(essai.j(-1), 2, 10, 0);
SELECT essai.depiler(essai.j(1), 2, 8, 0);
SELECT essai.stock(essai.j(5), 2, 0, 0, NULL, NULL, NULL);

DO $$
BEGIN
    -- First day: nothing before it; downgraded and broken pallets leave the conforming stock.
    PERFORM essai.egal(essai.calcul(essai.j(0), 1), '0,0,0,0 | 37,3,0,0,0 | 34,2,3,1 | -,-,-', 'jour 0');
    -- Day 3 carries the flows of days 1, 2 and 3; its count gives the gaps.
    PERFORM essai.egal(essai.calcul(essai.j(3), 1), '34,2,3,1 | 20,0,15,1,2 | 39,1,1,1 | -1,0,0', 'jour 3');
    -- The next day starts from the count (38), not from the theoretical stock (39).
    PERFORM essai.egal(essai.calcul(essai.j(4), 1), '38,1,1,1 | 0,0,0,0,0 | 38,1,1,1 | -,-,-', 'jour 4');
    -- A product's first day starts at zero with the flows since the start of tracking.
    PERFORM essai.egal(essai.calcul(essai.j(5), 2), '0,0,0,0 | 8,0,0,0,0 | 8,0,0,0 | -,-,-', 'premier jour du produit 2');
    PERFORM essai.verifier((SELECT bool_and(calcule_le IS NOT NULL) FROM dbo.stock_journees), 'date de calcul');
END $$;

-- Every change recomputes the product's days from the day before it onward, and only those.
CREATE TABLE essai.versions AS
    SELECT s.date_operationnelle, s.produit_id, s.ctid::text AS version FROM dbo.stock_journees s;
CREATE FUNCTION essai.recalcules() RETURNS text LANGUAGE sql AS $$
    SELECT string_agg(s.produit_id || ':' || (s.date_operationnelle - essai.j(0)), ',' ORDER BY s.produit_id, s.date_operationnelle)
    FROM dbo.stock_journees s JOIN essai.versions v USING (date_operationnelle, produit_id)
    WHERE s.ctid::text <> v.version
$$;
CREATE FUNCTION essai.marquer() RETURNS void LANGUAGE sql AS $$
    DELETE FROM essai.versions;
    INSERT INTO essai.versions SELECT s.date_operationnelle, s.produit_id, s.ctid::text FROM dbo.stock_journees s;
$$;
DO $$
DECLARE
    v_id integer;
BEGIN
    -- A loading of day 1: days 0, 3 and 4 of product 1 are recomputed.
    PERFORM essai.marquer();
    v_id := essai.mouvement('EXP', essai.j(1) + time '12:00', 1, 4);
    PERFORM essai.egal(essai.recalcules(), '1:0,1:3,1:4', 'chargement du jour 1');
    PERFORM essai.egal(essai.calcul(essai.j(3), 1), '34,2,3,1 | 20,0,19,1,2 | 35,1,1,1 | 3,0,0', 'jour 3 après chargement');
    PERFORM essai.egal(essai.calcul(essai.j(4), 1), '38,1,1,1 | 0,0,0,0,0 | 38,1,1,1 | -,-,-', 'jour 4 après chargement');
    -- Its cancellation puts everything back.
    PERFORM essai.marquer();
    PERFORM dbo.P_Annuler_Mouvement_Stock('EXP', v_id, 'Erreur de saisie');
    PERFORM essai.egal(essai.recalcules(), '1:0,1:3,1:4', 'annulation du chargement');
    PERFORM essai.egal(essai.calcul(essai.j(3), 1), '34,2,3,1 | 20,0,15,1,2 | 39,1,1,1 | -1,0,0', 'jour 3 après annulation');
    -- A change on day 4 starts from day 3: day 0 is left alone.
    PERFORM essai.marquer();
    PERFORM essai.mouvement('REC', essai.j(4) + time '09:00', 1, 1);
    PERFORM essai.egal(essai.recalcules(), '1:3,1:4', 'recyclage du jour 4');
    PERFORM essai.egal(essai.calcul(essai.j(4), 1), '38,1,1,1 | 0,0,0,0,1 | 38,1,0,1 | -,-,-', 'jour 4 après recyclage');
    -- Changing an unstacking entry of day 1 recomputes the chain (entered once, in the file).
    PERFORM essai.marquer();
    PERFORM essai.depiler(essai.j(1), 1, 25, 0);
    PERFORM essai.egal(essai.recalcules(), '1:0,1:3,1:4', 'dépilage du jour 1');
    PERFORM essai.egal(essai.calcul(essai.j(3), 1), '34,2,3,1 | 25,0,15,1,2 | 44,1,1,1 | -6,0,0', 'jour 3 après dépilage');
    PERFORM essai.depiler(essai.j(1), 1, 20, 0);
    -- A count sent again as NULL is uncounted: no gap, the next day takes the theoretical stock.
    PERFORM essai.stock(essai.j(3), 1, 0, 0, NULL, 1, 1);
    PERFORM essai.egal(essai.calcul(essai.j(3), 1), '34,2,3,1 | 20,0,15,1,2 | 39,1,1,1 | -,0,0', 'jour 3 décompté');
    PERFORM essai.egal(essai.calcul(essai.j(4), 1), '39,1,1,1 | 0,0,0,0,1 | 39,1,0,1 | -,-,-', 'jour 4 depuis le théorique');
    PERFORM essai.stock(essai.j(3), 1, 0, 0, 38, 1, 1);
    PERFORM essai.egal(essai.calcul(essai.j(4), 1), '38,1,1,1 | 0,0,0,0,1 | 38,1,0,1 | -,-,-', 'jour 4 recompté');
END $$;

-- The second entry of a day overwrites its entered values and stamps the change; the
-- first author stays.
DO $$
DECLARE
    r record;
BEGIN
    SELECT * INTO r FROM dbo.P_Enregistrer_Stock_Journee(essai.j(4), 1, NULL, NULL, 40, NULL, NULL, 'Recompté');
    PERFORM essai.egal(concat_ws('|', r.nb_declasses_2c, r.nb_casses, r.inv_conforme, r.inv_2c, r.inv_recyclage,
                                 r.observation, r.ecart_conforme, r.ecart_2c, r.produit, r.date_inventaire - r.date_operationnelle,
                                 r.saisi_par_nom, r.modifie_par_nom, r.modifie_le IS NOT NULL, r.alerte),
                       '0|0|40|Recompté|2|B08|1|Compte chef|Compte chef|t|t', 'ligne renvoyée par la saisie');
    PERFORM essai.egal((SELECT count(*) FROM dbo.stock_journees WHERE date_operationnelle = essai.j(4) AND produit_id = 1)::text,
                       '1', 'une seule journée par date et produit');
    PERFORM dbo.P_Enregistrer_Stock_Journee(essai.j(4), 1, 0, 0, NULL, NULL, NULL);
END $$;

-- Moving the start of tracking after some days keeps them and recomputes every day with
-- the flows from the new start only; moving it back restores the figures.
SELECT essai.connecter('admin', 'admin');
DO $$
BEGIN
    PERFORM dbo.P_Admin_Modifier_Parametre('DATE_DEBUT_STOCKS', to_char(essai.j(2), 'YYYY-MM-DD'));
    PERFORM essai.egal((SELECT count(*) FROM dbo.stock_journees)::text, '4', 'journées conservées');
    PERFORM essai.egal(essai.calcul(essai.j(0), 1), '0,0,0,0 | 0,0,0,0,0 | -3,2,0,1 | -,-,-', 'jour 0, flux ignorés');
    PERFORM essai.egal(essai.calcul(essai.j(3), 1), '-3,2,0,1 | 0,0,5,1,2 | -8,1,-2,1 | 46,0,3', 'jour 3, flux des jours 2 et 3');
    PERFORM essai.egal(essai.calcul(essai.j(5), 2), '0,0,0,0 | 0,0,0,0,0 | 0,0,0,0 | -,-,-', 'produit 2, dépilage du jour 1 ignoré');
    PERFORM essai.egal((SELECT string_agg(categorie || ':' || coalesce(physique::text, '-') || ':' || message, '; ' ORDER BY categorie)
                          FROM dbo.V_Alertes_Stock WHERE date_operationnelle = essai.j(0)),
                       'Conforme:-:Stock théorique négatif : vérifier les saisies', 'alerte sans comptage');
    PERFORM dbo.P_Admin_Modifier_Parametre('DATE_DEBUT_STOCKS', to_char(essai.j(0), 'YYYY-MM-DD'));
    PERFORM essai.egal(essai.calcul(essai.j(3), 1), '34,2,3,1 | 20,0,15,1,2 | 39,1,1,1 | -1,0,0', 'jour 3 rétabli');
    PERFORM essai.egal(essai.calcul(essai.j(5), 2), '0,0,0,0 | 8,0,0,0,0 | 8,0,0,0 | -,-,-', 'produit 2 rétabli');
END $$;

-- Views: the stock days with their alert flag, the alerts by category, the current stock.
SELECT essai.en('chef');
DO $$
BEGIN
    PERFORM essai.egal((SELECT string_agg((date_operationnelle - essai.j(0)) || ':' || (date_inventaire - essai.j(0)) || ':' || alerte,
                                          ',' ORDER BY date_operationnelle)
                          FROM dbo.V_Stock_Journees WHERE produit = 'B08'),
                       '0:1:false,3:4:true,4:5:false', 'date d''inventaire et alerte');
    PERFORM essai.egal((SELECT string_agg(concat_ws('|', date_operationnelle - essai.j(0), date_inventaire - essai.j(0), produit,
                                                    categorie, theorique, physique, ecart, message), '; ')
                          FROM dbo.V_Alertes_Stock),
                       '3|4|B08|Conforme|39|38|-1|Écart d''inventaire de -1 palette(s)', 'alerte d''écart négatif');
    PERFORM essai.stock(essai.j(4), 1, 0, 0, 40, 1, NULL);
    PERFORM essai.egal((SELECT string_agg(categorie || '|' || ecart || '|' || message, '; ')
                          FROM dbo.V_Alertes_Stock WHERE date_operationnelle = essai.j(4)),
                       'Conforme|2|Écart d''inventaire de 2 palette(s)', 'alerte d''écart positif, écart nul non listé');

    -- Current stock: the last day's count (40 conforming, 1 second choice, recycling
    -- theoretical 0) plus what moved since.
    PERFORM essai.egal((SELECT concat_ws('|', derniere_journee - essai.j(0), stock_conforme, stock_2c, stock_recyclage, cumul_casses)
                          FROM dbo.V_Stock_Courant WHERE produit = 'B08'),
                       '4|40|1|0|1', 'stock courant B08');
    PERFORM essai.depiler(essai.j(6), 1, 12, 2);
    PERFORM essai.mouvement('EXP', essai.j(7) + time '10:00', 1, 7);
    PERFORM essai.mouvement('2C', essai.j(7) + time '10:00', 1, 1, 'Client Y');
    PERFORM essai.egal((SELECT concat_ws('|', derniere_journee - essai.j(0), stock_conforme, stock_2c, stock_recyclage, cumul_casses)
                          FROM dbo.V_Stock_Courant WHERE produit = 'B08'),
                       '4|43|0|2|1', 'stock courant B08 avec les flux depuis le jour 4');
    PERFORM essai.egal((SELECT concat_ws('|', derniere_journee IS NULL, stock_conforme) FROM dbo.V_Stock_Courant WHERE produit = 'B12'),
                       'f|8', 'stock courant B12');
END $$;

-- An inactive product leaves the current stock, not the history.
SELECT essai.connecter('admin', 'admin');
DO $$
BEGIN
    PERFORM dbo.P_Admin_Modifier_Produit(2, 'Brique B12', false);
    PERFORM essai.egal((SELECT string_agg(produit, ',') FROM dbo.V_Stock_Courant), 'B08', 'produit inactif absent');
    PERFORM essai.verifier(EXISTS (SELECT 1 FROM dbo.V_Stock_Journees WHERE produit = 'B12'), 'historique conservé');
    PERFORM dbo.P_Admin_Modifier_Produit(2, 'Brique B12', true);
END $$;

-- Refused 06:00 entries: the message of the first failed check, and nothing written.
SELECT essai.en('chef');
CREATE TABLE essai.avant AS
    SELECT (SELECT count(*) FROM dbo.stock_journees) AS jours, (SELECT count(*) FROM dbo.journal_audit WHERE action IN ('INSERT', 'UPDATE', 'DELETE')) AS journal;
DO $$
DECLARE
    c record;
    v_demain date := (SELECT date_operationnelle FROM dbo.F_Contexte_Poste(dbo.F_Maintenant())) + 1;
    v_fenetre text := format('Le champ « Journée » doit être une date comprise entre le %s et le %s.',
                             to_char(dbo.F_Debut_Stocks(), 'DD/MM/YYYY'), to_char(v_demain - 1, 'DD/MM/YYYY'));
BEGIN
    FOR c IN SELECT * FROM (VALUES
            ('NULL, 1, 0, 0, 1, 1, 1', 'Le champ « Journée » est obligatoire.'),
            (format('%L, NULL, 0, 0, 1, 1, 1', essai.j(8)), 'Le champ « Produit » est obligatoire.'),
            (format('%L, 99, 0, 0, 1, 1, 1', essai.j(8)), 'Produit introuvable (identifiant 99).'),
            (format('%L, 1, 0, 0, 1, 1, 1', v_demain), v_fenetre),
            (format('%L, 1, 0, 0, 1, 1, 1', essai.j(-1)), v_fenetre),
            (format('%L, 1, -1, 0, 1, 1, 1', essai.j(-1)), v_fenetre),
            (format('%L, 1, -1, 0, 1, 1, 1', essai.j(8)),
             'Le champ « Palettes déclassées en 2e choix » doit être compris entre 0 et 100 000 (-1 saisi).'),
            (format('%L, 1, 0, -1, 1, 1, 1', essai.j(8)), 'Le champ « Palettes cassées » doit être compris entre 0 et 100 000 (-1 saisi).'),
            (format('%L, 1, 0, 0, -1, 1, 1', essai.j(8)), 'Le champ « Inventaire conforme » doit être compris entre 0 et 1 000 000 (-1 saisi).'),
            (format('%L, 1, 0, 0, 1, -1, 1', essai.j(8)), 'Le champ « Inventaire 2e choix » doit être compris entre 0 et 1 000 000 (-1 saisi).'),
            (format('%L, 1, 0, 0, 1, 1, -1', essai.j(8)), 'Le champ « Inventaire à recycler » doit être compris entre 0 et 1 000 000 (-1 saisi).'),
            (format('%L, 1, 0, 0, 2147483647, 1, 1', essai.j(8)),
             'Le champ « Inventaire conforme » doit être compris entre 0 et 1 000 000 (2 147 483 647 saisi).')) AS t (args, message)
    LOOP
        PERFORM essai.erreur('SELECT * FROM dbo.P_Enregistrer_Stock_Journee(' || c.args || ')', '50004', c.message,
                             'saisie (' || c.args || ')');
    END LOOP;
END $$;
SELECT essai.en('dir');
SELECT essai.erreur(format('SELECT * FROM dbo.P_Enregistrer_Stock_Journee(%L, 1, 0, 0, 1, 1, 1)', essai.j(8)), '50001',
    'Accès refusé : le droit « Stocks : saisie de 06h00, sorties 2e choix, recyclages » est requis.', 'saisie sans le droit');
SELECT dbo.P_Deconnexion();
SELECT essai.erreur(format('SELECT * FROM dbo.P_Enregistrer_Stock_Journee(%L, 1, 0, 0, 1, 1, 1)', essai.j(8)), '50001',
    'Session non authentifiée : veuillez vous reconnecter.', 'saisie sans session');
SELECT essai.egal((SELECT count(*) FROM dbo.stock_journees)::text || '|' || (SELECT count(*) FROM dbo.journal_audit WHERE action IN ('INSERT', 'UPDATE', 'DELETE')),
                  (SELECT jours || '|' || journal FROM essai.avant), 'rien d''écrit par les saisies refusées');

-- The current operational date itself is accepted.
SELECT essai.en('chef');
SELECT essai.egal((SELECT s.date_operationnelle FROM dbo.P_Enregistrer_Stock_Journee(
                      (SELECT date_operationnelle FROM dbo.F_Contexte_Poste(dbo.F_Maintenant())), 2, 0, 0, NULL, NULL, NULL) s)::text,
                  (SELECT date_operationnelle FROM dbo.F_Contexte_Poste(dbo.F_Maintenant()))::text, 'saisie du jour courant');

-- Refused movements: the message of the first failed check, and nothing written.
TRUNCATE essai.avant;
INSERT INTO essai.avant SELECT (SELECT count(*) FROM dbo.V_Mouvements_Stock), (SELECT count(*) FROM dbo.journal_audit WHERE action IN ('INSERT', 'UPDATE', 'DELETE'));
DO $$
DECLARE
    c record;
    g text := quote_literal(gen_random_uuid());
    j8 text := quote_literal(essai.j(8) + time '10:00');
    v_avant text := format('Date antérieure au début du suivi des stocks (%s).', to_char(dbo.F_Debut_Stocks(), 'DD/MM/YYYY'));
BEGIN
    FOR c IN SELECT * FROM (VALUES
            ('''XYZ'', ' || j8 || ', 2, 1, NULL, NULL, NULL, ' || g, 'Type de mouvement inconnu : EXP, 2C ou REC attendu.'),
            ('NULL, ' || j8 || ', 2, 1, NULL, NULL, NULL, ' || g, 'Type de mouvement inconnu : EXP, 2C ou REC attendu.'),
            ('''EX'', ' || j8 || ', 2, 1, NULL, NULL, NULL, ' || g, 'Type de mouvement inconnu : EXP, 2C ou REC attendu.'),
            ('''EXP'', ' || j8 || ', 2, 1, NULL, NULL, NULL, NULL', 'Le champ « Identifiant d''opération » est obligatoire.'),
            ('''EXP'', ' || j8 || ', NULL, 1, NULL, NULL, NULL, ' || g, 'Le champ « Produit » est obligatoire.'),
            ('''EXP'', ' || j8 || ', 99, 1, NULL, NULL, NULL, ' || g, 'Produit introuvable (identifiant 99).'),
            ('''EXP'', NULL, 2, 1, NULL, NULL, NULL, ' || g, 'Le champ « Date et heure » est obligatoire.'),
            ('''EXP'', ' || j8 || ', 2, 0, NULL, NULL, NULL, ' || g, 'Le champ « Nombre de palettes » doit être compris entre 1 et 10 000 (0 saisi).'),
            ('''REC'', ' || j8 || ', 2, -3, NULL, NULL, NULL, ' || g, 'Le champ « Nombre de palettes » doit être compris entre 1 et 10 000 (-3 saisi).'),
            ('''2C'', ' || j8 || ', 2, NULL, ''X'', NULL, NULL, ' || g, 'Le champ « Nombre de palettes » est obligatoire.'),
            ('''EXP'', ' || j8 || ', 2, 2147483647, NULL, NULL, NULL, ' || g,
             'Le champ « Nombre de palettes » doit être compris entre 1 et 10 000 (2 147 483 647 saisi).'),
            ('''EXP'', dbo.F_Maintenant() + interval ''11 minutes'', 2, 1, NULL, NULL, NULL, ' || g, 'La date et l''heure ne peuvent pas être dans le futur.'),
            ('''EXP'', dbo.F_Maintenant() + interval ''10 minutes 1 second'', 2, 1, NULL, NULL, NULL, ' || g, 'La date et l''heure ne peuvent pas être dans le futur.'),
            ('''2C'', ' || j8 || ', 2, 1, ''   '', NULL, NULL, ' || g, 'Le champ « Destination » est obligatoire.'),
            ('''2C'', ' || j8 || ', 2, 1, NULL, NULL, NULL, ' || g, 'Le champ « Destination » est obligatoire.'),
            ('''2C'', ' || j8 || ', 2, 1, ''Client'', repeat(''r'', 10000), NULL, ' || g,
             'Le champ « Référence » ne peut pas dépasser 50 caractères (10000 saisis).'),
            ('''EXP'', ' || quote_literal(essai.j(-1) + time '10:00') || ', 2, 1, NULL, NULL, NULL, ' || g, v_avant),
            ('''EXP'', ' || quote_literal(essai.j(0) + time '05:59') || ', 2, 1, NULL, NULL, NULL, ' || g, v_avant)
            ) AS t (args, message)
    LOOP
        PERFORM essai.erreur('SELECT * FROM dbo.P_Ajouter_Mouvement_Stock(' || c.args || ')', '50004', c.message,
                             'mouvement (' || c.args || ')');
    END LOOP;
    PERFORM essai.erreur('SELECT dbo.P_Annuler_Mouvement_Stock(''EXP'', 1, ''ok'')', '50004',
                         'Le champ « Motif d''annulation » doit contenir au moins 3 caractères.', 'motif de 2 caractères');
    PERFORM essai.erreur('SELECT dbo.P_Annuler_Mouvement_Stock(''EXP'', 1, ''  ok  '')', '50004',
                         'Le champ « Motif d''annulation » doit contenir au moins 3 caractères.', 'motif de 2 caractères entre blancs');
    PERFORM essai.erreur('SELECT dbo.P_Annuler_Mouvement_Stock(''EXP'', 1, NULL)', '50004',
                         'Le champ « Motif d''annulation » est obligatoire.', 'motif absent');
    PERFORM essai.erreur('SELECT dbo.P_Annuler_Mouvement_Stock(''REC'', 999999, ''Erreur'')', '50004',
                         'Mouvement introuvable ou déjà annulé.', 'mouvement inconnu');
END $$;
SELECT essai.en('dir');
SELECT essai.erreur(format('SELECT * FROM dbo.P_Ajouter_Mouvement_Stock(''EXP'', %L, 2, 1, NULL, NULL, NULL, %L)',
                           essai.j(8) + time '10:00', gen_random_uuid()), '50001',
    'Accès refusé : le droit « Expédition : chargements des camions » est requis.', 'chargement sans le droit');
SELECT essai.erreur(format('SELECT * FROM dbo.P_Ajouter_Mouvement_Stock(''REC'', %L, 2, 1, NULL, NULL, NULL, %L)',
                           essai.j(8) + time '10:00', gen_random_uuid()), '50001',
    'Accès refusé : le droit « Stocks : saisie de 06h00, sorties 2e choix, recyclages » est requis.', 'recyclage sans le droit');
SELECT essai.erreur('SELECT dbo.P_Annuler_Mouvement_Stock(''exp '', 1, ''Erreur'')', '50001',
    'Accès refusé : le droit « Expédition : chargements des camions » est requis.', 'annulation sans le droit');
SELECT essai.egal((SELECT count(*) FROM dbo.V_Mouvements_Stock)::text || '|' || (SELECT count(*) FROM dbo.journal_audit WHERE action IN ('INSERT', 'UPDATE', 'DELETE')),
                  (SELECT jours || '|' || journal FROM essai.avant), 'rien d''écrit par les mouvements refusés');

-- Accepted movements: stock day of the date and time, texts, automatic references, a
-- repeated operation identifier, cancellation.
SELECT essai.en('chef');
DO $$
DECLARE
    g uuid := gen_random_uuid();
    r record;
    r2 record;
    v_id integer;
    v_jour text;
BEGIN
    -- 10 minutes ahead of the server are tolerated.
    PERFORM essai.verifier(essai.mouvement('EXP', dbo.F_Maintenant() + interval '5 minutes', 2, 1) IS NOT NULL, '5 minutes d''avance');
    PERFORM essai.verifier(essai.mouvement('EXP', dbo.F_Maintenant() + interval '10 minutes', 2, 1) IS NOT NULL, '10 minutes d''avance');
    -- 05:30 belongs to the previous stock day, 06:00 to the same day.
    SELECT * INTO r FROM dbo.P_Ajouter_Mouvement_Stock('exp  ', essai.j(9) + time '05:30', 2, 3, '  ', NULL, NULL, gen_random_uuid());
    PERFORM essai.egal(concat_ws('|', r.type_mouvement, r.mouvement, r.categorie, r.date_operationnelle - essai.j(0),
                                 r.quantite, r.nb_palettes, coalesce(r.camion_ou_destination, '(null)'), r.produit, r.annule),
                       'EXP|Chargement camion|Conforme|8|-3|3|(null)|B12|f', 'chargement de 05:30');
    SELECT * INTO r FROM dbo.P_Ajouter_Mouvement_Stock('EXP', essai.j(9) + time '06:00', 2, 2, ' 12345-A ', 'ignorée', 'Note', gen_random_uuid());
    PERFORM essai.egal(concat_ws('|', r.date_operationnelle - essai.j(0), r.camion_ou_destination, coalesce(r.reference, '(null)'),
                                 r.commentaire, r.saisi_par_nom, r.date_heure),
                       concat_ws('|', 9, '12345-A', '(null)', 'Note', 'Compte chef', essai.j(9) + time '06:00'), 'chargement de 06:00');
    SELECT * INTO r FROM dbo.P_Ajouter_Mouvement_Stock('2C', essai.j(9) + time '15:00', 2, 1, ' Client Z ', ' BL-7 ', NULL, gen_random_uuid());
    PERFORM essai.egal(concat_ws('|', r.type_mouvement, r.mouvement, r.categorie, r.quantite, r.camion_ou_destination, r.reference),
                       '2C|Sortie 2e choix|2e choix|-1|Client Z| BL-7 ', 'sortie de 2e choix');

    -- Recycling references: automatic ones take the stock day and the row's id; a typed one is kept.
    v_jour := to_char(essai.j(9), 'YYYYMMDD');
    FOR r IN SELECT * FROM (VALUES (NULL, NULL), ('   ', NULL), (' R-12 ', 'R-12'),
                                   ('REC-' || v_jour, NULL), ('REC-20200101', 'REC-20200101')) AS t (saisie, attendu)
    LOOP
        SELECT * INTO r2 FROM dbo.P_Ajouter_Mouvement_Stock('REC', essai.j(9) + time '11:00', 2, 1, 'ignoré', r.saisie, NULL, gen_random_uuid());
        PERFORM essai.egal(r2.reference, coalesce(r.attendu, 'REC-' || v_jour || '-' || r2.mouvement_id),
                           'référence de recyclage «' || coalesce(r.saisie, 'NULL') || '»');
        PERFORM essai.egal(concat_ws('|', r2.mouvement, r2.categorie, coalesce(r2.camion_ou_destination, '(null)')),
                           'Recyclage effectif|Attente recyclage|(null)', 'ligne du recyclage');
    END LOOP;

    -- The same operation sent twice: one movement, returned both times as first stored; the
    -- identifier of another operation (other pallets, day, product or type) is refused.
    SELECT * INTO r FROM dbo.P_Ajouter_Mouvement_Stock('EXP', essai.j(9) + time '10:00', 2, 4, 'T', NULL, NULL, g);
    SELECT * INTO r2 FROM dbo.P_Ajouter_Mouvement_Stock('EXP', essai.j(9) + time '10:05', 2, 4, 'U', NULL, NULL, g);
    PERFORM essai.egal(r2.mouvement_id || '|' || r2.nb_palettes || '|' || r2.camion_ou_destination,
                       r.mouvement_id || '|4|T', 'identifiant d''opération répété');
    FOR r2 IN SELECT * FROM (VALUES (format('''EXP'', %L, 2, 9', essai.j(9) + time '10:00')),
                                    (format('''EXP'', %L, 2, 4', essai.j(8) + time '10:00')),
                                    (format('''EXP'', %L, 1, 4', essai.j(9) + time '10:00')),
                                    (format('''2C'', %L, 2, 4', essai.j(9) + time '10:00'))) AS t (debut)
    LOOP
        PERFORM essai.erreur(format('SELECT * FROM dbo.P_Ajouter_Mouvement_Stock(%s, ''Client'', NULL, NULL, %L)', r2.debut, g),
                             '50004', 'Cet identifiant d''opération a déjà servi à une autre saisie : renvoyez-la sous un nouvel identifiant.',
                             'autre opération : ' || r2.debut);
    END LOOP;
    PERFORM essai.egal((SELECT count(*) FROM dbo.expeditions WHERE op_guid = g)::text, '1', 'un seul chargement');

    -- Cancelling: the movement stays listed, stops counting, and cannot be cancelled twice.
    PERFORM essai.stock(essai.j(9), 2, 0, 0, NULL, NULL, NULL);
    PERFORM essai.egal((SELECT charges_camion || '|' || sorties_2c || '|' || recycles FROM dbo.stock_journees
                         WHERE produit_id = 2 AND date_operationnelle = essai.j(9)), '9|1|5', 'flux du jour 9');
    PERFORM dbo.P_Annuler_Mouvement_Stock('EXP', r.mouvement_id, '  Doublon  ');
    SELECT * INTO r2 FROM dbo.V_Mouvements_Stock WHERE type_mouvement = 'EXP' AND mouvement_id = r.mouvement_id;
    PERFORM essai.egal(concat_ws('|', r2.annule, r2.motif_annulation, r2.modifie_par_nom, r2.modifie_le IS NOT NULL),
                       't|  Doublon  |Compte chef|t', 'chargement annulé');
    PERFORM essai.egal((SELECT charges_camion::text FROM dbo.stock_journees
                         WHERE produit_id = 2 AND date_operationnelle = essai.j(9)), '5', 'chargement annulé décompté');
    PERFORM essai.erreur(format('SELECT dbo.P_Annuler_Mouvement_Stock(''EXP'', %s, ''Encore'')', r.mouvement_id), '50004',
                         'Mouvement introuvable ou déjà annulé.', 'annulation répétée');
    -- Any type other than EXP and 2C addresses recyclings.
    v_id := essai.mouvement('REC', essai.j(9) + time '12:00', 2, 1);
    PERFORM dbo.P_Annuler_Mouvement_Stock('XYZ', v_id, 'Erreur');
    PERFORM essai.verifier((SELECT annule FROM dbo.recyclages WHERE id = v_id), 'annulation d''un recyclage');
    v_id := essai.mouvement('2C', essai.j(9) + time '12:00', 2, 1, 'Client');
    PERFORM dbo.P_Annuler_Mouvement_Stock('2c', v_id, 'Erreur');
    PERFORM essai.verifier((SELECT annule FROM dbo.sorties_deuxieme_choix WHERE id = v_id), 'annulation d''une sortie de 2e choix');
END $$;

-- Unstacking appears in the movements as its two flows, dated by its file.
DO $$
BEGIN
    PERFORM essai.egal((SELECT string_agg(concat_ws('|', type_mouvement, mouvement, categorie, quantite, nb_palettes,
                                                    camion_ou_destination, annule), '; ' ORDER BY type_mouvement)
                          FROM dbo.V_Mouvements_Stock
                         WHERE produit = 'B08' AND date_operationnelle = essai.j(6) AND type_mouvement IN ('DEP', 'DPR')),
                       'DEP|Transfert du dépilage|Conforme|10|10|Ligne D1|f; DPR|À recycler (dépilage)|Attente recyclage|2|2|Ligne D1|f',
                       'flux du dépilage');
    PERFORM essai.depiler(essai.j(6), 1, 5, 5, 2);
    PERFORM essai.egal((SELECT string_agg(type_mouvement || ':' || quantite, ',' ORDER BY type_mouvement)
                          FROM dbo.V_Mouvements_Stock
                         WHERE produit = 'B08' AND date_operationnelle = essai.j(6) AND camion_ou_destination = 'Ligne D2'),
                       'DPR:5', 'aucun transfert pour un dépilage tout à recycler');
END $$;
