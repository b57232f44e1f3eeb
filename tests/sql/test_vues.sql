-- Consultation views: columns and their order, the per-file synthesis with weighted
-- breakage rates, breakage per day, accounts and references.
--   psql -X -v ON_ERROR_STOP=1 -d <database> -f test_vues.sql
\set ON_ERROR_STOP 1
\ir outils/assertions.sql
\ir outils/production.sql
SELECT essai.comptes_production();

-- Every view has exactly its columns, in this order.
DO $$
DECLARE
    c record;
    entree text := 'date_operationnelle,poste_code,poste,equipe,statut,produit,saisi_par_nom,modifie_par_nom';
BEGIN
    FOR c IN SELECT * FROM (VALUES
        ('v_fabrication', (SELECT string_agg(column_name, ',' ORDER BY ordinal_position) FROM information_schema.columns
                            WHERE table_schema = 'dbo' AND table_name = 'fabrication') || ',' || entree),
        ('v_sechage', (SELECT string_agg(column_name, ',' ORDER BY ordinal_position) FROM information_schema.columns
                        WHERE table_schema = 'dbo' AND table_name = 'sechage') || ',' || entree),
        ('v_depilage', (SELECT string_agg(column_name, ',' ORDER BY ordinal_position) FROM information_schema.columns
                         WHERE table_schema = 'dbo' AND table_name = 'depilage') || ',' || entree),
        ('v_sorties_fours', (SELECT string_agg(column_name, ',' ORDER BY ordinal_position) FROM information_schema.columns
                              WHERE table_schema = 'dbo' AND table_name = 'sorties_fours') || ',' || entree),
        ('v_dossiers', 'id,date_operationnelle,poste_code,poste,equipe,equipe_nom,chef_equipe,rotation_code,statut,'
            || 'statut_libelle,modifiable,piles_l1,piles_l2,wagons_four1,briques_four1,tonnage_four1,wagons_four2,'
            || 'briques_four2,tonnage_four2,wagons_total,briques_total,tonnage_total,produit_l1,produit_l2,'
            || 'casse_mouleuse_l1,casse_mouleuse_l2,casse_sechoir_1,casse_sechoir_2,briques_depilees,palettes,'
            || 'palettes_recycler,palettes_transferees,changements_filiere,valide_chef_par_nom,valide_chef_le,'
            || 'valide_direction_par_nom,valide_direction_le,nb_reouvertures,cree_le'),
        ('v_casse_jour', 'date_operationnelle,ligne,q_theorique,q_chargee,casse_mouleuse_pct,q_sortie_sechoir,q_apres_tri,casse_sechoir_pct'),
        ('v_historique_dossier', 'dossier_id,date_action,action,ancien_statut,nouveau_statut,utilisateur,commentaire'),
        ('v_utilisateurs', 'id,login,nom_complet,role_id,role_code,role_libelle,actif,doit_changer_mdp,date_cr,derniere_connexion'),
        ('v_references', 'id,produit_id,produit,date_effet,pieces_par_coupe,pieces_par_claie,pieces_par_butee,'
            || 'pieces_par_palette,briques_par_wagon,piles_par_wagon,poids_brique_kg,tonnage_wagon,motif,cree_par_nom,cree_le'),
        ('v_journal_audit', 'id,date_action,utilisateur_id,login,utilisateur,poste_travail,table_nom,enregistrement_id,'
            || 'dossier_id,action,anciennes_valeurs,nouvelles_valeurs,rubrique,action_libelle,modifications')) AS t (vue, colonnes)
    LOOP
        PERFORM essai.egal((SELECT string_agg(column_name, ',' ORDER BY ordinal_position) FROM information_schema.columns
                             WHERE table_schema = 'dbo' AND table_name = c.vue), c.colonnes, 'colonnes de ' || c.vue);
    END LOOP;
    PERFORM essai.egal((SELECT data_type || numeric_precision || ',' || numeric_scale FROM information_schema.columns
                         WHERE table_schema = 'dbo' AND table_name = 'v_dossiers' AND column_name = 'tonnage_total'),
                       'numeric14,3', 'tonnage_total en decimal(14,3)');
END $$;

-- Synthesis of a file: products in segment order, sums, weighted rates (never an average
-- of percentages), cancelled rows left out, missing sums NULL but totals 0.
DO $$
DECLARE
    d integer;
    v record;
