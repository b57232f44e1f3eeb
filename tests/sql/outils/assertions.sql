-- Assertions shared by the server-script tests (schema "essai" of the test database).
-- Every failed assertion raises, so psql -v ON_ERROR_STOP=1 ends with a non-zero code.
SET client_min_messages = warning;
\set VERBOSITY terse
\o /dev/null
CREATE SCHEMA IF NOT EXISTS essai;

-- Fails unless the condition holds.
CREATE OR REPLACE FUNCTION essai.verifier(condition boolean, quoi text)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    IF condition IS NOT TRUE THEN
        RAISE EXCEPTION 'ÉCHEC : %', quoi;
    END IF;
END $$;

-- Fails unless both texts are equal (NULL equals NULL).
CREATE OR REPLACE FUNCTION essai.egal(obtenu text, attendu text, quoi text)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    IF obtenu IS DISTINCT FROM attendu THEN
        RAISE EXCEPTION 'ÉCHEC : % -- obtenu «%», attendu «%»', quoi, obtenu, attendu;
    END IF;
END $$;

-- Runs a statement that must fail with this SQLSTATE and, when given, this exact message.
-- The statement's effects are rolled back.
CREATE OR REPLACE FUNCTION essai.erreur(sql text, etat text, message text, quoi text)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    v_etat text;
    v_message text;
BEGIN
    BEGIN
        EXECUTE sql;
    EXCEPTION WHEN OTHERS THEN
        GET STACKED DIAGNOSTICS v_etat = RETURNED_SQLSTATE, v_message = MESSAGE_TEXT;
    END;
    IF v_etat IS NULL THEN
        RAISE EXCEPTION 'ÉCHEC : % -- aucune erreur (attendu % «%»)', quoi, etat, message;
    END IF;
    IF v_etat IS DISTINCT FROM etat OR (message IS NOT NULL AND v_message IS DISTINCT FROM message) THEN
        RAISE EXCEPTION 'ÉCHEC : % -- erreur % «%», attendu % «%»', quoi, v_etat, v_message, etat, message;
    END IF;
END $$;

-- Runs a statement that must be refused by the named constraint (any constraint error).
CREATE OR REPLACE FUNCTION essai.contrainte(sql text, contrainte text, quoi text)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    v_nom text;
    v_message text;
BEGIN
    BEGIN
        EXECUTE sql;
    EXCEPTION WHEN integrity_constraint_violation THEN
        GET STACKED DIAGNOSTICS v_nom = CONSTRAINT_NAME, v_message = MESSAGE_TEXT;
    END;
    IF v_nom IS DISTINCT FROM lower(contrainte) THEN
        RAISE EXCEPTION 'ÉCHEC : % -- contrainte «%» («%»), attendu «%»', quoi, v_nom, v_message, lower(contrainte);
    END IF;
END $$;

-- Checks the outcome of the previous psql command, which had to fail (psql variables
-- ERROR, LAST_ERROR_SQLSTATE and LAST_ERROR_MESSAGE passed in).
CREATE OR REPLACE FUNCTION essai.refus(a_echoue text, etat_obtenu text, message_obtenu text,
                                       etat text, message text, quoi text)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    IF a_echoue IS DISTINCT FROM 'true' THEN
        RAISE EXCEPTION 'ÉCHEC : % -- aucune erreur (attendu % «%»)', quoi, etat, message;
    END IF;
    IF etat_obtenu IS DISTINCT FROM etat OR message_obtenu IS DISTINCT FROM message THEN
        RAISE EXCEPTION 'ÉCHEC : % -- erreur % «%», attendu % «%»', quoi, etat_obtenu, message_obtenu, etat, message;
    END IF;
END $$;

-- Opens the session of an account (successful log-in only) and returns its id.
CREATE OR REPLACE FUNCTION essai.connecter(login text, mdp text)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    v_id integer; v_login varchar; v_nom varchar; v_code varchar; v_libelle varchar; v_changer boolean;
BEGIN
    CALL dbo.P_Connexion(login, mdp, 'essai', v_id, v_login, v_nom, v_code, v_libelle, v_changer);
    RETURN v_id;
END $$;

-- Creates an account as the administrator (password "admin") and leaves the session
-- open as that administrator; returns the new account's id.
CREATE OR REPLACE FUNCTION essai.creer_compte(login text, role_id integer, mdp text)
RETURNS integer LANGUAGE plpgsql AS $$
BEGIN
    PERFORM essai.connecter('admin', 'admin');
    RETURN (SELECT r.id FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, login, 'Compte ' || login, role_id, true, mdp) r);
END $$;

-- Binds this connection to an account without its password, as the owner role may
-- (a disabled account, for instance): the session row and secret P_Connexion would write.
CREATE OR REPLACE FUNCTION essai.agir_comme(utilisateur_id integer)
RETURNS void LANGUAGE sql AS $$
    SELECT set_config('ormizan.session', 'essai-' || agir_comme.utilisateur_id, false);
    INSERT INTO dbo.sessions_connexion (pid, debut_processus, utilisateur_id, jeton)
    SELECT pg_backend_pid(), a.backend_start, agir_comme.utilisateur_id,
           dbo.F_Empreinte_Session('essai-' || agir_comme.utilisateur_id)
      FROM pg_stat_get_activity(pg_backend_pid()) a
    ON CONFLICT (pid) DO UPDATE SET debut_processus = excluded.debut_processus, utilisateur_id = excluded.utilisateur_id,
                                    jeton = excluded.jeton;
$$;

-- Id of an account by login.
CREATE OR REPLACE FUNCTION essai.id(login text)
RETURNS integer LANGUAGE sql STABLE AS $$
    SELECT u.id FROM dbo.utilisateurs u WHERE u.login = $1
$$;
