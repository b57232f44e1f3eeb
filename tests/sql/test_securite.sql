-- Session, rights, passwords and accounts, on a freshly installed database whose
-- administrator password is "admin".
--   psql -X -v ON_ERROR_STOP=1 -d <database> -f test_securite.sql
\set ON_ERROR_STOP 1
\ir outils/assertions.sql
CREATE TABLE essai.repere AS SELECT coalesce(max(id), 0) AS journal FROM dbo.journal_audit;

-- Without session: every check refuses, nothing is granted.
DO $$
BEGIN
    PERFORM essai.verifier(dbo.F_User_Id() IS NULL, 'pas d''utilisateur sur une nouvelle connexion');
    PERFORM essai.verifier(NOT dbo.F_A_Droit('ADMIN_UTILISATEURS'), 'aucun droit sans session');
    PERFORM essai.verifier(NOT EXISTS (SELECT 1 FROM dbo.V_Mes_Droits), 'V_Mes_Droits vide sans session');
    PERFORM essai.erreur($q$SELECT dbo.P_Exiger_Droit('ADMIN_UTILISATEURS')$q$, '50001',
        'Session non authentifiée : veuillez vous reconnecter.', 'P_Exiger_Droit sans session');
    PERFORM essai.erreur($q$SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'x', 'x', 1, true, 'xxxx')$q$,
        '50001', 'Session non authentifiée : veuillez vous reconnecter.', 'administration sans session');
    PERFORM essai.erreur($q$SELECT dbo.P_Changer_Mot_De_Passe('admin', 'nouveau')$q$, '50001',
        'Session non authentifiée.', 'changement de mot de passe sans session');
    -- No setting a client can change names the user.
    PERFORM set_config('ormizan.user_id', '1', true);
    PERFORM essai.verifier(dbo.F_User_Id() IS NULL, 'réglage ormizan.user_id : pas d''utilisateur');
END $$;

-- Password storage: format, salt, case, UTF-16LE digest.
DO $$
DECLARE
    h text := dbo.F_Mdp_Hache('\x0a0b0c', 'admin');
    c record;
BEGIN
    PERFORM essai.verifier(h ~ '^#0A0B0C[0-9A-F]{42}$', 'forme stockée : # + sel + 42 chiffres hexadécimaux majuscules');
    PERFORM essai.egal(dbo.F_Mdp_Hache('\x0a0b0c', 'admin'), h, 'même sel et même mot de passe : même valeur');
    PERFORM essai.verifier(dbo.F_Mdp_Hache('\x0a0b0d', 'admin') <> h, 'un autre sel change la valeur');
    PERFORM essai.verifier(dbo.F_Mdp_Hache('\x0a0b0c', 'Admin') <> h, 'la casse du mot de passe compte');
    PERFORM essai.egal(dbo.F_Mdp_Hache('\x0a0b0c', NULL), dbo.F_Mdp_Hache('\x0a0b0c', ''), 'mot de passe absent = vide');
    PERFORM essai.egal(encode(dbo.F_Octets_Utf16('aé€𝄞'), 'hex'), '6100e900ac2034d81edd', 'UTF-16LE avec paire de substitution');
    PERFORM essai.egal(encode(dbo.F_Octets_Utf16(''), 'hex'), '', 'UTF-16LE du texte vide');
    -- Digest checked against an independent computation, for the default deployment text.
    IF position('''Q0rm1z@n#Br1q!''' IN pg_get_functiondef('dbo.f_mdp_hache'::regproc)) > 0 THEN
        PERFORM essai.egal(dbo.F_Mdp_Hache('\x0a0b0c', 'Été𝄞x'),
            '#0A0B0CE9BA22FBEF75C1C34557A45250C34E3FD7B34D99F7', 'empreinte de référence');
    END IF;
    PERFORM essai.egal(length(dbo.F_Sel_Aleatoire())::text, '3', 'sel de 3 octets');
    PERFORM essai.verifier((SELECT count(DISTINCT dbo.F_Sel_Aleatoire()) FROM generate_series(1, 20)) > 15,
        'sels aléatoires distincts');

    FOR c IN SELECT * FROM (VALUES
            (h, true),
            (h || '  ', true),
            ('admin', false),
            (NULL, false),
            ('#' || repeat('A', 48), true),
            ('X' || repeat('A', 48), false),
            ('#' || repeat('A', 47), false)) AS t (stocke, attendu)
    LOOP
        PERFORM essai.egal(dbo.F_Mdp_Est_Hache(c.stocke)::text, c.attendu::text, 'F_Mdp_Est_Hache(' || coalesce(c.stocke, 'NULL') || ')');
    END LOOP;

    FOR c IN SELECT * FROM (VALUES
            (h, 'admin', true, 'forme hachée, bon mot de passe'),
            (h, 'Admin', false, 'forme hachée, autre casse'),
            (h, 'admin ', false, 'forme hachée, blanc final'),
            (h, NULL, false, 'forme hachée, mot de passe absent'),
            (dbo.F_Mdp_Hache('\x0a0b0c', ''), NULL, true, 'forme hachée du vide, mot de passe absent'),
            ('#0a0b0c' || substr(h, 8), 'admin', false, 'sel écrit en minuscules'),
            ('#ZZZZZZ' || substr(h, 8), 'admin', false, 'sel non hexadécimal'),
            (NULL, 'admin', false, 'valeur stockée absente'),
            ('Secret', 'Secret', true, 'ancienne valeur en clair, identique'),
            ('Secret', 'secret', false, 'ancienne valeur en clair, autre casse'),
            ('Secret', 'Secret ', false, 'ancienne valeur en clair, blanc final'),
            ('', NULL, true, 'ancienne valeur vide, mot de passe absent')) AS t (stocke, mdp, attendu, quoi)
    LOOP
        PERFORM essai.egal(dbo.F_Mdp_Valide(c.stocke, c.mdp)::text, c.attendu::text, 'F_Mdp_Valide : ' || c.quoi);
    END LOOP;
