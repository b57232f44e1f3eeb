-- Production entries: argument checks and rights, moulding and dryer calculations with
-- their anomalies, die changes and their chronology, the shift's moulding counter,
-- cancellations, unstacking and kiln exits (repeated operation ids), reference copies.
--   psql -X -v ON_ERROR_STOP=1 -d <database> -f test_saisies.sql
\set ON_ERROR_STOP 1
\ir outils/assertions.sql
\ir outils/production.sql
SELECT essai.comptes_production();

-- Refused arguments and missing rights: every entry procedure, every message.
DO $$
DECLARE
    d integer;
    e integer;
    f integer;
    k integer;
    c record;
    g uuid := gen_random_uuid();
BEGIN
    PERFORM essai.en('chef');
    d := essai.dossier('2026-10-28', 'M');
    -- A segment and a kiln exit in force on another file, for the cancellations.
    e := essai.dossier('2026-10-27', 'M');
    f := (SELECT x.id FROM dbo.P_Enregistrer_Fabrication(e, 1, 1, 150, 20000, 32, 100, 60) x);
    k := (SELECT x.id FROM dbo.P_Ajouter_Sortie_Four(e, 1, 1, 2, gen_random_uuid()) x);
    FOR c IN SELECT * FROM (VALUES
            ('P_Enregistrer_Fabrication(%1$s, 3, 1, 1, 1, 1, 1, 1)', 'Le champ « Ligne » doit valoir 1 ou 2.'),
            ('P_Enregistrer_Fabrication(%1$s, NULL, 1, 1, 1, 1, 1, 1)', 'Le champ « Ligne » doit valoir 1 ou 2.'),
            ('P_Enregistrer_Fabrication(%1$s, 1, NULL, 1, 1, 1, 1, 1)', 'Le champ « Produit » est obligatoire.'),
            ('P_Enregistrer_Fabrication(%1$s, 1, 1, NULL, 1, 1, 1, 1)', 'Le champ « Nombre de piles » est obligatoire.'),
            ('P_Enregistrer_Fabrication(%1$s, 1, 1, 1, 1, 1, 1, NULL)', 'Le champ « Compteur butée » est obligatoire.'),
            ('P_Enregistrer_Fabrication(%1$s, 1, 1, -1, 1, 1, 1, 1)', 'Le champ « Nombre de piles » doit être compris entre 0 et 1 000 (-1 saisi).'),
            ('P_Enregistrer_Fabrication(%1$s, 1, 1, 1, 1, 1, 1, -5)', 'Le champ « Compteur butée » doit être compris entre 0 et 100 000 (-5 saisi).'),
            ('P_Enregistrer_Fabrication(0, 1, 1, 1, 1, 1, 1, 1)', 'Dossier introuvable.'),
            ('P_Enregistrer_Fabrication(NULL, 1, 1, 1, 1, 1, 1, 1)', 'Dossier introuvable.'),
            ('P_Enregistrer_Fabrication(%1$s, 1, 99, 1, 1, 1, 1, 1)', 'Produit introuvable (identifiant 99).'),
            ('P_Annuler_Fabrication(0, ''motif'')', 'Enregistrement introuvable ou déjà annulé.'),
            ('P_Annuler_Fabrication(%3$s, ''ab'')', 'Le champ « Motif d''annulation » doit contenir au moins 3 caractères.'),
            ('P_Annuler_Fabrication(%3$s, ''  ab  '')', 'Le champ « Motif d''annulation » doit contenir au moins 3 caractères.'),
            ('P_Annuler_Fabrication(%3$s, NULL)', 'Le champ « Motif d''annulation » est obligatoire.'),
            ('P_Enregistrer_Sechage(%1$s, 0, 1, 1)', 'Le champ « Séchoir » doit valoir 1 ou 2.'),
            ('P_Enregistrer_Sechage(%1$s, 1, NULL, 1)', 'Le champ « Produit » est obligatoire.'),
            ('P_Enregistrer_Sechage(%1$s, 1, 1, NULL)', 'Le champ « Claies déchargées » est obligatoire.'),
            ('P_Enregistrer_Sechage(%1$s, 1, 1, -1)', 'Le champ « Claies déchargées » doit être compris entre 0 et 10 000 (-1 saisi).'),
            ('P_Enregistrer_Sechage(0, 1, 1, 1)', 'Dossier introuvable.'),
            ('P_Enregistrer_Depilage(%1$s, 3, 1, 1)', 'Le champ « Ligne de dépilage » doit valoir 1 ou 2.'),
            ('P_Enregistrer_Depilage(%1$s, 1, NULL, 1)', 'Le champ « Produit » est obligatoire.'),
            ('P_Enregistrer_Depilage(%1$s, 1, 1, NULL)', 'Le champ « Palettes dépilées » est obligatoire.'),
            ('P_Enregistrer_Depilage(%1$s, 1, 1, -1)', 'Le champ « Palettes dépilées » doit être compris entre 0 et 10 000 (-1 saisi).'),
            ('P_Enregistrer_Depilage(%1$s, 1, 1, 10, -1)', 'Le champ « Palettes à recycler » doit être compris entre 0 et 10 000 (-1 saisi).'),
            ('P_Enregistrer_Depilage(%1$s, 1, 1, 40, 41)', 'Les palettes à recycler ne peuvent pas dépasser les palettes dépilées.'),
            ('P_Ajouter_Sortie_Four(%1$s, 3, 1, 1, %2$L)', 'Le champ « Four » doit valoir 1 ou 2.'),
            ('P_Ajouter_Sortie_Four(%1$s, 1, NULL, 1, %2$L)', 'Le champ « Produit » est obligatoire.'),
            ('P_Ajouter_Sortie_Four(%1$s, 1, 1, NULL, %2$L)', 'Le champ « Nombre de wagons » est obligatoire.'),
            ('P_Ajouter_Sortie_Four(%1$s, 1, 1, 1, NULL)', 'Le champ « Identifiant d''opération » est obligatoire.'),
            ('P_Ajouter_Sortie_Four(%1$s, 1, 1, 0, %2$L)', 'Le champ « Nombre de wagons » doit être compris entre 1 et 200 (0 saisi).'),
            ('P_Ajouter_Sortie_Four(%1$s, 1, 1, -2, %2$L)', 'Le champ « Nombre de wagons » doit être compris entre 1 et 200 (-2 saisi).'),
            ('P_Ajouter_Sortie_Four(0, 1, 1, 2, %2$L)', 'Dossier introuvable.'),
            ('P_Modifier_Sortie_Four(%4$s, 1, 0)', 'Le champ « Nombre de wagons » doit être compris entre 1 et 200 (0 saisi).'),
            ('P_Modifier_Sortie_Four(%4$s, 1, NULL)', 'Le champ « Nombre de wagons » est obligatoire.'),
            ('P_Modifier_Sortie_Four(0, 1, 3)', 'Sortie introuvable ou annulée.'),
            ('P_Annuler_Sortie_Four(%4$s, ''  '')', 'Le champ « Motif d''annulation » est obligatoire.'),
            ('P_Annuler_Sortie_Four(0, ''x'')', 'Sortie introuvable ou déjà annulée.')) AS t (appel, message)
    LOOP
        PERFORM essai.erreur('SELECT * FROM dbo.' || format(c.appel, d, g, f, k), '50004', c.message, c.appel);
    END LOOP;

    -- A product whose references all start after the file's date has no reference.
    PERFORM essai.erreur(format('SELECT * FROM dbo.P_Enregistrer_Fabrication(%s, 1, 1, 1, 1, 1, 1, 1)',
                                essai.dossier('2019-12-31', 'M')), '50004',
                         'Aucune référence de calcul applicable à ce produit à cette date.', 'avant la première référence');

    -- Rights: the kiln operator records kiln exits only, management nothing.
    PERFORM essai.en('four');
    FOR c IN SELECT * FROM (VALUES
            ('P_Enregistrer_Fabrication(%1$s, 1, 1, 1, 1, 1, 1, 1)', 'Saisie fabrication (lignes 1 et 2)'),
            ('P_Annuler_Fabrication(0, ''motif'')', 'Saisie fabrication (lignes 1 et 2)'),
            ('P_Enregistrer_Sechage(%1$s, 1, 1, 1)', 'Saisie séchage (séchoirs 1 et 2)'),
            ('P_Enregistrer_Depilage(%1$s, 1, 1, 1)', 'Saisie dépilage')) AS t (appel, droit)
    LOOP
        PERFORM essai.erreur('SELECT * FROM dbo.' || format(c.appel, d), '50001',
                             'Accès refusé : le droit « ' || c.droit || ' » est requis.', 'opérateur four : ' || c.appel);
    END LOOP;
    PERFORM essai.verifier((SELECT nb_wagons FROM dbo.P_Ajouter_Sortie_Four(d, 1, 1, 2, gen_random_uuid())) = 2,
                           'l''opérateur four enregistre une sortie');
    PERFORM essai.en('dir');
    PERFORM essai.erreur(format('SELECT * FROM dbo.P_Ajouter_Sortie_Four(%s, 1, 1, 2, gen_random_uuid())', d), '50001',
                         'Accès refusé : le droit « Saisie des sorties des fours » est requis.', 'direction : sortie four');
    PERFORM dbo.P_Deconnexion();
    PERFORM essai.erreur(format('SELECT * FROM dbo.P_Enregistrer_Sechage(%s, 1, 1, 1)', d), '50001',
                         'Session non authentifiée : veuillez vous reconnecter.', 'sans session');
