-- Initial data of a freshly installed database (administrator password "admin").
--   psql -X -v ON_ERROR_STOP=1 -d <database> -f test_donnees_initiales.sql
\set ON_ERROR_STOP 1
\ir outils/assertions.sql

-- Compares a table's rows with the expected rows, both ways, and names the differences.
CREATE OR REPLACE FUNCTION essai.memes_lignes(obtenu text, attendu text, quoi text)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    v_manque text;
    v_trop text;
BEGIN
    EXECUTE format('SELECT string_agg(x::text, '' ; '') FROM ((%s) EXCEPT ALL (%s)) x', attendu, obtenu) INTO v_manque;
    EXECUTE format('SELECT string_agg(x::text, '' ; '') FROM ((%s) EXCEPT ALL (%s)) x', obtenu, attendu) INTO v_trop;
    IF v_manque IS NOT NULL OR v_trop IS NOT NULL THEN
        RAISE EXCEPTION 'ÉCHEC : % -- manquent : % -- en trop : %', quoi, v_manque, v_trop;
    END IF;
END $$;

DO $$
BEGIN
    PERFORM essai.memes_lignes(
        $q$SELECT cle::text, valeur::text, description::text FROM dbo.parametres WHERE cle <> 'ADRESSE'$q$,
        $q$VALUES ('SOCIETE', 'EURL ORMIZAN', 'Raison sociale'),
                  ('DATE_DEBUT_STOCKS', to_char(localtimestamp, 'YYYY-MM-DD'), 'Début du suivi des stocks (AAAA-MM-JJ) : flux antérieurs ignorés'),
                  ('VERSION_BASE', '13', 'Version du schéma de la base')$q$, 'paramètres');
    PERFORM essai.egal((SELECT description FROM dbo.parametres WHERE cle = 'ADRESSE'), 'Adresse', 'paramètre ADRESSE');

    PERFORM essai.memes_lignes($q$SELECT id, code::text, libelle::text FROM dbo.roles$q$,
        $q$VALUES (1, 'ADMIN', 'Administrateur'), (2, 'OPERATEUR_FOUR', 'Opérateur des fours'),
                  (3, 'CHEF_POSTE', 'Chef de poste'), (4, 'DIRECTION', 'Direction')$q$, 'rôles');

    PERFORM essai.memes_lignes(
        $q$SELECT d.code::text, d.libelle::text, d.module::text, d.ordre,
                  (SELECT string_agg(rd.role_id::text, ',' ORDER BY rd.role_id) FROM dbo.role_droits rd WHERE rd.droit_code = d.code)
           FROM dbo.droits d$q$,
        $q$VALUES
            ('SAISIE_FABRICATION', 'Saisie fabrication (lignes 1 et 2)', 'Saisie', 10, '3'),
            ('SAISIE_SECHAGE', 'Saisie séchage (séchoirs 1 et 2)', 'Saisie', 11, '3'),
            ('SAISIE_DEPILAGE', 'Saisie dépilage', 'Saisie', 12, '3'),
            ('SAISIE_FOURS', 'Saisie des sorties des fours', 'Saisie', 13, '2,3'),
            ('VALIDATION_CHEF', 'Contrôle, validation et transmission (chef de poste)', 'Validation', 20, '3'),
            ('VALIDATION_DIRECTION', 'Validation définitive / retour pour correction', 'Validation', 21, '4'),
            ('REOUVERTURE', 'Réouverture d''un dossier validé', 'Validation', 22, '4'),
            ('CONSULTATION_DOSSIERS', 'Consultation des dossiers et historiques', 'Consultation', 30, '1,3,4'),
            ('TABLEAU_BORD', 'Tableau de bord de direction', 'Consultation', 31, '4'),
            ('EXPORT', 'Export Excel / PDF', 'Consultation', 32, '4'),
            ('CONSULTATION_AUDIT', 'Consultation du journal d''activité', 'Administration', 40, '1,4'),
            ('ADMIN_UTILISATEURS', 'Gestion des utilisateurs et des droits', 'Administration', 41, '1'),
            ('ADMIN_REFERENCES', 'Gestion des produits et des références de calcul', 'Administration', 42, '1'),
            ('ADMIN_PLANNING', 'Paramétrage des équipes et des rotations', 'Administration', 43, '1'),
            ('ADMIN_EQUIPEMENTS', 'Paramétrage des équipements', 'Administration', 44, '1'),
            ('ADMIN_PARAMETRES', 'Paramètres techniques', 'Administration', 45, '1'),
            ('MODELES_IMPRESSION', 'Modification des modèles d''impression (rapports)', 'Administration', 46, '1,4'),
            ('SAISIE_STOCKS', 'Stocks : saisie de 06h00, sorties 2e choix, recyclages', 'Stocks', 50, '3'),
            ('SAISIE_EXPEDITION', 'Expédition : chargements des camions', 'Stocks', 51, '3'),
            ('CONSULTATION_STOCKS', 'Consultation des stocks, expéditions et écarts', 'Stocks', 52, '3,4')$q$,
        'droits et rôles qui les détiennent');

    PERFORM essai.memes_lignes($q$SELECT code::text, libelle::text, signification::text, modifiable, ordre FROM dbo.statuts_dossier$q$,
        $q$VALUES
            ('DRAFT', 'Brouillon / En cours', 'Saisie en cours', true, 1),
            ('READY', 'À contrôler', 'Sections enregistrées, dossier prêt à être contrôlé', true, 2),
            ('CHEF_VALIDATED', 'Validé par le chef de poste', 'Contrôle du chef terminé', true, 3),
            ('SUBMITTED', 'Transmis à la Direction', 'Dossier en attente de validation finale', false, 4),
            ('RETURNED', 'Retourné pour correction', 'Dossier retourné avec commentaire', true, 5),
            ('VALIDATED_DIRECTION', 'Validé par la Direction', 'Dossier officiellement validé', false, 6),
            ('REOPENED', 'Réouvert', 'Dossier déverrouillé après autorisation', true, 7)$q$, 'statuts');

    PERFORM essai.memes_lignes($q$SELECT id, code::text, nom::text, chef_equipe::text, actif FROM dbo.equipes$q$,
        $q$VALUES (1, 'A', 'Équipe A', NULL, true), (2, 'B', 'Équipe B', NULL, true),
                  (3, 'C', 'Équipe C', NULL, true), (4, 'D', 'Équipe D', NULL, true)$q$, 'équipes');

    PERFORM essai.memes_lignes($q$SELECT id, code::text, libelle::text, heure_debut, heure_fin, ordre FROM dbo.postes$q$,
        $q$VALUES (1, 'M', 'Matin', time '06:00', time '14:00', 1), (2, 'A', 'Après-midi', time '14:00', time '22:00', 2),
                  (3, 'N', 'Nuit', time '22:00', time '06:00', 3)$q$, 'postes');

    PERFORM essai.memes_lignes($q$SELECT id, date_effet, date_reference, duree_jours, motif::text, cree_par FROM dbo.calendriers_rotation$q$,
        $q$VALUES (1, date '2000-01-01', date '2026-10-28', 2, 'Calendrier initial', NULL::int)$q$, 'calendrier initial');

    PERFORM essai.memes_lignes($q$SELECT calendrier_id, code::text, ordre, equipe_matin, equipe_apres_midi, equipe_nuit, equipe_repos FROM dbo.rotations$q$,
        $q$VALUES (1, 'R1', 1, 3, 1, 2, 4), (1, 'R2', 2, 4, 3, 1, 2), (1, 'R3', 3, 2, 4, 3, 1), (1, 'R4', 4, 1, 2, 4, 3)$q$, 'rotations');

    PERFORM essai.memes_lignes($q$SELECT id, code::text, designation::text, actif FROM dbo.produits$q$,
        $q$VALUES (1, 'B08', 'Brique B08', true), (2, 'B12', 'Brique B12', true)$q$, 'produits');

    PERFORM essai.memes_lignes($q$SELECT id, type::text, numero, libelle::text, ligne_associee, actif FROM dbo.equipements$q$,
        $q$VALUES (1, 'LIGNE', 1::smallint, 'Ligne de fabrication 1', NULL::smallint, true),
                  (2, 'LIGNE', 2, 'Ligne de fabrication 2', NULL, true),
                  (3, 'SECHOIR', 1, 'Séchoir 1', 1, true), (4, 'SECHOIR', 2, 'Séchoir 2', 2, true),
                  (5, 'FOUR', 1, 'Four tunnel 1', NULL, true), (6, 'FOUR', 2, 'Four tunnel 2', NULL, true),
                  (7, 'DEPILAGE', 1, 'Ligne de dépilage 1', NULL, true), (8, 'DEPILAGE', 2, 'Ligne de dépilage 2', NULL, true)$q$,
        'équipements');

    PERFORM essai.memes_lignes(
        $q$SELECT p.code::text, r.date_effet, r.pieces_par_coupe, r.pieces_par_claie, r.pieces_par_butee, r.pieces_par_palette,
                  r.briques_par_wagon, r.piles_par_wagon, r.poids_brique_kg, r.tonnage_wagon, r.motif::text, r.cree_par
           FROM dbo.references_production r JOIN dbo.produits p ON p.id = r.produit_id$q$,
        $q$VALUES ('B08', date '2020-01-01', 32, 96, 48, 176, 6912, 3, 4.000, 27.648, 'Référence initiale', NULL::int),
                  ('B12', date '2020-01-01', 24, 72, 32, 92, 4608, 3, 5.000, 23.040, 'Référence initiale', NULL)$q$,
        'références de calcul');

    PERFORM essai.memes_lignes($q$SELECT login::text, nom_complet::text, role_id, actif, doit_changer_mdp FROM dbo.utilisateurs$q$,
        $q$VALUES ('admin', 'Administrateur', 1, true, true)$q$, 'compte initial');
    PERFORM essai.verifier((SELECT dbo.F_Mdp_Est_Hache(mot_de_passe) AND dbo.F_Mdp_Valide(mot_de_passe, 'admin')
                              FROM dbo.utilisateurs WHERE login = 'admin'), 'mot de passe initial haché');

    -- Shift context of the initial calendar.
    PERFORM essai.egal((SELECT rotation_code || poste_code || equipe_code FROM dbo.F_Contexte_Poste('2026-10-28 10:00')), 'R1MC', '28/10 10:00');
    PERFORM essai.egal((SELECT rotation_code || poste_code || equipe_code FROM dbo.F_Contexte_Poste('2026-10-30 23:30')), 'R2NA', '30/10 23:30');

    -- The explicit id of calendar 1 does not block the next calendar.
    PERFORM essai.connecter('admin', 'admin');
    PERFORM essai.egal((SELECT id::text FROM dbo.P_Admin_Nouveau_Calendrier(dbo.F_Maintenant()::date + 30,
                                                                           dbo.F_Maintenant()::date + 30, 2, 'Essai identité')), '2',
        'identité des calendriers après le calendrier 1');
END $$;

-- The administrator logs in with the installation's password and must change it.
CALL dbo.P_Connexion('admin', 'admin', NULL, NULL, NULL, NULL, NULL, NULL, NULL) \gset c_
SELECT essai.egal(:'c_doit_changer_mdp', 't', 'admin : mot de passe à changer');
\echo 'test_donnees_initiales : réussi'
