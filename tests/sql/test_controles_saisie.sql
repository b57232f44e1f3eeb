-- Every write procedure a workstation calls, given bad values one parameter at a time:
-- each call succeeds or is refused under the server's own codes (50001 to 50005) with a
-- French message, never a raw PostgreSQL error; a refusal changes no table (every table
-- fingerprinted before and after); the values no plant can type are refused; without a
-- session, a procedure answers 50001 before looking at its values. Each call runs in its own
-- transaction, rolled back afterwards, so that every case starts from the same data.
--   psql -X -v ON_ERROR_STOP=1 -d <database> -f test_controles_saisie.sql
\set ON_ERROR_STOP 1
\ir outils/assertions.sql
\ir outils/production.sql
SELECT essai.comptes_production();
SET statement_timeout = '300s';

-- The administrator holds every right here (the rights themselves are tested elsewhere),
-- and stock follow-up starts 60 days ago.
INSERT INTO dbo.role_droits (role_id, droit_code) SELECT 1, d.code FROM dbo.droits d ON CONFLICT DO NOTHING;
UPDATE dbo.parametres SET valeur = to_char(dbo.F_Maintenant()::date - 60, 'YYYY-MM-DD') WHERE cle = 'DATE_DEBUT_STOCKS';
-- The server's backup folder is /tmp here, so that the archive folder of the calls lies in it.
INSERT INTO dbo.reglages_serveur (cle, valeur) VALUES ('DOSSIER_SAUVEGARDES', '/tmp')
    ON CONFLICT (cle) DO UPDATE SET valeur = excluded.valeur;

-- Fingerprint of the content of every table: one digest per table of its rows in order.
CREATE OR REPLACE FUNCTION essai.empreinte()
RETURNS text LANGUAGE plpgsql AS $$
DECLARE
    r record;
    h text;
    v text := '';
