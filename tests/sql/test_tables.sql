-- Constraints and computed columns of the tables, on a freshly installed database.
--   psql -X -v ON_ERROR_STOP=1 -d <database> -f test_tables.sql
\set ON_ERROR_STOP 1
\ir outils/assertions.sql

-- A production file with one row in each entry table, and one stock movement of each kind.
INSERT INTO dbo.dossiers_production (id, date_operationnelle, poste_id, equipe_id, rotation_code)
OVERRIDING SYSTEM VALUE VALUES (100, '2026-11-02', 1, 2, 'R3');
INSERT INTO dbo.fabrication (dossier_id, ligne, produit_id, nb_piles, compteur_mouleuse_sec, nb_claies_chargees,
        compteur_coupeur, compteur_butee, reference_id, ref_pieces_par_coupe, ref_pieces_par_claie, q_theorique, q_chargee, saisi_par)
VALUES (100, 1, 1, 10, 28800, 50, 150, 100, 1, 32, 96, 4800, 4800, 1);
INSERT INTO dbo.sechage (dossier_id, sechoir, produit_id, nb_claies_dechargees, reference_id, ref_pieces_par_claie,
        ref_pieces_par_butee, q_sortie_sechoir, saisi_par)
VALUES (100, 2, 1, 40, 1, 96, 48, 3840, 1);
INSERT INTO dbo.depilage (dossier_id, ligne, produit_id, nb_palettes, nb_palettes_recycler, reference_id, ref_pieces_par_palette, nb_briques, saisi_par)
VALUES (100, 1, 1, 40, 3, 1, 176, 7040, 1);
INSERT INTO dbo.sorties_fours (dossier_id, four, produit_id, nb_wagons, reference_id, ref_briques_par_wagon, ref_tonnage_wagon,
        nb_briques, tonnage, op_guid, saisi_par)
VALUES (100, 1, 1, 2, 1, 6912, 27.648, 13824, 55.296, '00000000-0000-4000-8000-000000000001', 1);
INSERT INTO dbo.expeditions (date_heure, date_operationnelle, produit_id, nb_palettes, op_guid, saisi_par)
VALUES ('2026-11-02 08:00', '2026-11-02', 1, 5, '00000000-0000-4000-8000-000000000002', 1);
INSERT INTO dbo.sorties_deuxieme_choix (date_heure, date_operationnelle, produit_id, nb_palettes, destination, op_guid, saisi_par)
VALUES ('2026-11-02 08:00', '2026-11-02', 1, 5, 'Client', '00000000-0000-4000-8000-000000000003', 1);
INSERT INTO dbo.recyclages (date_heure, date_operationnelle, produit_id, nb_palettes, reference, op_guid, saisi_par)
VALUES ('2026-11-02 08:00', '2026-11-02', 1, 5, 'R-1', '00000000-0000-4000-8000-000000000004', 1);
INSERT INTO dbo.stock_journees (date_operationnelle, produit_id, saisi_par) VALUES ('2026-11-02', 1, 1);

-- Computed columns and defaults.
DO $$
BEGIN
    PERFORM essai.egal((SELECT heures_mouleuse::text || '|' || ordre || '|' || annule FROM dbo.fabrication WHERE dossier_id = 100),
        '8.0000|1|false', 'heures de moulage de 28800 s, segment 1 non annulé');
    PERFORM essai.egal((SELECT palettes_transferees::text FROM dbo.depilage WHERE dossier_id = 100), '37', 'palettes transférées 40 - 3');
    PERFORM essai.egal((SELECT ligne::text FROM dbo.sechage WHERE dossier_id = 100), '2', 'ligne du séchoir 2');
    PERFORM essai.egal((SELECT statut || '|' || nb_reouvertures FROM dbo.dossiers_production WHERE id = 100), 'DRAFT|0', 'nouveau dossier');
    PERFORM essai.egal((SELECT concat_ws('|', nb_declasses_2c, nb_casses, prec_conforme, theo_conforme, cumul_casses, inv_conforme, ecart_conforme)
                          FROM dbo.stock_journees WHERE produit_id = 1), '0|0|0|0|0', 'journée de stock par défaut');
END $$;
INSERT INTO dbo.references_production (produit_id, date_effet, pieces_par_coupe, pieces_par_claie, pieces_par_butee,
        pieces_par_palette, briques_par_wagon, piles_par_wagon, poids_brique_kg, motif)
