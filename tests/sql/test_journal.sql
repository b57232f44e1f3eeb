-- Audit journal: column labels, the readable text of a change, the rows written by the
-- audit triggers (JSON in column order, no NULL and no password column), the journal view
-- and the one-time fill of old rows' readable text.
--   psql -X -v ON_ERROR_STOP=1 -d <database> -f test_journal.sql
\set ON_ERROR_STOP 1
\ir outils/assertions.sql
\ir outils/production.sql
SELECT essai.comptes_production();

-- Labels: 59 shown columns, technical ones hidden.
DO $$
BEGIN
    PERFORM essai.egal((SELECT count(*) FROM unnest(ARRAY[
            'produit_id', 'ligne', 'sechoir', 'four', 'ordre', 'heure_changement', 'nb_piles', 'compteur_mouleuse_sec',
            'nb_claies_chargees', 'compteur_coupeur', 'compteur_butee', 'q_theorique', 'q_chargee', 'casse_mouleuse_pct',
            'anomalie_mouleuse', 'anomalie_sechoir', 'nb_claies_dechargees', 'q_sortie_sechoir', 'q_apres_tri',
            'casse_sechoir_pct', 'nb_palettes', 'nb_palettes_recycler', 'nb_briques', 'nb_wagons', 'tonnage', 'observation',
            'annule', 'motif_annulation', 'statut', 'date_heure', 'camion', 'destination', 'reference', 'commentaire',
            'nb_declasses_2c', 'nb_casses', 'inv_conforme', 'inv_2c', 'inv_recyclage', 'login', 'nom_complet', 'role_id',
            'actif', 'valeur', 'nom', 'chef_equipe', 'libelle', 'heure_debut', 'heure_fin', 'texte', 'type', 'date_effet',
            'date_reference', 'duree_jours', 'motif', 'equipe_matin', 'equipe_apres_midi', 'equipe_nuit', 'equipe_repos']) c
                        WHERE dbo.F_Libelle_Champ(c) IS NOT NULL)::text, '59', 'cinquante-neuf libellés');
    PERFORM essai.egal(concat_ws('|', dbo.F_Libelle_Champ('ordre'), dbo.F_Libelle_Champ('motif_annulation'),
                                 dbo.F_Libelle_Champ('equipe_repos'), dbo.F_Libelle_Champ('chef_equipe'),
                                 dbo.F_Libelle_Champ('inv_recyclage'), dbo.F_Libelle_Champ('nb_declasses_2c')),
                       'N° du produit dans le poste|Motif d''annulation|Équipe au repos|Chef d''équipe|'
                       || 'Inventaire attente recyclage|Déclassées 2e choix', 'quelques libellés');
    PERFORM essai.verifier((SELECT bool_and(dbo.F_Libelle_Champ(c) IS NULL) FROM unnest(ARRAY['id', 'dossier_id', 'op_guid',
            'saisi_par', 'saisi_le', 'modifie_par', 'reference_id', 'ref_pieces_par_claie', 'mot_de_passe', 'heures_mouleuse',
            'theo_conforme', 'cle', 'code', 'palettes_transferees', 'inconnu']) c), 'colonnes techniques sans libellé');
END $$;

-- Readable text of a change: order, readable values, creation, deletion, nothing shown.
DO $$
DECLARE
    c record;