BEGIN
    PERFORM essai.en('chef');
    d := essai.dossier('2026-10-28', 'M');
    SELECT * INTO v FROM dbo.V_Dossiers WHERE id = d;
    PERFORM essai.egal(concat_ws('|', coalesce(v.wagons_four1::text, 'NULL'), v.wagons_total, v.briques_total, v.tonnage_total,
                                 coalesce(v.casse_mouleuse_l1::text, 'NULL'), coalesce(v.produit_l1, 'NULL'), v.changements_filiere),
                       'NULL|0|0|0.000|NULL|NULL|0', 'dossier sans saisie');

    PERFORM dbo.P_Enregistrer_Fabrication(d, 1, 1, 150, 20000, 32, 100, 60);                  -- 3200 / 3072 : 4 %
    PERFORM dbo.P_Enregistrer_Fabrication(d, 1, 2, 20, 2000, 3, 10, 5, NULL, NULL, '10:30');   -- 240 / 216 : 10 %
    PERFORM dbo.P_Enregistrer_Fabrication(d, 2, 1, 100, 20000, 30, 0, 40);                     -- no rate
    PERFORM dbo.P_Enregistrer_Sechage(d, 1, 1, 30);                                           -- 2880 / 2880 : 0 %
    PERFORM dbo.P_Enregistrer_Sechage(d, 1, 2, 10);                                           -- 720 / 160 : 77.778 %
    PERFORM dbo.P_Enregistrer_Sechage(d, 2, 1, 0);                                            -- no rate
    PERFORM dbo.P_Ajouter_Sortie_Four(d, 1, 1, 20, gen_random_uuid());
    PERFORM dbo.P_Ajouter_Sortie_Four(d, 1, 2, 10, gen_random_uuid());
    PERFORM dbo.P_Annuler_Sortie_Four((SELECT x.id FROM dbo.P_Ajouter_Sortie_Four(d, 1, 1, 7, gen_random_uuid()) x), 'double');
    PERFORM dbo.P_Enregistrer_Depilage(d, 1, 1, 40, 3);
    PERFORM dbo.P_Enregistrer_Depilage(d, 2, 2, 20, 5);
    SELECT * INTO v FROM dbo.V_Dossiers WHERE id = d;
    PERFORM essai.egal(concat_ws('|', v.produit_l1, v.produit_l2, v.piles_l1, v.piles_l2, v.changements_filiere,
                                 v.casse_mouleuse_l1, coalesce(v.casse_mouleuse_l2::text, 'NULL'),
                                 v.casse_sechoir_1, coalesce(v.casse_sechoir_2::text, 'NULL')),
                       'B08 > B12|B08|170|100|1|4.419|NULL|15.556|NULL', 'moulage et séchage pondérés');
    PERFORM essai.egal(concat_ws('|', v.wagons_four1, v.briques_four1, v.tonnage_four1, coalesce(v.wagons_four2::text, 'NULL'),
                                 v.wagons_total, v.briques_total, v.tonnage_total),
                       '30|184320|783.360|NULL|30|184320|783.360', 'fours : sortie annulée exclue');
    PERFORM essai.egal(concat_ws('|', v.briques_depilees, v.palettes, v.palettes_recycler, v.palettes_transferees),
                       '8880|60|8|52', 'dépilage');

    -- A cancelled segment counts nowhere.
    PERFORM dbo.P_Annuler_Fabrication((SELECT id FROM dbo.fabrication WHERE dossier_id = d AND ligne = 1 AND ordre = 2), 'erreur');
    SELECT * INTO v FROM dbo.V_Dossiers WHERE id = d;
    PERFORM essai.egal(concat_ws('|', v.produit_l1, v.piles_l1, v.changements_filiere, v.casse_mouleuse_l1),
                       'B08|150|0|4.000', 'segment annulé exclu');
    PERFORM essai.egal((SELECT count(*) FROM dbo.V_Fabrication WHERE dossier_id = d)::text, '2', 'V_Fabrication sans l''annulé');

    PERFORM essai.amener_a(d, 'VALIDATED_DIRECTION');
    SELECT * INTO v FROM dbo.V_Dossiers WHERE id = d;
    PERFORM essai.egal(concat_ws('|', v.statut, v.statut_libelle, v.modifiable, v.valide_chef_par_nom, v.valide_direction_par_nom,
                                 v.valide_chef_le IS NOT NULL, v.valide_direction_le IS NOT NULL),
                       'VALIDATED_DIRECTION|Validé par la Direction|f|Compte chef|Compte dir|t|t', 'validations nommées');
