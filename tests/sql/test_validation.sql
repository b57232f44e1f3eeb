-- Validation circuit: chief validation with its blocking items and warnings, transmission,
-- management's validation and return, reopening, comments; refusals by status and right.
--   psql -X -v ON_ERROR_STOP=1 -d <database> -f test_validation.sql
\set ON_ERROR_STOP 1
\ir outils/assertions.sql
\ir outils/production.sql
SELECT essai.comptes_production();

-- Chief validation: blocking items listed one per line, warnings to confirm, comments.
DO $$
DECLARE
    d integer;
    c record;
BEGIN
    PERFORM essai.en('chef');
    d := essai.dossier('2026-10-28', 'M');
    PERFORM essai.erreur(format('SELECT dbo.P_Valider_Chef(%s, NULL, true)', d), '50003', concat(
        'Validation impossible :',
        E'\r\n - Fabrication ligne 1 : Données de fabrication non enregistrées.',
        E'\r\n - Fabrication ligne 2 : Données de fabrication non enregistrées.',
        E'\r\n - Séchoir 1 : Données du séchoir non enregistrées.',
        E'\r\n - Séchoir 2 : Données du séchoir non enregistrées.'), 'dossier vide');
    PERFORM dbo.P_Enregistrer_Fabrication(d, 1, 1, 150, 20000, 32, 100, 60);
    PERFORM dbo.P_Enregistrer_Fabrication(d, 2, 2, 100, 20000, 30, 100, 60);
    PERFORM essai.erreur(format('SELECT dbo.P_Valider_Chef(%s, NULL, true)', d), '50003',
        E'Validation impossible :\r\n - Séchoir 1 : Données du séchoir non enregistrées.\r\n - Séchoir 2 : Données du séchoir non enregistrées.',
        'les deux séchoirs manquent');
    PERFORM dbo.P_Enregistrer_Sechage(d, 1, 1, 30);
    PERFORM dbo.P_Enregistrer_Sechage(d, 2, 2, 30);

    FOR c IN SELECT * FROM (VALUES ('false'), ('NULL'), ('DEFAULT')) AS t (confirmer) LOOP
        PERFORM essai.erreur(format('SELECT dbo.P_Valider_Chef(%s, NULL%s)', d,
                                    CASE WHEN c.confirmer = 'DEFAULT' THEN '' ELSE ', ' || c.confirmer END), '50005',
                             'Des avertissements doivent être confirmés avant la validation.', 'avertissements, confirmer = ' || c.confirmer);
    END LOOP;
    PERFORM essai.egal(essai.statut(d), 'READY', 'refus : statut inchangé');

    PERFORM dbo.P_Valider_Chef(d, '   ', true);
    PERFORM essai.egal((SELECT concat_ws('|', x.statut, x.valide_chef_par = essai.id('chef'), x.valide_chef_le IS NOT NULL)
                          FROM dbo.dossiers_production x WHERE x.id = d), 'CHEF_VALIDATED|t|t', 'validé par le chef');
    PERFORM essai.egal((SELECT concat_ws('|', v.action, v.ancien_statut, v.nouveau_statut, '[' || v.commentaire || ']')
                          FROM dbo.validations v WHERE v.dossier_id = d ORDER BY v.id DESC LIMIT 1),
                       'VALIDATION_CHEF|READY|CHEF_VALIDATED|[   ]', 'historique : le commentaire blanc est gardé');
    PERFORM essai.verifier(NOT EXISTS (SELECT 1 FROM dbo.commentaires WHERE dossier_id = d), 'commentaire blanc : pas de commentaire VALIDATION');
    PERFORM essai.erreur(format('SELECT dbo.P_Valider_Chef(%s, NULL, true)', d), '50003',
        'Ce dossier ne peut pas être validé par le chef de poste dans son statut actuel.', 'déjà validé par le chef');

    -- A real comment is also kept as a VALIDATION comment.
    d := essai.dossier('2026-10-28', 'A');
    PERFORM essai.saisir_tout(d);
    PERFORM dbo.P_Valider_Chef(d, 'RAS');
    PERFORM essai.egal((SELECT string_agg(concat_ws('|', type, coalesce(section, '-'), texte, utilisateur_id = essai.id('chef')), ';')
                          FROM dbo.commentaires WHERE dossier_id = d), 'VALIDATION|-|RAS|t', 'commentaire de validation');