END $$;

-- Accounts created by the administrator.
SELECT essai.creer_compte('  essai_chef  ', 3, 'chef1234'), essai.creer_compte('essai_dir', 4, 'chef1234'),
       essai.creer_compte('essai_four', 2, 'four1234');
DO $$
DECLARE
    c record;
    cinquante text := repeat('m', 50);
BEGIN
    PERFORM essai.egal((SELECT login FROM dbo.utilisateurs WHERE id = essai.id('essai_chef')), 'essai_chef', 'identifiant enregistré sans blancs');
    PERFORM essai.verifier((SELECT dbo.F_Mdp_Est_Hache(mot_de_passe) AND dbo.F_Mdp_Valide(mot_de_passe, 'chef1234')
                              AND doit_changer_mdp AND actif FROM dbo.utilisateurs WHERE id = essai.id('essai_chef')),
        'nouveau compte : mot de passe haché, à changer, actif');
    PERFORM essai.verifier((SELECT a.mot_de_passe <> b.mot_de_passe FROM dbo.utilisateurs a, dbo.utilisateurs b
                             WHERE a.id = essai.id('essai_chef') AND b.id = essai.id('essai_dir')), 'même mot de passe, valeurs stockées différentes');
    PERFORM essai.erreur($q$SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'ESSAI_CHEF', 'Autre', 3, true, 'abcd')$q$,
        '50004', 'L''identifiant « essai_chef » est déjà utilisé par un autre compte.', 'identifiant déjà pris, autre casse');

    FOR c IN SELECT * FROM (VALUES
            (NULL::int, '', 'Nom', 1, true, 'abcd', 'Le champ « Identifiant » est obligatoire.'),
            (NULL, '   ', 'Nom', 1, true, 'abcd', 'Le champ « Identifiant » est obligatoire.'),
            (NULL, 'nouveau', ' ', 1, true, 'abcd', 'Le champ « Nom complet » est obligatoire.'),
            (NULL, 'nouveau', NULL, 1, true, 'abcd', 'Le champ « Nom complet » est obligatoire.'),
            (NULL, 'nouveau', 'Nom', 1, true, NULL, 'Mot de passe initial obligatoire (4 caractères minimum).'),
            (NULL, 'nouveau', 'Nom', 1, true, 'abc', 'Mot de passe initial obligatoire (4 caractères minimum).'),
            (NULL, 'nouveau', 'Nom', 1, true, 'abc   ', 'Mot de passe initial obligatoire (4 caractères minimum).'),
            (NULL, 'nouveau', 'Nom', 1, true, repeat('m', 51), 'Le mot de passe ne doit pas dépasser 50 caractères.'),
            (essai.id('essai_chef'), 'essai_chef', 'Chef', 3, true, 'abc', 'Mot de passe : 4 caractères minimum.'),
            (essai.id('essai_chef'), 'essai_chef', 'Chef', 3, true, repeat('m', 51), 'Le mot de passe ne doit pas dépasser 50 caractères.'),
            (1, 'admin', 'Administrateur', 1, false, NULL, 'Vous ne pouvez pas désactiver ni changer le profil de votre propre compte.'),
            (1, 'admin', 'Administrateur', 3, true, NULL, 'Vous ne pouvez pas désactiver ni changer le profil de votre propre compte.'),
            (1, 'admin', 'Administrateur', 1, NULL, NULL, 'Le champ « Actif » est obligatoire.'))
            AS t (id, login, nom, role_id, actif, mdp, message)
    LOOP
        PERFORM essai.erreur(format('SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(%L, %L, %L, %L, %L, %L)',
                                    c.id, c.login, c.nom, c.role_id, c.actif, c.mdp),
                             '50004', c.message, 'compte refusé : ' || c.message);
    END LOOP;

    -- Accepted lengths: exactly 4 and exactly 50 characters.
    PERFORM essai.verifier((SELECT r.id FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'quatre', 'Quatre', 2, true, 'abcd') r) > 0,
        'mot de passe initial de 4 caractères accepté');
    PERFORM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'cinquante', 'Cinquante', 2, true, cinquante);
    PERFORM essai.verifier(dbo.F_Mdp_Valide((SELECT mot_de_passe FROM dbo.utilisateurs WHERE login = 'cinquante'), cinquante),
        'mot de passe initial de 50 caractères accepté');

    -- The administrator may rename himself, keeping his role and his active flag.
    PERFORM essai.egal((SELECT r.id FROM dbo.P_Admin_Enregistrer_Utilisateur(1, 'admin', 'Administrateur principal', 1, true, '') r)::text,
        '1', 'son propre compte, même profil, reste actif');
    PERFORM essai.egal((SELECT nom_complet FROM dbo.utilisateurs WHERE id = 1), 'Administrateur principal', 'nom modifié');

    -- Other accounts: role and active flag may change.
    PERFORM dbo.P_Admin_Enregistrer_Utilisateur(essai.id('essai_dir'), 'essai_dir', 'Direction', 3, false, NULL);
    PERFORM essai.verifier((SELECT role_id = 3 AND NOT actif FROM dbo.utilisateurs WHERE id = essai.id('essai_dir')), 'autre compte modifié');
    PERFORM dbo.P_Admin_Enregistrer_Utilisateur(essai.id('essai_dir'), 'essai_dir', 'Direction', 4, true, NULL);