END $$;

-- Moulding breakage: quantities in pieces, the rate rounded to 3 decimals, or an anomaly
-- with plain integers when the rate cannot be computed.
DO $$
DECLARE
    d integer;
    c record;
    r record;
BEGIN
    PERFORM essai.en('chef');
    d := essai.dossier('2026-10-29', 'M');
    FOR c IN SELECT * FROM (VALUES
            -- product, cuts, racks loaded -> theoretical, loaded, rate, anomaly
            (1, 100, 32, 3200, 3072, '4.000', NULL),
            (1, 300, 100, 9600, 9600, '0.000', NULL),
            (2, 100, 30, 2400, 2160, '10.000', NULL),
            (2, 7, 2, 168, 144, '14.286', NULL),
            (1, 0, 32, 0, 3072, NULL, 'Nombre de coupes nul : Non calculable.'),
            (1, 0, 0, 0, 0, NULL, 'Nombre de coupes nul : Non calculable.'),
            (1, 100, 34, 3200, 3264, NULL, 'Anomalie : quantité chargée (3264) supérieure à la quantité théorique (3200). Vérifier les coupes et les claies chargées.'),
            (2, 1000, 400, 24000, 28800, NULL, 'Anomalie : quantité chargée (28800) supérieure à la quantité théorique (24000). Vérifier les coupes et les claies chargées.'))
            AS t (produit, coupes, claies, theo, charge, taux, anomalie)
    LOOP
        SELECT * INTO r FROM dbo.P_Enregistrer_Fabrication(d, 1, c.produit, 150, 20000, c.claies, c.coupes, 60, 'obs');
        PERFORM essai.egal(concat_ws('|', r.q_theorique, r.q_chargee, coalesce(r.casse_mouleuse_pct::text, '-'),
                                     coalesce(r.anomalie_mouleuse, '-')),
                           concat_ws('|', c.theo, c.charge, coalesce(c.taux, '-'), coalesce(c.anomalie, '-')),
                           format('moulage produit %s, %s coupes, %s claies', c.produit, c.coupes, c.claies));
    END LOOP;
    -- The segment is updated in place and keeps a copy of the reference values it used.
    PERFORM essai.egal((SELECT string_agg(concat_ws('|', f.ordre, f.produit_id, f.ref_pieces_par_coupe, f.ref_pieces_par_claie,
                                                    f.reference_id = (SELECT id FROM dbo.F_Reference(2, '2026-10-29')),
                                                    f.heures_mouleuse, f.observation), ';')
                          FROM dbo.fabrication f WHERE f.dossier_id = d),
                       '1|2|24|72|t|5.5556|obs', 'un seul segment, copie de la référence');
    SELECT * INTO r FROM dbo.P_Enregistrer_Fabrication(d, 1, 1, 150, 28800, 32, 100, 60);
    PERFORM essai.egal(concat_ws('|', r.produit, r.poste_code, r.poste, r.equipe, r.statut, r.date_operationnelle,
                                 r.saisi_par_nom, r.modifie_par_nom, r.heures_mouleuse, coalesce(r.observation, '-')),
                       'B08|M|Matin|C|DRAFT|2026-10-29|Compte chef|Compte chef|8.0000|-',
                       'ligne rendue par V_Fabrication, observation remplacée');
