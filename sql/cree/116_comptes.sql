-- Accounts: the user's own password change and the administrator's procedures for
-- accounts and role rights, with the rules that keep an administrator from locking
-- himself out.

-- One-column row type "id" returned by procedures whose parameter is also called id.
DO $$
BEGIN
    IF to_regtype('dbo.resultat_id') IS NULL THEN
        CREATE TYPE dbo.resultat_id AS (id integer);
    END IF;
END;
$$;
GO

-- The session user changes his own password (old password required, 4 to 50 characters);
-- the new one is stored in the current password form and the change-at-next-log-in flag is cleared.
CREATE OR REPLACE FUNCTION dbo.P_Changer_Mot_De_Passe(ancien varchar, nouveau varchar)
RETURNS void
LANGUAGE plpgsql
AS $$
#variable_conflict use_column
DECLARE
    v_id      integer := dbo.F_User_Id();
    v_stocke  varchar;
    v_long    integer := char_length(rtrim(coalesce(P_Changer_Mot_De_Passe.nouveau, ''), ' '));
BEGIN
    IF v_id IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '50001', MESSAGE = 'Session non authentifiée.';
    END IF;
    SELECT u.mot_de_passe INTO v_stocke FROM dbo.utilisateurs u WHERE u.id = v_id;
    IF NOT dbo.F_Mdp_Valide(v_stocke, P_Changer_Mot_De_Passe.ancien) THEN
        RAISE EXCEPTION USING ERRCODE = '50010', MESSAGE = 'Ancien mot de passe incorrect.';
    END IF;
    IF v_long < 4 THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = 'Le nouveau mot de passe doit contenir au moins 4 caractères.';
    END IF;
    IF v_long > 50 THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Le mot de passe ne doit pas dépasser 50 caractères.';
    END IF;
    UPDATE dbo.utilisateurs u
       SET mot_de_passe = dbo.F_Mdp_Nouveau(P_Changer_Mot_De_Passe.nouveau),
           doit_changer_mdp = false
     WHERE u.id = v_id;
END;
$$;

-- Creates (id NULL) or updates an account and returns its id (right ADMIN_UTILISATEURS).
-- All checks come before any write; a given password is stored hashed and must be changed
-- at the next log-in; an empty password keeps the current one.
CREATE OR REPLACE FUNCTION dbo.P_Admin_Enregistrer_Utilisateur(
    id            integer,
    login         varchar,
    nom_complet   varchar,
    role_id       integer,
    actif         boolean DEFAULT true,
    mot_de_passe  varchar DEFAULT NULL)
RETURNS SETOF dbo.resultat_id
LANGUAGE plpgsql
AS $$
#variable_conflict use_column
DECLARE
    v_id     integer := P_Admin_Enregistrer_Utilisateur.id;
    v_login  varchar := trim(P_Admin_Enregistrer_Utilisateur.login);
    v_nom    varchar := P_Admin_Enregistrer_Utilisateur.nom_complet;
    v_role   integer := P_Admin_Enregistrer_Utilisateur.role_id;
    v_actif  boolean := P_Admin_Enregistrer_Utilisateur.actif;
    v_mdp    varchar := P_Admin_Enregistrer_Utilisateur.mot_de_passe;
    v_long   integer := char_length(rtrim(coalesce(P_Admin_Enregistrer_Utilisateur.mot_de_passe, ''), ' '));
    v_moi    integer;
    v_role_actuel integer;
BEGIN
    PERFORM dbo.P_Exiger_Droit('ADMIN_UTILISATEURS');
    IF coalesce(v_login, '') = '' OR coalesce(trim(v_nom), '') = '' THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Identifiant et nom complet obligatoires.';
    END IF;
    IF v_long > 50 THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Le mot de passe ne doit pas dépasser 50 caractères.';
    END IF;
    v_moi := dbo.F_User_Id();
    IF v_id = v_moi THEN
        SELECT u.role_id INTO v_role_actuel FROM dbo.utilisateurs u WHERE u.id = v_moi;
        IF v_actif IS NOT TRUE OR v_role IS DISTINCT FROM v_role_actuel THEN
            RAISE EXCEPTION USING ERRCODE = '50004',
                MESSAGE = 'Vous ne pouvez pas désactiver ni changer le profil de votre propre compte.';
        END IF;
    END IF;
    IF v_id IS NULL AND v_long < 4 THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Mot de passe initial obligatoire (4 caractères minimum).';
    END IF;
    IF v_id IS NOT NULL AND v_long > 0 AND v_long < 4 THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Mot de passe : 4 caractères minimum.';
    END IF;

    IF v_id IS NULL THEN
        INSERT INTO dbo.utilisateurs (login, nom_complet, role_id, actif, mot_de_passe, doit_changer_mdp)
        VALUES (v_login, v_nom, v_role, v_actif, dbo.F_Mdp_Nouveau(v_mdp), true)
        RETURNING id INTO v_id;
    ELSE
        UPDATE dbo.utilisateurs u
           SET login = v_login,
               nom_complet = v_nom,
               role_id = v_role,
               actif = v_actif,
               mot_de_passe = CASE WHEN v_long > 0 THEN dbo.F_Mdp_Nouveau(v_mdp)
                                   ELSE u.mot_de_passe END,
               doit_changer_mdp = CASE WHEN v_long > 0 THEN true ELSE u.doit_changer_mdp END
         WHERE u.id = v_id;
    END IF;
    RETURN QUERY SELECT v_id;
END;
$$;

-- Grants (accorde true) or withdraws (false) a right of a role (right ADMIN_UTILISATEURS).
-- Granting twice or withdrawing an absent right is no error; nobody withdraws
-- ADMIN_UTILISATEURS from his own role.
CREATE OR REPLACE FUNCTION dbo.P_Admin_Droit_Role(role_id integer, droit_code varchar, accorde boolean)
RETURNS void
LANGUAGE plpgsql
AS $$
#variable_conflict use_column
DECLARE
    v_role   integer := P_Admin_Droit_Role.role_id;
    v_droit  varchar := P_Admin_Droit_Role.droit_code;
BEGIN
    PERFORM dbo.P_Exiger_Droit('ADMIN_UTILISATEURS');
    IF P_Admin_Droit_Role.accorde THEN
        -- The right is stored with the catalogue's spelling; an unknown code fails on the foreign key.
        INSERT INTO dbo.role_droits (role_id, droit_code)
        VALUES (v_role, coalesce((SELECT d.code FROM dbo.droits d WHERE d.code = v_droit), v_droit))
        ON CONFLICT ON CONSTRAINT UQ_role_droits DO NOTHING;
    ELSIF NOT P_Admin_Droit_Role.accorde THEN
        IF v_droit = 'ADMIN_UTILISATEURS' COLLATE dbo.ci
           AND v_role = (SELECT u.role_id FROM dbo.utilisateurs u WHERE u.id = dbo.F_User_Id()) THEN
            RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Impossible de retirer ce droit à votre propre profil.';
        END IF;
        DELETE FROM dbo.role_droits rd WHERE rd.role_id = v_role AND rd.droit_code = v_droit;
    END IF;
END;
$$;
GO
