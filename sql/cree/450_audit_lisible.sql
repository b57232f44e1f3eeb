-- Readable audit text: the user label of a column, its place in the readable text, its
-- readable value, and the readable list of what changed between two JSON rows. The
-- audit triggers store that text once, when they write a journal line.

-- User label of a column name, or NULL for a technical column that is never shown.
CREATE OR REPLACE FUNCTION dbo.F_Libelle_Champ(champ varchar)
RETURNS varchar
LANGUAGE sql IMMUTABLE
AS $$
    SELECT (CASE lower(F_Libelle_Champ.champ)
        WHEN 'produit_id' THEN 'Produit'
        WHEN 'ligne' THEN 'Ligne'
        WHEN 'sechoir' THEN 'Séchoir'
        WHEN 'four' THEN 'Four'
        WHEN 'ordre' THEN 'N° du produit dans le poste'
        WHEN 'heure_changement' THEN 'Heure du changement de filière'
        WHEN 'nb_piles' THEN 'Piles'
        WHEN 'compteur_mouleuse_sec' THEN 'Compteur de moulage (s)'
        WHEN 'nb_claies_chargees' THEN 'Claies chargées'
        WHEN 'compteur_coupeur' THEN 'Coupes'
        WHEN 'compteur_butee' THEN 'Mouvements de butée'
        WHEN 'q_theorique' THEN 'Quantité théorique'
        WHEN 'q_chargee' THEN 'Quantité chargée'
        WHEN 'casse_mouleuse_pct' THEN 'Casse moulage (%)'
        WHEN 'anomalie_mouleuse' THEN 'Anomalie'
        WHEN 'anomalie_sechoir' THEN 'Anomalie'
        WHEN 'nb_claies_dechargees' THEN 'Claies déchargées'
        WHEN 'q_sortie_sechoir' THEN 'Quantité sortie séchoir'
        WHEN 'q_apres_tri' THEN 'Quantité après tri'
        WHEN 'casse_sechoir_pct' THEN 'Casse séchoir (%)'
        WHEN 'nb_palettes' THEN 'Palettes'
        WHEN 'nb_palettes_recycler' THEN 'Palettes à recycler'
        WHEN 'nb_briques' THEN 'Briques'
        WHEN 'nb_wagons' THEN 'Wagons'
        WHEN 'tonnage' THEN 'Tonnage (t)'
        WHEN 'observation' THEN 'Observation'
        WHEN 'annule' THEN 'Annulé'
        WHEN 'motif_annulation' THEN 'Motif d''annulation'
        WHEN 'statut' THEN 'Statut'
        WHEN 'date_heure' THEN 'Date et heure'
        WHEN 'camion' THEN 'Camion'
        WHEN 'destination' THEN 'Destination'
        WHEN 'reference' THEN 'Référence'
        WHEN 'commentaire' THEN 'Commentaire'
        WHEN 'nb_declasses_2c' THEN 'Déclassées 2e choix'
        WHEN 'nb_casses' THEN 'Casses'
        WHEN 'inv_conforme' THEN 'Inventaire conforme'
        WHEN 'inv_2c' THEN 'Inventaire 2e choix'
        WHEN 'inv_recyclage' THEN 'Inventaire attente recyclage'
        WHEN 'login' THEN 'Identifiant'
        WHEN 'nom_complet' THEN 'Nom'
        WHEN 'role_id' THEN 'Profil'
        WHEN 'actif' THEN 'Actif'
        WHEN 'valeur' THEN 'Valeur'
        WHEN 'nom' THEN 'Nom'
        WHEN 'chef_equipe' THEN 'Chef d''équipe'
        WHEN 'libelle' THEN 'Libellé'
        WHEN 'heure_debut' THEN 'Début'
        WHEN 'heure_fin' THEN 'Fin'
        WHEN 'texte' THEN 'Texte'
        WHEN 'type' THEN 'Type'
        WHEN 'date_effet' THEN 'Date d''effet'
        WHEN 'date_reference' THEN 'Date de référence'
        WHEN 'duree_jours' THEN 'Durée (jours)'
        WHEN 'motif' THEN 'Motif'
        WHEN 'equipe_matin' THEN 'Équipe matin'
        WHEN 'equipe_apres_midi' THEN 'Équipe après-midi'
        WHEN 'equipe_nuit' THEN 'Équipe nuit'
        WHEN 'equipe_repos' THEN 'Équipe au repos'
    END)::varchar(128)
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

-- Readable form of one JSON value: product code for produit_id, status label for statut,
-- Oui/Non for annule and actif, hours and minutes for heure_changement, else as it is.
CREATE OR REPLACE FUNCTION dbo.F_Valeur_Lisible(champ varchar, valeur text)
RETURNS text
LANGUAGE sql STABLE
AS $$
    SELECT CASE lower(F_Valeur_Lisible.champ)
        WHEN 'produit_id' THEN
            CASE WHEN F_Valeur_Lisible.valeur ~ '^\s*[+-]?[0-9]{1,9}\s*$'
                 THEN (SELECT p.code::text FROM dbo.produits p WHERE p.id = trim(F_Valeur_Lisible.valeur)::integer) END
        WHEN 'statut' THEN
            coalesce((SELECT s.libelle::text FROM dbo.statuts_dossier s WHERE s.code = F_Valeur_Lisible.valeur),
                     F_Valeur_Lisible.valeur)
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
CREATE OR REPLACE FUNCTION dbo.F_Audit_Lisible(ancien text, nouveau text)
RETURNS text
LANGUAGE sql STABLE
AS $$
    SELECT string_agg(e.libelle || ' : ' ||
               CASE WHEN F_Audit_Lisible.ancien IS NULL THEN coalesce(e.lisible_nouveau, '-')
                    WHEN F_Audit_Lisible.nouveau IS NULL THEN coalesce(e.lisible_ancien, '-')
                    ELSE coalesce(e.lisible_ancien, '(vide)') || ' → ' || coalesce(e.lisible_nouveau, '(vide)')
               END,
               '   |   ' ORDER BY e.position, e.libelle)
    FROM (SELECT c.cle,
                 c.brut_nouveau,
                 dbo.F_Libelle_Champ(c.cle) AS libelle,
                 dbo.F_Position_Champ(c.cle) AS position,
                 dbo.F_Valeur_Lisible(c.cle, c.brut_ancien) AS lisible_ancien,
                 dbo.F_Valeur_Lisible(c.cle, c.brut_nouveau) AS lisible_nouveau
          FROM (SELECT coalesce(n.key, a.key) AS cle, a.value AS brut_ancien, n.value AS brut_nouveau
                FROM json_each_text(coalesce(F_Audit_Lisible.nouveau, '{}')::json) n
                FULL JOIN json_each_text(coalesce(F_Audit_Lisible.ancien, '{}')::json) a ON a.key = n.key) c) e
    WHERE e.libelle IS NOT NULL
      AND (F_Audit_Lisible.ancien IS NULL OR F_Audit_Lisible.nouveau IS NULL
           OR coalesce(e.lisible_ancien, '') <> coalesce(e.lisible_nouveau, ''))
      -- On a new row, "Annulé : Non" and empty fields say nothing.
      AND NOT (F_Audit_Lisible.ancien IS NULL AND (e.cle = 'annule' OR e.brut_nouveau IS NULL))
$$;
GO
