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
    v_motif    text;
BEGIN
    PERFORM dbo.P_Exiger_Droit('ADMIN_REFERENCES');
    PERFORM dbo.P_Exiger_Produit(v_produit, false);
    PERFORM dbo.F_Date_Saisie(v_effet, 'EFFET', 'Date d''effet');
    PERFORM dbo.F_Entier_Borne(P_Admin_Ajouter_Reference.pieces_par_coupe, 'PIECES_PAR_COUPE');
    PERFORM dbo.F_Entier_Borne(P_Admin_Ajouter_Reference.pieces_par_claie, 'PIECES_PAR_CLAIE');
    PERFORM dbo.F_Entier_Borne(P_Admin_Ajouter_Reference.pieces_par_butee, 'PIECES_PAR_BUTEE');
    PERFORM dbo.F_Entier_Borne(P_Admin_Ajouter_Reference.pieces_par_palette, 'PIECES_PAR_PALETTE');
    PERFORM dbo.F_Entier_Borne(P_Admin_Ajouter_Reference.briques_par_wagon, 'BRIQUES_PAR_WAGON');
    PERFORM dbo.F_Entier_Borne(P_Admin_Ajouter_Reference.piles_par_wagon, 'PILES_PAR_WAGON');
    PERFORM dbo.F_Decimal_Borne(P_Admin_Ajouter_Reference.poids_brique_kg, 'POIDS_BRIQUE_KG');
    IF dbo.F_Longueur_Visible(P_Admin_Ajouter_Reference.motif) = 0 THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Le motif de la nouvelle référence est obligatoire.';
    END IF;
    v_motif := dbo.F_Texte_Saisi(P_Admin_Ajouter_Reference.motif, 'MOTIF_REFERENCE');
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
            round(P_Admin_Ajouter_Reference.poids_brique_kg, 3), v_motif, dbo.F_User_Id());
END;
$$;

-- Sets the name and leader of a production team (right ADMIN_PLANNING).
CREATE OR REPLACE FUNCTION dbo.P_Admin_Modifier_Equipe(id integer, nom varchar, chef_equipe varchar)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_nom  text;
    v_chef text;
BEGIN
    PERFORM dbo.P_Exiger_Droit('ADMIN_PLANNING');
    PERFORM dbo.P_Exiger_Equipe(P_Admin_Modifier_Equipe.id, 'Équipe');
    v_nom := dbo.F_Texte_Saisi(P_Admin_Modifier_Equipe.nom, 'NOM_EQUIPE');
    v_chef := dbo.F_Texte_Saisi(P_Admin_Modifier_Equipe.chef_equipe, 'CHEF_EQUIPE');
    UPDATE dbo.equipes e
       SET nom = v_nom, chef_equipe = v_chef
     WHERE e.id = P_Admin_Modifier_Equipe.id;
END;
$$;

-- Sets a shift's start and end times (right ADMIN_PLANNING). Every hour of the day stays in
-- exactly one shift: the start times keep the order morning, afternoon, night within the
-- day (they decide every operational date), a shift ends when the next one starts, and the
-- shift before this one now ends at its new start.
CREATE OR REPLACE FUNCTION dbo.P_Admin_Modifier_Poste(id integer, heure_debut time, heure_fin time)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_id       integer := P_Admin_Modifier_Poste.id;
    v_debut    time;
    v_fin      time;
    v_ordre    integer;
    v_suivant  time;