END $$;

-- Die changes: numbering, previous product, time required, chronology across midnight,
-- the 28 800-second moulding counter of the line.
DO $$
DECLARE
    d integer;
    c record;
    r record;
BEGIN
    PERFORM essai.en('chef');
    d := essai.dossier('2026-10-29', 'N');
    PERFORM essai.erreur(format('SELECT * FROM dbo.P_Enregistrer_Fabrication(%s, 1, 2, 1, 100, 1, 1, 1, NULL, 2, ''22:30'')', d),
                         '50004', 'Enregistrez d''abord le produit de début de poste.', 'changement sans produit de début');
    SELECT * INTO r FROM dbo.P_Enregistrer_Fabrication(d, 1, 1, 100, 20000, 30, 100, 50, NULL, 1, '23:00');
    PERFORM essai.verifier(r.ordre = 1 AND r.heure_changement IS NULL, 'segment 1 : pas d''heure de changement');
    PERFORM dbo.P_Enregistrer_Fabrication(d, 1, 2, 50, 2000, 10, 40, 20, NULL, NULL, '22:45');
    PERFORM dbo.P_Enregistrer_Fabrication(d, 1, 1, 50, 2000, 10, 40, 20, NULL, NULL, '23:30');
    FOR c IN SELECT * FROM (VALUES
            -- product, segment, time, moulding seconds -> message (NULL: accepted)
            (2, NULL, NULL, 100, 'Changement de filière : l''heure du changement est obligatoire.'),
            (1, NULL, '23:45', 100, 'Changement de filière : le nouveau produit doit être différent du produit précédent.'),
            (2, NULL, '22:30', 100, 'L''heure du changement doit respecter la chronologie des changements de produit.'),
            (2, NULL, '23:30', 100, 'L''heure du changement doit respecter la chronologie des changements de produit.'),
            (2, NULL, '05:30', 4801, 'Compteur de moulage incohérent : le total du poste dépasse la durée d''un poste (28 800 s).'),
            (2, 2, '23:31', 100, 'L''heure du changement doit respecter la chronologie des changements de produit.'),
            (2, 2, '23:30', 100, 'L''heure du changement doit respecter la chronologie des changements de produit.'),
            (2, 3, '23:30', 100, 'Changement de filière : le nouveau produit doit être différent du produit précédent.'),
            (2, 2, '22:50', 2000, NULL),
            (2, NULL, '01:00', 4800, NULL),
            (1, NULL, '00:30', 100, 'L''heure du changement doit respecter la chronologie des changements de produit.'),
            (1, NULL, '05:59', 1, 'Compteur de moulage incohérent : le total du poste dépasse la durée d''un poste (28 800 s).'))
            AS t (produit, ordre, heure, secondes, message)
    LOOP
        IF c.message IS NULL THEN
            PERFORM dbo.P_Enregistrer_Fabrication(d, 1, c.produit, 10, c.secondes, 5, 20, 10, NULL, c.ordre, c.heure::time);
        ELSE
            PERFORM essai.erreur(format('SELECT * FROM dbo.P_Enregistrer_Fabrication(%s, 1, %s, 10, %s, 5, 20, 10, NULL, %L, %L)',
                                        d, c.produit, c.secondes, c.ordre, c.heure), '50004', c.message,
                                 format('changement %s à %s', coalesce(c.ordre::text, 'nouveau'), coalesce(c.heure, 'NULL')));
        END IF;
    END LOOP;
    PERFORM essai.egal((SELECT string_agg(f.ordre || ':' || p.code || '@' || coalesce(to_char(f.heure_changement, 'HH24:MI'), '-'), ' '
                                          ORDER BY f.ordre)
                          FROM dbo.fabrication f JOIN dbo.produits p ON p.id = f.produit_id WHERE f.dossier_id = d),
                       '1:B08@- 2:B12@22:50 3:B08@23:30 4:B12@01:00', 'segments de la nuit');
    PERFORM essai.egal((SELECT sum(compteur_mouleuse_sec) FROM dbo.fabrication WHERE dossier_id = d)::text, '28800',
                       'exactement 28 800 s acceptées');
    PERFORM essai.egal((SELECT concat_ws('|', produit_l1, changements_filiere, piles_l1) FROM dbo.V_Dossiers WHERE id = d),
                       'B08 > B12 > B08 > B12|3|170', 'synthèse des changements de filière');

    -- Cancelling: the later changes first, the start-of-shift segment last; numbers are never reused.
    PERFORM essai.erreur(format('SELECT dbo.P_Annuler_Fabrication(%s, ''erreur'')',
                                (SELECT id FROM dbo.fabrication WHERE dossier_id = d AND ordre = 1)), '50004',
                         'Annulez d''abord les changements de filière qui suivent le produit de début de poste.', 'annulation du segment 1');
    PERFORM dbo.P_Annuler_Fabrication((SELECT id FROM dbo.fabrication WHERE dossier_id = d AND ordre = 4), 'mauvais produit');
    PERFORM essai.erreur(format('SELECT dbo.P_Annuler_Fabrication(%s, ''erreur'')',
                                (SELECT id FROM dbo.fabrication WHERE dossier_id = d AND ordre = 4)), '50004',
                         'Enregistrement introuvable ou déjà annulé.', 'segment déjà annulé');
    PERFORM essai.erreur(format('SELECT * FROM dbo.P_Enregistrer_Fabrication(%s, 1, 2, 1, 1, 1, 1, 1, NULL, 4, ''03:00'')', d),
                         '50004', 'Ce produit a été annulé : ajoutez un nouveau changement de filière.', 'segment 4 annulé');
    SELECT * INTO r FROM dbo.P_Enregistrer_Fabrication(d, 1, 2, 10, 4800, 5, 20, 10, NULL, NULL, '02:00');
    PERFORM essai.egal(r.ordre::text, '5', 'nouveau changement : numéro suivant, l''annulé n''est pas repris');
    PERFORM dbo.P_Annuler_Fabrication(r.id, 'essai');
    PERFORM dbo.P_Annuler_Fabrication((SELECT id FROM dbo.fabrication WHERE dossier_id = d AND ordre = 3), 'essai');
    PERFORM dbo.P_Annuler_Fabrication((SELECT id FROM dbo.fabrication WHERE dossier_id = d AND ordre = 2), 'essai');
    PERFORM dbo.P_Annuler_Fabrication((SELECT id FROM dbo.fabrication WHERE dossier_id = d AND ordre = 1), 'essai');
    PERFORM essai.egal((SELECT string_agg(concat_ws('|', f.ordre, f.annule, f.motif_annulation,
                                                    f.modifie_par = essai.id('chef'), f.modifie_le IS NOT NULL), ';' ORDER BY f.ordre)
                          FROM dbo.fabrication f WHERE f.dossier_id = d),
                       '1|t|essai|t|t;2|t|essai|t|t;3|t|essai|t|t;4|t|mauvais produit|t|t;5|t|essai|t|t', 'tout annulé');
    PERFORM essai.erreur(format('SELECT * FROM dbo.P_Enregistrer_Fabrication(%s, 1, 1, 1, 1, 1, 1, 1)', d), '50004',
                         'Ce produit a été annulé : ajoutez un nouveau changement de filière.', 'segment 1 annulé puis ressaisi');
    PERFORM essai.verifier(NOT EXISTS (SELECT 1 FROM dbo.V_Fabrication WHERE dossier_id = d), 'V_Fabrication sans segments annulés');