BEGIN
    FOR c IN SELECT * FROM (VALUES
        ('création : champs saisis dans l''ordre, sans Annulé ni champs vides', NULL,
         '{"id":5,"dossier_id":2,"ligne":1,"ordre":1,"produit_id":1,"nb_piles":150,"compteur_mouleuse_sec":20000,"q_theorique":3200,"annule":false,"observation":null,"saisi_par":3}',
         'Produit : B08   |   Ligne : 1   |   N° du produit dans le poste : 1   |   Piles : 150   |   Compteur de moulage (s) : 20000   |   Quantité théorique : 3200'),
        ('suppression : valeurs effacées, "-" pour les vides', '{"id":5,"produit_id":2,"nb_piles":150,"observation":null,"annule":false}', NULL,
         'Produit : B12   |   Piles : 150   |   Annulé : Non   |   Observation : -'),
        ('modification : les champs changés seulement', '{"id":5,"nb_piles":150,"q_theorique":3200,"q_chargee":3072,"modifie_le":"2026-10-28T10:00:00"}',
         '{"id":5,"nb_piles":160,"q_theorique":3400,"q_chargee":3072,"modifie_le":"2026-10-28T11:00:00"}',
         'Piles : 150 → 160   |   Quantité théorique : 3200 → 3400'),
        ('annulation', '{"annule":false,"nb_wagons":3}', '{"annule":true,"motif_annulation":"double saisie","nb_wagons":3}',
         'Annulé : Non → Oui   |   Motif d''annulation : (vide) → double saisie'),
        ('valeur effacée', '{"observation":"à voir"}', '{}', 'Observation : à voir → (vide)'),
        ('hors liste après la liste, par libellé', '{"nom_complet":"A","login":"a","actif":true,"statut":"DRAFT"}',
         '{"nom_complet":"B","login":"b","actif":false,"statut":"READY"}',
         'Statut : Brouillon / En cours → À contrôler   |   Actif : Oui → Non   |   Identifiant : a → b   |   Nom : A → B'),
        ('heure en heures et minutes', '{"heure_changement":"22:45:00"}', '{"heure_changement":"23:30:00"}',
         'Heure du changement de filière : 22:45 → 23:30'),
        ('produit inconnu ou non entier', NULL, '{"produit_id":99,"sechoir":1}', 'Produit : -   |   Séchoir : 1'),
        ('produit non entier', '{"produit_id":"abc"}', '{"produit_id":1}', 'Produit : (vide) → B08'),
        ('statut sans libellé', '{"statut":"XYZ"}', '{"statut":"READY"}', 'Statut : XYZ → À contrôler'),
        ('seules des colonnes techniques', '{"id":1,"saisi_le":"2026-10-28T10:00:00","ref_pieces_par_claie":96}',
         '{"id":1,"saisi_le":"2026-10-28T11:00:00","ref_pieces_par_claie":90}', NULL),
        ('même valeur lisible', '{"produit_id":1,"nb_piles":150}', '{"produit_id":"1","nb_piles":"150"}', NULL),
        ('création sans champ affiché', NULL, '{"id":1,"annule":false}', NULL),
        ('rien', NULL, NULL, NULL)) AS t (quoi, ancien, nouveau, attendu)
    LOOP
        PERFORM essai.egal(dbo.F_Audit_Lisible(c.ancien, c.nouveau), c.attendu, 'F_Audit_Lisible : ' || c.quoi);
    END LOOP;
END $$;

-- Rows written by the audit triggers.
DO $$
DECLARE
    d integer;
    f integer;
    j record;
    v_avant bigint;
    v_colonnes text;
