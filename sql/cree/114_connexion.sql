-- Opening and closing of the user's session on a connection. The session is a row of
-- dbo.sessions_connexion keyed by the server process (pid and start time) and the digest of
-- a secret drawn at the log-in, which only that process keeps (setting ormizan.session); it
-- is written only here, by the owner's functions. Every checked password leaves a committed
-- row of dbo.essais_connexion.

-- Checks a typed login and password and records the attempt, without answering: the
-- outcome is read by F_Ouvrir_Session once the attempt is committed, so a try whose
-- transaction is rolled back still counts. A login whose recent failures block it gets no
-- check: the refusal is journalled and the time the block ends is returned (else NULL).
-- Whatever the outcome, the same rows are written, read and locked. The process's previous
-- session ends here in every case.
CREATE OR REPLACE FUNCTION dbo.F_Essai_Connexion(identifiant varchar, mot_de_passe varchar)
RETURNS timestamp
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, dbo, pg_temp
AS $$
DECLARE
    v_maintenant  timestamp(3) := dbo.F_Maintenant();
    v_debut       timestamptz := (SELECT a.backend_start FROM pg_stat_get_activity(pg_backend_pid()) a);
    v_tape        varchar := left(F_Essai_Connexion.identifiant, 50);
    v_id          integer;
    v_login       varchar;
    v_stocke      varchar;
    v_cle         varchar;
    v_etat        dbo.blocages_connexion;
    v_reussi      boolean;
    v_echecs      integer;
    v_calme       boolean;
    v_base        integer;
    v_bloque      boolean;
    v_niveau      integer;
BEGIN
    IF v_debut IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '50001',
            MESSAGE = 'Ouverture de session impossible : le rôle propriétaire de la base ne peut pas lire l''état des connexions (pg_read_all_stats).';
    END IF;
    PERFORM set_config('ormizan.session', '', false);
    DELETE FROM dbo.sessions_connexion s WHERE s.pid = pg_backend_pid();
    -- Blanks around the typed login do not count; letter case does not matter.
    SELECT u.id, u.login, u.mot_de_passe INTO v_id, v_login, v_stocke
      FROM dbo.utilisateurs u
     WHERE u.login = dbo.F_Login_Normalise(F_Essai_Connexion.identifiant);
    v_cle := lower(coalesce(v_login, left(coalesce(dbo.F_Login_Normalise(F_Essai_Connexion.identifiant), ''), 50)));

    -- The attempts at one login are taken one at a time.
    INSERT INTO dbo.blocages_connexion (cle) VALUES (v_cle) ON CONFLICT ON CONSTRAINT PK_blocages_connexion DO NOTHING;
    SELECT * INTO v_etat FROM dbo.blocages_connexion b WHERE b.cle = v_cle FOR UPDATE;

    -- Earlier failures of this login whose answer was never read reach the journal now.
    WITH lus AS (
        UPDATE dbo.essais_connexion e SET journalise = true
         WHERE e.cle = v_cle AND NOT e.reussi AND NOT e.journalise
        RETURNING e.utilisateur_id, e.poste_travail, e.identifiant)
    INSERT INTO dbo.journal_audit (utilisateur_id, poste_travail, table_nom, enregistrement_id, action, nouvelles_valeurs)
    SELECT l.utilisateur_id, l.poste_travail, 'utilisateurs', l.utilisateur_id::text, 'ECHEC_CONNEXION', l.identifiant
      FROM lus l;

    IF v_etat.bloque_jusqua > v_maintenant THEN
        INSERT INTO dbo.journal_audit (utilisateur_id, poste_travail, table_nom, enregistrement_id, action, nouvelles_valeurs)
        VALUES (v_id, dbo.F_Poste_Travail(), 'utilisateurs', v_id::text, 'CONNEXION_BLOQUEE', v_tape);
        RETURN v_etat.bloque_jusqua;
    END IF;

    v_reussi := v_id IS NOT NULL AND dbo.F_Mdp_Valide(v_stocke, F_Essai_Connexion.mot_de_passe);
    IF v_id IS NULL THEN
        -- an unknown login costs the time of a check
        PERFORM dbo.F_Mdp_Nouveau(F_Essai_Connexion.mot_de_passe);
    END IF;
    INSERT INTO dbo.essais_connexion (cle, identifiant, utilisateur_id, reussi, heure, pid, debut_processus,
                                      transaction_id, poste_travail)
    VALUES (v_cle, v_tape, v_id, v_reussi, v_maintenant, pg_backend_pid(), v_debut, pg_current_xact_id(),
            dbo.F_Poste_Travail());

    -- Blocking: 5 failures within 15 minutes since the last success block the login, for
    -- 1 minute, then each further failure blocks it again for twice as long (15 minutes at
    -- most) until 15 minutes pass without failure after the last block; a success resets it.
    SELECT count(*) INTO v_echecs
      FROM dbo.essais_connexion e
     WHERE e.cle = v_cle AND NOT e.reussi AND e.heure > v_maintenant - interval '15 minutes'
       AND e.heure > coalesce((SELECT max(s.heure) FROM dbo.essais_connexion s WHERE s.cle = v_cle AND s.reussi),
                              '-infinity');
    v_calme := coalesce(greatest(v_etat.dernier_echec, v_etat.bloque_jusqua) < v_maintenant - interval '15 minutes', true);
    v_base := CASE WHEN v_calme THEN 0 ELSE v_etat.niveau END;
    v_bloque := NOT v_reussi AND (v_echecs >= 5 OR v_base > 0);
    v_niveau := CASE WHEN v_reussi THEN 0 WHEN v_bloque THEN v_base + 1 ELSE v_base END;
    UPDATE dbo.blocages_connexion b
       SET niveau = v_niveau,
           dernier_echec = CASE WHEN v_reussi THEN NULL ELSE v_maintenant END,
           bloque_jusqua = CASE WHEN v_bloque
                                THEN v_maintenant + least(interval '15 minutes',
                                                          interval '1 minute' * power(2, least(v_niveau - 1, 10)))
                                WHEN v_reussi THEN NULL
                                ELSE b.bloque_jusqua END
     WHERE b.cle = v_cle;
    RETURN NULL;
