-- Opening and closing of the user's session on a connection.

-- Opens the session of an account after checking its password, journals the log-in and
-- returns the account (OUT parameters). A procedure: a refused log-in commits its
-- journal row before raising 50010, and a refusal always leaves the connection without user.
-- Called outside any transaction block:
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
#variable_conflict use_column
DECLARE
    v_id      integer;
    v_stocke  varchar;
    v_actif   boolean;
BEGIN
    PERFORM set_config('ormizan.user_id', '', false);

    -- Trailing blanks of the typed login do not count; letter case does not matter.
    SELECT u.id, u.mot_de_passe, u.actif
      INTO v_id, v_stocke, v_actif
      FROM dbo.utilisateurs u
     WHERE u.login = rtrim(P_Connexion.identifiant, ' ');

    IF v_id IS NULL OR NOT dbo.F_Mdp_Valide(v_stocke, P_Connexion.mot_de_passe) THEN
        INSERT INTO dbo.journal_audit (utilisateur_id, poste_travail, table_nom, enregistrement_id, action, nouvelles_valeurs)
        VALUES (v_id, dbo.F_Poste_Travail(), 'utilisateurs', v_id::text, 'ECHEC_CONNEXION', P_Connexion.identifiant);
        COMMIT;
        RAISE EXCEPTION USING ERRCODE = '50010', MESSAGE = 'Identifiant ou mot de passe incorrect.';
    END IF;

    IF NOT v_actif THEN
        COMMIT;
        RAISE EXCEPTION USING ERRCODE = '50011', MESSAGE = 'Ce compte est désactivé. Contactez l''administrateur.';
    END IF;

    PERFORM set_config('ormizan.user_id', v_id::text, false);
    INSERT INTO dbo.connexions (utilisateur_id, poste_travail, version_app)
    VALUES (v_id, dbo.F_Poste_Travail(), left(P_Connexion.version_app, 30));
    INSERT INTO dbo.journal_audit (utilisateur_id, poste_travail, table_nom, enregistrement_id, action)
    VALUES (v_id, dbo.F_Poste_Travail(), 'utilisateurs', v_id::text, 'CONNEXION');

    SELECT u.id, u.login, u.nom_complet, r.code, r.libelle, u.doit_changer_mdp
      INTO P_Connexion.id, P_Connexion.login, P_Connexion.nom_complet,
           P_Connexion.role_code, P_Connexion.role_libelle, P_Connexion.doit_changer_mdp
      FROM dbo.utilisateurs u
      JOIN dbo.roles r ON r.id = u.role_id
     WHERE u.id = v_id;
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
    PERFORM set_config('ormizan.user_id', '', false);
END;
$$;
GO