BEGIN
    PERFORM essai.en('chef');
    d := essai.dossier('2026-10-28', 'M');
    PERFORM dbo.P_Enregistrer_Sechage(d, 1, 1, 30);
    PERFORM dbo.P_Enregistrer_Sechage(d, 2, 2, 30);
    PERFORM dbo.P_Enregistrer_Fabrication(d, 2, 2, 100, 20000, 30, 100, 60);

    -- Saving a segment: the segment, the recomputed dryer records, the file's status.
    v_avant := (SELECT max(id) FROM dbo.journal_audit);
    f := (SELECT x.id FROM dbo.P_Enregistrer_Fabrication(d, 1, 1, 150, 20000, 32, 100, 60) x);
    PERFORM essai.egal((SELECT string_agg(concat_ws('|', table_nom, action, enregistrement_id, dossier_id = d,
                                                    utilisateur_id = essai.id('chef')), ';' ORDER BY id)
                          FROM dbo.journal_audit WHERE id > v_avant),
                       concat_ws(';', 'fabrication|INSERT|' || f || '|t|t',
                                 'sechage|UPDATE|' || (SELECT id FROM dbo.sechage WHERE dossier_id = d AND sechoir = 1) || '|t|t',
                                 'dossiers_production|UPDATE|' || d || '|t|t'), 'lignes de journal d''une saisie');
    SELECT * INTO j FROM dbo.journal_audit WHERE id > v_avant AND table_nom = 'fabrication';
    v_colonnes := (SELECT string_agg(column_name, ',' ORDER BY ordinal_position) FROM information_schema.columns
                    WHERE table_schema = 'dbo' AND table_name = 'fabrication'
                      AND column_name NOT IN ('anomalie_mouleuse', 'observation', 'motif_annulation', 'modifie_par', 'modifie_le',
                                              'heure_changement'));
    PERFORM essai.egal((SELECT string_agg(key, ',') FROM json_each(j.nouvelles_valeurs::json)), v_colonnes,
                       'JSON dans l''ordre des colonnes, sans les NULL, colonne calculée comprise');
    PERFORM essai.verifier(j.anciennes_valeurs IS NULL AND j.nouvelles_valeurs LIKE '{"id":' || f || ',"dossier_id":' || d || ',%'
                           AND j.nouvelles_valeurs::json->>'heures_mouleuse' = '5.5556' AND j.nouvelles_valeurs::json->>'annule' = 'false',
                           'objet JSON plat : ' || j.nouvelles_valeurs);
    PERFORM essai.egal(j.modifications, 'Produit : B08   |   Ligne : 1   |   N° du produit dans le poste : 1   |   Piles : 150   |   '
        || 'Compteur de moulage (s) : 20000   |   Claies chargées : 32   |   Coupes : 100   |   Mouvements de butée : 60   |   '
        || 'Quantité théorique : 3200   |   Quantité chargée : 3072   |   Casse moulage (%) : 4.000', 'texte lisible de la création');
    PERFORM essai.egal((SELECT modifications FROM dbo.journal_audit WHERE id > v_avant AND table_nom = 'sechage'),
        'Claies chargées : (vide) → 32   |   Quantité après tri : (vide) → 2880   |   Casse séchoir (%) : (vide) → 0.000   |   '
        || 'Anomalie : Aucune butée saisie pour ce produit en fabrication ligne 1 : Non calculable. → (vide)', 'séchoir recalculé');
    PERFORM essai.egal((SELECT modifications FROM dbo.journal_audit WHERE id > v_avant AND table_nom = 'dossiers_production'),
        'Statut : Brouillon / En cours → À contrôler', 'statut du dossier');

    -- Saving it again with one change: piles first, then the computed quantity; the dryer
    -- recomputed without any shown change reads as a recomputation.
    v_avant := (SELECT max(id) FROM dbo.journal_audit);
    PERFORM dbo.P_Enregistrer_Fabrication(d, 1, 1, 160, 20000, 32, 105, 60);
    PERFORM essai.egal((SELECT string_agg(table_nom || ':' || modifications, ';' ORDER BY id) FROM dbo.journal_audit WHERE id > v_avant),
        'fabrication:Piles : 150 → 160   |   Coupes : 100 → 105   |   Quantité théorique : 3200 → 3360   |   Casse moulage (%) : 4.000 → 8.571;'
        || 'sechage:Recalcul automatique (aucune valeur saisie modifiée)', 'modification et recalcul');

    -- A cancellation reads as such in the journal view.
    v_avant := (SELECT max(id) FROM dbo.journal_audit);
    PERFORM dbo.P_Annuler_Fabrication((SELECT x.id FROM dbo.P_Enregistrer_Fabrication(d, 1, 2, 1, 10, 1, 1, 1, NULL, NULL, '10:00') x), 'erreur');
    PERFORM essai.egal((SELECT string_agg(concat_ws('|', rubrique, action_libelle, modifications), ';' ORDER BY id) FROM dbo.V_Journal_Audit
                         WHERE id > v_avant AND table_nom = 'fabrication'),
        'Fabrication|Création|Produit : B12   |   Ligne : 1   |   N° du produit dans le poste : 2   |   Heure du changement de filière : 10:00   |   '
        || 'Piles : 1   |   Compteur de moulage (s) : 10   |   Claies chargées : 1   |   Coupes : 1   |   Mouvements de butée : 1   |   '
        || 'Quantité théorique : 24   |   Quantité chargée : 72   |   Anomalie : Anomalie : quantité chargée (72) supérieure à la quantité '
        || 'théorique (24). Vérifier les coupes et les claies chargées.;'
        || 'Fabrication|Annulation|Annulé : Non → Oui   |   Motif d''annulation : (vide) → erreur', 'création puis annulation');

    -- Accounts: the password never reaches the journal; a write outside any session has no user.
    v_avant := (SELECT max(id) FROM dbo.journal_audit);
    PERFORM dbo.P_Changer_Mot_De_Passe('mdp12345', 'nouveau1');
    PERFORM dbo.P_Deconnexion();
    UPDATE dbo.equipes SET chef_equipe = 'M. Haddad' WHERE code = 'B';
    UPDATE dbo.rotations SET equipe_matin = equipe_matin WHERE calendrier_id = 1 AND code = 'R2';
    UPDATE dbo.parametres SET valeur = 'EURL ORMIZAN SARL' WHERE cle = 'SOCIETE';
    UPDATE dbo.utilisateurs SET login = 'Four' WHERE login = 'four';
    PERFORM essai.egal((SELECT string_agg(concat_ws('|', table_nom, action, enregistrement_id, coalesce(utilisateur_id::text, 'NULL'),
                                                    coalesce(dossier_id::text, 'NULL'), modifications), ';' ORDER BY id)
                          FROM dbo.journal_audit WHERE id > v_avant AND action <> 'DECONNEXION'),
                       concat_ws(';', 'utilisateurs|UPDATE|' || essai.id('chef') || '|' || essai.id('chef') || '|NULL|Recalcul automatique (aucune valeur saisie modifiée)',
                                 'equipes|UPDATE|2|NULL|NULL|Chef d''équipe : (vide) → M. Haddad',
                                 'rotations|UPDATE|R2|NULL|NULL|Recalcul automatique (aucune valeur saisie modifiée)',
                                 'parametres|UPDATE|SOCIETE|NULL|NULL|Valeur : EURL ORMIZAN → EURL ORMIZAN SARL',
                                 -- a change of letter case only is a change all the same
                                 'utilisateurs|UPDATE|' || essai.id('four') || '|NULL|NULL|Identifiant : four → Four'),
                       'comptes, équipes, rotations, paramètres');
    PERFORM essai.verifier(NOT EXISTS (SELECT 1 FROM dbo.journal_audit
                                        WHERE table_nom = 'utilisateurs' AND (anciennes_valeurs LIKE '%mot_de_passe%'
                                              OR nouvelles_valeurs LIKE '%mot_de_passe%' OR nouvelles_valeurs LIKE '%#%')),
                           'aucun mot de passe dans le journal');
    PERFORM essai.egal((SELECT string_agg(key, ',') FROM dbo.journal_audit a, json_each(a.nouvelles_valeurs::json)
                         WHERE a.id = (SELECT min(id) FROM dbo.journal_audit WHERE id > v_avant)),
                       'id,login,nom_complet,role_id,actif,doit_changer_mdp,date_cr', 'colonnes du compte dans l''ordre, sans mot de passe');

    -- Every text the triggers stored is the readable text of the line's two objects.
    PERFORM essai.egal((SELECT count(*) FROM dbo.journal_audit
                         WHERE action IN ('INSERT', 'UPDATE', 'DELETE')
                           AND modifications IS DISTINCT FROM coalesce(dbo.F_Audit_Lisible(anciennes_valeurs, nouvelles_valeurs),
                                                                       'Recalcul automatique (aucune valeur saisie modifiée)'))::text,
                       '0', 'texte enregistré = texte lisible des deux objets');