END $$;

-- Breakage per day and line: files of the same date added up, weighted; a side without
-- data keeps its row with the other side NULL.
DO $$
DECLARE
    m integer;
    a integer;
    liste text;
BEGIN
    PERFORM essai.en('chef');
    m := essai.dossier('2026-11-02', 'M');
    a := essai.dossier('2026-11-02', 'A');
    PERFORM dbo.P_Enregistrer_Fabrication(m, 1, 1, 150, 20000, 32, 100, 60);   -- 3200 / 3072
    PERFORM dbo.P_Enregistrer_Fabrication(a, 1, 1, 150, 20000, 30, 50, 60);    -- 1600 / 2880 : anomaly, no rate
    PERFORM dbo.P_Enregistrer_Fabrication(a, 2, 2, 10, 1000, 3, 10, 5);        -- 240 / 216
    PERFORM dbo.P_Enregistrer_Sechage(m, 1, 1, 30);                            -- 2880 / 2880
    PERFORM dbo.P_Enregistrer_Sechage(a, 1, 1, 40);                            -- 3840 / 2880
    PERFORM dbo.P_Enregistrer_Fabrication(essai.dossier('2026-11-03', 'N'), 2, 2, 10, 1000, 3, 10, 5);
    PERFORM dbo.P_Enregistrer_Sechage(essai.dossier('2026-11-04', 'M'), 2, 1, 10);
    SELECT string_agg(concat_ws('|', c.date_operationnelle, c.ligne, coalesce(c.q_theorique::text, '-'), coalesce(c.q_chargee::text, '-'),
                                coalesce(c.casse_mouleuse_pct::text, '-'), coalesce(c.q_sortie_sechoir::text, '-'),
                                coalesce(c.q_apres_tri::text, '-'), coalesce(c.casse_sechoir_pct::text, '-')), ';'
                      ORDER BY c.date_operationnelle, c.ligne) INTO liste
      FROM dbo.V_Casse_Jour c WHERE c.date_operationnelle BETWEEN '2026-11-02' AND '2026-11-04';
    PERFORM essai.egal(liste, '2026-11-02|1|4800|5952|4.000|6720|5760|14.286;2026-11-02|2|240|216|10.000|-|-|-;'
                              || '2026-11-03|2|240|216|10.000|-|-|-;'
                              || '2026-11-04|2|-|-|-|960|-|-', 'casse par jour et par ligne');
END $$;

-- Accounts without password, latest log-in; references with their computed tonnage.
DO $$
BEGIN
    PERFORM essai.en('chef');
    PERFORM essai.egal((SELECT concat_ws('|', login, role_code, role_libelle, actif, derniere_connexion =
                                         (SELECT max(date_connexion) FROM dbo.connexions WHERE utilisateur_id = essai.id('chef')))
                          FROM dbo.V_Utilisateurs WHERE id = essai.id('chef')), 'chef|CHEF_POSTE|Chef de poste|t|t', 'compte du chef');
    INSERT INTO dbo.utilisateurs (login, nom_complet, role_id, mot_de_passe) VALUES ('jamais', 'Jamais connecté', 2, 'x');
    PERFORM essai.verifier((SELECT derniere_connexion IS NULL FROM dbo.V_Utilisateurs WHERE login = 'jamais'), 'jamais connecté : NULL');
    PERFORM essai.egal((SELECT string_agg(concat_ws('|', produit, date_effet, briques_par_wagon, poids_brique_kg, tonnage_wagon,
                                                    coalesce(cree_par_nom, '-')), ';' ORDER BY produit)
                          FROM dbo.V_References),
                       'B08|2020-01-01|6912|4.000|27.648|-;B12|2020-01-01|4608|5.000|23.040|-', 'références initiales');
END $$;