END $$;

-- Dryer exit: computed from the racks unloaded and the line's stop movements, recomputed
-- by every moulding change of the line, with its anomalies.
DO $$
DECLARE
    d integer;
    c record;
    r record;
BEGIN
    PERFORM essai.en('chef');
    d := essai.dossier('2026-10-30', 'M');
    SELECT * INTO r FROM dbo.P_Enregistrer_Sechage(d, 1, 1, 30, 'obs');
    PERFORM essai.egal(concat_ws('|', r.q_sortie_sechoir, r.q_apres_tri, r.casse_sechoir_pct, r.nb_claies_chargees,
                                 r.compteur_butee_utilise, r.anomalie_sechoir, r.produit, r.ligne, r.observation),
                       '2880|Aucune butée saisie pour ce produit en fabrication ligne 1 : Non calculable.|B08|1|obs',
                       'séchoir sans fabrication du produit');
    PERFORM dbo.P_Enregistrer_Sechage(d, 2, 2, 30);
    PERFORM essai.egal((SELECT anomalie_sechoir FROM dbo.sechage WHERE dossier_id = d AND sechoir = 2),
                       'Aucune butée saisie pour ce produit en fabrication ligne 2 : Non calculable.', 'séchoir 2 : ligne 2');

    -- Recording the moulding afterwards recomputes the dryer without a new dryer entry.
    FOR c IN SELECT * FROM (VALUES
            -- racks unloaded, stop movements of the line -> out of dryer, after sorting, rate, anomaly
            (30, 60, 2880, 2880, '0.000', NULL),
            (30, 50, 2880, 2400, '16.667', NULL),
            (30, 0, 2880, 0, '100.000', NULL),
            (0, 60, 0, 2880, NULL, 'Quantité sortie séchoir nulle : Non calculable.'),
            (30, 70, 2880, 3360, NULL, 'Anomalie : quantité après tri (3360) supérieure à la quantité sortie séchoir (2880). Vérifier les claies déchargées et le compteur de butée.'))
            AS t (dechargees, butee, sortie, tri, taux, anomalie)
    LOOP
        PERFORM dbo.P_Enregistrer_Fabrication(d, 1, 1, 150, 20000, 32, 100, c.butee);
        PERFORM dbo.P_Enregistrer_Sechage(d, 1, 1, c.dechargees);
        SELECT * INTO r FROM dbo.V_Sechage WHERE dossier_id = d AND sechoir = 1;
        PERFORM essai.egal(concat_ws('|', r.q_sortie_sechoir, r.q_apres_tri, coalesce(r.casse_sechoir_pct::text, '-'),
                                     coalesce(r.anomalie_sechoir, '-'), r.nb_claies_chargees, r.compteur_butee_utilise,
                                     r.ref_pieces_par_claie, r.ref_pieces_par_butee, coalesce(r.observation, '-')),
                           concat_ws('|', c.sortie, c.tri, coalesce(c.taux, '-'), coalesce(c.anomalie, '-'), 32, c.butee, 96, 48, '-'),
                           format('séchoir : %s claies déchargées, %s butées', c.dechargees, c.butee));
    END LOOP;

    -- Racks loaded and stop movements add up over the segments of the product on the line;
    -- a cancelled segment drops out; a segment changing product moves its figures.
    PERFORM dbo.P_Enregistrer_Fabrication(d, 1, 1, 150, 10000, 10, 100, 30);
    PERFORM dbo.P_Enregistrer_Fabrication(d, 1, 2, 50, 5000, 5, 40, 7, NULL, NULL, '09:00');
    PERFORM dbo.P_Enregistrer_Fabrication(d, 1, 1, 50, 5000, 8, 40, 20, NULL, NULL, '11:00');
    PERFORM dbo.P_Enregistrer_Sechage(d, 1, 2, 10);
    PERFORM essai.egal((SELECT string_agg(concat_ws('|', p.code, s.nb_claies_chargees, s.compteur_butee_utilise, s.q_apres_tri), ';' ORDER BY p.code)
                          FROM dbo.sechage s JOIN dbo.produits p ON p.id = s.produit_id WHERE s.dossier_id = d AND s.sechoir = 1),
                       'B08|18|50|2400;B12|5|7|224', 'sommes par produit de la ligne');
    PERFORM dbo.P_Annuler_Fabrication((SELECT id FROM dbo.fabrication WHERE dossier_id = d AND ligne = 1 AND ordre = 3), 'erreur');
    PERFORM essai.egal((SELECT concat_ws('|', nb_claies_chargees, compteur_butee_utilise, q_apres_tri, casse_sechoir_pct)
                          FROM dbo.sechage WHERE dossier_id = d AND sechoir = 1 AND produit_id = 1),
                       '10|30|1440|50.000', 'segment annulé retiré du séchoir');
    -- Segment 1 cannot take the product of segment 2 (no die change between them); once
    -- segment 2 is cancelled, it can.
    PERFORM essai.erreur(format('SELECT * FROM dbo.P_Enregistrer_Fabrication(%s, 1, 2, 150, 10000, 10, 100, 30, NULL, 1)', d),
                         '50004', 'Changement de filière : le produit doit être différent de celui du produit suivant de la ligne.',
                         'segment 1 au produit du segment 2');
    PERFORM dbo.P_Annuler_Fabrication((SELECT id FROM dbo.fabrication WHERE dossier_id = d AND ligne = 1 AND ordre = 2), 'erreur');
    PERFORM dbo.P_Enregistrer_Fabrication(d, 1, 2, 150, 10000, 10, 100, 30, NULL, 1);
    PERFORM essai.egal((SELECT string_agg(concat_ws('|', p.code, s.nb_claies_chargees, s.compteur_butee_utilise, s.anomalie_sechoir), ';' ORDER BY p.code)
                          FROM dbo.sechage s JOIN dbo.produits p ON p.id = s.produit_id WHERE s.dossier_id = d AND s.sechoir = 1),
                       'B08|Aucune butée saisie pour ce produit en fabrication ligne 1 : Non calculable.;B12|10|30|'
                       || 'Anomalie : quantité après tri (960) supérieure à la quantité sortie séchoir (720). Vérifier les claies déchargées et le compteur de butée.',
                       'changement de produit d''un segment : ses chiffres passent à l''autre produit');
    PERFORM essai.egal((SELECT count(*) FROM dbo.sechage WHERE dossier_id = d)::text, '3', 'un enregistrement par séchoir et produit');