END $$;

-- The journal view: labels of sections and actions, events shown with their own text,
-- a line without stored text computed on reading. A failed log-in shows the login typed.
\set ON_ERROR_STOP 0
CALL dbo.P_Connexion('Chef ', 'faux', 'essai', NULL, NULL, NULL, NULL, NULL, NULL);
\set ON_ERROR_STOP 1
SELECT essai.refus(:'ERROR', :'LAST_ERROR_SQLSTATE', :'LAST_ERROR_MESSAGE', '50010',
                   'Identifiant ou mot de passe incorrect.', 'échec de connexion');
DO $$
BEGIN
    PERFORM essai.egal((SELECT concat_ws('|', rubrique, action_libelle, modifications, utilisateur) FROM dbo.V_Journal_Audit
                         WHERE action = 'ECHEC_CONNEXION' ORDER BY id DESC LIMIT 1), 'Utilisateur|Échec de connexion|Chef |Compte chef',
                       'échec de connexion : l''identifiant saisi');
    PERFORM essai.en('dir');
    PERFORM essai.egal((SELECT concat_ws('|', rubrique, action_libelle, modifications, login, utilisateur) FROM dbo.V_Journal_Audit
                         WHERE action = 'CONNEXION' ORDER BY id DESC LIMIT 1), 'Utilisateur|Connexion|dir|Compte dir',
                       'connexion : pas de modifications');
    INSERT INTO dbo.journal_audit (table_nom, enregistrement_id, action, anciennes_valeurs, nouvelles_valeurs)
    VALUES ('modeles_impression', 'RAPPORT_PRODUCTION_J', 'MODELE_MODIFIE', NULL, 'Production par jour'),
           ('stock_journees', '4', 'UPDATE', '{"nb_casses":1}', '{"nb_casses":2}'),
           ('inconnue', '1', 'PURGE', NULL, 'texte'),
           ('fabrication', '9', 'UPDATE', '{"annule":true}', '{"annule":true,"nb_piles":3}'),
           ('sorties_fours', '9', 'UPDATE', '{"nb_wagons":1}', '{"annule":true,"nb_wagons":1}');
    PERFORM essai.egal((SELECT string_agg(concat_ws('|', rubrique, action_libelle, coalesce(modifications, '-'),
                                                    coalesce(utilisateur, '-')), ';' ORDER BY id)
                          FROM dbo.V_Journal_Audit WHERE id > (SELECT max(id) - 5 FROM dbo.journal_audit)),
                       'Modèle d''impression|Modèle modifié|Production par jour|-;'
                       || 'Stock de 06h00|Modification|Casses : 1 → 2|-;'
                       || 'inconnue|PURGE|texte|-;'
                       || 'Fabrication|Modification|Piles : (vide) → 3|-;'
                       || 'Sorties des fours|Annulation|Annulé : (vide) → Oui|-', 'vue du journal');
