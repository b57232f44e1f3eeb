-- Fixtures of the production-file tests (after assertions.sql): accounts of each role,
-- files opened by date and shift, and the entries that make a file complete.

-- Accounts chef (shift chief), dir (management) and four (kiln operator), password
-- "mdp12345"; created once. Leaves the administrator's session open.
CREATE OR REPLACE FUNCTION essai.comptes_production()
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    PERFORM essai.connecter('admin', 'admin');
    IF essai.id('chef') IS NULL THEN PERFORM essai.creer_compte('chef', 3, 'mdp12345'); END IF;
    IF essai.id('dir') IS NULL THEN PERFORM essai.creer_compte('dir', 4, 'mdp12345'); END IF;
    IF essai.id('four') IS NULL THEN PERFORM essai.creer_compte('four', 2, 'mdp12345'); END IF;
END $$;

-- Opens the session of one of those accounts.
CREATE OR REPLACE FUNCTION essai.en(login text)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    PERFORM essai.connecter(login, 'mdp12345');
END $$;

-- Id of the file of a date and shift, opened (created when missing) by the session user.
CREATE OR REPLACE FUNCTION essai.dossier(jour date, poste text)
RETURNS integer LANGUAGE sql AS $$
    SELECT d.id FROM dbo.P_Ouvrir_Dossier(jour, poste) d
$$;

-- Status code of a file.
CREATE OR REPLACE FUNCTION essai.statut(dossier integer)
RETURNS text LANGUAGE sql STABLE AS $$
    SELECT d.statut::text FROM dbo.dossiers_production d WHERE d.id = dossier
$$;

-- Number of journal lines (optionally of one file).
CREATE OR REPLACE FUNCTION essai.nb_journal(dossier integer DEFAULT NULL)
RETURNS bigint LANGUAGE sql STABLE AS $$
    SELECT count(*) FROM dbo.journal_audit j WHERE dossier IS NULL OR j.dossier_id = dossier
$$;

-- Mandatory sections of a file: B08 on line 1 and dryer 1, B12 on line 2 and dryer 2
-- (no anomaly). The session user must hold the entry rights (chef).
CREATE OR REPLACE FUNCTION essai.saisir_obligatoire(dossier integer)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    PERFORM dbo.P_Enregistrer_Fabrication(dossier, 1, 1, 150, 20000, 32, 100, 60);
    PERFORM dbo.P_Enregistrer_Fabrication(dossier, 2, 2, 100, 20000, 30, 100, 60);
    PERFORM dbo.P_Enregistrer_Sechage(dossier, 1, 1, 30);
    PERFORM dbo.P_Enregistrer_Sechage(dossier, 2, 2, 30);
END $$;

-- The optional sections too (unstacking and kiln exits on both lines and kilns): the
-- file then has nothing to report.
CREATE OR REPLACE FUNCTION essai.saisir_tout(dossier integer)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    PERFORM essai.saisir_obligatoire(dossier);
    PERFORM dbo.P_Enregistrer_Depilage(dossier, 1, 1, 40, 3);
    PERFORM dbo.P_Enregistrer_Depilage(dossier, 2, 2, 20, 0);
    PERFORM dbo.P_Ajouter_Sortie_Four(dossier, 1, 1, 20, gen_random_uuid());
    PERFORM dbo.P_Ajouter_Sortie_Four(dossier, 2, 2, 10, gen_random_uuid());
END $$;

-- Moves a complete file through the circuit up to the given status (CHEF_VALIDATED,
-- SUBMITTED, VALIDATED_DIRECTION, RETURNED or REOPENED); leaves the chef's session open.
CREATE OR REPLACE FUNCTION essai.amener_a(dossier integer, cible text)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    PERFORM essai.en('chef');
    PERFORM dbo.P_Valider_Chef(dossier, NULL, true);
    IF cible = 'CHEF_VALIDATED' THEN RETURN; END IF;
    PERFORM dbo.P_Transmettre_Direction(dossier);
    IF cible <> 'SUBMITTED' THEN
        PERFORM essai.en('dir');
        IF cible = 'RETURNED' THEN
            PERFORM dbo.P_Retourner_Correction(dossier, 'À corriger', NULL);
        ELSE
            PERFORM dbo.P_Valider_Direction(dossier);
            IF cible = 'REOPENED' THEN
                PERFORM dbo.P_Reouvrir_Dossier(dossier, 'Erreur de saisie');
            END IF;
        END IF;
    END IF;
    PERFORM essai.en('chef');
    PERFORM essai.egal(essai.statut(dossier), cible, 'dossier amené au statut ' || cible);
END $$;
