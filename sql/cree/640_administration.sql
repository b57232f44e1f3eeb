-- Administration of reference data: new versions of calculation references, teams, shift
-- times, technical parameters, equipment and products. Each procedure checks its right
-- first; the audit triggers journal every change; nothing is deleted.

-- Adds a version of a product's calculation reference from a date of effect (right
-- ADMIN_REFERENCES); never before a file already sent to or validated by management.
CREATE OR REPLACE FUNCTION dbo.P_Admin_Ajouter_Reference(
    produit_id          integer,
    date_effet          date,
    pieces_par_coupe    integer,
    pieces_par_claie    integer,
    pieces_par_butee    integer,
    pieces_par_palette  integer,
    briques_par_wagon   integer,
    piles_par_wagon     integer,
    poids_brique_kg     numeric,
    motif               varchar)
RETURNS void
LANGUAGE plpgsql
AS $$
#variable_conflict use_column
DECLARE
    v_produit  integer := P_Admin_Ajouter_Reference.produit_id;
    v_effet    date := P_Admin_Ajouter_Reference.date_effet;
    v_motif    varchar := dbo.F_Texte_Borne(P_Admin_Ajouter_Reference.motif, 200, 'Motif');
BEGIN
    PERFORM dbo.P_Exiger_Droit('ADMIN_REFERENCES');
    IF v_effet IS NULL OR NOT isfinite(v_effet) THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Date invalide.';
    END IF;
    IF trim(coalesce(P_Admin_Ajouter_Reference.motif, '')) = '' THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Le motif de la nouvelle référence est obligatoire.';
    END IF;
    IF EXISTS (SELECT 1 FROM dbo.references_production r WHERE r.produit_id = v_produit AND r.date_effet = v_effet) THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Une référence existe déjà pour ce produit à cette date d''effet.';
    END IF;
    IF EXISTS (SELECT 1 FROM dbo.dossiers_production d
                WHERE d.date_operationnelle >= v_effet AND d.statut IN ('SUBMITTED', 'VALIDATED_DIRECTION')) THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = 'Des dossiers transmis ou validés existent à partir de cette date : choisissez une date d''effet postérieure.';
    END IF;
    INSERT INTO dbo.references_production (produit_id, date_effet, pieces_par_coupe, pieces_par_claie, pieces_par_butee,
            pieces_par_palette, briques_par_wagon, piles_par_wagon, poids_brique_kg, motif, cree_par)
    VALUES (v_produit, v_effet, P_Admin_Ajouter_Reference.pieces_par_coupe, P_Admin_Ajouter_Reference.pieces_par_claie,
            P_Admin_Ajouter_Reference.pieces_par_butee, P_Admin_Ajouter_Reference.pieces_par_palette,
            P_Admin_Ajouter_Reference.briques_par_wagon, P_Admin_Ajouter_Reference.piles_par_wagon,
            P_Admin_Ajouter_Reference.poids_brique_kg, v_motif, dbo.F_User_Id());
END;
$$;

-- Sets the name and leader of a production team (right ADMIN_PLANNING).
CREATE OR REPLACE FUNCTION dbo.P_Admin_Modifier_Equipe(id integer, nom varchar, chef_equipe varchar)
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    PERFORM dbo.P_Exiger_Droit('ADMIN_PLANNING');
    UPDATE dbo.equipes e
       SET nom = P_Admin_Modifier_Equipe.nom, chef_equipe = P_Admin_Modifier_Equipe.chef_equipe
     WHERE e.id = P_Admin_Modifier_Equipe.id;
END;
$$;