END $$;

-- Every step refused outside its status, with its number and message; a missing file.
DO $$
DECLARE
    c record;
    d integer;
    v_histo bigint;
BEGIN
    FOR c IN SELECT * FROM (VALUES
            ('READY', 'chef', 'P_Transmettre_Direction(%s)', '50003', 'Seul un dossier validé par le chef de poste peut être transmis à la Direction.'),
            ('SUBMITTED', 'chef', 'P_Transmettre_Direction(%s)', '50003', 'Seul un dossier validé par le chef de poste peut être transmis à la Direction.'),
            ('SUBMITTED', 'chef', 'P_Valider_Chef(%s, NULL, true)', '50002', 'Dossier verrouillé (statut « Transmis à la Direction ») : modification impossible.'),
            ('VALIDATED_DIRECTION', 'chef', 'P_Valider_Chef(%s, NULL, true)', '50002', 'Dossier verrouillé (statut « Validé par la Direction ») : modification impossible.'),
            ('CHEF_VALIDATED', 'dir', 'P_Valider_Direction(%s)', '50003', 'Seul un dossier transmis à la Direction peut être validé définitivement.'),
            ('VALIDATED_DIRECTION', 'dir', 'P_Valider_Direction(%s)', '50003', 'Seul un dossier transmis à la Direction peut être validé définitivement.'),
            ('RETURNED', 'dir', 'P_Retourner_Correction(%s, ''Encore'')', '50003', 'Seul un dossier transmis à la Direction peut être retourné pour correction.'),
            ('VALIDATED_DIRECTION', 'dir', 'P_Retourner_Correction(%s, ''Encore'')', '50003', 'Seul un dossier transmis à la Direction peut être retourné pour correction.'),
            ('READY', 'dir', 'P_Retourner_Correction(%s, ''ab'')', '50004', 'Un commentaire précisant les corrections demandées est obligatoire.'),
            ('SUBMITTED', 'dir', 'P_Retourner_Correction(%s, ''  ab  '')', '50004', 'Un commentaire précisant les corrections demandées est obligatoire.'),
            ('SUBMITTED', 'dir', 'P_Retourner_Correction(%s, NULL)', '50004', 'Un commentaire précisant les corrections demandées est obligatoire.'),
            ('SUBMITTED', 'dir', 'P_Reouvrir_Dossier(%s, ''Erreur'')', '50003', 'Seul un dossier validé par la Direction peut être réouvert.'),
            ('REOPENED', 'dir', 'P_Reouvrir_Dossier(%s, ''Erreur'')', '50003', 'Seul un dossier validé par la Direction peut être réouvert.'),
            ('VALIDATED_DIRECTION', 'dir', 'P_Reouvrir_Dossier(%s, ''ab'')', '50004', 'Le motif de réouverture est obligatoire.'),
            ('READY', 'dir', 'P_Valider_Chef(%s, NULL, true)', '50001', 'Accès refusé : le droit « Contrôle, validation et transmission (chef de poste) » est requis.'),
            ('CHEF_VALIDATED', 'dir', 'P_Transmettre_Direction(%s)', '50001', 'Accès refusé : le droit « Contrôle, validation et transmission (chef de poste) » est requis.'),
            ('SUBMITTED', 'chef', 'P_Valider_Direction(%s)', '50001', 'Accès refusé : le droit « Validation définitive / retour pour correction » est requis.'),
            ('SUBMITTED', 'chef', 'P_Retourner_Correction(%s, ''Encore'')', '50001', 'Accès refusé : le droit « Validation définitive / retour pour correction » est requis.'),
            ('VALIDATED_DIRECTION', 'chef', 'P_Reouvrir_Dossier(%s, ''Erreur'')', '50001', 'Accès refusé : le droit « Réouverture d''un dossier validé » est requis.'),
            ('VALIDATED_DIRECTION', 'four', 'P_Reouvrir_Dossier(%s, ''Erreur'')', '50001', 'Accès refusé : le droit « Réouverture d''un dossier validé » est requis.'))
            AS t (statut, compte, appel, etat, message)
    LOOP
        PERFORM essai.en('chef');
        d := essai.dossier('2026-11-01'::date + (SELECT count(*) FROM dbo.dossiers_production)::integer, 'M');
        PERFORM essai.saisir_tout(d);
        IF c.statut <> 'READY' THEN
            PERFORM essai.amener_a(d, c.statut);
        END IF;
        PERFORM essai.en(c.compte);
        v_histo := (SELECT count(*) FROM dbo.validations);
        PERFORM essai.erreur('SELECT dbo.' || format(c.appel, d), c.etat, c.message, c.statut || ' : ' || c.appel);
        PERFORM essai.egal(essai.statut(d), c.statut, 'statut inchangé après ' || c.appel);
        PERFORM essai.egal((SELECT count(*) FROM dbo.validations)::text, v_histo::text, 'pas d''historique après ' || c.appel);
    END LOOP;

    PERFORM essai.en('dir');
    FOR c IN SELECT * FROM (VALUES ('P_Valider_Direction(0)'), ('P_Retourner_Correction(0, ''Encore'')'),
                                   ('P_Reouvrir_Dossier(0, ''Erreur'')')) AS t (appel) LOOP
        PERFORM essai.erreur('SELECT dbo.' || c.appel, '50004', 'Dossier introuvable.', 'dossier inexistant : ' || c.appel);
    END LOOP;
    PERFORM essai.en('chef');
    PERFORM essai.erreur('SELECT dbo.P_Valider_Chef(0)', '50004', 'Dossier introuvable.', 'dossier inexistant : P_Valider_Chef');
    PERFORM essai.erreur('SELECT dbo.P_Transmettre_Direction(0)', '50004', 'Dossier introuvable.', 'dossier inexistant : transmission');