END $$;

-- Old journal rows get their readable text once; the journal stays protected afterwards.
DO $$
BEGIN
    INSERT INTO dbo.journal_audit (table_nom, enregistrement_id, action, anciennes_valeurs, nouvelles_valeurs)
    VALUES ('fabrication', '100', 'UPDATE', '{"nb_piles":150}', '{"nb_piles":160}'),
           ('fabrication', '101', 'UPDATE', '{"saisi_le":"x"}', '{"saisi_le":"y"}'),
           ('utilisateurs', '1', 'CONNEXION', NULL, NULL);
    PERFORM essai.egal(dbo.P_Completer_Journal_Lisible()::text, '5', 'lignes sans texte complétées (deux ici, trois plus haut)');
    PERFORM essai.egal((SELECT string_agg(coalesce(modifications, '-'), ';' ORDER BY id) FROM dbo.journal_audit
                         WHERE enregistrement_id IN ('100', '101') OR (action = 'CONNEXION' AND utilisateur_id IS NULL)),
                       'Piles : 150 → 160;Recalcul automatique (aucune valeur saisie modifiée);-', 'textes complétés, événement intact');
    PERFORM essai.egal(dbo.P_Completer_Journal_Lisible()::text, '0', 'une seule fois');
    PERFORM essai.erreur('UPDATE dbo.journal_audit SET modifications = NULL', '50002',
                         'Le journal d''audit ne peut être ni modifié ni supprimé.', 'protection rétablie');

    -- A failure while filling restores the protection too.
    INSERT INTO dbo.journal_audit (table_nom, action, nouvelles_valeurs) VALUES ('fabrication', 'INSERT', '{pas du json');
    PERFORM essai.erreur('SELECT dbo.P_Completer_Journal_Lisible()', '22P02', NULL, 'JSON illisible');
    PERFORM essai.verifier((SELECT t.tgenabled = 'O' FROM pg_trigger t WHERE t.tgname = 'tr_journal_audit_protege'),
                           'protection active après l''échec');
END $$;
