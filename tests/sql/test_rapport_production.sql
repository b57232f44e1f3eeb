-- Management figures: the production report with its six groupings and its filters, the
-- per-file indicators and the breakage evolution, on a freshly installed database
-- (administrator password "admin").
--   psql -X -v ON_ERROR_STOP=1 -d <database> -f test_rapport_production.sql
\set ON_ERROR_STOP 1
\ir outils/assertions.sql
\ir outils/production.sql
\ir outils/stocks.sql
SELECT essai.comptes_production();
SELECT essai.debut_stocks('2025-08-01');

-- Moulding segment 1 of a line.
CREATE FUNCTION essai.mouler(dossier integer, ligne integer, produit integer, piles integer, secondes integer,
                             claies integer, coupes integer, butees integer)
RETURNS void LANGUAGE sql AS $$
    SELECT count(*) FROM dbo.P_Enregistrer_Fabrication(dossier, ligne, produit, piles, secondes, claies, coupes, butees)
$$;

-- A report row in groups: period and product / moulding / drying / kilns / unstacking /
-- trucks / end-of-period stock; "-" for NULL.
CREATE FUNCTION essai.ligne(r dbo.ligne_rapport_production)
RETURNS text LANGUAGE sql AS $$
    SELECT r.periode || '..' || r.periode_fin || ' ' || r.produit || ' / ' ||
           concat_ws(' ', VARIADIC (SELECT array_agg(coalesce(v, '-')) FROM unnest(ARRAY[
               r.fabriquees::text, r.piles::text, r.heures_moulage::text, r.coupes::text, r.q_theorique::text,
               r.claies_chargees::text, r.q_chargee::text, r.casse_moulage_pct::text]) v)) || ' / ' ||
           concat_ws(' ', VARIADIC (SELECT array_agg(coalesce(v, '-')) FROM unnest(ARRAY[
               r.claies_dechargees::text, r.q_sortie_sechoir::text, r.q_apres_tri::text, r.casse_sechoir_pct::text]) v)) || ' / ' ||
           concat_ws(' ', VARIADIC (SELECT array_agg(coalesce(v, '-')) FROM unnest(ARRAY[
               r.wagons::text, r.defournees::text, r.tonnage::text]) v)) || ' / ' ||
           concat_ws(' ', VARIADIC (SELECT array_agg(coalesce(v, '-')) FROM unnest(ARRAY[
               r.palettes_depilees::text, r.palettes_recycler::text, r.palettes_transferees::text]) v)) || ' / ' ||
           coalesce(r.palettes_camion::text, '-') || ' / ' ||
           concat_ws(' ', VARIADIC (SELECT array_agg(coalesce(v, '-')) FROM unnest(ARRAY[
               r.theo_conforme::text, r.inv_conforme::text, r.theo_2c::text, r.inv_2c::text, r.theo_recyclage::text,
               r.inv_recyclage::text, r.cumul_casses::text, r.ecarts::text, r.casses::text]) v))
$$;

-- Every row of a report call, one per line.
CREATE FUNCTION essai.rapport(appel text)
RETURNS text LANGUAGE plpgsql AS $$
DECLARE
    v text;
BEGIN
    EXECUTE 'SELECT string_agg(essai.ligne(r), E''\n'' ORDER BY r.periode, r.produit) FROM ' || appel || ' r' INTO v;
    RETURN v;
END $$;

-- Production of August and September 2025 (B08: 2304 bricks per stack, B12: 1536), files
-- of 12, 13 (morning and afternoon) and 20 August and 2 September; truck loadings of 14
-- and 27 August (one cancelled); stock days of B08 on 13, 20 and 28 August.
SELECT essai.en('chef');
DO $$
DECLARE
    f0 integer := essai.dossier('2025-08-12', 'M');
    f1 integer := essai.dossier('2025-08-13', 'M');
    f2 integer := essai.dossier('2025-08-13', 'A');
    f3 integer := essai.dossier('2025-08-20', 'M');
    f4 integer := essai.dossier('2025-09-02', 'M');
    v_sortie integer;
