-- A version-1 database (built by base_v1.sql) after the client's upgrade: the version-2
-- script, the creation script's object section, then VERSION_BASE = 6.
--   psql -X -v ON_ERROR_STOP=1 -d <upgraded database> -f test_maj_v2.sql
\set ON_ERROR_STOP 1
\ir ../outils/assertions.sql

DO $$
DECLARE
    a essai.attendu_v1;
BEGIN
    SELECT * INTO a FROM essai.attendu_v1;
    PERFORM essai.egal((SELECT valeur FROM dbo.parametres WHERE cle = 'VERSION_BASE'), '13', 'version du schéma');

    -- Rotation calendar 1 takes over the version-1 settings, which disappear.
    PERFORM essai.egal((SELECT concat_ws('|', id, date_effet, date_reference, duree_jours, motif, coalesce(cree_par::text, '-'))
                          FROM dbo.calendriers_rotation),
                       concat_ws('|', 1, '2000-01-01', a.date_reference, a.duree_jours, 'Calendrier initial (repris de la version 1)', '-'),
                       'calendrier 1 (' || a.scenario || ')');
    PERFORM essai.verifier(NOT EXISTS (SELECT 1 FROM dbo.parametres WHERE cle IN ('DATE_REF_ROTATION', 'DUREE_ROTATION_JOURS')),
        'anciens paramètres de rotation supprimés');
    PERFORM essai.egal((SELECT string_agg(concat_ws(',', calendrier_id, code, ordre, equipe_matin, equipe_apres_midi, equipe_nuit, equipe_repos), ';' ORDER BY ordre)
                          FROM dbo.rotations), '1,R1,1,3,1,2,4;1,R2,2,4,3,1,2;1,R3,3,2,4,3,1;1,R4,4,1,2,4,3', 'rotations rattachées au calendrier 1');
    PERFORM essai.egal((SELECT rotation_code FROM dbo.F_Planning_Jour(a.date_reference)), 'R1', 'R1 à la date de référence');
    PERFORM essai.egal((SELECT rotation_code FROM dbo.F_Planning_Jour(a.date_reference + a.duree_jours - 1)), 'R1', 'R1 dure la durée reprise');
    PERFORM essai.egal((SELECT rotation_code FROM dbo.F_Planning_Jour(a.date_reference + a.duree_jours)), 'R2', 'puis R2');

    -- Moulding segments.
    PERFORM essai.egal((SELECT string_agg(concat_ws(',', dossier_id, ligne, ordre, coalesce(heure_changement::text, '-'), annule,
                                                    coalesce(motif_annulation, '-')), ';' ORDER BY id) FROM dbo.fabrication),
                       '1,1,1,-,f,-;1,2,1,-,f,-;2,1,1,-,f,-', 'lignes de fabrication devenues segment 1');
    INSERT INTO dbo.fabrication (dossier_id, ligne, ordre, heure_changement, produit_id, nb_piles, compteur_mouleuse_sec, nb_claies_chargees,
            compteur_coupeur, compteur_butee, reference_id, ref_pieces_par_coupe, ref_pieces_par_claie, q_theorique, q_chargee, saisi_par)
    VALUES (2, 1, 2, '10:30', 1, 1, 100, 1, 1, 1, 1, 32, 96, 32, 96, 2);
    PERFORM essai.contrainte($q$INSERT INTO dbo.fabrication (dossier_id, ligne, produit_id, nb_piles, compteur_mouleuse_sec, nb_claies_chargees,
            compteur_coupeur, compteur_butee, reference_id, ref_pieces_par_coupe, ref_pieces_par_claie, q_theorique, q_chargee, saisi_par)
            VALUES (2, 1, 1, 1, 100, 1, 1, 1, 1, 32, 96, 32, 96, 2)$q$, 'UQ_fabrication', 'un segment par ordre');
    PERFORM essai.contrainte($q$INSERT INTO dbo.fabrication (dossier_id, ligne, ordre, produit_id, nb_piles, compteur_mouleuse_sec, nb_claies_chargees,
            compteur_coupeur, compteur_butee, reference_id, ref_pieces_par_coupe, ref_pieces_par_claie, q_theorique, q_chargee, saisi_par)
            VALUES (2, 2, 0, 1, 1, 100, 1, 1, 1, 1, 32, 96, 32, 96, 2)$q$, 'CK_fabrication_ordre', 'ordre à partir de 1');

    -- Drying: racks loaded from the moulding of the same file, line and product.
    PERFORM essai.egal((SELECT string_agg(concat_ws(',', dossier_id, sechoir, produit_id, coalesce(nb_claies_chargees::text, '-')), ';' ORDER BY id)
                          FROM dbo.sechage), '1,1,1,50;1,2,2,-;2,1,2,30', 'claies chargées reprises de la fabrication');
    INSERT INTO dbo.sechage (dossier_id, sechoir, produit_id, nb_claies_dechargees, reference_id, ref_pieces_par_claie,
            ref_pieces_par_butee, q_sortie_sechoir, saisi_par) VALUES (2, 1, 1, 0, 1, 96, 32, 0, 2);

    -- Unstacking.
    PERFORM essai.egal((SELECT concat_ws(',', nb_palettes, nb_palettes_recycler, palettes_transferees) FROM dbo.depilage),
        '40,0,40', 'dépilage : rien à recycler, tout transféré');
    -- (the only unstacking row belongs to the transmitted, locked file: the bound is
    -- checked on the catalogue; its definition is compared with a new database's later)
    PERFORM essai.verifier(EXISTS (SELECT 1 FROM pg_constraint WHERE conrelid = 'dbo.depilage'::regclass
                                     AND conname = 'ck_depilage_recycler_max'), 'recyclage borné');

    -- Statuses: new codes everywhere; the transmitted file stays locked.
    PERFORM essai.egal((SELECT string_agg(code, ',' ORDER BY ordre) FROM dbo.statuts_dossier),
        'DRAFT,READY,CHEF_VALIDATED,SUBMITTED,RETURNED,VALIDATED_DIRECTION,REOPENED', 'statuts');
    PERFORM essai.egal((SELECT string_agg(d.id || ':' || d.statut || ':' || s.modifiable, ',' ORDER BY d.id)
                          FROM dbo.dossiers_production d JOIN dbo.statuts_dossier s ON s.code = d.statut),
        '1:SUBMITTED:false,2:DRAFT:true', 'dossier transmis devenu SUBMITTED, verrouillé');
    PERFORM essai.egal((SELECT string_agg(concat_ws(',', dossier_id, action, coalesce(ancien_statut, '-'), nouveau_statut), ';' ORDER BY id)
                          FROM dbo.validations),
        '1,CREATION,-,DRAFT;1,AUTO,DRAFT,READY;1,VALIDATION_CHEF,READY,CHEF_VALIDATED;1,TRANSMISSION,CHEF_VALIDATED,SUBMITTED;2,CREATION,-,DRAFT',
        'historique avec les nouveaux codes');
    INSERT INTO dbo.dossiers_production (date_operationnelle, poste_id, equipe_id, rotation_code) VALUES ('2026-10-28', 3, 2, 'R1');
    PERFORM essai.egal((SELECT id || ':' || statut FROM dbo.dossiers_production WHERE poste_id = 3), '3:DRAFT',
        'nouveau dossier : identité suivante, statut DRAFT par défaut');

    -- Stock rights and the first day of stock tracking.
    PERFORM essai.egal((SELECT string_agg(rd.droit_code || ':' || r.code, ',' ORDER BY rd.droit_code, r.code)
                          FROM dbo.role_droits rd JOIN dbo.roles r ON r.id = rd.role_id
                         WHERE rd.droit_code IN ('SAISIE_STOCKS', 'SAISIE_EXPEDITION', 'CONSULTATION_STOCKS')),
        'CONSULTATION_STOCKS:CHEF_POSTE,CONSULTATION_STOCKS:DIRECTION,SAISIE_EXPEDITION:CHEF_POSTE,SAISIE_STOCKS:CHEF_POSTE',
        'droits des stocks accordés par code de rôle');
    PERFORM essai.egal((SELECT valeur FROM dbo.parametres WHERE cle = 'DATE_DEBUT_STOCKS'), to_char(localtimestamp, 'YYYY-MM-DD'),
        'début du suivi des stocks = jour de la mise à jour');

    -- The triggers of the migrated tables and of the accounts are on again.
    PERFORM essai.egal((SELECT string_agg(tgname || ':' || tgenabled::text, ',' ORDER BY tgname) FROM pg_trigger
                         WHERE tgname LIKE 'tr\_v1\_%'), 'tr_v1_dossiers:O,tr_v1_sechage:O,tr_v1_utilisateurs:O,tr_v1_validations:O', 'déclencheurs réactivés');

    -- Clear-text passwords were hashed by the object section, without the account triggers.
    PERFORM essai.verifier((SELECT bool_and(dbo.F_Mdp_Est_Hache(mot_de_passe)) FROM dbo.utilisateurs), 'mots de passe hachés');
    PERFORM essai.verifier((SELECT dbo.F_Mdp_Valide(mot_de_passe, 'Chef2024!') AND NOT dbo.F_Mdp_Valide(mot_de_passe, 'chef2024!')
                              FROM dbo.utilisateurs WHERE login = 'chef'), 'ancien mot de passe toujours valable, casse comprise');
    PERFORM essai.egal(essai.connecter('direction', 'Dir-2024')::text, '3', 'connexion avec l''ancien mot de passe');
    PERFORM essai.verifier(NOT EXISTS (SELECT 1 FROM dbo.journal_audit WHERE table_nom = 'utilisateurs' AND action = 'UPDATE'),
        'conversion des mots de passe non journalisée');

    -- The journal keeps its rows and gains its readable-text column.
    PERFORM essai.egal((SELECT count(*) FROM information_schema.columns WHERE table_schema = 'dbo' AND table_name = 'journal_audit'
                          AND column_name = 'modifications')::text, '1', 'colonne modifications ajoutée');
    PERFORM essai.verifier(EXISTS (SELECT 1 FROM dbo.journal_audit WHERE poste_travail = 'POSTE1' AND action = 'CONNEXION'),
        'journal conservé');

    -- A new calendar takes the next identity.
    PERFORM essai.connecter('admin', 'admin');
    PERFORM essai.egal((SELECT id::text FROM dbo.P_Admin_Nouveau_Calendrier('2026-10-29', '2026-10-29', 2, 'Après mise à jour')), '2',
        'nouveau calendrier après le calendrier 1 repris');
END $$;
\echo 'test_maj_v2 : réussi'