END $$;

-- The whole circuit with a return and two reopenings: history, validations stamped and
-- cleared, comments, journal rows of the reopenings.
DO $$
DECLARE
    d integer;
BEGIN
    PERFORM essai.en('chef');
    d := essai.dossier('2026-10-29', 'N');
    PERFORM essai.saisir_tout(d);
    PERFORM dbo.P_Valider_Chef(d, NULL, true);
    PERFORM dbo.P_Transmettre_Direction(d, 'Pour validation');
    PERFORM essai.en('dir');
    PERFORM dbo.P_Retourner_Correction(d, 'Vérifier le séchoir 1', 'SECHOIR_1');
    PERFORM essai.egal((SELECT concat_ws('|', statut, valide_chef_par, valide_chef_le) FROM dbo.dossiers_production WHERE id = d),
                       'RETURNED', 'retourné : validation du chef levée');
    PERFORM essai.en('chef');
    PERFORM dbo.P_Enregistrer_Sechage(d, 1, 1, 31);
    PERFORM essai.egal(essai.statut(d), 'RETURNED', 'correction : reste RETURNED');
    PERFORM dbo.P_Valider_Chef(d, 'Corrigé', true);
    PERFORM dbo.P_Transmettre_Direction(d);
    PERFORM essai.en('dir');
    PERFORM dbo.P_Valider_Direction(d, 'Bon pour accord');
    PERFORM essai.egal((SELECT concat_ws('|', statut, valide_chef_par = essai.id('chef'), valide_direction_par = essai.id('dir'),
                                         valide_direction_le IS NOT NULL) FROM dbo.dossiers_production WHERE id = d),
                       'VALIDATED_DIRECTION|t|t|t', 'validé par la direction');
    PERFORM dbo.P_Reouvrir_Dossier(d, 'Erreur de saisie');
    PERFORM essai.egal((SELECT concat_ws('|', statut, nb_reouvertures, valide_chef_par, valide_chef_le, valide_direction_par,
                                         valide_direction_le) FROM dbo.dossiers_production WHERE id = d),
                       'REOPENED|1', 'réouvert : validations levées, réouverture comptée');
    PERFORM essai.egal((SELECT concat_ws('|', utilisateur_id = essai.id('dir'), table_nom, enregistrement_id = d::text, dossier_id = d,
                                         nouvelles_valeurs, anciennes_valeurs, poste_travail IS NOT NULL)
                          FROM dbo.journal_audit WHERE action = 'REOUVERTURE' AND dossier_id = d),
                       't|dossiers_production|t|t|Erreur de saisie|t', 'ligne de journal de la réouverture');
    PERFORM essai.en('chef');
    PERFORM dbo.P_Valider_Chef(d, NULL, true);
    PERFORM dbo.P_Transmettre_Direction(d);
    PERFORM essai.en('dir');
    PERFORM dbo.P_Valider_Direction(d);
    PERFORM dbo.P_Reouvrir_Dossier(d, 'Deuxième');
    PERFORM essai.egal((SELECT nb_reouvertures FROM dbo.dossiers_production WHERE id = d)::text, '2', 'deux réouvertures');

    PERFORM essai.egal((SELECT string_agg(concat_ws('>', v.action, coalesce(v.ancien_statut, '-'), v.nouveau_statut), ' ' ORDER BY v.id)
                          FROM dbo.validations v WHERE v.dossier_id = d),
                       'CREATION>->DRAFT AUTO>DRAFT>READY VALIDATION_CHEF>READY>CHEF_VALIDATED '
                       || 'TRANSMISSION>CHEF_VALIDATED>SUBMITTED RETOUR_CORRECTION>SUBMITTED>RETURNED '
                       || 'VALIDATION_CHEF>RETURNED>CHEF_VALIDATED TRANSMISSION>CHEF_VALIDATED>SUBMITTED '
                       || 'VALIDATION_DIRECTION>SUBMITTED>VALIDATED_DIRECTION REOUVERTURE>VALIDATED_DIRECTION>REOPENED '
                       || 'VALIDATION_CHEF>REOPENED>CHEF_VALIDATED TRANSMISSION>CHEF_VALIDATED>SUBMITTED '
                       || 'VALIDATION_DIRECTION>SUBMITTED>VALIDATED_DIRECTION REOUVERTURE>VALIDATED_DIRECTION>REOPENED',
                       'historique complet');
    PERFORM essai.egal((SELECT string_agg(concat_ws('|', type, coalesce(section, '-'), texte), ';' ORDER BY id)
                          FROM dbo.commentaires WHERE dossier_id = d),
                       'CORRECTION|SECHOIR_1|Vérifier le séchoir 1;VALIDATION|-|Corrigé;REOUVERTURE|-|Erreur de saisie;REOUVERTURE|-|Deuxième',
                       'commentaires du circuit');
    PERFORM essai.egal((SELECT string_agg(concat_ws('|', date_action IS NOT NULL, action, ancien_statut, nouveau_statut, utilisateur, commentaire), ';' ORDER BY date_action, nouveau_statut)
                          FROM dbo.V_Historique_Dossier WHERE dossier_id = d AND action = 'RETOUR_CORRECTION'),
                       't|RETOUR_CORRECTION|Transmis à la Direction|Retourné pour correction|Compte dir|Vérifier le séchoir 1',
                       'V_Historique_Dossier');
    PERFORM essai.egal((SELECT concat_ws('|', ancien_statut, nouveau_statut) FROM dbo.V_Historique_Dossier
                         WHERE dossier_id = d AND action = 'CREATION'), 'Brouillon / En cours', 'création : pas d''ancien statut');
