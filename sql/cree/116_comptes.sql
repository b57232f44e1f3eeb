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
    v_login  text;
    v_nom    text;
    v_role   integer := P_Admin_Enregistrer_Utilisateur.role_id;
    v_actif  boolean := P_Admin_Enregistrer_Utilisateur.actif;
    v_mdp    varchar := P_Admin_Enregistrer_Utilisateur.mot_de_passe;
    v_long   integer := char_length(rtrim(coalesce(P_Admin_Enregistrer_Utilisateur.mot_de_passe, ''), ' '));
    v_moi    integer;
    v_role_actuel integer;
BEGIN
    PERFORM dbo.P_Exiger_Droit('ADMIN_UTILISATEURS');
    -- What the ids name: the account updated, the role.
    IF v_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM dbo.utilisateurs u WHERE u.id = v_id) THEN
        PERFORM dbo.P_Introuvable('Compte', v_id::text);
    END IF;
    IF v_role IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Le champ « Profil » est obligatoire.';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM dbo.roles r WHERE r.id = v_role) THEN
        PERFORM dbo.P_Introuvable('Profil', v_role::text);
    END IF;
    -- The values typed: the login is stored trimmed and in lower case, unique that way.
    v_login := dbo.F_Login_Normalise(dbo.F_Texte_Saisi(P_Admin_Enregistrer_Utilisateur.login, 'LOGIN'));
    IF v_login COLLATE "C" ~ dbo.F_Classe_Invisibles() THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = 'Le champ « Identifiant » ne peut contenir ni espace ni caractère invisible.';
    END IF;
    IF EXISTS (SELECT 1 FROM dbo.utilisateurs u
                WHERE dbo.F_Login_Normalise(u.login) = v_login COLLATE "C" AND u.id IS DISTINCT FROM v_id) THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = format('L''identifiant « %s » est déjà utilisé par un autre compte.', v_login);
    END IF;
    v_nom := dbo.F_Texte_Saisi(P_Admin_Enregistrer_Utilisateur.nom_complet, 'NOM_COMPLET');
    IF v_actif IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Le champ « Actif » est obligatoire.';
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
    IF NOT EXISTS (SELECT 1 FROM dbo.roles r WHERE r.id = v_role) THEN
        PERFORM dbo.P_Introuvable('Profil', v_role::text);
    END IF;
    IF NOT EXISTS (SELECT 1 FROM dbo.droits d WHERE d.code = v_droit) THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = format('Droit « %s » introuvable.', left(coalesce(v_droit, ''), 50));
    END IF;
    IF P_Admin_Droit_Role.accorde IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Le champ « Accordé » est obligatoire.';
    END IF;
    IF P_Admin_Droit_Role.accorde THEN
        -- The right is stored with the catalogue's spelling.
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
