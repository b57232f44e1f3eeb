-- Opening and closing of the user's session on a connection. The session is a row of
-- dbo.sessions_connexion keyed by the server process (pid and start time) and the digest of
-- a secret drawn at the log-in, which only that process keeps (setting ormizan.session); it
-- is written only here, by the owner's functions.

-- Checks a log-in and, when it is accepted, binds the account to this server process.
-- Journals the attempt (the typed login of a failure cut to 50 characters) and always
-- drops the process's previous session first. Result: 'OK', 'ECHEC' or 'INACTIF' and the account.
CREATE OR REPLACE FUNCTION dbo.F_Ouvrir_Session(identifiant varchar, mot_de_passe varchar, version_app varchar)
RETURNS TABLE (issue varchar, id integer, login varchar, nom_complet varchar, role_code varchar,
               role_libelle varchar, doit_changer_mdp boolean)
LANGUAGE plpgsql
AS $$
#variable_conflict use_column
DECLARE
    v_id      integer;
    v_stocke  varchar;
    v_actif   boolean;
    v_debut   timestamptz := (SELECT a.backend_start FROM pg_stat_get_activity(pg_backend_pid()) a);
    v_jeton   text;
BEGIN
    PERFORM set_config('ormizan.session', '', false);
    DELETE FROM dbo.sessions_connexion s
     WHERE s.pid = pg_backend_pid()
        OR NOT EXISTS (SELECT 1 FROM pg_stat_get_activity(s.pid) a WHERE a.backend_start = s.debut_processus);
    IF v_debut IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '50001',
            MESSAGE = 'Ouverture de session impossible : le rôle propriétaire de la base ne peut pas lire l''état des connexions (pg_read_all_stats).';
    END IF;

    -- Blanks around the typed login do not count; letter case does not matter.
    SELECT u.id, u.mot_de_passe, u.actif
      INTO v_id, v_stocke, v_actif
      FROM dbo.utilisateurs u
     WHERE u.login = dbo.F_Login_Normalise(F_Ouvrir_Session.identifiant);

    IF v_id IS NULL OR NOT dbo.F_Mdp_Valide(v_stocke, F_Ouvrir_Session.mot_de_passe) THEN
        INSERT INTO dbo.journal_audit (utilisateur_id, poste_travail, table_nom, enregistrement_id, action, nouvelles_valeurs)
        VALUES (v_id, dbo.F_Poste_Travail(), 'utilisateurs', v_id::text, 'ECHEC_CONNEXION',
                left(F_Ouvrir_Session.identifiant, 50));
        RETURN QUERY SELECT 'ECHEC'::varchar, NULL::integer, NULL::varchar, NULL::varchar, NULL::varchar,
                            NULL::varchar, NULL::boolean;
        RETURN;
    END IF;
    IF NOT v_actif THEN
        RETURN QUERY SELECT 'INACTIF'::varchar, NULL::integer, NULL::varchar, NULL::varchar, NULL::varchar,
                            NULL::varchar, NULL::boolean;
        RETURN;
    END IF;

    -- A secret of the session, kept by this process alone: a later process given the same
    -- pid, or another connection, cannot know it.
    v_jeton := gen_random_uuid()::text;
    INSERT INTO dbo.sessions_connexion (pid, debut_processus, utilisateur_id, jeton)
    VALUES (pg_backend_pid(), v_debut, v_id, dbo.F_Empreinte_Session(v_jeton));
    PERFORM set_config('ormizan.session', v_jeton, false);
    INSERT INTO dbo.connexions (utilisateur_id, poste_travail, version_app)
    VALUES (v_id, dbo.F_Poste_Travail(), left(F_Ouvrir_Session.version_app, 30));
    INSERT INTO dbo.journal_audit (utilisateur_id, poste_travail, table_nom, enregistrement_id, action)
    VALUES (v_id, dbo.F_Poste_Travail(), 'utilisateurs', v_id::text, 'CONNEXION');

    RETURN QUERY
    SELECT 'OK'::varchar, u.id, u.login, u.nom_complet, r.code, r.libelle, u.doit_changer_mdp
      FROM dbo.utilisateurs u
      JOIN dbo.roles r ON r.id = u.role_id
     WHERE u.id = v_id;
END;
$$;

-- Opens the session of an account after checking its password and returns the account
-- (OUT parameters). A procedure: a refused log-in commits its journal row before raising
-- 50010, and a refusal always leaves the connection without user. It runs with the
-- caller's rights (a procedure that commits cannot run as its owner): the checks and
-- writes are F_Ouvrir_Session's. Called outside any transaction block:
--   CALL dbo.P_Connexion(login, password, version, NULL, NULL, NULL, NULL, NULL, NULL)
CREATE OR REPLACE PROCEDURE dbo.P_Connexion(
    identifiant       varchar,
    mot_de_passe      varchar,
    version_app       varchar DEFAULT NULL,
    INOUT id                integer DEFAULT NULL,
    INOUT login             varchar DEFAULT NULL,
    INOUT nom_complet       varchar DEFAULT NULL,
    INOUT role_code         varchar DEFAULT NULL,
    INOUT role_libelle      varchar DEFAULT NULL,
    INOUT doit_changer_mdp  boolean DEFAULT NULL)
LANGUAGE plpgsql
AS $$
DECLARE
    v_issue varchar;
BEGIN
    SELECT o.issue, o.id, o.login, o.nom_complet, o.role_code, o.role_libelle, o.doit_changer_mdp
      INTO v_issue, P_Connexion.id, P_Connexion.login, P_Connexion.nom_complet,
           P_Connexion.role_code, P_Connexion.role_libelle, P_Connexion.doit_changer_mdp
      FROM dbo.F_Ouvrir_Session(P_Connexion.identifiant, P_Connexion.mot_de_passe, P_Connexion.version_app) o;
    IF v_issue = 'ECHEC' THEN
        COMMIT;
        RAISE EXCEPTION USING ERRCODE = '50010', MESSAGE = 'Identifiant ou mot de passe incorrect.';
    ELSIF v_issue = 'INACTIF' THEN
        COMMIT;
        RAISE EXCEPTION USING ERRCODE = '50011', MESSAGE = 'Ce compte est désactivé. Contactez l''administrateur.';
    END IF;
END;
$$;

-- Closes the session of the connection: journals the log-out when a user was logged in,
-- and in every case leaves the connection without user.
CREATE OR REPLACE FUNCTION dbo.P_Deconnexion()
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_id integer := dbo.F_User_Id();
BEGIN
    IF v_id IS NOT NULL THEN
        INSERT INTO dbo.journal_audit (utilisateur_id, poste_travail, table_nom, enregistrement_id, action)
        VALUES (v_id, dbo.F_Poste_Travail(), 'utilisateurs', v_id::text, 'DECONNEXION');
    END IF;
    DELETE FROM dbo.sessions_connexion s WHERE s.pid = pg_backend_pid();
    PERFORM set_config('ormizan.session', '', false);
END;
$$;
GO