END $$;

-- Observations: any logged-in user, any status, locked files included.
DO $$
DECLARE
    d integer;
BEGIN
    PERFORM essai.en('chef');
    d := essai.dossier('2026-10-30', 'M');
    PERFORM essai.saisir_tout(d);
    PERFORM essai.amener_a(d, 'VALIDATED_DIRECTION');
    PERFORM essai.en('four');
    PERFORM dbo.P_Ajouter_Commentaire(d, 'Four 2 en maintenance', 'FOURS');
    PERFORM dbo.P_Ajouter_Commentaire(d, 'Note générale');
    PERFORM essai.egal((SELECT string_agg(concat_ws('|', type, coalesce(section, '-'), texte, utilisateur_id = essai.id('four')), ';' ORDER BY id)
                          FROM dbo.commentaires WHERE dossier_id = d AND type = 'OBSERVATION'),
                       'OBSERVATION|FOURS|Four 2 en maintenance|t;OBSERVATION|-|Note générale|t', 'observations sur un dossier validé');
    PERFORM essai.erreur(format('SELECT dbo.P_Ajouter_Commentaire(%s, ''   '')', d), '50004', 'Commentaire vide.', 'commentaire blanc');
    PERFORM essai.erreur(format('SELECT dbo.P_Ajouter_Commentaire(%s, NULL)', d), '50004', 'Commentaire vide.', 'commentaire absent');
    PERFORM dbo.P_Deconnexion();
    PERFORM essai.erreur(format('SELECT dbo.P_Ajouter_Commentaire(%s, ''Texte'')', d), '50001', 'Session non authentifiée.',
                         'commentaire sans session');
END $$;