VALUES (2, '2026-12-01', 24, 72, 32, 92, 4608, 3, 5.125, 'Essai');
SELECT essai.egal(tonnage_wagon::text, '23.616', 'tonnage par wagon 4608 x 5.125 kg') FROM dbo.references_production
 WHERE produit_id = 2 AND date_effet = '2026-12-01';

-- Every refusal names its constraint (the upgrade and the client rely on these names).
DO $$
DECLARE
    c record;
    ref text := $r$INSERT INTO dbo.references_production (produit_id, date_effet, pieces_par_coupe, pieces_par_claie,
        pieces_par_butee, pieces_par_palette, briques_par_wagon, piles_par_wagon, poids_brique_kg) VALUES (1, '2030-01-01', %s)$r$;
    fab text := $r$INSERT INTO dbo.fabrication (dossier_id, ligne, ordre, produit_id, nb_piles, compteur_mouleuse_sec, nb_claies_chargees,
        compteur_coupeur, compteur_butee, reference_id, ref_pieces_par_coupe, ref_pieces_par_claie, q_theorique, q_chargee, saisi_par)
        VALUES (100, %s, %s, 1, 0, 0, 0, 0, 0, 1, 32, 96, 0, 0, 1)$r$;
    dep text := $r$INSERT INTO dbo.depilage (dossier_id, ligne, produit_id, nb_palettes, nb_palettes_recycler, reference_id,
        ref_pieces_par_palette, nb_briques, saisi_par) VALUES (100, 2, 1, %s, %s, 1, 176, 0, 1)$r$;
    sor text := $r$INSERT INTO dbo.sorties_fours (dossier_id, four, produit_id, nb_wagons, reference_id, ref_briques_par_wagon,
        ref_tonnage_wagon, nb_briques, tonnage, op_guid, saisi_par) VALUES (100, %s, 1, %s, 1, 6912, 27.648, 0, 0, %L, 1)$r$;
    mvt text := $r$INSERT INTO dbo.%s (date_heure, date_operationnelle, produit_id, nb_palettes, %s op_guid, saisi_par)
        VALUES ('2026-11-02 09:00', '2026-11-02', 1, %s, %s %L, 1)$r$;
    g1 text := '00000000-0000-4000-8000-000000000001';
    g9 text := '00000000-0000-4000-8000-000000000009';