BEGIN
    PERFORM essai.mouler(f0, 1, 1, 4, 1000, 10, 40, 20);
    PERFORM essai.mouler(f1, 1, 1, 10, 3600, 32, 100, 60);      -- 3200 / 3072 pieces: 4 %
    PERFORM essai.mouler(f1, 2, 2, 10, 7200, 40, 150, 90);      -- 3600 / 2880 pieces: 20 %
    PERFORM dbo.P_Enregistrer_Sechage(f1, 1, 1, 30);            -- 2880 / 2880 pieces: 0 %
    PERFORM dbo.P_Enregistrer_Sechage(f1, 2, 2, 40);            -- 2880 / 2880 pieces: 0 %
    PERFORM dbo.P_Ajouter_Sortie_Four(f1, 1, 1, 20, gen_random_uuid());
    PERFORM essai.depiler('2025-08-13', 1, 40, 3);
    PERFORM essai.mouler(f2, 1, 1, 5, 1800, 30, 100, 50);       -- 3200 / 2880 pieces: 10 %
    PERFORM dbo.P_Enregistrer_Sechage(f2, 1, 1, 20);            -- 1920 < 2400 after sorting: no rate
    PERFORM dbo.P_Ajouter_Sortie_Four(f2, 2, 1, 10, gen_random_uuid());
    PERFORM essai.mouler(f3, 1, 1, 3, 900, 16, 50, 30);         -- 1600 / 1536 pieces: 4 %
    PERFORM essai.depiler('2025-08-20', 1, 10, 0, 2);
    PERFORM essai.mouler(f4, 1, 1, 2, 600, 3, 10, 5);           -- 320 / 288 pieces: 10 %
    SELECT id INTO v_sortie FROM dbo.P_Ajouter_Sortie_Four(f4, 1, 1, 7, gen_random_uuid());
    PERFORM dbo.P_Annuler_Sortie_Four(v_sortie, 'Erreur');
    PERFORM essai.mouvement('EXP', '2025-08-14 10:00', 1, 5);
    PERFORM dbo.P_Annuler_Mouvement_Stock('EXP', essai.mouvement('EXP', '2025-08-14 11:00', 1, 3), 'Erreur');
    PERFORM essai.mouvement('EXP', '2025-08-27 10:00', 2, 4);
    PERFORM essai.stock('2025-08-13', 1, 1, 2, 30, NULL, NULL);
    PERFORM essai.stock('2025-08-20', 1, 0, 1, NULL, NULL, NULL);
    PERFORM essai.stock('2025-08-28', 1, 0, 0, 40, NULL, NULL);
END $$;