-- Stored totals of files `ids` (per file, then per file, product and equipment) as text,
-- and the same totals computed afresh from the entries (the stored rows are replaced).
CREATE OR REPLACE FUNCTION pg_temp.totaux_et_recalcul(ids integer[], OUT stockes text, OUT recalcules text)
LANGUAGE plpgsql AS $$
BEGIN
    SELECT string_agg(t::text, ';' ORDER BY t.dossier_id) INTO stockes
      FROM dbo.dossiers_totaux t WHERE t.dossier_id = ANY (ids);
    SELECT stockes || '/' || string_agg(t::text, ';' ORDER BY t.dossier_id, t.produit_id, t.n) INTO stockes
      FROM dbo.dossiers_totaux_produits t WHERE t.dossier_id = ANY (ids);
    DELETE FROM dbo.dossiers_totaux WHERE dossier_id = ANY (ids);
    DELETE FROM dbo.dossiers_totaux_produits WHERE dossier_id = ANY (ids);
    PERFORM dbo.P_Calculer_Totaux_Dossiers(ids);
    SELECT string_agg(t::text, ';' ORDER BY t.dossier_id) INTO recalcules
      FROM dbo.dossiers_totaux t WHERE t.dossier_id = ANY (ids);
    SELECT recalcules || '/' || string_agg(t::text, ';' ORDER BY t.dossier_id, t.produit_id, t.n) INTO recalcules
      FROM dbo.dossiers_totaux_produits t WHERE t.dossier_id = ANY (ids);
END $$;

-- The files' stored totals (per file, and per file, product and equipment) follow every kind
-- of write to the four entry tables (entries, corrections, cancellations, rows moved to
-- another file, several rows in one statement): after all of them they equal totals
-- computed afresh from the entries.
DO $$
DECLARE
    a integer;
    b integer;
    r record;
BEGIN
    PERFORM essai.en('chef');
    a := essai.dossier('2026-11-10', 'M');
    b := essai.dossier('2026-11-10', 'A');
    PERFORM essai.saisir_tout(a);
    PERFORM dbo.P_Enregistrer_Fabrication(a, 1, 2, 20, 2000, 3, 10, 5, NULL, NULL, '10:30');
    PERFORM dbo.P_Enregistrer_Fabrication(a, 1, 1, 90, 20000, 30, 100, 60);                 -- correction
    PERFORM dbo.P_Ajouter_Sortie_Four(b, 2, 2, 9, gen_random_uuid());
    PERFORM dbo.P_Annuler_Sortie_Four((SELECT x.id FROM dbo.P_Ajouter_Sortie_Four(b, 1, 1, 4, gen_random_uuid()) x), 'double');
    PERFORM dbo.P_Enregistrer_Depilage(b, 1, 1, 40, 3);
    -- direct writes of the owner: a segment and a dryer record moved to the other file,
    -- every unstacking row of both files changed in one statement
    UPDATE dbo.fabrication SET dossier_id = b WHERE dossier_id = a AND ligne = 1 AND ordre = 2;
    UPDATE dbo.sechage SET dossier_id = b WHERE dossier_id = a AND sechoir = 1;
    UPDATE dbo.depilage SET nb_palettes = nb_palettes + 1 WHERE dossier_id IN (a, b);

    r := pg_temp.totaux_et_recalcul(ARRAY[a, b]);
    PERFORM essai.egal(r.stockes, r.recalcules, 'totaux tenus = totaux recalculés');
    PERFORM essai.egal((SELECT concat_ws('|', piles_l1, coalesce(produit_l2, 'NULL'), changements_filiere,
                                         coalesce(casse_sechoir_1::text, 'NULL'))
                          FROM dbo.V_Dossiers WHERE id = a), '90|B12|0|NULL', 'dossier a après les déplacements');
    PERFORM essai.egal((SELECT concat_ws('|', produit_l1, wagons_four2, coalesce(wagons_four1::text, 'NULL'), palettes,
                                         casse_sechoir_1 IS NOT NULL)
                          FROM dbo.V_Dossiers WHERE id = b), 'B12|9|NULL|41|t', 'dossier b : segment reçu, sortie annulée exclue');
END $$;

-- Moulding corrections that keep a segment's place, product and reference move the totals by
-- their differences; those that change anything else, or find a totals row missing, have
-- them computed afresh: after each step the stored totals equal a recomputation.
DO $$
DECLARE
    c integer;
    r record;
    etape record;
