-- Production files: creation and opening, control list, automatic status after entries,
-- and the lock of transmitted and validated files, on a freshly installed database
-- (administrator password "admin").
--   psql -X -v ON_ERROR_STOP=1 -d <database> -f test_dossiers.sql
\set ON_ERROR_STOP 1
\ir outils/assertions.sql
\ir outils/production.sql
SELECT essai.comptes_production();
SELECT dbo.P_Deconnexion();

-- Without session nothing is opened or created.
DO $$
BEGIN
    PERFORM essai.erreur($q$SELECT * FROM dbo.P_Ouvrir_Dossier('2026-10-28', 'M')$q$, '50001',
        'Session non authentifiée.', 'ouverture sans session');
    PERFORM essai.erreur($q$SELECT * FROM dbo.P_Ouvrir_Dossier_Courant()$q$, '50001',
        'Session non authentifiée.', 'dossier courant sans session');
    PERFORM essai.erreur($q$SELECT dbo.P_Generer_Dossiers('2026-10-28', '2026-10-29')$q$, '50001',
        'Session non authentifiée : veuillez vous reconnecter.', 'génération sans session');
    PERFORM essai.verifier(NOT EXISTS (SELECT 1 FROM dbo.dossiers_production), 'aucun dossier créé sans session');
END $$;

-- A file takes the team and rotation in force at the start of its shift, whenever it is
-- created; opening it again changes nothing.
DO $$
DECLARE
    c record;
    r record;
    v_journal bigint;
BEGIN
    PERFORM essai.en('four');
    FOR c IN SELECT * FROM (VALUES
            ('2026-10-28', 'M', 'M', 'R1', 'C', 'Matin'),
            ('2026-10-28', 'A', 'A', 'R1', 'A', 'Après-midi'),
            ('2026-10-28', 'N', 'N', 'R1', 'B', 'Nuit'),
            ('2026-10-29', 'N', 'N', 'R1', 'B', 'Nuit'),   -- the night that ends on the morning of R2
            ('2026-10-31', 'N', 'N', 'R2', 'A', 'Nuit'),
            ('2026-10-27', 'N', 'N', 'R4', 'D', 'Nuit'),   -- before the calendar's reference date
            ('2026-10-30', 'm', 'M', 'R2', 'D', 'Matin')) AS t (jour, code, poste, rotation, equipe, libelle)
    LOOP
        SELECT * INTO r FROM dbo.P_Ouvrir_Dossier(c.jour::date, c.code);
        PERFORM essai.egal(concat_ws('|', r.date_operationnelle, r.poste_code, r.poste, r.rotation_code, r.equipe,
                                     r.statut, r.statut_libelle, r.modifiable, r.wagons_total, r.tonnage_total,
                                     r.changements_filiere, r.nb_reouvertures),
                           concat_ws('|', c.jour, c.poste, c.libelle, c.rotation, c.equipe,
                                     'DRAFT', 'Brouillon / En cours', true, 0, '0.000', 0, 0),
                           'nouveau dossier ' || c.jour || ' ' || c.code);
        PERFORM essai.egal((SELECT string_agg(concat_ws('|', v.action, v.ancien_statut, v.nouveau_statut,
                                                        v.utilisateur_id = essai.id('four'), v.commentaire), ';')
                              FROM dbo.validations v WHERE v.dossier_id = r.id),
                           'CREATION|DRAFT|t|Création automatique du dossier', 'historique de création ' || c.jour);
        PERFORM essai.egal((SELECT cree_par FROM dbo.dossiers_production WHERE id = r.id)::text,
                           essai.id('four')::text, 'créé par l''utilisateur de la session');
    END LOOP;

    v_journal := essai.nb_journal();
    PERFORM essai.egal((SELECT id FROM dbo.P_Ouvrir_Dossier('2026-10-28', 'N'))::text,
                       (SELECT id FROM dbo.dossiers_production WHERE date_operationnelle = '2026-10-28' AND poste_id = 3)::text,
                       'réouverture du même dossier');
    PERFORM essai.egal(essai.nb_journal()::text, v_journal::text, 'ouvrir un dossier existant n''écrit rien');
    PERFORM essai.egal((SELECT count(*) FROM dbo.validations v JOIN dbo.dossiers_production d ON d.id = v.dossier_id
                         WHERE d.date_operationnelle = '2026-10-28' AND d.poste_id = 3)::text, '1',
                       'une seule ligne CREATION');

    FOR c IN SELECT * FROM (VALUES ('X'), ('') , (NULL)) AS t (code) LOOP
        PERFORM essai.erreur(format('SELECT * FROM dbo.P_Ouvrir_Dossier(%L, %L)', '2026-10-28', c.code), '50004',
                             'Poste inconnu : M, A ou N attendu.', 'poste ' || coalesce(c.code, 'NULL'));
        PERFORM essai.erreur(format('SELECT dbo.P_Creer_Dossier(%L, %L)', '2026-10-28', c.code), '50004',
                             'Poste inconnu : M, A ou N attendu.', 'P_Creer_Dossier, poste ' || coalesce(c.code, 'NULL'));
    END LOOP;