END $$;

-- Rights: refusal texts, codes compared without regard to case.
DO $$
BEGIN
    PERFORM essai.connecter('admin', 'admin');
    PERFORM essai.verifier(dbo.F_A_Droit('admin_utilisateurs'), 'code de droit sans égard à la casse');
    PERFORM essai.erreur($q$SELECT dbo.P_Exiger_Droit('DROIT_INEXISTANT')$q$, '50001',
        'Accès refusé : le droit « DROIT_INEXISTANT » est requis.', 'droit absent du catalogue');
    PERFORM essai.connecter('essai_chef', 'chef1234');
    PERFORM essai.erreur($q$SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'x', 'x', 1, true, 'xxxx')$q$, '50001',
        'Accès refusé : le droit « Gestion des utilisateurs et des droits » est requis.', 'chef : comptes refusés');
    PERFORM essai.erreur($q$SELECT dbo.P_Admin_Droit_Role(3, 'ADMIN_UTILISATEURS', true)$q$, '50001',
        'Accès refusé : le droit « Gestion des utilisateurs et des droits » est requis.', 'chef : droits refusés');
    PERFORM essai.verifier(dbo.F_A_Droit('SAISIE_FABRICATION') AND NOT dbo.F_A_Droit('ADMIN_UTILISATEURS'), 'droits du chef');
END $$;