END;
$$;

-- Answers the last attempt of this server process once it is committed and, when its
-- password matched an active account, binds the account to the process (rewriting an
-- older stored password form with `mot_de_passe`). Always drops the process's previous
-- session first. Result: 'OK', 'ECHEC', 'INACTIF' or 'AUCUN' (no attempt) and the account.
CREATE OR REPLACE FUNCTION dbo.F_Ouvrir_Session(identifiant varchar, mot_de_passe varchar, version_app varchar)
RETURNS TABLE (issue varchar, id integer, login varchar, nom_complet varchar, role_code varchar,
               role_libelle varchar, doit_changer_mdp boolean)
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, dbo, pg_temp
AS $$
#variable_conflict use_column
DECLARE
    v_essai   dbo.essais_connexion;
    v_stocke  varchar;
    v_actif   boolean;
    v_debut   timestamptz := (SELECT a.backend_start FROM pg_stat_get_activity(pg_backend_pid()) a);
    v_jeton   text;
BEGIN
    PERFORM set_config('ormizan.session', '', false);
    DELETE FROM dbo.sessions_connexion s
     WHERE s.pid = pg_backend_pid()
        OR NOT EXISTS (SELECT 1 FROM pg_stat_get_activity(s.pid) a WHERE a.backend_start = s.debut_processus);

    SELECT * INTO v_essai
      FROM dbo.essais_connexion e
     WHERE e.pid = pg_backend_pid() AND e.debut_processus = v_debut AND NOT e.lu
     ORDER BY e.id DESC
     LIMIT 1
       FOR UPDATE;
    IF v_essai.id IS NULL THEN
        RETURN QUERY SELECT 'AUCUN'::varchar, NULL::integer, NULL::varchar, NULL::varchar, NULL::varchar,
                            NULL::varchar, NULL::boolean;
        RETURN;
    END IF;
    -- The answer of an attempt that its transaction could still roll back is never given
    -- (a connection that may act as the owner needs no such guard).
    IF v_essai.transaction_id = pg_current_xact_id_if_assigned()
       AND NOT pg_has_role(session_user, current_user, 'MEMBER') THEN
        RAISE EXCEPTION USING ERRCODE = '50013',
            MESSAGE = 'Connexion refusée : l''essai de connexion doit être enregistré avant sa réponse (dbo.P_Connexion, hors de toute transaction).';
    END IF;
    UPDATE dbo.essais_connexion e SET lu = true, journalise = true WHERE e.id = v_essai.id;

    IF NOT v_essai.reussi THEN
        IF NOT v_essai.journalise THEN
            INSERT INTO dbo.journal_audit (utilisateur_id, poste_travail, table_nom, enregistrement_id, action, nouvelles_valeurs)
            VALUES (v_essai.utilisateur_id, v_essai.poste_travail, 'utilisateurs', v_essai.utilisateur_id::text,
                    'ECHEC_CONNEXION', v_essai.identifiant);
        END IF;
        RETURN QUERY SELECT 'ECHEC'::varchar, NULL::integer, NULL::varchar, NULL::varchar, NULL::varchar,
                            NULL::varchar, NULL::boolean;
        RETURN;
    END IF;
    SELECT u.mot_de_passe, u.actif INTO v_stocke, v_actif FROM dbo.utilisateurs u WHERE u.id = v_essai.utilisateur_id;
    IF NOT v_actif THEN
        RETURN QUERY SELECT 'INACTIF'::varchar, NULL::integer, NULL::varchar, NULL::varchar, NULL::varchar,
                            NULL::varchar, NULL::boolean;
        RETURN;
    END IF;
    -- An older stored form (or another cost) is replaced by the current form of the same password.
    IF NOT dbo.F_Mdp_Est_Actuel(v_stocke) AND dbo.F_Mdp_Valide(v_stocke, F_Ouvrir_Session.mot_de_passe) THEN
        UPDATE dbo.utilisateurs u SET mot_de_passe = dbo.F_Mdp_Nouveau(F_Ouvrir_Session.mot_de_passe)
         WHERE u.id = v_essai.utilisateur_id;
    END IF;

    -- A secret of the session, kept by this process alone: a later process given the same
    -- pid, or another connection, cannot know it.
    v_jeton := gen_random_uuid()::text;
    INSERT INTO dbo.sessions_connexion (pid, debut_processus, utilisateur_id, jeton)
    VALUES (pg_backend_pid(), v_debut, v_essai.utilisateur_id, dbo.F_Empreinte_Session(v_jeton));
    PERFORM set_config('ormizan.session', v_jeton, false);
    INSERT INTO dbo.connexions (utilisateur_id, poste_travail, version_app)
    VALUES (v_essai.utilisateur_id, dbo.F_Poste_Travail(), left(F_Ouvrir_Session.version_app, 30));
    INSERT INTO dbo.journal_audit (utilisateur_id, poste_travail, table_nom, enregistrement_id, action)
    VALUES (v_essai.utilisateur_id, dbo.F_Poste_Travail(), 'utilisateurs', v_essai.utilisateur_id::text, 'CONNEXION');

    RETURN QUERY
    SELECT 'OK'::varchar, u.id, u.login, u.nom_complet, r.code, r.libelle, u.doit_changer_mdp
      FROM dbo.utilisateurs u
      JOIN dbo.roles r ON r.id = u.role_id
     WHERE u.id = v_essai.utilisateur_id;