BEGIN
    PERFORM essai.en('chef');
    c := essai.dossier('2026-11-11', 'N');
    PERFORM essai.saisir_obligatoire(c);
    PERFORM dbo.P_Enregistrer_Fabrication(c, 1, 2, 20, 2000, 3, 10, 5, NULL, NULL, '02:30');
    FOR etape IN SELECT * FROM (VALUES
            (1, 'ligne 2 corrigée', NULL, 'SELECT dbo.P_Enregistrer_Fabrication($1, 2, 2, 70, 18000, 28, 90, 50)'),
            (2, 'plus de coupe : plus de taux', NULL, 'SELECT dbo.P_Enregistrer_Fabrication($1, 2, 2, 70, 18000, 28, 0, 50)'),
            (3, 'toujours sans taux', NULL, 'SELECT dbo.P_Enregistrer_Fabrication($1, 2, 2, 75, 18000, 28, 0, 50)'),
            (4, 'chargé au-delà du théorique', NULL, 'SELECT dbo.P_Enregistrer_Fabrication($1, 2, 2, 75, 18000, 40, 10, 50)'),
            (5, 'taux retrouvé', NULL, 'SELECT dbo.P_Enregistrer_Fabrication($1, 2, 2, 80, 18000, 28, 95, 50)'),
            (6, 'observation seule', NULL, 'SELECT dbo.P_Enregistrer_Fabrication($1, 2, 2, 80, 18000, 28, 95, 50, ''relu'')'),
            (7, 'ligne de totaux du produit perdue', 'DELETE FROM dbo.dossiers_totaux_produits WHERE dossier_id = $1 AND n = 2',
             'SELECT dbo.P_Enregistrer_Fabrication($1, 2, 2, 85, 18000, 28, 95, 50)'),
            (8, 'ligne de totaux du dossier perdue', 'DELETE FROM dbo.dossiers_totaux WHERE dossier_id = $1',
             'SELECT dbo.P_Enregistrer_Fabrication($1, 1, 1, 140, 20000, 32, 100, 60)'),
            (9, 'correction et changement de produit en une instruction', NULL,
             'UPDATE dbo.fabrication SET nb_piles = nb_piles + 1, produit_id = CASE WHEN ordre = 2 THEN 1 ELSE produit_id END '
             'WHERE dossier_id = $1 AND ligne = 1'),
            (10, 'segment annulé', NULL, 'SELECT dbo.P_Annuler_Fabrication((SELECT id FROM dbo.fabrication '
                                         'WHERE dossier_id = $1 AND ligne = 1 AND ordre = 2), ''erreur'')')) AS e (n, quoi, avant, sql)
        ORDER BY 1
    LOOP
        IF etape.avant IS NOT NULL THEN
            EXECUTE etape.avant USING c;
        END IF;
        EXECUTE etape.sql USING c;
        r := pg_temp.totaux_et_recalcul(ARRAY[c]);
        PERFORM essai.egal(r.stockes, r.recalcules, 'totaux tenus, ' || etape.quoi);
    END LOOP;
    PERFORM essai.egal((SELECT concat_ws('|', piles_l1, piles_l2, produit_l1, casse_mouleuse_l2 IS NOT NULL)
                          FROM dbo.V_Dossiers WHERE id = c), '141|85|B08|t', 'dossier après les corrections');
END $$;

-- A correction of a segment without rate, beside a rated segment of the same product and
-- line, leaves that product's losses and their base as they were.
DO $$
DECLARE
    d integer;
    r record;
BEGIN
    PERFORM essai.en('chef');
    d := essai.dossier('2026-11-12', 'M');
    PERFORM essai.saisir_obligatoire(d);
    PERFORM dbo.P_Enregistrer_Fabrication(d, 1, 2, 20, 2000, 3, 10, 5, NULL, NULL, '10:30');
    PERFORM dbo.P_Enregistrer_Fabrication(d, 1, 1, 10, 1000, 40, 10, 5, NULL, NULL, '12:00');
    PERFORM dbo.P_Enregistrer_Fabrication(d, 1, 1, 12, 1000, 40, 11, 5, NULL, 3, '12:00');
    PERFORM essai.verifier((SELECT casse_mouleuse_pct IS NULL FROM dbo.fabrication WHERE dossier_id = d AND ordre = 3),
                           'segment chargé au-delà du théorique : sans taux');
    r := pg_temp.totaux_et_recalcul(ARRAY[d]);
    PERFORM essai.egal(r.stockes, r.recalcules, 'totaux tenus, segment sans taux corrigé');
END $$;