BEGIN
    FOR c IN SELECT * FROM (VALUES
        -- reference and security tables
        ($q$INSERT INTO dbo.rotations VALUES (1, 'R5', 5, 1, 1, 2, 3)$q$, 'CK_rotations_distinctes'),
        ($q$INSERT INTO dbo.rotations VALUES (1, 'R5', 5, 1, 2, 3, 3)$q$, 'CK_rotations_distinctes'),
        ($q$INSERT INTO dbo.rotations VALUES (1, 'r1', 5, 1, 2, 3, 4)$q$, 'PK_rotations'),
        ($q$INSERT INTO dbo.rotations VALUES (1, 'R5', 1, 1, 2, 3, 4)$q$, 'UQ_rotations_ordre'),
        ($q$INSERT INTO dbo.rotations VALUES (9, 'R1', 1, 1, 2, 3, 4)$q$, 'FK_rotations_calendrier'),
        ($q$INSERT INTO dbo.calendriers_rotation (date_effet, date_reference, duree_jours, motif) VALUES ('2000-01-01', '2026-01-01', 2, 'x')$q$, 'UQ_calendriers_effet'),
        ($q$INSERT INTO dbo.calendriers_rotation (date_effet, date_reference, duree_jours, motif) VALUES ('2030-01-01', '2026-01-01', 0, 'x')$q$, 'calendriers_rotation_duree_jours_check'),
        ($q$INSERT INTO dbo.references_production (produit_id, date_effet, pieces_par_coupe, pieces_par_claie, pieces_par_butee,
            pieces_par_palette, briques_par_wagon, piles_par_wagon, poids_brique_kg) VALUES (1, '2020-01-01', 1, 1, 1, 1, 1, 1, 1)$q$, 'UQ_references'),
        (format(ref, '0, 1, 1, 1, 1, 1, 1'), 'references_production_pieces_par_coupe_check'),
        (format(ref, '1, 0, 1, 1, 1, 1, 1'), 'references_production_pieces_par_claie_check'),
        (format(ref, '1, 1, 0, 1, 1, 1, 1'), 'references_production_pieces_par_butee_check'),
        (format(ref, '1, 1, 1, 0, 1, 1, 1'), 'references_production_pieces_par_palette_check'),
        (format(ref, '1, 1, 1, 1, 0, 1, 1'), 'references_production_briques_par_wagon_check'),
        (format(ref, '1, 1, 1, 1, 1, 0, 1'), 'references_production_piles_par_wagon_check'),
        (format(ref, '1, 1, 1, 1, 1, 1, 0'), 'references_production_poids_brique_kg_check'),
        ($q$INSERT INTO dbo.role_droits (role_id, droit_code) VALUES (1, 'ADMIN_UTILISATEURS')$q$, 'UQ_role_droits'),
        ($q$INSERT INTO dbo.role_droits (role_id, droit_code) VALUES (1, 'admin_utilisateurs')$q$, 'UQ_role_droits'),
        ($q$INSERT INTO dbo.role_droits (role_id, droit_code) VALUES (9, 'EXPORT')$q$, 'FK_role_droits_role'),
        ($q$INSERT INTO dbo.equipements (id, type, numero, libelle) VALUES (9, 'PRESSE', 1, 'x')$q$, 'CK_equipements_type'),
        ($q$INSERT INTO dbo.equipements (id, type, numero, libelle) VALUES (9, 'FOUR', 1, 'x')$q$, 'UQ_equipements'),
        ($q$INSERT INTO dbo.equipements (id, type, numero, libelle) VALUES (9, 'four', 1, 'x')$q$, 'UQ_equipements'),
        ($q$INSERT INTO dbo.utilisateurs (login, nom_complet, role_id, mot_de_passe) VALUES ('ADMIN', 'x', 1, 'x')$q$, 'UQ_utilisateurs_login'),
        ($q$INSERT INTO dbo.utilisateurs (login, nom_complet, role_id, mot_de_passe) VALUES ('autre', 'x', 9, 'x')$q$, 'FK_utilisateurs_role'),
        ($q$INSERT INTO dbo.parametres (cle, valeur) VALUES ('version_base', '7')$q$, 'PK_parametres'),
        ($q$INSERT INTO dbo.produits (id, code, designation) VALUES (9, 'b08', 'x')$q$, 'UQ_produits_code'),
        ($q$INSERT INTO dbo.connexions (utilisateur_id) VALUES (99)$q$, 'FK_connexions_user'),
        -- production, stock and history tables
        ($q$INSERT INTO dbo.dossiers_production (date_operationnelle, poste_id, equipe_id, rotation_code) VALUES ('2026-11-02', 1, 1, 'R3')$q$, 'UQ_dossiers_date_poste'),
        ($q$INSERT INTO dbo.dossiers_production (date_operationnelle, poste_id, equipe_id, rotation_code, statut) VALUES ('2026-11-03', 1, 1, 'R3', 'EN_COURS')$q$, 'FK_dossiers_statut'),
        ($q$INSERT INTO dbo.dossiers_production (date_operationnelle, poste_id, equipe_id, rotation_code) VALUES ('2026-11-03', 9, 1, 'R3')$q$, 'FK_dossiers_poste'),
        ($q$INSERT INTO dbo.dossiers_production (date_operationnelle, poste_id, equipe_id, rotation_code) VALUES ('2026-11-03', 1, 9, 'R3')$q$, 'FK_dossiers_equipe'),
        (format(fab, 3, 1), 'fabrication_ligne_check'),
        (format(fab, 1, 0), 'CK_fabrication_ordre'),
        (format(fab, 1, 1), 'UQ_fabrication'),
        (replace(format(fab, 1, 2), '(100,', '(999,'), 'FK_fabrication_dossier'),
        ($q$INSERT INTO dbo.sechage (dossier_id, sechoir, produit_id, nb_claies_dechargees, reference_id, ref_pieces_par_claie,
            ref_pieces_par_butee, q_sortie_sechoir, saisi_par) VALUES (100, 3, 1, 0, 1, 96, 48, 0, 1)$q$, 'sechage_sechoir_check'),
        ($q$INSERT INTO dbo.sechage (dossier_id, sechoir, produit_id, nb_claies_dechargees, reference_id, ref_pieces_par_claie,
            ref_pieces_par_butee, q_sortie_sechoir, saisi_par) VALUES (100, 2, 1, 0, 1, 96, 48, 0, 1)$q$, 'UQ_sechage'),
        (format(dep, 3, 4), 'CK_depilage_recycler_max'),
        (format(dep, 3, -1), 'CK_depilage_recycler'),
        (replace(format(dep, 3, 0), '(100, 2,', '(100, 1,'), 'UQ_depilage'),
        (format(sor, 1, 0, g9), 'sorties_fours_nb_wagons_check'),
        (format(sor, 3, 1, g9), 'sorties_fours_four_check'),
        (format(sor, 2, 1, g1), 'UQ_sorties_guid'),
        (format(mvt, 'expeditions', '', 0, '', g9), 'expeditions_nb_palettes_check'),
        (format(mvt, 'expeditions', '', 1, '', '00000000-0000-4000-8000-000000000002'), 'UQ_expeditions_guid'),
        (format(mvt, 'sorties_deuxieme_choix', 'destination,', 1, '''Client'',', '00000000-0000-4000-8000-000000000003'), 'UQ_sorties_2c_guid'),
        (format(mvt, 'recyclages', 'reference,', 1, '''R-2'',', '00000000-0000-4000-8000-000000000004'), 'UQ_recyclages_guid'),
        ($q$INSERT INTO dbo.stock_journees (date_operationnelle, produit_id, saisi_par) VALUES ('2026-11-02', 1, 1)$q$, 'UQ_stock_journees'),
        ($q$INSERT INTO dbo.stock_journees (date_operationnelle, produit_id, inv_conforme, saisi_par) VALUES ('2026-11-03', 1, -1, 1)$q$, 'stock_journees_inv_conforme_check'),
        ($q$INSERT INTO dbo.commentaires (dossier_id, type, texte) VALUES (100, 'AUTRE', 'x')$q$, 'commentaires_type_check'),
        ($q$INSERT INTO dbo.validations (dossier_id, action, nouveau_statut) VALUES (999, 'CREATION', 'DRAFT')$q$, 'validations_dossier_id_fkey'))
        AS t (sql, contrainte)
    LOOP
        PERFORM essai.contrainte(c.sql, c.contrainte, c.contrainte || ' : ' || left(c.sql, 60));
    END LOOP;

    -- Accepted limits.
    PERFORM essai.verifier((SELECT count(*) FROM dbo.commentaires) = 0, 'pas encore de commentaire');
    INSERT INTO dbo.commentaires (dossier_id, type, texte) VALUES (100, 'OBSERVATION', 'x');
    EXECUTE format(dep, 3, 3);
    EXECUTE format(fab, 2, 2);
    PERFORM essai.egal((SELECT palettes_transferees::text FROM dbo.depilage WHERE dossier_id = 100 AND ligne = 2), '0',
        'tout à recycler : rien de transféré');
END $$;

-- Identifiers the other parts of the system rely on.
DO $$
BEGIN
    PERFORM essai.egal((SELECT string_agg(indexname, ',' ORDER BY indexname) FROM pg_indexes
                         WHERE schemaname = 'dbo' AND indexname IN ('ix_audit_date', 'ix_audit_dossier',
                               'ix_expeditions_jour', 'ix_sorties_dossier', 'ix_validations_dossier')),
        'ix_audit_date,ix_audit_dossier,ix_expeditions_jour,ix_sorties_dossier,ix_validations_dossier', 'index');
    PERFORM essai.egal((SELECT pg_get_indexdef('dbo.ix_sorties_dossier'::regclass)),
        'CREATE INDEX ix_sorties_dossier ON dbo.sorties_fours USING btree (dossier_id, four) INCLUDE (produit_id, nb_wagons, nb_briques, tonnage, annule)',
        'index des sorties des fours');
    PERFORM essai.verifier((SELECT bool_and(attcollation = 'dbo.ci'::regcollation)
                              FROM pg_attribute WHERE attrelid = 'dbo.utilisateurs'::regclass AND attname = 'login'),
        'identifiants comparés sans égard à la casse');
END $$;
\echo 'test_tables : réussi'