BEGIN
    PERFORM dbo.P_Exiger_Droit('ADMIN_PLANNING');
    SELECT p.ordre INTO v_ordre FROM dbo.postes p WHERE p.id = v_id;
    IF NOT FOUND THEN
        PERFORM dbo.P_Introuvable('Poste', v_id::text);
    END IF;
    IF P_Admin_Modifier_Poste.heure_debut IS NULL OR P_Admin_Modifier_Poste.heure_fin IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Les champs « Début » et « Fin » du poste sont obligatoires.';
    END IF;
    v_debut := dbo.F_Heure_Valide(P_Admin_Modifier_Poste.heure_debut, 'Début');
    v_fin := dbo.F_Heure_Valide(P_Admin_Modifier_Poste.heure_fin, 'Fin');

    UPDATE dbo.postes p SET heure_debut = v_debut, heure_fin = v_fin WHERE p.id = v_id;
    -- The shift before ends where this one now starts.
    UPDATE dbo.postes p SET heure_fin = v_debut
     WHERE p.ordre = (SELECT coalesce(max(q.ordre), (SELECT max(z.ordre) FROM dbo.postes z))
                        FROM dbo.postes q WHERE q.ordre < v_ordre)
       AND p.id <> v_id AND p.heure_fin <> v_debut;
    IF NOT ((SELECT p.heure_debut FROM dbo.postes p WHERE p.code = 'M')
              < (SELECT p.heure_debut FROM dbo.postes p WHERE p.code = 'A')
        AND (SELECT p.heure_debut FROM dbo.postes p WHERE p.code = 'A')
              < (SELECT p.heure_debut FROM dbo.postes p WHERE p.code = 'N')) THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = 'Horaires incohérents : les postes Matin, Après-midi et Nuit doivent commencer dans cet ordre au cours de la journée.';
    END IF;
    SELECT p.heure_debut INTO v_suivant
      FROM dbo.postes p
     WHERE p.ordre = (SELECT coalesce(min(q.ordre), (SELECT min(z.ordre) FROM dbo.postes z))
                        FROM dbo.postes q WHERE q.ordre > v_ordre);
    IF v_fin <> v_suivant THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = format('Le champ « Fin » doit valoir %s, le début du poste suivant : chaque heure de la journée appartient à un seul poste.',
                             to_char(v_suivant, 'HH24:MI'));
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
    v_cle     text := rtrim(P_Admin_Modifier_Parametre.cle);
    v_valeur  text := P_Admin_Modifier_Parametre.valeur;
    -- (the key column's collation: letter case and ignorable characters do not count)
    v_norme   varchar COLLATE dbo.ci := rtrim(P_Admin_Modifier_Parametre.cle);
BEGIN
    IF v_norme IN ('DATE_REF_ROTATION', 'DUREE_ROTATION_JOURS') THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = 'La rotation se modifie par un nouveau calendrier daté (Planning des équipes) : l''historique est conservé.';
    END IF;
    PERFORM dbo.P_Exiger_Droit('ADMIN_PARAMETRES');
    v_cle := dbo.F_Texte_Saisi(v_cle, 'CLE_PARAMETRE');
    v_valeur := dbo.F_Texte_Saisi(v_valeur, 'VALEUR_PARAMETRE', false);
    IF v_norme = 'DATE_DEBUT_STOCKS' THEN
        IF dbo.F_Texte_Date(v_valeur) IS NULL THEN
            RAISE EXCEPTION USING ERRCODE = '50004',
                MESSAGE = 'Date de début du suivi des stocks invalide (format AAAA-MM-JJ).';
        END IF;
        IF dbo.F_Texte_Date(v_valeur) NOT BETWEEN date '2000-01-01' AND dbo.F_Maintenant()::date + 366 THEN
            RAISE EXCEPTION USING ERRCODE = '50004',
                MESSAGE = format('Le champ « Date de début du suivi des stocks » doit être une date comprise entre le 01/01/2000 et le %s.',
                                 dbo.F_Date_Texte(dbo.F_Maintenant()::date + 366));
        END IF;
        v_valeur := trim(v_valeur);
    END IF;
    IF v_valeur IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Le champ « Valeur » est obligatoire.';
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
DECLARE
    v_libelle text;
BEGIN
    PERFORM dbo.P_Exiger_Droit('ADMIN_EQUIPEMENTS');
    IF NOT EXISTS (SELECT 1 FROM dbo.equipements e WHERE e.id = P_Admin_Modifier_Equipement.id) THEN
        PERFORM dbo.P_Introuvable('Équipement', P_Admin_Modifier_Equipement.id::text);
    END IF;
    v_libelle := dbo.F_Texte_Saisi(P_Admin_Modifier_Equipement.libelle, 'LIBELLE_EQUIPEMENT');
    IF P_Admin_Modifier_Equipement.actif IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Le champ « Actif » est obligatoire.';
    END IF;
    UPDATE dbo.equipements e
       SET libelle = v_libelle, actif = P_Admin_Modifier_Equipement.actif
     WHERE e.id = P_Admin_Modifier_Equipement.id;
END;
$$;

-- Sets the designation and the active flag of a product (right ADMIN_REFERENCES); an
-- inactive product leaves the entry lists and the current stock, not the history.
CREATE OR REPLACE FUNCTION dbo.P_Admin_Modifier_Produit(id integer, designation varchar, actif boolean)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_designation text;
BEGIN
    PERFORM dbo.P_Exiger_Droit('ADMIN_REFERENCES');
    PERFORM dbo.P_Exiger_Produit(P_Admin_Modifier_Produit.id, false);
    v_designation := dbo.F_Texte_Saisi(P_Admin_Modifier_Produit.designation, 'DESIGNATION_PRODUIT');
    IF P_Admin_Modifier_Produit.actif IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Le champ « Actif » est obligatoire.';
    END IF;
    UPDATE dbo.produits p
       SET designation = v_designation, actif = P_Admin_Modifier_Produit.actif
     WHERE p.id = P_Admin_Modifier_Produit.id;
END;
$$;
GO
