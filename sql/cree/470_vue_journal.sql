-- The audit journal as the journal screen shows it: who, when, from which computer, which
-- section and action in words, and the readable text of the change.

-- One row per journal line, with the user's login and name, the section and action labels,
-- and the readable changes (stored at write time; computed only for lines that lack them).
-- For events (log-in, reopening, template change) the text is the event's own value.
CREATE OR REPLACE VIEW dbo.V_Journal_Audit AS
    SELECT j.id,
           j.date_action,
           j.utilisateur_id,
           u.login,
           u.nom_complet AS utilisateur,
           j.poste_travail,
           j.table_nom,
           j.enregistrement_id,
           j.dossier_id,
           j.action,
           j.anciennes_valeurs,
           j.nouvelles_valeurs,
           (CASE j.table_nom
                WHEN 'fabrication' THEN 'Fabrication'
                WHEN 'sechage' THEN 'Séchage'
                WHEN 'depilage' THEN 'Dépilage'
                WHEN 'sorties_fours' THEN 'Sorties des fours'
                WHEN 'dossiers_production' THEN 'Dossier'
                WHEN 'commentaires' THEN 'Commentaire'
                WHEN 'expeditions' THEN 'Expédition (camion)'
                WHEN 'sorties_deuxieme_choix' THEN 'Sortie 2e choix'
                WHEN 'recyclages' THEN 'Recyclage'
                WHEN 'stock_journees' THEN 'Stock de 06h00'
                WHEN 'utilisateurs' THEN 'Utilisateur'
                WHEN 'role_droits' THEN 'Droits'
                WHEN 'references_production' THEN 'Référence de calcul'
                WHEN 'equipes' THEN 'Équipe'
                WHEN 'rotations' THEN 'Rotation'
                WHEN 'calendriers_rotation' THEN 'Calendrier des rotations'
                WHEN 'postes' THEN 'Horaires des postes'
                WHEN 'parametres' THEN 'Paramètre'
                WHEN 'produits' THEN 'Produit'
                WHEN 'equipements' THEN 'Équipement'
                WHEN 'modeles_impression' THEN 'Modèle d''impression'
                ELSE j.table_nom
            END)::varchar(64) AS rubrique,
           (CASE j.action
                WHEN 'INSERT' THEN 'Création'
                WHEN 'DELETE' THEN 'Suppression'
                WHEN 'UPDATE' THEN
                    CASE WHEN j.nouvelles_valeurs ~ '"annule"\s*:\s*true'
                          AND (j.anciennes_valeurs ~ '"annule"\s*:\s*false' OR j.anciennes_valeurs !~ '"annule"\s*:'
                               OR j.anciennes_valeurs IS NULL)
                         THEN 'Annulation' ELSE 'Modification' END
                WHEN 'CONNEXION' THEN 'Connexion'
                WHEN 'DECONNEXION' THEN 'Déconnexion'
                WHEN 'ECHEC_CONNEXION' THEN 'Échec de connexion'
                WHEN 'CONNEXION_BLOQUEE' THEN 'Connexion bloquée'
                WHEN 'REOUVERTURE' THEN 'Réouverture'
                WHEN 'MODELE_MODIFIE' THEN 'Modèle modifié'
                WHEN 'MODELE_ORIGINE' THEN 'Modèle d''origine remis'
                ELSE j.action
            END)::varchar(30) AS action_libelle,
           CASE WHEN j.action IN ('INSERT', 'UPDATE', 'DELETE')
                THEN coalesce(j.modifications, dbo.F_Audit_Lisible(j.anciennes_valeurs, j.nouvelles_valeurs),
                              'Recalcul automatique (aucune valeur saisie modifiée)')
                ELSE j.nouvelles_valeurs
           END AS modifications
    FROM dbo.journal_audit j
    LEFT JOIN dbo.utilisateurs u ON u.id = j.utilisateur_id;
GO
