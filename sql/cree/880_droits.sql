-- Rights on the objects. Everything belongs to the owner role; the software's login
-- reads the tables and views and writes only through the procedures, which run as the
-- owner with a fixed search path.

-- Sets the rights of the database for the software's login `login_logiciel`; run by the
-- owner as the last step of an installation or an upgrade (after the change events).
CREATE OR REPLACE FUNCTION dbo.QUELTA_DROITS(login_logiciel text)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_login text := QUELTA_DROITS.login_logiciel;
    r       record;
BEGIN
    IF pg_has_role(v_login, current_user, 'USAGE') THEN
        RAISE EXCEPTION 'Le compte SQL du logiciel « % » peut agir comme le rôle propriétaire « % » : retirez-lui ce rôle.',
            v_login, current_user;
    END IF;

    -- Procedures (and the log-in check) run as the owner. P_Connexion commits its journal
    -- row before refusing, which a procedure running as its owner may not do: it runs with
    -- the caller's rights and writes only through F_Ouvrir_Session.
    FOR r IN
        SELECT p.oid::regprocedure AS signature
        FROM pg_proc p
        WHERE p.pronamespace = 'dbo'::regnamespace
          AND (p.proname LIKE 'p\_%' OR p.proname IN ('f_essai_connexion', 'f_ouvrir_session', 'f_user_id'))
          AND p.proname <> 'p_connexion'
          AND p.prorettype NOT IN ('trigger'::regtype, 'event_trigger'::regtype)
    LOOP
        EXECUTE format('ALTER ROUTINE %s SECURITY DEFINER SET search_path = pg_catalog, dbo, pg_temp', r.signature);
    END LOOP;

    -- Deployment routines and the building blocks of the procedures (which check no right
    -- themselves) are the owner's alone.
    REVOKE EXECUTE ON FUNCTION dbo.QUELTA_CREATE_EV(boolean), dbo.QUELTA_DROITS(text),
                               dbo.P_EV_Installer_Table(oid), dbo.P_Completer_Journal_Lisible(),
                               dbo.P_Creer_Dossier(date, char), dbo.P_Verrou_Dossier(integer),
                               dbo.P_Changer_Statut(integer, varchar, varchar, varchar),
                               dbo.P_MAJ_Statut_Saisie(integer),
                               dbo.P_Calculer_Totaux_Dossiers(integer[], text),
                               dbo.P_Calculer_Sechage(integer, integer, integer),
                               dbo.P_Calculer_Sechoir(integer, integer, integer),
                               dbo.P_Verrou_Stock_Produit(integer), dbo.P_Calculer_Stock_Journee(integer),
                               dbo.P_Recalculer_Stocks(date, integer) FROM PUBLIC;

    -- Tables, views and sequences: read only, for the software's login alone.
    REVOKE ALL ON ALL TABLES IN SCHEMA dbo FROM PUBLIC;
    REVOKE ALL ON ALL SEQUENCES IN SCHEMA dbo FROM PUBLIC;
    REVOKE CREATE ON SCHEMA dbo FROM PUBLIC;
    EXECUTE format('GRANT USAGE ON SCHEMA dbo TO %I', v_login);
    EXECUTE format('REVOKE ALL ON ALL TABLES IN SCHEMA dbo FROM %I', v_login);
    EXECUTE format('REVOKE ALL ON ALL SEQUENCES IN SCHEMA dbo FROM %I', v_login);
    EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA dbo TO %I', v_login);
    EXECUTE format('GRANT SELECT ON ALL SEQUENCES IN SCHEMA dbo TO %I', v_login);

    -- Secrets stay the owner's: the server's private settings, the log-in attempts and
    -- blocks, the rows that serialise the procedures (no lock on them from outside), and the
    -- password column (every other column of the accounts stays readable).
    EXECUTE format('REVOKE ALL ON dbo.reglages_serveur, dbo.essais_connexion, dbo.blocages_connexion, '
                   'dbo.verrous_serveur FROM %I', v_login);
    EXECUTE format('REVOKE ALL ON dbo.utilisateurs FROM %I', v_login);
    EXECUTE format('GRANT SELECT (%s) ON dbo.utilisateurs TO %I',
                   (SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum)
                      FROM pg_attribute a
                     WHERE a.attrelid = 'dbo.utilisateurs'::regclass AND a.attnum > 0 AND NOT a.attisdropped
                       AND a.attname <> 'mot_de_passe'), v_login);
    REVOKE ALL ON SCHEMA chiffrement FROM PUBLIC;
END;
$$;
REVOKE EXECUTE ON FUNCTION dbo.QUELTA_DROITS(text) FROM PUBLIC;
GO