-- Role rights.
DO $$
BEGIN
    PERFORM essai.connecter('admin', 'admin');
    PERFORM dbo.P_Admin_Droit_Role(1, 'CONSULTATION_STOCKS', true);
    PERFORM dbo.P_Admin_Droit_Role(1, 'CONSULTATION_STOCKS', true);
    PERFORM essai.egal((SELECT count(*) FROM dbo.role_droits WHERE role_id = 1 AND droit_code = 'CONSULTATION_STOCKS')::text,
        '1', 'accorder deux fois : une seule ligne');
    PERFORM dbo.P_Admin_Droit_Role(1, 'TABLEAU_BORD', false);
    PERFORM essai.erreur($q$SELECT dbo.P_Admin_Droit_Role(1, 'ADMIN_UTILISATEURS', false)$q$, '50004',
        'Impossible de retirer ce droit à votre propre profil.', 'retrait du droit à son propre profil');
    PERFORM essai.erreur($q$SELECT dbo.P_Admin_Droit_Role(1, 'admin_utilisateurs', false)$q$, '50004',
        'Impossible de retirer ce droit à votre propre profil.', 'retrait du droit à son propre profil, autre casse');
    PERFORM dbo.P_Admin_Droit_Role(1, 'ADMIN_UTILISATEURS', true);
    PERFORM essai.verifier(dbo.F_A_Droit('ADMIN_UTILISATEURS'), 'droit toujours accordé');
    PERFORM dbo.P_Admin_Droit_Role(4, 'ADMIN_UTILISATEURS', true);
    PERFORM dbo.P_Admin_Droit_Role(4, 'ADMIN_UTILISATEURS', false);
    PERFORM essai.verifier(NOT EXISTS (SELECT 1 FROM dbo.role_droits WHERE role_id = 4 AND droit_code = 'ADMIN_UTILISATEURS'),
        'retrait à un autre profil');
    PERFORM dbo.P_Admin_Droit_Role(2, 'tableau_bord', true);
    PERFORM essai.egal((SELECT droit_code FROM dbo.role_droits WHERE role_id = 2 AND droit_code = 'TABLEAU_BORD'),
        'TABLEAU_BORD', 'droit enregistré avec l''écriture du catalogue');
    PERFORM essai.erreur($q$SELECT dbo.P_Admin_Droit_Role(2, 'DROIT_INEXISTANT', true)$q$, '50004',
        'Droit « DROIT_INEXISTANT » introuvable.', 'droit inconnu refusé');
END $$;

-- The user's own password change.
DO $$
DECLARE
    c record;
BEGIN
    PERFORM essai.connecter('essai_chef', 'chef1234');
    FOR c IN SELECT * FROM (VALUES
            ('CHEF1234', 'nouveau1', '50010', 'Ancien mot de passe incorrect.'),
            (NULL, 'nouveau1', '50010', 'Ancien mot de passe incorrect.'),
            ('chef1234', 'abc', '50004', 'Le nouveau mot de passe doit contenir au moins 4 caractères.'),
            ('chef1234', 'abc   ', '50004', 'Le nouveau mot de passe doit contenir au moins 4 caractères.'),
            ('chef1234', NULL, '50004', 'Le nouveau mot de passe doit contenir au moins 4 caractères.'),
            ('chef1234', repeat('x', 51), '50004', 'Le mot de passe ne doit pas dépasser 50 caractères.'))
            AS t (ancien, nouveau, etat, message)
    LOOP
        PERFORM essai.erreur(format('SELECT dbo.P_Changer_Mot_De_Passe(%L, %L)', c.ancien, c.nouveau),
                             c.etat, c.message, 'changement refusé : ' || c.message);
    END LOOP;
    PERFORM dbo.P_Changer_Mot_De_Passe('chef1234', 'abcd');
    PERFORM essai.verifier((SELECT NOT doit_changer_mdp AND dbo.F_Mdp_Valide(mot_de_passe, 'abcd')
                              FROM dbo.utilisateurs WHERE login = 'essai_chef'), 'mot de passe de 4 caractères, plus à changer');
    PERFORM dbo.P_Changer_Mot_De_Passe('abcd', repeat('x', 50));
    PERFORM essai.verifier((SELECT dbo.F_Mdp_Valide(mot_de_passe, repeat('x', 50)) FROM dbo.utilisateurs WHERE login = 'essai_chef'),
        'mot de passe de 50 caractères accepté');

    -- The administrator's reset: an empty password keeps the current one and its flag.
    PERFORM essai.connecter('admin', 'admin');
    PERFORM dbo.P_Admin_Enregistrer_Utilisateur((SELECT id FROM dbo.utilisateurs WHERE login = 'essai_chef'), 'essai_chef', 'Chef', 3, true, '');
    PERFORM essai.verifier((SELECT NOT doit_changer_mdp AND dbo.F_Mdp_Valide(mot_de_passe, repeat('x', 50))
                              FROM dbo.utilisateurs WHERE login = 'essai_chef'), 'mot de passe vide : inchangé');
    PERFORM dbo.P_Admin_Enregistrer_Utilisateur((SELECT id FROM dbo.utilisateurs WHERE login = 'essai_chef'), 'essai_chef', 'Chef', 3, true, 'chef1234');
    PERFORM essai.verifier((SELECT doit_changer_mdp AND dbo.F_Mdp_Valide(mot_de_passe, 'chef1234')
                              FROM dbo.utilisateurs WHERE login = 'essai_chef'), 'réinitialisation : à changer à la connexion');
    PERFORM dbo.P_Deconnexion();