END $$;

-- Unstacking and kiln exits.
DO $$
DECLARE
    d integer;
    g uuid := gen_random_uuid();
    r record;
    s integer;
    v_liste text;
    c record;
BEGIN
    PERFORM essai.en('chef');
    d := essai.dossier('2026-10-31', 'A');
    SELECT string_agg(concat_ws('|', x.produit, x.nb_palettes, x.nb_palettes_recycler, x.palettes_transferees,
                                x.nb_briques, x.ref_pieces_par_palette), ';' ORDER BY x.id) INTO v_liste
      FROM dbo.P_Enregistrer_Depilage(d, 1, 1, 40, 3) x;
    PERFORM essai.egal(v_liste, 'B08|40|3|37|7040|176', 'dépilage 40 palettes dont 3 à recycler');
    SELECT string_agg(concat_ws('|', x.produit, x.nb_palettes, x.nb_palettes_recycler, x.palettes_transferees, x.nb_briques), ';' ORDER BY x.id)
      INTO v_liste FROM dbo.P_Enregistrer_Depilage(d, 1, 2, 10, NULL) x;
    PERFORM essai.egal(v_liste, 'B08|40|3|37|7040;B12|10|0|10|920', 'toutes les lignes de la ligne de dépilage, recycler absent = 0');
    SELECT string_agg(concat_ws('|', x.produit, x.nb_palettes, x.nb_palettes_recycler, x.palettes_transferees, x.nb_briques), ';' ORDER BY x.id)
      INTO v_liste FROM dbo.P_Enregistrer_Depilage(d, 1, 1, 40, 40) x;
    PERFORM essai.egal(v_liste, 'B08|40|40|0|7040;B12|10|0|10|920', 'mise à jour sur place, 40 sur 40 à recycler');
    PERFORM essai.egal((SELECT concat_ws('|', modifie_par = essai.id('chef'), modifie_le IS NOT NULL) FROM dbo.depilage
                         WHERE dossier_id = d AND ligne = 1 AND produit_id = 1), 't|t', 'modification tamponnée');

    -- Kiln exits: bricks and tonnes from the reference; a repeated sending of the same
    -- operation returns the first exit, even once the file is locked; the id of another
    -- operation, or of an exit cancelled since, is refused.
    SELECT * INTO r FROM dbo.P_Ajouter_Sortie_Four(d, 1, 1, 20, g);
    PERFORM essai.egal(concat_ws('|', r.four, r.produit, r.nb_wagons, r.nb_briques, r.tonnage, r.ref_briques_par_wagon,
                                 r.ref_tonnage_wagon, r.annule, r.statut),
                       '1|B08|20|138240|552.960|6912|27.648|f|DRAFT', '20 wagons de B08');
    s := r.id;
    PERFORM essai.egal((SELECT concat_ws('|', x.id = s, x.nb_wagons) FROM dbo.P_Ajouter_Sortie_Four(d, 1, 1, 20, g) x), 't|20',
                       'même opération renvoyée : même sortie');
    FOR c IN SELECT * FROM (VALUES (format('%s, 2, 1, 20', d)), (format('%s, 1, 2, 20', d)), (format('%s, 1, 1, 21', d)),
                                   (format('%s, 1, 1, 20', essai.dossier('2026-11-01', 'A')))) AS t (valeurs) LOOP
        PERFORM essai.erreur(format('SELECT * FROM dbo.P_Ajouter_Sortie_Four(%s, %L)', c.valeurs, g), '50004',
                             'Cet identifiant d''opération a déjà servi à une autre saisie : renvoyez-la sous un nouvel identifiant.',
                             'identifiant d''une autre opération : ' || c.valeurs);
    END LOOP;
    PERFORM essai.egal((SELECT count(*) FROM dbo.sorties_fours WHERE op_guid = g)::text, '1', 'une seule sortie');
    PERFORM essai.egal((SELECT count(*) FROM dbo.journal_audit WHERE table_nom = 'sorties_fours' AND enregistrement_id = s::text)::text,
                       '1', 'une seule ligne de journal pour l''envoi répété');
    SELECT * INTO r FROM dbo.P_Modifier_Sortie_Four(s, 2, 10);
    PERFORM essai.egal(concat_ws('|', r.produit, r.nb_wagons, r.nb_briques, r.tonnage, r.ref_briques_par_wagon, r.ref_tonnage_wagon,
                                 r.modifie_par_nom),
                       'B12|10|46080|230.400|4608|23.040|Compte chef', 'sortie modifiée avec la référence du nouveau produit');
    PERFORM essai.erreur(format('SELECT * FROM dbo.P_Modifier_Sortie_Four(%s, 99, 10)', s), '50004',
                         'Produit introuvable (identifiant 99).', 'produit inconnu');
    PERFORM dbo.P_Annuler_Sortie_Four(s, 'x');
    PERFORM essai.erreur(format('SELECT dbo.P_Annuler_Sortie_Four(%s, ''encore'')', s), '50004',
                         'Sortie introuvable ou déjà annulée.', 'sortie déjà annulée');
    PERFORM essai.erreur(format('SELECT * FROM dbo.P_Modifier_Sortie_Four(%s, 1, 3)', s), '50004',
                         'Sortie introuvable ou annulée.', 'modifier une sortie annulée');
    PERFORM essai.egal((SELECT concat_ws('|', annule, motif_annulation) FROM dbo.V_Sorties_Fours WHERE id = s), 't|x',
                       'la sortie annulée reste listée');

    PERFORM essai.erreur(format('SELECT * FROM dbo.P_Ajouter_Sortie_Four(%s, 1, 2, 10, %L)', d, g), '50004',
                         'Cette opération a été enregistrée puis annulée : saisissez-la de nouveau.', 'envoi répété d''une sortie annulée');

    g := gen_random_uuid();
    s := (SELECT x.id FROM dbo.P_Ajouter_Sortie_Four(d, 2, 2, 5, g) x);
    PERFORM essai.saisir_obligatoire(d);
    PERFORM essai.amener_a(d, 'SUBMITTED');
    PERFORM essai.egal((SELECT x.id::text FROM dbo.P_Ajouter_Sortie_Four(d, 2, 2, 5, g) x), s::text,
                       'envoi répété répondu sur un dossier verrouillé');