END $$;

-- Files created in advance (planning right, the administrator's): three per day in the
-- order M, A, N; existing ones untouched.
DO $$
BEGIN
    PERFORM essai.connecter('admin', 'admin');
    PERFORM dbo.P_Generer_Dossiers('2026-10-28', '2026-11-01');
    PERFORM essai.egal((SELECT string_agg(d.date_operationnelle || p.code, ',' ORDER BY d.date_operationnelle, p.ordre)
                          FROM dbo.dossiers_production d JOIN dbo.postes p ON p.id = d.poste_id
                         WHERE d.date_operationnelle BETWEEN '2026-10-28' AND '2026-11-01'),
                       '2026-10-28M,2026-10-28A,2026-10-28N,2026-10-29M,2026-10-29A,2026-10-29N,'
                       || '2026-10-30M,2026-10-30A,2026-10-30N,2026-10-31M,2026-10-31A,2026-10-31N,'
                       || '2026-11-01M,2026-11-01A,2026-11-01N', 'dossiers générés');
    PERFORM essai.verifier(NOT EXISTS (SELECT 1 FROM dbo.validations v WHERE v.action = 'CREATION'
                                        GROUP BY v.dossier_id HAVING count(*) > 1), 'une création par dossier');
    PERFORM essai.egal((SELECT string_agg(d.id::text, ',' ORDER BY d.id) FROM dbo.dossiers_production d
                         WHERE d.date_operationnelle = '2026-11-01'),
                       (SELECT string_agg(x::text, ',' ORDER BY x) FROM (SELECT max(id) - 2 x FROM dbo.dossiers_production
                                UNION ALL SELECT max(id) - 1 FROM dbo.dossiers_production
                                UNION ALL SELECT max(id) FROM dbo.dossiers_production) t),
                       'M, A et N créés dans cet ordre');
    PERFORM essai.erreur($q$SELECT dbo.P_Generer_Dossiers('2026-11-02', '2026-11-01')$q$, '50004',
                         'La date « Au » doit être postérieure ou égale à la date « Du ».', 'période à l''envers');
    PERFORM essai.verifier(NOT EXISTS (SELECT 1 FROM dbo.dossiers_production WHERE date_operationnelle > '2026-11-01'),
                           'période à l''envers : rien de créé');
END $$;

-- The current file is the one of the server's clock.
DO $$
DECLARE
    r record;
    k record;
BEGIN
    PERFORM essai.en('chef');
    SELECT * INTO r FROM dbo.P_Ouvrir_Dossier_Courant();
    SELECT * INTO k FROM dbo.F_Contexte_Poste(localtimestamp);
    PERFORM essai.egal(r.date_operationnelle || r.poste_code || r.equipe,
                       k.date_operationnelle || k.poste_code || k.equipe_code, 'dossier du poste courant');
END $$;

-- Control list: what is missing or doubtful, section by section, in equipment order.
DO $$
DECLARE
    d integer;
    liste text;
BEGIN
    PERFORM essai.en('chef');
    d := essai.dossier('2026-11-10', 'M');
    SELECT string_agg(concat_ws('|', c.ordre, c.rubrique, c.niveau, c.message), E'\n' ORDER BY c.ordre) INTO liste
      FROM dbo.F_Controle_Dossier(d) c;
    PERFORM essai.egal(liste, concat_ws(E'\n',
        '11|Fabrication ligne 1|BLOQUANT|Données de fabrication non enregistrées.',
        '12|Fabrication ligne 2|BLOQUANT|Données de fabrication non enregistrées.',
        '21|Séchoir 1|BLOQUANT|Données du séchoir non enregistrées.',
        '22|Séchoir 2|BLOQUANT|Données du séchoir non enregistrées.',
        '31|Dépilage ligne 1|AVERTISSEMENT|Aucune saisie : confirmer l''absence de dépilage.',
        '32|Dépilage ligne 2|AVERTISSEMENT|Aucune saisie : confirmer l''absence de dépilage.',
        '41|Four 1|AVERTISSEMENT|Aucune sortie enregistrée : confirmer l''absence de sortie.',
        '42|Four 2|AVERTISSEMENT|Aucune sortie enregistrée : confirmer l''absence de sortie.'), 'dossier vide');

    -- Moulding and drying on both lines, nothing else: READY with four warnings.
    PERFORM essai.saisir_obligatoire(d);
    PERFORM essai.egal(essai.statut(d), 'READY', 'sections obligatoires enregistrées : À contrôler');
    PERFORM essai.egal((SELECT string_agg(c.ordre || c.niveau, ',' ORDER BY c.ordre) FROM dbo.F_Controle_Dossier(d) c),
                       '31AVERTISSEMENT,32AVERTISSEMENT,41AVERTISSEMENT,42AVERTISSEMENT', 'quatre avertissements');
    PERFORM essai.egal((SELECT string_agg(concat_ws('|', v.action, v.ancien_statut, v.nouveau_statut, v.commentaire), ';' ORDER BY v.id)
                          FROM dbo.validations v WHERE v.dossier_id = d AND v.action <> 'CREATION'),
                       'AUTO|DRAFT|READY|Toutes les rubriques sont enregistrées', 'passage automatique à READY, une fois');

    -- Everything recorded: one OK row.
    PERFORM dbo.P_Enregistrer_Depilage(d, 1, 1, 40, 3);
    PERFORM dbo.P_Enregistrer_Depilage(d, 2, 2, 0, 0);
    PERFORM dbo.P_Ajouter_Sortie_Four(d, 1, 1, 20, gen_random_uuid());
    PERFORM dbo.P_Ajouter_Sortie_Four(d, 2, 2, 10, gen_random_uuid());
    SELECT string_agg(concat_ws('|', c.ordre, c.rubrique, c.niveau, c.message), E'\n') INTO liste FROM dbo.F_Controle_Dossier(d) c;
    PERFORM essai.egal(liste, '0|Dossier|OK|Dossier complet et cohérent.', 'dossier complet');

    -- A cancelled kiln exit no longer counts; anomalies of the computed records are warnings
    -- named after the section and the product.
    PERFORM dbo.P_Annuler_Sortie_Four((SELECT id FROM dbo.sorties_fours WHERE dossier_id = d AND four = 2), 'erreur');
    PERFORM dbo.P_Enregistrer_Fabrication(d, 1, 1, 150, 20000, 32, 0, 60);
    PERFORM dbo.P_Enregistrer_Sechage(d, 2, 2, 0);
    SELECT string_agg(concat_ws('|', c.ordre, c.rubrique, c.niveau, c.message), E'\n' ORDER BY c.ordre) INTO liste
      FROM dbo.F_Controle_Dossier(d) c;
    PERFORM essai.egal(liste, concat_ws(E'\n',
        '11|Fabrication ligne 1 - B08|AVERTISSEMENT|Nombre de coupes nul : Non calculable.',
        '22|Séchoir 2 - B12|AVERTISSEMENT|Quantité sortie séchoir nulle : Non calculable.',
        '42|Four 2|AVERTISSEMENT|Aucune sortie enregistrée : confirmer l''absence de sortie.'), 'avertissements');
    PERFORM essai.egal(essai.statut(d), 'READY', 'les avertissements ne font pas revenir en brouillon');
END $$;

-- Automatic status after entries: READY back to DRAFT when a blocking item reappears, a
-- chief's validation lapses, RETURNED and REOPENED stay, locked files refuse every entry.
DO $$
DECLARE
    d integer;
    s integer;
    c record;
    e record;
    v_journal bigint;
BEGIN
    PERFORM essai.en('chef');
    d := essai.dossier('2026-11-11', 'M');
    PERFORM dbo.P_Enregistrer_Fabrication(d, 1, 1, 150, 20000, 32, 100, 60);
    PERFORM dbo.P_Enregistrer_Fabrication(d, 2, 2, 100, 20000, 30, 100, 60);
    PERFORM dbo.P_Enregistrer_Sechage(d, 1, 1, 30);
    PERFORM essai.egal(essai.statut(d), 'DRAFT', 'séchoir 2 manquant : toujours brouillon');
    PERFORM dbo.P_Enregistrer_Sechage(d, 2, 2, 30);
    PERFORM essai.egal(essai.statut(d), 'READY', 'complet : À contrôler');
    PERFORM dbo.P_Annuler_Fabrication((SELECT id FROM dbo.fabrication WHERE dossier_id = d AND ligne = 1), 'erreur de ligne');
    PERFORM essai.egal((SELECT concat_ws('|', v.action, v.ancien_statut, v.nouveau_statut, v.commentaire)
                          FROM dbo.validations v WHERE v.dossier_id = d ORDER BY v.id DESC LIMIT 1),
                       'AUTO|READY|DRAFT|Rubrique incomplète', 'annulation du seul segment : retour en brouillon');

    -- The status change primitive: nothing for the same status, one history row otherwise.
    v_journal := (SELECT count(*) FROM dbo.validations);
    PERFORM dbo.P_Changer_Statut(d, 'DRAFT', 'ESSAI', 'même statut');
    PERFORM essai.egal((SELECT count(*) FROM dbo.validations)::text, v_journal::text, 'même statut : aucun historique');
    PERFORM dbo.P_Changer_Statut(d, 'READY', 'ESSAI', 'changement');
    PERFORM essai.egal((SELECT concat_ws('|', v.action, v.ancien_statut, v.nouveau_statut, v.commentaire,
                                         v.utilisateur_id = essai.id('chef'), v.date_action IS NOT NULL)
                          FROM dbo.validations v WHERE v.dossier_id = d ORDER BY v.id DESC LIMIT 1),
                       'ESSAI|DRAFT|READY|changement|t|t', 'changement de statut historisé');
    PERFORM essai.erreur('SELECT dbo.P_Changer_Statut(0, ''READY'', ''ESSAI'')', '50004', 'Dossier introuvable.',
                         'changement de statut d''un dossier inexistant');

    -- A chief's validation lapses at the next entry, back to READY or DRAFT.
    d := essai.dossier('2026-11-12', 'M');
    PERFORM essai.saisir_obligatoire(d);
    PERFORM essai.amener_a(d, 'CHEF_VALIDATED');
    PERFORM dbo.P_Enregistrer_Sechage(d, 1, 1, 31);
    PERFORM essai.egal((SELECT concat_ws('|', x.statut, x.valide_chef_par, x.valide_chef_le) FROM dbo.dossiers_production x WHERE x.id = d),
                       'READY', 'validation du chef levée');
    PERFORM essai.egal((SELECT concat_ws('|', v.action, v.ancien_statut, v.nouveau_statut, v.commentaire)
                          FROM dbo.validations v WHERE v.dossier_id = d ORDER BY v.id DESC LIMIT 1),
                       'MODIFICATION|CHEF_VALIDATED|READY|Modification après validation du chef de poste : nouvelle validation requise',
                       'historique de la modification');
    PERFORM essai.amener_a(d, 'CHEF_VALIDATED');
    PERFORM dbo.P_Annuler_Fabrication((SELECT id FROM dbo.fabrication WHERE dossier_id = d AND ligne = 2), 'erreur');
    PERFORM essai.egal(essai.statut(d) || (SELECT count(*) FROM dbo.validations v WHERE v.dossier_id = d AND v.action = 'MODIFICATION'),
                       'DRAFT2', 'validation levée, incomplet : brouillon');

    -- RETURNED and REOPENED stay as they are whatever is entered.
    FOR c IN SELECT * FROM (VALUES ('2026-11-13', 'RETURNED'), ('2026-11-14', 'REOPENED')) AS t (jour, statut) LOOP
        d := essai.dossier(c.jour::date, 'M');
        PERFORM essai.saisir_obligatoire(d);
        PERFORM essai.amener_a(d, c.statut);
        PERFORM dbo.P_Enregistrer_Depilage(d, 1, 1, 10, 0);
        PERFORM dbo.P_Annuler_Fabrication((SELECT id FROM dbo.fabrication WHERE dossier_id = d AND ligne = 1), 'erreur');
        PERFORM essai.egal(essai.statut(d), c.statut, 'saisie sur un dossier ' || c.statut);
    END LOOP;

    -- Transmitted and validated files refuse every entry with the status label; nothing is written.
    FOR c IN SELECT * FROM (VALUES ('2026-11-15', 'SUBMITTED', 'Transmis à la Direction'),
                                   ('2026-11-16', 'VALIDATED_DIRECTION', 'Validé par la Direction')) AS t (jour, statut, libelle) LOOP
        d := essai.dossier(c.jour::date, 'M');
        PERFORM essai.saisir_tout(d);
        PERFORM essai.amener_a(d, c.statut);
        s := (SELECT id FROM dbo.sorties_fours WHERE dossier_id = d AND four = 1);
        v_journal := essai.nb_journal();
        FOR e IN SELECT * FROM (VALUES
                (format('SELECT * FROM dbo.P_Enregistrer_Fabrication(%s, 1, 1, 150, 20000, 32, 100, 60)', d)),
                (format('SELECT * FROM dbo.P_Enregistrer_Fabrication(%s, 1, 2, 150, 100, 32, 100, 60, NULL, NULL, ''10:00'')', d)),
                (format('SELECT dbo.P_Annuler_Fabrication(%s, ''erreur'')', (SELECT id FROM dbo.fabrication WHERE dossier_id = d AND ligne = 2))),
                (format('SELECT * FROM dbo.P_Enregistrer_Sechage(%s, 1, 1, 30)', d)),
                (format('SELECT * FROM dbo.P_Enregistrer_Depilage(%s, 1, 1, 40)', d)),
                (format('SELECT * FROM dbo.P_Ajouter_Sortie_Four(%s, 1, 1, 5, gen_random_uuid())', d)),
                (format('SELECT * FROM dbo.P_Modifier_Sortie_Four(%s, 1, 5)', s)),
                (format('SELECT dbo.P_Annuler_Sortie_Four(%s, ''erreur'')', s))) AS t (sql)
        LOOP
            PERFORM essai.erreur(e.sql, '50002', 'Dossier verrouillé (statut « ' || c.libelle
                                 || ' ») : modification impossible.', e.sql);
        END LOOP;
        PERFORM essai.egal(essai.nb_journal()::text, v_journal::text, 'dossier verrouillé : rien d''écrit');
    END LOOP;
END $$;