BEGIN
    FOR r IN SELECT c.oid::regclass AS t FROM pg_class c
              WHERE c.relnamespace = 'dbo'::regnamespace AND c.relkind IN ('r', 'p') ORDER BY c.relname LOOP
        EXECUTE format('SELECT md5(coalesce(string_agg(x::text, E''\n'' ORDER BY x::text COLLATE "C"), '''')) FROM %s x', r.t) INTO h;
        v := v || r.t || ':' || h || ';';
    END LOOP;
    RETURN v;
END $$;

-- Fixtures, named for the calls below: files at each step of the circuit, entries to
-- cancel, movements of each type, a calendar nothing falls under yet.
CREATE TABLE essai.fx (cle text PRIMARY KEY, val text NOT NULL);
DO $$
DECLARE
    j date := (SELECT c.date_operationnelle FROM dbo.F_Contexte_Poste(dbo.F_Maintenant()) c) - 10;
    d integer;
    g uuid := gen_random_uuid();
BEGIN
    PERFORM essai.en('chef');
    d := essai.dossier(j, 'M');
    PERFORM essai.saisir_tout(d);
    INSERT INTO essai.fx VALUES ('jour', j::text), ('d', d::text),
        ('seg', (SELECT f.id FROM dbo.fabrication f WHERE f.dossier_id = d AND f.ligne = 2)::text),
        ('sortie', (SELECT s.id FROM dbo.sorties_fours s WHERE s.dossier_id = d AND s.four = 1)::text),
        ('g_sortie', (SELECT s.op_guid FROM dbo.sorties_fours s WHERE s.dossier_id = d AND s.four = 1)::text);
    FOR d, g IN SELECT essai.dossier(j - x.n, 'M'), NULL::uuid FROM generate_series(1, 3) x (n) ORDER BY 1 LOOP
        PERFORM essai.saisir_tout(d);
    END LOOP;
    d := essai.dossier(j - 1, 'M'); PERFORM essai.amener_a(d, 'CHEF_VALIDATED'); INSERT INTO essai.fx VALUES ('d_chef', d::text);
    d := essai.dossier(j - 2, 'M'); PERFORM essai.amener_a(d, 'SUBMITTED'); INSERT INTO essai.fx VALUES ('d_soumis', d::text);
    d := essai.dossier(j - 3, 'M'); PERFORM essai.amener_a(d, 'VALIDATED_DIRECTION'); INSERT INTO essai.fx VALUES ('d_valide', d::text);
    PERFORM essai.en('chef');
    INSERT INTO essai.fx
    SELECT 'exp', m.mouvement_id::text FROM dbo.P_Ajouter_Mouvement_Stock('EXP', j + time '10:00', 1, 5, 'AB-1', NULL, NULL, gen_random_uuid()) m;
    INSERT INTO essai.fx SELECT 'g_exp', e.op_guid::text FROM dbo.expeditions e WHERE e.id = (SELECT val::integer FROM essai.fx WHERE cle = 'exp');
    INSERT INTO essai.fx
    SELECT 'deux', m.mouvement_id::text FROM dbo.P_Ajouter_Mouvement_Stock('2C', j + time '11:00', 1, 1, 'Client', NULL, NULL, gen_random_uuid()) m;
    INSERT INTO essai.fx
    SELECT 'g_2c', s.op_guid::text FROM dbo.sorties_deuxieme_choix s WHERE s.id = (SELECT val::integer FROM essai.fx WHERE cle = 'deux');
    PERFORM essai.connecter('admin', 'admin');
    INSERT INTO essai.fx
    SELECT 'cal', k.id::text FROM dbo.P_Admin_Nouveau_Calendrier(dbo.F_Maintenant()::date + 30, dbo.F_Maintenant()::date + 30, 2, 'Essai') k;
    INSERT INTO essai.fx VALUES ('chef', essai.id('chef')::text);
END $$;

-- The calls: a procedure, its valid arguments (placeholders {name} for the fixtures), and
-- the kind of each argument, which gives its bad values and those that must be refused:
--   id  an id that must exist       id? the same, NULL allowed     num  equipment number 1 or 2
--   n   a count (NULL refused)      n?  a count, NULL allowed      x    a decimal
--   t   a mandatory text            t?  an optional text           p    a password
--   d   a date                      ts  a date and time            h    a time
--   c   a code                      c?  a code, any other allowed  b / b?  a flag
--   gs  a kiln exit's operation id  gm  a movement's operation id  -    not varied
-- codes: the refusal codes the procedure may answer besides 50001 to 50005. Arguments are
-- separated by " | ", kinds by a blank.
CREATE TABLE essai.appels (nom text, args text[], genres text[], codes text[]);
INSERT INTO essai.appels
SELECT t.nom, coalesce(string_to_array(nullif(t.args, ''), ' | '), '{}'), coalesce(string_to_array(nullif(t.genres, ''), ' '), '{}'),
       coalesce(string_to_array(nullif(t.codes, ''), ' '), '{}')
  FROM (VALUES
    ('P_Ouvrir_Dossier', $a$'{jour}'::date - 20 | 'M'$a$, 'd c', ''),
    ('P_Generer_Dossiers', $a$'{jour}'::date - 30 | '{jour}'::date - 20$a$, 'd d', ''),
    ('P_Enregistrer_Fabrication', $a${d} | 1 | 2 | 20 | 2000 | 3 | 10 | 5 | 'obs' | NULL | '10:30'$a$, 'id num id n n n n n t? n? h', ''),
    ('P_Annuler_Fabrication', $a${seg} | 'Erreur de saisie'$a$, 'id t', ''),
    ('P_Enregistrer_Sechage', $a${d} | 1 | 1 | 30 | 'obs'$a$, 'id num id n t?', ''),
    ('P_Enregistrer_Depilage', $a${d} | 1 | 1 | 40 | 3$a$, 'id num id n n?', ''),
    ('P_Ajouter_Sortie_Four', $a${d} | 1 | 2 | 3 | gen_random_uuid()$a$, 'id num id n gs', ''),
    ('P_Modifier_Sortie_Four', $a${sortie} | 2 | 5$a$, 'id id n', ''),
    ('P_Annuler_Sortie_Four', $a${sortie} | 'x'$a$, 'id t', ''),
    ('P_Valider_Chef', $a${d} | 'ok' | true$a$, 'id t? b?', ''),
    ('P_Transmettre_Direction', $a${d_chef} | 'ok'$a$, 'id t?', ''),
    ('P_Valider_Direction', $a${d_soumis} | 'ok'$a$, 'id t?', ''),
    ('P_Retourner_Correction', $a${d_soumis} | 'À corriger' | 'Fabrication'$a$, 'id t t?', ''),
    ('P_Reouvrir_Dossier', $a${d_valide} | 'Erreur de saisie'$a$, 'id t', ''),
    ('P_Ajouter_Commentaire', $a${d} | 'Observation' | 'Fabrication'$a$, 'id t t?', ''),
    ('P_Enregistrer_Stock_Journee', $a$'{jour}'::date | 1 | 0 | 0 | 100 | 10 | 5 | 'obs'$a$, 'd id n? n? n? n? n? t?', ''),
    ('P_Ajouter_Mouvement_Stock', $a$'EXP' | '{jour}'::date + time '12:00' | 1 | 2 | 'AB-123' | NULL | NULL | gen_random_uuid()$a$, 'c ts id n t? t? t? gm', ''),
    ('P_Annuler_Mouvement_Stock', $a$'EXP' | {exp} | 'Erreur de saisie'$a$, 'c? id t', ''),
    ('P_Admin_Ajouter_Reference', $a$1 | '{jour}'::date + 11 | 32 | 96 | 48 | 176 | 6912 | 3 | 4.000 | 'Essai'$a$, 'id d n n n n n n x t', ''),
    ('P_Admin_Modifier_Equipe', $a$2 | 'Équipe B' | 'M. Haddad'$a$, 'id t t?', ''),
    ('P_Admin_Modifier_Poste', $a$1 | '06:00' | '14:00'$a$, 'id h h', ''),
    ('P_Admin_Modifier_Parametre', $a$'SOCIETE' | 'Briqueterie'$a$, 't t?', ''),
    ('P_Admin_Modifier_Equipement', $a$7 | 'Dépileuse 1' | true$a$, 'id t b', ''),
    ('P_Admin_Modifier_Produit', $a$2 | 'Brique B12' | true$a$, 'id t b', ''),
    ('P_Admin_Nouveau_Calendrier', $a$dbo.F_Maintenant()::date + 60 | dbo.F_Maintenant()::date + 60 | 2 | 'Essai'$a$, 'd d n t', ''),
    ('P_Admin_Modifier_Rotation', $a${cal} | 'R1' | 1 | 2 | 3 | 4$a$, 'id c id id id id', ''),
    ('P_Admin_Enregistrer_Utilisateur', $a${chef} | 'chef' | 'Compte chef' | 3 | true | NULL$a$, 'id? t t id b p', ''),
    ('P_Admin_Droit_Role', $a$3 | 'TABLEAU_BORD' | true$a$, 'id c b', ''),
    ('P_Changer_Mot_De_Passe', $a$'admin' | 'nouveau1'$a$, 'p p', '50010'),
    ('P_Modele_Enregistrer', $a$'RAPPORT_PRODUCTION_J' | 'Rapport de production' | '<modele/>'$a$, 't t -', ''),
    ('P_Demande_Serveur', $a$'LISTER' | NULL$a$, 'c t?', ''),
    ('P_Demande_Sauvegarde_Auto', $a$$a$, '', ''),
    ('P_Ouvrir_Dossier_Courant', $a$$a$, '', ''),
    ('P_Archive', $a$'S' | '/tmp/archives' | NULL$a$, 'c? t? -', '50040')) AS t (nom, args, genres, codes);

-- Bad values of each kind, and whether they must be refused (otherwise refused or accepted).
CREATE TABLE essai.mauvaises (genre text, valeur text, refus boolean);
INSERT INTO essai.mauvaises
SELECT g.genre, v.valeur,
       CASE g.genre
           WHEN 'id?' THEN v.valeur <> 'NULL'
           WHEN 'n' THEN v.valeur NOT IN ('0', '999999')
           WHEN 'n?' THEN v.valeur NOT IN ('0', '999999', 'NULL')
           ELSE true END
  FROM (VALUES ('id'), ('id?'), ('num'), ('n'), ('n?')) g (genre)
 CROSS JOIN (VALUES ('NULL'), ('0'), ('-1'), ('999999'), ('2147483647'), ('-2147483648')) v (valeur)
UNION ALL
SELECT g.genre, v.valeur, g.genre IN ('t', 'c') OR v.refus
  FROM (VALUES ('t'), ('t?'), ('c'), ('c?'), ('p')) g (genre)
 CROSS JOIN (VALUES ('NULL', false), ('''''', false), (E'E''\\t\\r\\n''', false), ($$U&'\00A0\00A0\00A0'$$, false),
                    ($$U&'\200B'$$, false), ($$U&'\200B\FEFF\2060\061C'$$, false), ('repeat(''x'', 10000)', true),
                    ($$E'a\x01b'$$, true), ($$E'a\u0085b'$$, true)) v (valeur, refus)
 WHERE g.genre <> 'p' OR v.valeur = 'repeat(''x'', 10000)'