-- Sets a shift's start and end times (right ADMIN_PLANNING). The three start times must stay
-- in the order morning, afternoon, night within the day: they decide every operational date.
CREATE OR REPLACE FUNCTION dbo.P_Admin_Modifier_Poste(id integer, heure_debut time, heure_fin time)
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    PERFORM dbo.P_Exiger_Droit('ADMIN_PLANNING');
    UPDATE dbo.postes p
       SET heure_debut = P_Admin_Modifier_Poste.heure_debut, heure_fin = P_Admin_Modifier_Poste.heure_fin
     WHERE p.id = P_Admin_Modifier_Poste.id;
    IF NOT ((SELECT p.heure_debut FROM dbo.postes p WHERE p.code = 'M')
              < (SELECT p.heure_debut FROM dbo.postes p WHERE p.code = 'A')
        AND (SELECT p.heure_debut FROM dbo.postes p WHERE p.code = 'A')
              < (SELECT p.heure_debut FROM dbo.postes p WHERE p.code = 'N')) THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = 'Horaires incohérents : les postes Matin, Après-midi et Nuit doivent commencer dans cet ordre au cours de la journée.';
    END IF;
END;
$$;

-- Sets a technical parameter, creating a missing key (right ADMIN_PARAMETRES). The old
-- rotation keys and VERSION_BASE are refused (keys compared as the key column compares them);
-- a new start of stock tracking recomputes every stock day.
CREATE OR REPLACE FUNCTION dbo.P_Admin_Modifier_Parametre(cle varchar, valeur varchar)
RETURNS void
LANGUAGE plpgsql
AS $$
#variable_conflict use_column
DECLARE
    v_cle     varchar := rtrim(P_Admin_Modifier_Parametre.cle);
    v_valeur  varchar := P_Admin_Modifier_Parametre.valeur;
    -- (the key column's collation: letter case and ignorable characters do not count)
    v_norme   varchar COLLATE dbo.ci := rtrim(P_Admin_Modifier_Parametre.cle);
BEGIN
    IF v_norme IN ('DATE_REF_ROTATION', 'DUREE_ROTATION_JOURS') THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = 'La rotation se modifie par un nouveau calendrier daté (Planning des équipes) : l''historique est conservé.';
    END IF;
    PERFORM dbo.P_Exiger_Droit('ADMIN_PARAMETRES');
    IF v_norme = 'DATE_DEBUT_STOCKS' THEN
        IF dbo.F_Texte_Date(v_valeur) IS NULL THEN
            RAISE EXCEPTION USING ERRCODE = '50004',
                MESSAGE = 'Date de début du suivi des stocks invalide (format AAAA-MM-JJ).';
        END IF;
        v_valeur := trim(v_valeur);
    END IF;
    IF v_norme = 'VERSION_BASE' THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Paramètre réservé.';
    END IF;

    UPDATE dbo.parametres p SET valeur = v_valeur WHERE p.cle = v_cle;
    IF NOT FOUND THEN
        INSERT INTO dbo.parametres (cle, valeur) VALUES (v_cle, v_valeur);
    END IF;

    IF v_norme = 'DATE_DEBUT_STOCKS' THEN
        PERFORM dbo.P_Recalculer_Stocks();
    END IF;
END;
$$;

-- Sets the label and the active flag of a piece of equipment (right ADMIN_EQUIPEMENTS).
CREATE OR REPLACE FUNCTION dbo.P_Admin_Modifier_Equipement(id integer, libelle varchar, actif boolean)
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    PERFORM dbo.P_Exiger_Droit('ADMIN_EQUIPEMENTS');
    UPDATE dbo.equipements e
       SET libelle = P_Admin_Modifier_Equipement.libelle, actif = P_Admin_Modifier_Equipement.actif
     WHERE e.id = P_Admin_Modifier_Equipement.id;
END;
$$;

-- Sets the designation and the active flag of a product (right ADMIN_REFERENCES); an
-- inactive product leaves the entry lists and the current stock, not the history.
CREATE OR REPLACE FUNCTION dbo.P_Admin_Modifier_Produit(id integer, designation varchar, actif boolean)
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    PERFORM dbo.P_Exiger_Droit('ADMIN_REFERENCES');
    UPDATE dbo.produits p
       SET designation = P_Admin_Modifier_Produit.designation, actif = P_Admin_Modifier_Produit.actif
     WHERE p.id = P_Admin_Modifier_Produit.id;
END;
$$;
GO