END $$;

-- A new reference version changes no figure already recorded; entries of later dates use it.
DO $$
DECLARE
    d1 integer;
    d2 integer;
BEGIN
    PERFORM essai.en('chef');
    d1 := essai.dossier('2026-11-20', 'M');
    PERFORM dbo.P_Enregistrer_Fabrication(d1, 1, 1, 150, 20000, 32, 100, 60);
    INSERT INTO dbo.references_production (produit_id, date_effet, pieces_par_coupe, pieces_par_claie, pieces_par_butee,
                                           pieces_par_palette, briques_par_wagon, piles_par_wagon, poids_brique_kg, motif)
    VALUES (1, '2026-11-21', 30, 90, 45, 170, 7000, 3, 4.000, 'Nouvelle filière');
    d2 := essai.dossier('2026-11-21', 'M');
    PERFORM dbo.P_Enregistrer_Fabrication(d2, 1, 1, 150, 20000, 32, 100, 60);
    PERFORM dbo.P_Enregistrer_Fabrication(d1, 2, 2, 150, 20000, 32, 100, 60);
    PERFORM essai.egal((SELECT string_agg(concat_ws('|', f.ref_pieces_par_coupe, f.q_theorique, f.q_chargee), ';' ORDER BY f.dossier_id)
                          FROM dbo.fabrication f WHERE f.dossier_id IN (d1, d2) AND f.ligne = 1),
                       '32|3200|3072;30|3000|2880', 'chaque dossier calculé avec la référence de sa date');
    PERFORM essai.egal((SELECT nb_briques FROM dbo.P_Ajouter_Sortie_Four(d2, 1, 1, 2, gen_random_uuid()))::text, '14000',
                       'sortie four avec la nouvelle référence');
END $$;
