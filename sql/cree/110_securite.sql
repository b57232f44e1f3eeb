-- Session user and rights: the one reader of the connection's user, the rights test
-- used by every write procedure, and the rights of the session user.

-- Digest under which a session's secret is stored and looked up (the secret itself is
-- kept by its connection alone). STABLE like convert_to, so that the lookup of the session
-- user inlines it instead of running a SQL function at each of its calls.
CREATE OR REPLACE FUNCTION dbo.F_Empreinte_Session(jeton text)
RETURNS bytea
LANGUAGE sql STABLE
AS $$
    SELECT sha256(convert_to(F_Empreinte_Session.jeton, 'UTF8'))
$$;

-- The user logged in on this connection (bound by P_Connexion to this server process and
-- to the secret it drew for it): one row, or none. Statements that need the session user
-- read it here as a sub-query, planned with them.
CREATE OR REPLACE VIEW dbo.V_Utilisateur_Session AS
    SELECT s.utilisateur_id
      FROM dbo.sessions_connexion s
     WHERE s.pid = pg_backend_pid()
       AND s.jeton = dbo.F_Empreinte_Session(current_setting('ormizan.session', true));

-- Id of the user logged in on this connection, NULL when none. Runs as the owner.
CREATE OR REPLACE FUNCTION dbo.F_User_Id()
RETURNS integer
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = pg_catalog, dbo, pg_temp
AS $$
BEGIN
    -- (PL/pgSQL keeps the plan of this query for the connection's life; a plain SQL body
    -- would be planned again at each of the several calls every entry makes)
    RETURN (SELECT v.utilisateur_id FROM dbo.V_Utilisateur_Session v);
END;
$$;

-- True when the session user exists, is active and its role holds the right.
-- Re-reads the account at every call, so disabling it takes effect at once.
-- (PL/pgSQL keeps its query plan for the connection's life)
CREATE OR REPLACE FUNCTION dbo.F_A_Droit(droit varchar)
RETURNS boolean
LANGUAGE plpgsql STABLE
AS $$
BEGIN
    RETURN EXISTS (
        SELECT 1
        FROM dbo.utilisateurs u
        JOIN dbo.role_droits rd ON rd.role_id = u.role_id
        WHERE u.id = (SELECT v.utilisateur_id FROM dbo.V_Utilisateur_Session v)
          AND u.actif
          AND rd.droit_code = F_A_Droit.droit);
END;
$$;

-- Refuses (50001) a connection without session user or whose user lacks the right;
-- first statement of every write procedure.
CREATE OR REPLACE FUNCTION dbo.P_Exiger_Droit(droit varchar)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_libelle varchar;
BEGIN
    -- (the right is tested first: a session user holding it is the usual case, answered
    -- by one reading of the session)
    IF dbo.F_A_Droit(P_Exiger_Droit.droit) THEN
        RETURN;
    END IF;
    IF dbo.F_User_Id() IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '50001',
            MESSAGE = 'Session non authentifiée : veuillez vous reconnecter.';
    ELSE
        SELECT d.libelle INTO v_libelle FROM dbo.droits d WHERE d.code = P_Exiger_Droit.droit;
        RAISE EXCEPTION USING ERRCODE = '50001',
            MESSAGE = 'Accès refusé : le droit « ' || coalesce(v_libelle, P_Exiger_Droit.droit) || ' » est requis.';
    END IF;
END;
$$;

-- Rights of the session user's role; empty without session user or for a disabled account.
-- The client reads it once the session is open to show or hide its commands.
CREATE OR REPLACE VIEW dbo.V_Mes_Droits AS
    SELECT rd.droit_code
    FROM dbo.utilisateurs u
    JOIN dbo.role_droits rd ON rd.role_id = u.role_id
    WHERE u.id = dbo.F_User_Id()
      AND u.actif;
GO