UNION ALL
SELECT 'd', v, true
  FROM unnest(ARRAY['NULL', '''infinity''::date', '''-infinity''::date', '''0001-01-01''::date', '''9999-12-31''::date',
                    '''5874897-12-31''::date', '''epoch''::date', '''4713-01-01 BC''::date']) v
UNION ALL
SELECT 'ts', v, true
  FROM unnest(ARRAY['NULL', '''infinity''::timestamp', '''-infinity''::timestamp', '''0001-01-01 10:00''::timestamp',
                    '''9999-12-31 10:00''::timestamp', '''294276-12-31 10:00''::timestamp', '''epoch''::timestamp']) v
UNION ALL
SELECT 'h', v, v <> '''00:00''::time'
  FROM unnest(ARRAY['NULL', '''24:00''::time', '''23:59:60''::time', '''23:59:59.9''::time', '''00:00''::time']) v
UNION ALL
SELECT 'x', v, true
  FROM unnest(ARRAY['NULL', '''NaN''::numeric', '''Infinity''::numeric', '''-Infinity''::numeric', '0', '-1', '1e10',
                    '999999', '0.0001']) v
UNION ALL
SELECT g, v, true
  FROM unnest(ARRAY['b', 'b?']) g, unnest(ARRAY['NULL']) v
 WHERE g = 'b'
UNION ALL
SELECT 'gs', v, true FROM unnest(ARRAY['NULL', '''{g_sortie}''::uuid']) v
UNION ALL
SELECT 'gm', v, true FROM unnest(ARRAY['NULL', '''{g_exp}''::uuid', '''{g_2c}''::uuid']) v;

-- The text of a call, fixtures put in.
CREATE OR REPLACE FUNCTION essai.appel(nom text, args text[])
RETURNS text LANGUAGE plpgsql AS $$
DECLARE
    v text := format('SELECT * FROM dbo.%s(%s)', nom, array_to_string(args, ', '));
    f record;
BEGIN
    FOR f IN SELECT * FROM essai.fx LOOP
        v := replace(v, '{' || f.cle || '}', f.val);
    END LOOP;
    RETURN v;
END $$;

-- Every valid call succeeds (so that a refusal below comes from the bad value alone).
SELECT essai.connecter('admin', 'admin');
DO $$
DECLARE
    a essai.appels[] := ARRAY(SELECT x FROM essai.appels x ORDER BY x.nom);
    i integer;
    v_etat text;
    v_message text;
BEGIN
    FOR i IN 1 .. coalesce(array_length(a, 1), 0) LOOP
        v_etat := NULL;
        BEGIN
            EXECUTE essai.appel(a[i].nom, a[i].args);
        EXCEPTION WHEN OTHERS THEN
            GET STACKED DIAGNOSTICS v_etat = RETURNED_SQLSTATE, v_message = MESSAGE_TEXT;
        END;
        ROLLBACK;
        IF v_etat IS NOT NULL THEN
            RAISE EXCEPTION 'ÉCHEC : appel valide refusé : % -- % «%»', essai.appel(a[i].nom, a[i].args), v_etat, v_message;
        END IF;
    END LOOP;
END $$;

-- One bad value at a time, each call in its own transaction, rolled back afterwards (the
-- outcomes are kept in variables, which a rollback leaves alone).
CREATE TABLE essai.resultats (appel text, etat text, message text, refus_attendu boolean, autres_codes text[], duree interval);
DO $$
DECLARE
    c record;
    cas text[] := '{}';
    refus boolean[] := '{}';
    codes text[] := '{}';
    etats text[] := '{}';
    messages text[] := '{}';
    durees interval[] := '{}';
    i integer;
    v_avant text;
    v_etat text;
    v_message text;
    v_debut timestamptz;
BEGIN
    FOR c IN SELECT a.nom, a.args, a.codes, m.valeur, m.refus, k.k
               FROM essai.appels a
              CROSS JOIN LATERAL generate_subscripts(a.genres, 1) k (k)
               JOIN essai.mauvaises m ON m.genre = a.genres[k.k]
              ORDER BY a.nom, k.k, m.valeur LOOP
        cas := cas || essai.appel(c.nom, c.args[:c.k - 1] || c.valeur || c.args[c.k + 1:]);
        refus := refus || c.refus;
        codes := codes || array_to_string(c.codes, ',');
    END LOOP;
    v_avant := essai.empreinte();
    FOR i IN 1 .. array_length(cas, 1) LOOP
        v_etat := NULL;
        v_message := NULL;
        v_debut := clock_timestamp();
        BEGIN
            EXECUTE cas[i];
        EXCEPTION WHEN OTHERS THEN
            GET STACKED DIAGNOSTICS v_etat = RETURNED_SQLSTATE, v_message = MESSAGE_TEXT;
        END;
        durees := durees || (clock_timestamp() - v_debut);
        IF v_etat IS NOT NULL AND essai.empreinte() IS DISTINCT FROM v_avant THEN
            RAISE EXCEPTION 'ÉCHEC : une table a changé malgré le refus : %', cas[i];
        END IF;
        etats := etats || v_etat;
        messages := messages || v_message;
        ROLLBACK;
    END LOOP;
    INSERT INTO essai.resultats
    SELECT x.appel, x.etat, x.message, x.refus, string_to_array(x.codes, ','), x.duree
      FROM unnest(cas, etats, messages, refus, codes, durees) AS x (appel, etat, message, refus, codes, duree);
END $$;

-- Outcomes: the server's own codes only, the values no plant types refused, no runaway.
DO $$
DECLARE
    r record;
BEGIN
    FOR r IN SELECT * FROM essai.resultats
              WHERE etat IS NOT NULL AND etat NOT IN ('50001', '50002', '50003', '50004', '50005') AND etat <> ALL (autres_codes) LOOP
        RAISE EXCEPTION 'ÉCHEC : erreur brute % «%» : %', r.etat, r.message, r.appel;
    END LOOP;
    FOR r IN SELECT * FROM essai.resultats WHERE refus_attendu AND etat IS NULL LOOP
        RAISE EXCEPTION 'ÉCHEC : valeur absurde acceptée : %', r.appel;
    END LOOP;
    FOR r IN SELECT * FROM essai.resultats WHERE etat IS NOT NULL AND coalesce(message, '') !~ '[a-zé]{3}' LOOP
        RAISE EXCEPTION 'ÉCHEC : refus sans message : %', r.appel;
    END LOOP;
    -- (a runaway, such as files generated over centuries, would take minutes; hashing the
    -- longest passwords takes seconds on a busy machine)
    FOR r IN SELECT * FROM essai.resultats WHERE duree > interval '20 seconds' LOOP
        RAISE EXCEPTION 'ÉCHEC : appel de % : %', r.duree, r.appel;
    END LOOP;
END $$;

-- Without a session, every procedure answers 50001 first, even with texts too long for
-- their fields.
SELECT dbo.P_Deconnexion();
DO $$
DECLARE
    a record;
    v_sql text;
    v_etat text;
    v_message text;
BEGIN
    FOR a IN SELECT x.nom,
                    ARRAY(SELECT CASE WHEN x.genres[k] IN ('t', 't?', 'p') THEN 'repeat(''x'', 10000)' ELSE x.args[k] END
                            FROM generate_subscripts(x.args, 1) k ORDER BY k) AS args
               FROM essai.appels x WHERE x.nom <> 'P_Archive' ORDER BY x.nom LOOP
        v_sql := essai.appel(a.nom, a.args);
        v_etat := NULL;
        BEGIN
            EXECUTE v_sql;
        EXCEPTION WHEN OTHERS THEN
            GET STACKED DIAGNOSTICS v_etat = RETURNED_SQLSTATE, v_message = MESSAGE_TEXT;
        END;
        IF v_etat IS DISTINCT FROM '50001' THEN
            RAISE EXCEPTION 'ÉCHEC : sans session, % «%» : %', v_etat, v_message, v_sql;
        END IF;
    END LOOP;
END $$;

-- Logins are stored trimmed and in lower case, and found that way at the log-in; a login
-- with blanks inside, or made of invisible characters only, is refused.
SELECT essai.connecter('admin', 'admin');
DO $$
DECLARE
    c record;
    v_id integer;
BEGIN
    v_id := (SELECT r.id FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, U&'\00A0 Chef.B\200B ', 'Chef B', 3, true, 'mdp12345') r);
    PERFORM essai.egal((SELECT login::text FROM dbo.utilisateurs WHERE id = v_id), 'chef.b', 'identifiant enregistré nettoyé');
    FOR c IN SELECT * FROM (VALUES ('CHEF.B'), ('chef.b  '), (U&'\FEFFChef.b')) AS t (saisi) LOOP
        PERFORM essai.egal('OK|' || essai.connecter(c.saisi, 'mdp12345'), 'OK|' || v_id,
                           'connexion sous « ' || c.saisi || ' »');
        PERFORM essai.erreur(format('SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, %L, ''Autre'', 3, true, ''abcd'')', c.saisi),
                             '50001', NULL, 'sans le droit');
        PERFORM essai.connecter('admin', 'admin');
        PERFORM essai.erreur(format('SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, %L, ''Autre'', 3, true, ''abcd'')', c.saisi),
                             '50004', 'L''identifiant « chef.b » est déjà utilisé par un autre compte.', 'doublon « ' || c.saisi || ' »');
    END LOOP;
    FOR c IN SELECT * FROM (VALUES
            (U&'\200B', 'Le champ « Identifiant » est obligatoire.'),
            ('chef b', 'Le champ « Identifiant » ne peut contenir ni espace ni caractère invisible.'),
            (U&'chef\00A0b', 'Le champ « Identifiant » ne peut contenir ni espace ni caractère invisible.'),
            (repeat('x', 51), 'Le champ « Identifiant » ne peut pas dépasser 50 caractères (51 saisis).')) AS t (saisi, message) LOOP
        PERFORM essai.erreur(format('SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, %L, ''Autre'', 3, true, ''abcd'')', c.saisi),
                             '50004', c.message, 'identifiant « ' || c.saisi || ' »');
    END LOOP;
    PERFORM essai.erreur($q$SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'autre', U&'\00A0\00A0\00A0', 1, true, 'abcd')$q$,
                         '50004', 'Le champ « Nom complet » est obligatoire.', 'nom en espaces insécables');
    PERFORM essai.erreur($q$SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(999999, 'autre', 'Autre', 3, true, NULL)$q$,
                         '50004', 'Compte introuvable (identifiant 999999).', 'compte inconnu');
END $$;

-- A deactivated product or piece of equipment takes no new entry (new records, new
-- movements), while the records it already has stay correctable.
DO $$
DECLARE
    j date := (SELECT val::date FROM essai.fx WHERE cle = 'jour');
    d integer := (SELECT val::integer FROM essai.fx WHERE cle = 'd');
    c record;
BEGIN
    PERFORM essai.connecter('admin', 'admin');
    PERFORM dbo.P_Admin_Modifier_Produit(2, 'Brique B12', false);
    FOR c IN SELECT * FROM (VALUES
            (format('P_Enregistrer_Sechage(%s, 1, 2, 10)', d)),
            (format('P_Enregistrer_Depilage(%s, 1, 2, 10, 0)', d)),
            (format('P_Ajouter_Sortie_Four(%s, 1, 2, 1, gen_random_uuid())', d)),
            (format('P_Enregistrer_Fabrication(%s, 1, 2, 20, 2000, 3, 10, 5, NULL, NULL, ''10:30'')', d)),
            (format('P_Ajouter_Mouvement_Stock(''2C'', %L, 2, 1, ''Client'', NULL, NULL, gen_random_uuid())', j + time '10:00')),
            (format('P_Enregistrer_Stock_Journee(%L, 2, 0, 0, 1, 1, 1)', j))) AS t (appel) LOOP
        PERFORM essai.erreur('SELECT * FROM dbo.' || c.appel, '50004',
                             'Ce produit est désactivé : il n''accepte plus de nouvelle saisie.', 'produit désactivé : ' || c.appel);
    END LOOP;
    -- Its record of dryer 2 in the file is corrected.
    PERFORM dbo.P_Enregistrer_Sechage(d, 2, 2, 31);
    PERFORM dbo.P_Admin_Modifier_Produit(2, 'Brique B12', true);

    -- The same for a piece of equipment taken out of service: kiln 2 and dryer 1.
    UPDATE dbo.equipements SET actif = false WHERE (type, numero) IN (('FOUR', 2), ('SECHOIR', 1));
    FOR c IN SELECT * FROM (VALUES
            (format('P_Ajouter_Sortie_Four(%s, 2, 1, 1, gen_random_uuid())', d), 'FOUR'),
            (format('P_Enregistrer_Sechage(%s, 1, 2, 10)', d), 'SECHOIR')) AS t (appel, type) LOOP
        PERFORM essai.erreur('SELECT * FROM dbo.' || c.appel, '50004',
                             format('L''équipement « %s » est désactivé : il n''accepte plus de nouvelle saisie.',
                                    (SELECT libelle FROM dbo.equipements WHERE type = c.type AND numero = CASE c.type WHEN 'FOUR' THEN 2 ELSE 1 END)),
                             'équipement désactivé : ' || c.appel);
    END LOOP;
    PERFORM dbo.P_Enregistrer_Sechage(d, 1, 1, 29);
    UPDATE dbo.equipements SET actif = true;
END $$;

-- A die change happens strictly inside the file's shift (06:00 is segment 1's start).
DO $$
DECLARE
    j date := (SELECT val::date FROM essai.fx WHERE cle = 'jour');
    c record;
    v_etat text;
BEGIN
    PERFORM essai.connecter('admin', 'admin');
    FOR c IN SELECT * FROM (VALUES
            ('M', '05:59', false), ('M', '06:00', false), ('M', '06:01', true), ('M', '13:59', true), ('M', '14:00', false),
            ('N', '21:59', false), ('N', '22:01', true), ('N', '23:59', true), ('N', '00:00', true), ('N', '05:59', true),
            ('N', '06:00', false)) AS t (poste, heure, accepte) LOOP
        BEGIN
            PERFORM dbo.P_Enregistrer_Fabrication(essai.dossier(j - 5, c.poste), 1, 1, 10, 1000, 3, 10, 5);
            PERFORM dbo.P_Enregistrer_Fabrication(essai.dossier(j - 5, c.poste), 1, 2, 10, 1000, 3, 10, 5, NULL, 2, c.heure::time);
            v_etat := NULL;
            RAISE EXCEPTION USING ERRCODE = 'P0009';
        EXCEPTION WHEN SQLSTATE 'P0009' THEN NULL;
                  WHEN SQLSTATE '50004' THEN v_etat := '50004';
        END;
        PERFORM essai.egal(coalesce(v_etat, 'accepté'), CASE WHEN c.accepte THEN 'accepté' ELSE '50004' END,
                           'changement à ' || c.heure || ' dans un dossier ' || c.poste);
    END LOOP;
END $$;

\o
SELECT format('test_controles_saisie : %s appels, %s refus (%s attendus), %s acceptés, appel le plus long %s ms',
              count(*), count(etat), count(*) FILTER (WHERE refus_attendu), count(*) FILTER (WHERE etat IS NULL),
              round(extract(epoch FROM max(duree)) * 1000)) AS bilan
  FROM essai.resultats \gset
\echo :bilan