-- By month: weighted rates, end-of-period stock from the month's last stock day (the
-- 28th), gaps and breakage summed over the month; a month of trucks only for B12.
SELECT essai.egal(essai.rapport($$dbo.P_Rapport_Production('2025-08-13', '2025-09-30', 'M')$$),
'2025-08-01..2025-08-31 B08 / 41472 18 1.7500 250 8000 78 7488 6.400 / 50 4800 5280 0.000 / 30 207360 829.440 / 50 3 47 / 5 / 34 40 1 - 3 - 3 2 3
2025-08-01..2025-08-31 B12 / 15360 10 2.0000 150 3600 40 2880 20.000 / 40 2880 2880 0.000 / - - - / - - - / 4 / - - - - - - - - -
2025-09-01..2025-09-30 B08 / 4608 2 0.1667 10 320 3 288 10.000 / - - - - / - - - / - - - / - / - - - - - - - - -', 'rapport par mois');

-- By week from a Wednesday: the first week starts on the Monday before and counts only
-- the days from the Wednesday on (the file of Tuesday the 12th is left out).
SELECT essai.egal(essai.rapport($$dbo.P_Rapport_Production('2025-08-13', '2025-08-31', 'S')$$),
'2025-08-11..2025-08-17 B08 / 34560 15 1.5000 200 6400 62 5952 7.000 / 50 4800 5280 0.000 / 30 207360 829.440 / 40 3 37 / 5 / 34 30 1 - 3 - 2 -4 2
2025-08-11..2025-08-17 B12 / 15360 10 2.0000 150 3600 40 2880 20.000 / 40 2880 2880 0.000 / - - - / - - - / - / - - - - - - - - -
2025-08-18..2025-08-24 B08 / 6912 3 0.2500 50 1600 16 1536 4.000 / - - - - / - - - / 10 0 10 / - / 34 - 1 - 3 - 3 0 1
2025-08-25..2025-08-31 B08 / - - - - - - - - / - - - - / - - - / - - - / - / 34 40 1 - 3 - 3 6 0
2025-08-25..2025-08-31 B12 / - - - - - - - - / - - - - / - - - / - - - / 4 / - - - - - - - - -', 'rapport par semaine');

-- By day: a day with a truck loading only has a row with its trucks alone.
SELECT essai.egal(essai.rapport($$dbo.P_Rapport_Production('2025-08-14', '2025-08-14', 'J')$$),
'2025-08-14..2025-08-14 B08 / - - - - - - - - / - - - - / - - - / - - - / 5 / - - - - - - - - -', 'jour de chargement seul');
-- An unknown or missing code groups by day; codes are read without regard to case.
SELECT essai.egal(essai.rapport($$dbo.P_Rapport_Production('2025-08-13', '2025-08-20', 'X')$$),
                  essai.rapport($$dbo.P_Rapport_Production('2025-08-13', '2025-08-20', 'J')$$), 'code inconnu : par jour');
SELECT essai.egal(essai.rapport($$dbo.P_Rapport_Production('2025-08-13', '2025-08-20', NULL)$$),
                  essai.rapport($$dbo.P_Rapport_Production('2025-08-13', '2025-08-20')$$), 'code absent : par jour');
SELECT essai.egal(essai.rapport($$dbo.P_Rapport_Production('2025-08-13', '2025-09-30', 'm')$$),
                  essai.rapport($$dbo.P_Rapport_Production('2025-08-13', '2025-09-30', 'M')$$), 'code en minuscule');
SELECT essai.egal((SELECT string_agg(periode || '..' || periode_fin || ' ' || produit, ', ' ORDER BY periode, produit)
                     FROM dbo.P_Rapport_Production('2025-08-13', '2025-08-13', 'J')),
                  '2025-08-13..2025-08-13 B08, 2025-08-13..2025-08-13 B12', 'périodes par jour');

-- Quarter, year and whole range.
DO $$
DECLARE
    c record;
BEGIN
    FOR c IN SELECT * FROM (VALUES
            ('T', '2025-08-13', '2025-08-13', '2025-07-01..2025-09-30 B08, 2025-07-01..2025-09-30 B12'),
            ('A', '2025-08-13', '2025-08-13', '2025-01-01..2025-12-31 B08, 2025-01-01..2025-12-31 B12'),
            ('P', '2025-08-12', '2025-09-30', '2025-08-12..2025-09-30 B08, 2025-08-12..2025-09-30 B12')) AS t (code, du, au, attendu)
    LOOP
        PERFORM essai.egal((SELECT string_agg(periode || '..' || periode_fin || ' ' || produit, ', ' ORDER BY produit)
                              FROM dbo.P_Rapport_Production(c.du::date, c.au::date, c.code)), c.attendu, 'périodes ' || c.code);
    END LOOP;
    PERFORM essai.egal((SELECT string_agg(produit || ':' || piles || ':' || palettes_camion, ', ' ORDER BY produit)
                          FROM dbo.P_Rapport_Production('2025-08-12', '2025-09-30', 'P')),
                       'B08:24:5, B12:10:4', 'toute la période en une ligne par produit');
END $$;

-- Filters: team and shift select the files only; trucks and stock stay unfiltered.
DO $$
DECLARE
    v_equipe text := (SELECT equipe FROM dbo.V_Dossiers WHERE date_operationnelle = '2025-08-13' AND poste_code = 'A');
    v_filtre text;
BEGIN
    v_filtre := essai.rapport(format('dbo.P_Rapport_Production(%L, %L, %L, %L)', '2025-08-13', '2025-09-30', 'M', v_equipe));
    PERFORM essai.egal(v_filtre,
'2025-08-01..2025-08-31 B08 / 11520 5 0.5000 100 3200 30 2880 10.000 / 20 1920 2400 - / 10 69120 276.480 / - - - / 5 / 34 40 1 - 3 - 3 2 3
2025-08-01..2025-08-31 B12 / - - - - - - - - / - - - - / - - - / - - - / 4 / - - - - - - - - -', 'filtre sur l''équipe');
    PERFORM essai.egal(essai.rapport($q$dbo.P_Rapport_Production('2025-08-13', '2025-09-30', 'M', NULL, 'a')$q$), v_filtre,
                       'filtre sur le poste');
    -- Empty codes and zero numbers are no filter.
    PERFORM essai.egal(essai.rapport($q$dbo.P_Rapport_Production('2025-08-13', '2025-09-30', 'M', '', ' ', 0, 0, 0, 0, '')$q$),
                       essai.rapport($q$dbo.P_Rapport_Production('2025-08-13', '2025-09-30', 'M')$q$), 'filtres vides');
    PERFORM essai.egal((SELECT string_agg(concat_ws(':', produit, coalesce(fabriquees::text, '-'), claies_dechargees,
                                                    wagons, palettes_depilees), ', ' ORDER BY periode, produit)
                          FROM dbo.P_Rapport_Production('2025-08-13', '2025-08-31', 'M', NULL, NULL, 2)),
                       'B08:-:50:30:50, B12:15360:40', 'filtre sur la ligne de fabrication');
    PERFORM essai.egal((SELECT string_agg(concat_ws(':', produit, coalesce(claies_dechargees::text, '-'), coalesce(wagons::text, '-'),
                                                    coalesce(palettes_depilees::text, '-')), ', ' ORDER BY periode, produit)
                          FROM dbo.P_Rapport_Production('2025-08-13', '2025-08-31', 'M', NULL, NULL, NULL, 2, 1, 2)),
                       'B08:-:20:10, B12:40:-:-', 'filtres sur le séchoir, le four et le dépilage');
    PERFORM essai.egal((SELECT string_agg(periode || ' ' || produit, ', ' ORDER BY periode)
                          FROM dbo.P_Rapport_Production('2025-08-13', '2025-09-30', 'M', NULL, NULL, NULL, NULL, NULL, NULL, 'b12')),
                       '2025-08-01 B12', 'filtre sur le produit');
    PERFORM essai.verifier(NOT EXISTS (SELECT 1 FROM dbo.P_Rapport_Production('2024-01-01', '2024-12-31', 'M')),
                           'période sans données : aucune ligne');
END $$;

-- The quotient of the reference is an integer: a remainder is lost for every stack.
SELECT essai.connecter('admin', 'admin');
SELECT dbo.P_Admin_Ajouter_Reference(2, '2025-10-01', 24, 72, 32, 92, 4610, 3, 5.000, 'Wagon plus chargé');
SELECT essai.en('chef');
SELECT essai.mouler(essai.dossier('2025-10-02', 'M'), 2, 2, 10, 600, 3, 10, 5);
SELECT essai.egal((SELECT fabriquees || '|' || piles FROM dbo.P_Rapport_Production('2025-10-02', '2025-10-02')), '15360|10',
                  'reste du quotient perdu');
SELECT essai.egal((SELECT quantite || '|' || quantite2 FROM dbo.V_Indicateurs WHERE date_operationnelle = '2025-10-02'),
                  '15360.000|10.000', 'indicateur : reste du quotient perdu');

-- Without session the report is refused.
SELECT dbo.P_Deconnexion();
SELECT essai.erreur($$SELECT * FROM dbo.P_Rapport_Production('2025-08-13', '2025-09-30', 'M')$$, '50001',
                    'Session non authentifiée.', 'rapport sans session');

-- Indicators: one row per moulding segment, kiln exit and unstacking row in force, with
-- the file's state; a cancelled exit is left out.
SELECT essai.en('chef');
DO $$
DECLARE
    v_envoye integer := essai.dossier('2025-06-02', 'M');
    v_valide integer := essai.dossier('2025-06-03', 'M');
    v_rouvert integer := essai.dossier('2025-06-04', 'M');
BEGIN
    PERFORM essai.egal((SELECT string_agg(concat_ws('|', poste_code, statut, etat, indicateur, equipement, produit,
                                                    quantite, quantite2, quantite3), '; ' ORDER BY indicateur, equipement)
                          FROM dbo.V_Indicateurs WHERE date_operationnelle = '2025-08-13' AND poste_code = 'M'),
                       'M|READY|Provisoire|DEFOURNE|F1|B08|138240.000|552.960|20.000; '
                       'M|READY|Provisoire|DEPILE|D1|B08|40.000|37.000|3.000; '
                       'M|READY|Provisoire|FABRIQUE|L1|B08|23040.000|10.000|3072.000; '
                       'M|READY|Provisoire|FABRIQUE|L2|B12|15360.000|10.000|2880.000', 'indicateurs d''un dossier');
    PERFORM essai.egal((SELECT equipe FROM dbo.V_Indicateurs WHERE date_operationnelle = '2025-08-13' AND poste_code = 'M' LIMIT 1),
                       (SELECT equipe FROM dbo.V_Dossiers WHERE date_operationnelle = '2025-08-13' AND poste_code = 'M'), 'équipe du dossier');
    PERFORM essai.egal((SELECT string_agg(indicateur || equipement, ',') FROM dbo.V_Indicateurs WHERE date_operationnelle = '2025-09-02'),
                       'FABRIQUEL1', 'sortie annulée absente');

    PERFORM essai.saisir_tout(v_envoye);
    PERFORM essai.amener_a(v_envoye, 'SUBMITTED');
    PERFORM essai.saisir_tout(v_valide);
    PERFORM essai.amener_a(v_valide, 'VALIDATED_DIRECTION');
    PERFORM essai.saisir_tout(v_rouvert);
    PERFORM essai.amener_a(v_rouvert, 'REOPENED');
    PERFORM essai.egal((SELECT string_agg(DISTINCT date_operationnelle || ':' || statut || ':' || etat, ', '
                                          ORDER BY date_operationnelle || ':' || statut || ':' || etat)
                          FROM dbo.V_Indicateurs WHERE date_operationnelle BETWEEN '2025-06-01' AND '2025-06-30'),
                       '2025-06-02:SUBMITTED:Transmis, 2025-06-03:VALIDATED_DIRECTION:Validé, 2025-06-04:REOPENED:Provisoire',
                       'état de validation');
END $$;

-- Breakage evolution: weighted rates of both lines and dryers per day or per month; a
-- month whose rows have no computable moulding rate has NULL there, not 0.
SELECT essai.mouler(essai.dossier('2025-11-03', 'M'), 1, 1, 5, 600, 10, 0, 20);
SELECT dbo.P_Enregistrer_Sechage(essai.dossier('2025-11-03', 'M'), 1, 1, 10);
DO $$
BEGIN
    PERFORM essai.egal((SELECT string_agg(concat_ws('|', periode, coalesce(casse_mouleuse_l1::text, '-'), coalesce(casse_mouleuse_l2::text, '-'),
                                                    coalesce(casse_sechoir_1::text, '-'), coalesce(casse_sechoir_2::text, '-')), '; ')
                          FROM dbo.P_Casse_Evolution('2025-08-13', '2025-08-20')),
                       '2025-08-13|7.000|20.000|0.000|0.000; 2025-08-20|4.000|-|-|-', 'évolution par jour');
    PERFORM essai.egal((SELECT string_agg(concat_ws('|', periode, coalesce(casse_mouleuse_l1::text, '-'), coalesce(casse_mouleuse_l2::text, '-'),
                                                    coalesce(casse_sechoir_1::text, '-'), coalesce(casse_sechoir_2::text, '-')), '; ')
                          FROM dbo.P_Casse_Evolution('2025-08-13', '2025-11-30', 'm')),
                       '2025-08-01|6.400|20.000|0.000|0.000; 2025-09-01|10.000|-|-|-; 2025-10-01|-|10.000|-|-; 2025-11-01|-|-|0.000|-',
                       'évolution par mois');
    PERFORM essai.verifier(NOT EXISTS (SELECT 1 FROM dbo.P_Casse_Evolution('2024-01-01', '2024-12-31', 'M')), 'évolution sans données');
END $$;
