-- Readable audit text: the user label of a column, its place in the readable text, its
-- readable value, and the readable list of what changed between two JSON rows. The
-- audit triggers write the same text from the row itself (generated per table from these
-- labels and places); this reader serves journal lines stored without it.

-- User label of a column name, or NULL for a technical column that is never shown.
-- A constant object of the 59 names (folded once when a query is planned), cheap for every
-- value of every journal line.
CREATE OR REPLACE FUNCTION dbo.F_Libelle_Champ(champ varchar)
RETURNS varchar
LANGUAGE sql IMMUTABLE
AS $$
    SELECT ('{
        "produit_id": "Produit", "ligne": "Ligne",
        "sechoir": "Séchoir", "four": "Four",
        "ordre": "N° du produit dans le poste", "heure_changement": "Heure du changement de filière",
        "nb_piles": "Piles", "compteur_mouleuse_sec": "Compteur de moulage (s)",
        "nb_claies_chargees": "Claies chargées", "compteur_coupeur": "Coupes",
        "compteur_butee": "Mouvements de butée", "q_theorique": "Quantité théorique",
        "q_chargee": "Quantité chargée", "casse_mouleuse_pct": "Casse moulage (%)",
        "anomalie_mouleuse": "Anomalie", "anomalie_sechoir": "Anomalie",
        "nb_claies_dechargees": "Claies déchargées", "q_sortie_sechoir": "Quantité sortie séchoir",
        "q_apres_tri": "Quantité après tri", "casse_sechoir_pct": "Casse séchoir (%)",
        "nb_palettes": "Palettes", "nb_palettes_recycler": "Palettes à recycler",
        "nb_briques": "Briques", "nb_wagons": "Wagons",
        "tonnage": "Tonnage (t)", "observation": "Observation",
        "annule": "Annulé", "motif_annulation": "Motif d''annulation",
        "statut": "Statut", "date_heure": "Date et heure",
        "camion": "Camion", "destination": "Destination",
        "reference": "Référence", "commentaire": "Commentaire",
        "nb_declasses_2c": "Déclassées 2e choix", "nb_casses": "Casses",
        "inv_conforme": "Inventaire conforme", "inv_2c": "Inventaire 2e choix",
        "inv_recyclage": "Inventaire attente recyclage", "login": "Identifiant",
        "nom_complet": "Nom", "role_id": "Profil",
        "actif": "Actif", "valeur": "Valeur",
        "nom": "Nom", "chef_equipe": "Chef d''équipe",
        "libelle": "Libellé", "heure_debut": "Début",
        "heure_fin": "Fin", "texte": "Texte",
        "type": "Type", "date_effet": "Date d''effet",
        "date_reference": "Date de référence", "duree_jours": "Durée (jours)",
        "motif": "Motif", "equipe_matin": "Équipe matin",
        "equipe_apres_midi": "Équipe après-midi", "equipe_nuit": "Équipe nuit",
        "equipe_repos": "Équipe au repos"
    }'::jsonb ->> lower(F_Libelle_Champ.champ))::varchar(128)
$$;

-- Place of a column in the readable text: identification first, then entered values,
-- computed results, status and free text; any other column after all of them.
CREATE OR REPLACE FUNCTION dbo.F_Position_Champ(champ varchar)
RETURNS integer
LANGUAGE sql IMMUTABLE
AS $$
    SELECT coalesce(array_position(ARRAY[
        'produit_id', 'ligne', 'sechoir', 'four', 'ordre', 'heure_changement', 'date_heure', 'nb_piles',
        'compteur_mouleuse_sec', 'nb_claies_chargees', 'compteur_coupeur', 'compteur_butee',
        'nb_claies_dechargees', 'nb_palettes', 'nb_palettes_recycler', 'nb_wagons', 'camion', 'destination',
        'reference', 'nb_declasses_2c', 'nb_casses', 'inv_conforme', 'inv_2c', 'inv_recyclage', 'q_theorique',
        'q_chargee', 'casse_mouleuse_pct', 'q_sortie_sechoir', 'q_apres_tri', 'casse_sechoir_pct', 'nb_briques',
        'tonnage', 'statut', 'annule', 'motif_annulation', 'observation', 'commentaire']::text[],
        lower(F_Position_Champ.champ)::text), 1000)
$$;

-- Integer written in a JSON value, or NULL when the text is not a plain integer.
CREATE OR REPLACE FUNCTION dbo.F_Entier_Texte(valeur text)
RETURNS integer
LANGUAGE sql IMMUTABLE
AS $$
    SELECT CASE WHEN F_Entier_Texte.valeur ~ '^\s*[+-]?[0-9]{1,9}\s*$' THEN trim(F_Entier_Texte.valeur)::integer END
$$;