END $$;

-- Log-in from the client's call (outside any transaction). A refused log-in must keep its
-- journal row although the call fails.
SET ormizan.poste = 'POSTE-ESSAI';
\set ON_ERROR_STOP 0
\echo '(erreur attendue : identifiant inconnu)'
CALL dbo.P_Connexion('Personne', 'x', '1.0', NULL, NULL, NULL, NULL, NULL, NULL);
\set ON_ERROR_STOP 1
SELECT essai.refus(:'ERROR', :'LAST_ERROR_SQLSTATE', :'LAST_ERROR_MESSAGE', '50010',
                   'Identifiant ou mot de passe incorrect.', 'identifiant inconnu');
SELECT essai.verifier(count(*) = 1 AND bool_and(utilisateur_id IS NULL AND enregistrement_id IS NULL
                      AND table_nom = 'utilisateurs' AND anciennes_valeurs IS NULL AND poste_travail = 'POSTE-ESSAI'),
                      'échec journalisé pour un identifiant inconnu')
  FROM dbo.journal_audit WHERE action = 'ECHEC_CONNEXION' AND nouvelles_valeurs = 'Personne'
   AND id > (SELECT journal FROM essai.repere);

\set ON_ERROR_STOP 0
\echo '(erreur attendue : mauvais mot de passe)'
CALL dbo.P_Connexion('essai_chef', 'CHEF1234', '1.0', NULL, NULL, NULL, NULL, NULL, NULL);
\set ON_ERROR_STOP 1
SELECT essai.refus(:'ERROR', :'LAST_ERROR_SQLSTATE', :'LAST_ERROR_MESSAGE', '50010',
                   'Identifiant ou mot de passe incorrect.', 'mauvais mot de passe');
SELECT essai.verifier(count(*) = 1 AND bool_and(utilisateur_id = essai.id('essai_chef') AND enregistrement_id = essai.id('essai_chef')::text),
                      'échec journalisé avec le compte trouvé')
  FROM dbo.journal_audit WHERE action = 'ECHEC_CONNEXION' AND nouvelles_valeurs = 'essai_chef'
   AND id > (SELECT journal FROM essai.repere);

-- Disabled account: 50011 with the right password, 50010 with a wrong one; the connection
-- keeps no user after the refusal, even if a session was open.
SELECT essai.connecter('admin', 'admin');
SELECT dbo.P_Admin_Enregistrer_Utilisateur(essai.id('essai_dir'), 'essai_dir', 'Direction', 4, false, NULL);
\set ON_ERROR_STOP 0
\echo '(erreur attendue : compte désactivé)'
CALL dbo.P_Connexion('essai_dir', 'chef1234', '1.0', NULL, NULL, NULL, NULL, NULL, NULL);
\set ON_ERROR_STOP 1
SELECT essai.refus(:'ERROR', :'LAST_ERROR_SQLSTATE', :'LAST_ERROR_MESSAGE', '50011',
                   'Ce compte est désactivé. Contactez l''administrateur.', 'compte désactivé');
SELECT essai.verifier(dbo.F_User_Id() IS NULL, 'plus d''utilisateur après un refus');
\set ON_ERROR_STOP 0
\echo '(erreur attendue : compte désactivé, mauvais mot de passe)'
CALL dbo.P_Connexion('essai_dir', 'faux', '1.0', NULL, NULL, NULL, NULL, NULL, NULL);
\set ON_ERROR_STOP 1
SELECT essai.refus(:'ERROR', :'LAST_ERROR_SQLSTATE', :'LAST_ERROR_MESSAGE', '50010',
                   'Identifiant ou mot de passe incorrect.', 'compte désactivé, mauvais mot de passe');