END;
$$;

-- Opens the session of an account after checking its password and returns the account
-- (OUT parameters). The attempt is committed before its answer is read, so it runs only
-- outside any transaction block (COMMIT refuses otherwise), and the refusals commit their
-- journal rows before raising: 50010 wrong login or password, 50011 disabled account,
-- 50012 login blocked by its recent failures. It runs with the caller's rights (a procedure
-- that commits cannot run as its owner); the checks and writes are the two functions'.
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
    v_issue   varchar;
    v_bloque  timestamp;
    -- (a connection that may act as the owner, such as the owner's own checks, may log in
    -- inside its transaction: it could read every answer anyway)
    v_proprietaire boolean := pg_has_role(session_user, (SELECT n.nspowner FROM pg_namespace n WHERE n.nspname = 'dbo'),
                                          'MEMBER');
BEGIN
    IF NOT v_proprietaire THEN
        COMMIT;
    END IF;
    v_bloque := dbo.F_Essai_Connexion(P_Connexion.identifiant, P_Connexion.mot_de_passe);
    IF v_bloque IS NOT NULL THEN
        COMMIT;
        RAISE EXCEPTION USING ERRCODE = '50012',
            MESSAGE = 'Trop d''essais de connexion manqués pour ce compte : nouvel essai possible à partir de '
                      || CASE WHEN v_bloque::date = dbo.F_Maintenant()::date THEN to_char(v_bloque, 'HH24:MI:SS')
                              ELSE to_char(v_bloque, 'DD/MM/YYYY HH24:MI:SS') END || '.';
    END IF;
    IF NOT v_proprietaire THEN
        COMMIT;
    END IF;
    SELECT o.issue, o.id, o.login, o.nom_complet, o.role_code, o.role_libelle, o.doit_changer_mdp
      INTO v_issue, P_Connexion.id, P_Connexion.login, P_Connexion.nom_complet,
           P_Connexion.role_code, P_Connexion.role_libelle, P_Connexion.doit_changer_mdp
      FROM dbo.F_Ouvrir_Session(P_Connexion.identifiant, P_Connexion.mot_de_passe, P_Connexion.version_app) o;
    IF v_issue IN ('ECHEC', 'AUCUN') THEN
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