-- Readable form of one JSON value: the product's code for produit_id and the status label
-- (or the code itself) for statut, both looked up by the caller; Oui/Non for annule and
-- actif; hours and minutes for heure_changement; any other value as it is.
CREATE OR REPLACE FUNCTION dbo.F_Valeur_Lisible(champ varchar, valeur text, code_produit varchar, libelle_statut varchar)
RETURNS text
LANGUAGE sql IMMUTABLE
AS $$
    SELECT CASE lower(F_Valeur_Lisible.champ)
        WHEN 'produit_id' THEN F_Valeur_Lisible.code_produit::text
        WHEN 'statut' THEN coalesce(F_Valeur_Lisible.libelle_statut::text, F_Valeur_Lisible.valeur)
        WHEN 'annule' THEN
            CASE F_Valeur_Lisible.valeur WHEN 'true' THEN 'Oui' WHEN 'false' THEN 'Non' ELSE F_Valeur_Lisible.valeur END
        WHEN 'actif' THEN
            CASE F_Valeur_Lisible.valeur WHEN 'true' THEN 'Oui' WHEN 'false' THEN 'Non' ELSE F_Valeur_Lisible.valeur END
        WHEN 'heure_changement' THEN left(F_Valeur_Lisible.valeur, 5)
        ELSE F_Valeur_Lisible.valeur
    END
$$;

-- Readable list of what changed between the old and the new JSON object of one row (NULL
-- old: a creation, NULL new: a deletion), e.g. "Piles : 150 → 160   |   Quantité théorique :
-- 3200 → 3400". NULL when no shown value changed (a recomputation).
-- Written in PL/pgSQL so that its query is planned once per connection (the journal view
-- calls it for every line read without a stored text).
CREATE OR REPLACE FUNCTION dbo.F_Audit_Lisible(ancien text, nouveau text)
RETURNS text
LANGUAGE plpgsql STABLE
AS $$
DECLARE
    -- (read once into the binary form: the lookups and the walk below do not parse again)
    v_ancien        jsonb := F_Audit_Lisible.ancien::jsonb;
    v_nouveau       jsonb := F_Audit_Lisible.nouveau::jsonb;
    v_produit_a     varchar;
    v_produit_n     varchar;
    v_statut_a      varchar;
    v_statut_n      varchar;
    v_brut_a        text;
    v_brut_n        text;
BEGIN
    -- Product codes and status labels are looked up only when they are shown: on a new or
    -- deleted row, or when the value changed.
    v_brut_a := v_ancien->>'produit_id';
    v_brut_n := v_nouveau->>'produit_id';
    IF v_ancien IS NULL OR v_nouveau IS NULL OR v_brut_a IS DISTINCT FROM v_brut_n THEN
        IF v_brut_a IS NOT NULL THEN
            SELECT p.code INTO v_produit_a FROM dbo.produits p WHERE p.id = dbo.F_Entier_Texte(v_brut_a);
        END IF;
        IF v_brut_n IS NOT NULL THEN
            SELECT p.code INTO v_produit_n FROM dbo.produits p WHERE p.id = dbo.F_Entier_Texte(v_brut_n);
        END IF;
    END IF;
    v_brut_a := v_ancien->>'statut';
    v_brut_n := v_nouveau->>'statut';
    IF v_ancien IS NULL OR v_nouveau IS NULL OR v_brut_a IS DISTINCT FROM v_brut_n THEN
        IF v_brut_a IS NOT NULL THEN
            SELECT s.libelle INTO v_statut_a FROM dbo.statuts_dossier s WHERE s.code = v_brut_a;
        END IF;
        IF v_brut_n IS NOT NULL THEN
            SELECT s.libelle INTO v_statut_n FROM dbo.statuts_dossier s WHERE s.code = v_brut_n;
        END IF;
    END IF;

    RETURN (
        SELECT string_agg(e.libelle || ' : ' ||
                   CASE WHEN v_ancien IS NULL THEN coalesce(e.lisible_nouveau, '-')
                        WHEN v_nouveau IS NULL THEN coalesce(e.lisible_ancien, '-')
                        ELSE coalesce(e.lisible_ancien, '(vide)') || ' → ' || coalesce(e.lisible_nouveau, '(vide)')
                   END,
                   '   |   ' ORDER BY e.position, e.libelle)
        FROM (SELECT c.cle,
                     c.brut_nouveau,
                     dbo.F_Libelle_Champ(c.cle) AS libelle,
                     dbo.F_Position_Champ(c.cle) AS position,
                     dbo.F_Valeur_Lisible(c.cle, c.brut_ancien, v_produit_a, v_statut_a) AS lisible_ancien,
                     dbo.F_Valeur_Lisible(c.cle, c.brut_nouveau, v_produit_n, v_statut_n) AS lisible_nouveau
              FROM (SELECT coalesce(n.key, a.key) AS cle, a.value AS brut_ancien, n.value AS brut_nouveau
                    FROM jsonb_each_text(coalesce(v_nouveau, '{}')) n
                    FULL JOIN jsonb_each_text(coalesce(v_ancien, '{}')) a ON a.key = n.key
                    -- equal raw values always read the same: only a change is worth reading
                    WHERE v_ancien IS NULL OR v_nouveau IS NULL OR a.value IS DISTINCT FROM n.value) c) e
        WHERE e.libelle IS NOT NULL
          AND (v_ancien IS NULL OR v_nouveau IS NULL OR coalesce(e.lisible_ancien, '') <> coalesce(e.lisible_nouveau, ''))
          -- On a new row, "Annulé : Non" and empty fields say nothing.
          AND NOT (v_ancien IS NULL AND (e.cle = 'annule' OR e.brut_nouveau IS NULL)));
END;
$$;
GO