-- Successful log-in: the row, the session, the log-in history and the journal.
CALL dbo.P_Connexion('ESSAI_CHEF ', 'chef1234', '2.5.1', NULL, NULL, NULL, NULL, NULL, NULL) \gset c_
SELECT essai.egal(concat_ws('|', :'c_id', :'c_login', :'c_nom_complet', :'c_role_code', :'c_role_libelle', :'c_doit_changer_mdp'),
                  concat_ws('|', essai.id('essai_chef')::text, 'essai_chef', 'Chef', 'CHEF_POSTE', 'Chef de poste', 't'), 'ligne de P_Connexion');
SELECT essai.egal(dbo.F_User_Id()::text, essai.id('essai_chef')::text, 'utilisateur de session');
SELECT essai.verifier(EXISTS (SELECT 1 FROM dbo.connexions WHERE utilisateur_id = essai.id('essai_chef') AND version_app = '2.5.1'
                              AND poste_travail = 'POSTE-ESSAI'), 'connexion enregistrée');
SELECT essai.verifier(EXISTS (SELECT 1 FROM dbo.journal_audit WHERE action = 'CONNEXION' AND utilisateur_id = essai.id('essai_chef')
                              AND enregistrement_id = essai.id('essai_chef')::text AND nouvelles_valeurs IS NULL), 'connexion journalisée');
SELECT essai.verifier(EXISTS (SELECT 1 FROM dbo.V_Mes_Droits WHERE droit_code = 'VALIDATION_CHEF')
                      AND NOT EXISTS (SELECT 1 FROM dbo.V_Mes_Droits WHERE droit_code = 'ADMIN_UTILISATEURS'), 'droits du chef');

-- Log-out.
SELECT dbo.P_Deconnexion();
SELECT dbo.P_Deconnexion();
DO $$
BEGIN
    PERFORM essai.egal((SELECT count(*) FROM dbo.journal_audit WHERE action = 'DECONNEXION'
                          AND id > (SELECT journal FROM essai.repere))::text, '2',
        'une déconnexion journalisée par session (admin plus haut, chef ici)');
    PERFORM essai.verifier(EXISTS (SELECT 1 FROM dbo.journal_audit WHERE action = 'DECONNEXION' AND utilisateur_id = essai.id('essai_chef')
                                   AND anciennes_valeurs IS NULL), 'déconnexion avec l''utilisateur');
    PERFORM essai.verifier(dbo.F_User_Id() IS NULL AND NOT EXISTS (SELECT 1 FROM dbo.V_Mes_Droits), 'session fermée');
    PERFORM essai.erreur($q$SELECT dbo.P_Admin_Droit_Role(1, 'EXPORT', true)$q$, '50001',
        'Session non authentifiée : veuillez vous reconnecter.', 'écriture après déconnexion');
END $$;

-- An account disabled while its connection is open loses its rights at once.
SELECT essai.connecter('admin', 'admin');
SELECT dbo.P_Admin_Enregistrer_Utilisateur(essai.id('essai_four'), 'essai_four', 'Four', 2, false, NULL);
SELECT essai.agir_comme(essai.id('essai_four'));
DO $$
BEGIN
    PERFORM essai.verifier(NOT dbo.F_A_Droit('SAISIE_FOURS') AND NOT EXISTS (SELECT 1 FROM dbo.V_Mes_Droits),
        'compte désactivé : plus aucun droit');
    PERFORM essai.erreur($q$SELECT dbo.P_Exiger_Droit('SAISIE_FOURS')$q$, '50001',
        'Accès refusé : le droit « Saisie des sorties des fours » est requis.', 'compte désactivé : accès refusé');
END $$;

-- A clear-text password from an older database is still accepted, case-sensitively.
UPDATE dbo.utilisateurs SET mot_de_passe = 'Clair2024', actif = true WHERE id = essai.id('essai_four');
DO $$
BEGIN
    PERFORM essai.egal(essai.connecter('essai_four', 'Clair2024')::text, essai.id('essai_four')::text, 'ancienne valeur en clair acceptée');
END $$;
\set ON_ERROR_STOP 0
\echo '(erreur attendue : ancienne valeur en clair, autre casse)'
CALL dbo.P_Connexion('essai_four', 'clair2024', NULL, NULL, NULL, NULL, NULL, NULL, NULL);
\set ON_ERROR_STOP 1
SELECT essai.refus(:'ERROR', :'LAST_ERROR_SQLSTATE', :'LAST_ERROR_MESSAGE', '50010',
                   'Identifiant ou mot de passe incorrect.', 'ancienne valeur en clair, autre casse');
\echo 'test_securite : réussi'
