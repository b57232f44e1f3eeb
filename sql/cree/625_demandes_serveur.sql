-- Requests to the backup service of the server machine: a workstation asks (archive, restore,
-- list, drop of its archive database, daily backup) through these procedures, which check the
-- session and the right; the service takes the rows, writes its progress and its answer.

-- A request of the session's user: type `type_demande`, file name `parametre` for a restore.
-- Archive requests need ADMIN_PARAMETRES; returns the request's id, wakes the service up.
CREATE OR REPLACE FUNCTION dbo.P_Demande_Serveur(type_demande varchar, parametre varchar DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    v_type     varchar := upper(coalesce(P_Demande_Serveur.type_demande, ''));
    v_archive  varchar;
    v_id       integer;
BEGIN
    IF v_type NOT IN ('ARCHIVER', 'RESTAURER', 'SUPPRIMER_ARCHIVE', 'LISTER') THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = format('Demande inconnue : « %s ».', P_Demande_Serveur.type_demande);
    END IF;
    PERFORM dbo.P_Exiger_Droit('ADMIN_PARAMETRES');
    IF v_type IN ('RESTAURER', 'SUPPRIMER_ARCHIVE') THEN
        -- The only database a restore may replace: this database's archive of this user.
        v_archive := current_database() || '_Restor_' || (SELECT u.login FROM dbo.utilisateurs u WHERE u.id = dbo.F_User_Id());
        PERFORM dbo.P_Archive('R', NULL, v_archive);
    END IF;
    IF v_type = 'RESTAURER' AND dbo.F_Longueur_Visible(P_Demande_Serveur.parametre) = 0 THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Aucune archive choisie.';
    END IF;
    PERFORM dbo.F_Texte_Saisi(P_Demande_Serveur.parametre, 'PARAMETRE_DEMANDE');
    INSERT INTO dbo.demandes_serveur (type, parametre, base_archive, utilisateur_id, poste_travail, demandee_le)
    VALUES (v_type, left(P_Demande_Serveur.parametre, 400), v_archive, dbo.F_User_Id(), dbo.F_Poste_Travail(), dbo.F_Maintenant())
    RETURNING id INTO v_id;
    PERFORM pg_notify('ormizan_demandes', v_id::text);
    RETURN v_id;
END;
$$;

-- Daily backup asked at a session's opening (any session): a request when no automatic
-- backup succeeded in the last 20 hours and none is waiting or running. Returns its id, NULL when none is due.
CREATE OR REPLACE FUNCTION dbo.P_Demande_Sauvegarde_Auto()
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    v_maintenant  timestamp(0) := dbo.F_Maintenant();
    v_id          integer;
BEGIN
    IF dbo.F_User_Id() IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '50001', MESSAGE = 'Session non authentifiée.';
    END IF;
    -- (a row that only the owner's procedures can lock)
    PERFORM 1 FROM dbo.verrous_serveur v WHERE v.nom = 'DEMANDE_SAUVEGARDE_AUTO' FOR UPDATE;
    IF EXISTS (SELECT 1 FROM dbo.sauvegardes s
                WHERE s.type = 'AUTO' AND s.etat = 'REUSSIE' AND s.fin >= v_maintenant - interval '20 hours')
       OR EXISTS (SELECT 1 FROM dbo.demandes_serveur d
                   WHERE d.type = 'SAUVEGARDE_AUTO' AND d.etat IN ('EN_ATTENTE', 'EN_COURS')
                     AND d.demandee_le >= v_maintenant - interval '1 hour') THEN
        RETURN NULL;
    END IF;
    INSERT INTO dbo.demandes_serveur (type, utilisateur_id, poste_travail, demandee_le)
    VALUES ('SAUVEGARDE_AUTO', dbo.F_User_Id(), dbo.F_Poste_Travail(), v_maintenant)
    RETURNING id INTO v_id;
    PERFORM pg_notify('ormizan_demandes', v_id::text);
    RETURN v_id;
END;
$$;

-- Progress of a request as the workstation follows it, with the seconds since the service
-- last wrote to it (server clock).
CREATE OR REPLACE VIEW dbo.V_Demandes_Serveur AS
SELECT d.id, d.type, d.etat, d.pourcentage, d.etape, d.resultat, d.message, d.utilisateur_id,
       extract(epoch FROM (dbo.F_Maintenant() - coalesce(d.vu_le, d.debut, d.demandee_le)))::integer AS silence_s
FROM dbo.demandes_serveur d;
-- The requests' progress is followed by the requesting workstation alone: no change events
-- (a database upgraded from version 11 got the trigger when the table was created).
DROP TRIGGER IF EXISTS demandes_serveur_ev ON dbo.demandes_serveur;
GO
