-- Initial data of a new database: settings, roles and rights, statuses, teams, shifts,
-- the first rotation calendar, products, equipment, calculation references and the
-- administrator's account. Deployment values (company address, initial administrator
-- password) are read from the installing connection's settings, never written here.

INSERT INTO dbo.parametres (cle, valeur, description) VALUES
    ('SOCIETE', 'EURL ORMIZAN', 'Raison sociale'),
    ('ADRESSE', coalesce(current_setting('ormizan.adresse', true), ''), 'Adresse'),
    ('DATE_DEBUT_STOCKS', to_char(dbo.F_Maintenant(), 'YYYY-MM-DD'),
        'Début du suivi des stocks (AAAA-MM-JJ) : flux antérieurs ignorés'),
    ('VERSION_BASE', '12', 'Version du schéma de la base');

INSERT INTO dbo.roles (id, code, libelle) VALUES
    (1, 'ADMIN', 'Administrateur'),
    (2, 'OPERATEUR_FOUR', 'Opérateur des fours'),
    (3, 'CHEF_POSTE', 'Chef de poste'),
    (4, 'DIRECTION', 'Direction');
GO

-- Rights and the roles that hold them.
WITH d (code, libelle, module, ordre, roles) AS (VALUES
    ('SAISIE_FABRICATION', 'Saisie fabrication (lignes 1 et 2)', 'Saisie', 10, '{3}'::int[]),
    ('SAISIE_SECHAGE', 'Saisie séchage (séchoirs 1 et 2)', 'Saisie', 11, '{3}'),
    ('SAISIE_DEPILAGE', 'Saisie dépilage', 'Saisie', 12, '{3}'),
    ('SAISIE_FOURS', 'Saisie des sorties des fours', 'Saisie', 13, '{2,3}'),
    ('VALIDATION_CHEF', 'Contrôle, validation et transmission (chef de poste)', 'Validation', 20, '{3}'),
    ('VALIDATION_DIRECTION', 'Validation définitive / retour pour correction', 'Validation', 21, '{4}'),
    ('REOUVERTURE', 'Réouverture d''un dossier validé', 'Validation', 22, '{4}'),
    ('CONSULTATION_DOSSIERS', 'Consultation des dossiers et historiques', 'Consultation', 30, '{1,3,4}'),
    ('TABLEAU_BORD', 'Tableau de bord de direction', 'Consultation', 31, '{4}'),
    ('EXPORT', 'Export Excel / PDF', 'Consultation', 32, '{4}'),
    ('CONSULTATION_AUDIT', 'Consultation du journal d''activité', 'Administration', 40, '{1,4}'),
    ('ADMIN_UTILISATEURS', 'Gestion des utilisateurs et des droits', 'Administration', 41, '{1}'),
    ('ADMIN_REFERENCES', 'Gestion des produits et des références de calcul', 'Administration', 42, '{1}'),
    ('ADMIN_PLANNING', 'Paramétrage des équipes et des rotations', 'Administration', 43, '{1}'),
    ('ADMIN_EQUIPEMENTS', 'Paramétrage des équipements', 'Administration', 44, '{1}'),
    ('ADMIN_PARAMETRES', 'Paramètres techniques', 'Administration', 45, '{1}'),
    ('MODELES_IMPRESSION', 'Modification des modèles d''impression (rapports)', 'Administration', 46, '{1,4}'),
    ('SAISIE_STOCKS', 'Stocks : saisie de 06h00, sorties 2e choix, recyclages', 'Stocks', 50, '{3}'),
    ('SAISIE_EXPEDITION', 'Expédition : chargements des camions', 'Stocks', 51, '{3}'),
    ('CONSULTATION_STOCKS', 'Consultation des stocks, expéditions et écarts', 'Stocks', 52, '{3,4}')
), nouveaux AS (
    -- A right already added by the object section (print templates) is kept as it is.
    INSERT INTO dbo.droits (code, libelle, module, ordre)
    SELECT code, libelle, module, ordre FROM d
    ON CONFLICT (code) DO NOTHING
)
INSERT INTO dbo.role_droits (role_id, droit_code)
SELECT r.role_id, d.code
FROM d CROSS JOIN LATERAL unnest(d.roles) AS r (role_id)
ORDER BY d.ordre, r.role_id
ON CONFLICT ON CONSTRAINT UQ_role_droits DO NOTHING;
GO

INSERT INTO dbo.statuts_dossier (code, libelle, signification, modifiable, ordre) VALUES
    ('DRAFT', 'Brouillon / En cours', 'Saisie en cours', true, 1),
    ('READY', 'À contrôler', 'Sections enregistrées, dossier prêt à être contrôlé', true, 2),
    ('CHEF_VALIDATED', 'Validé par le chef de poste', 'Contrôle du chef terminé', true, 3),
    ('SUBMITTED', 'Transmis à la Direction', 'Dossier en attente de validation finale', false, 4),
    ('RETURNED', 'Retourné pour correction', 'Dossier retourné avec commentaire', true, 5),
    ('VALIDATED_DIRECTION', 'Validé par la Direction', 'Dossier officiellement validé', false, 6),
    ('REOPENED', 'Réouvert', 'Dossier déverrouillé après autorisation', true, 7);

INSERT INTO dbo.equipes (id, code, nom, actif) VALUES
    (1, 'A', 'Équipe A', true),
    (2, 'B', 'Équipe B', true),
    (3, 'C', 'Équipe C', true),
    (4, 'D', 'Équipe D', true);

INSERT INTO dbo.postes (id, code, libelle, heure_debut, heure_fin, ordre) VALUES
    (1, 'M', 'Matin', '06:00', '14:00', 1),
    (2, 'A', 'Après-midi', '14:00', '22:00', 2),
    (3, 'N', 'Nuit', '22:00', '06:00', 3);
GO

-- First rotation calendar: R1 starts on 2026-10-28, each rotation lasts 2 days.
INSERT INTO dbo.calendriers_rotation (id, date_effet, date_reference, duree_jours, motif, cree_par)
VALUES (1, '2000-01-01', '2026-10-28', 2, 'Calendrier initial', NULL);
SELECT setval(pg_get_serial_sequence('dbo.calendriers_rotation', 'id'),
              (SELECT max(id) FROM dbo.calendriers_rotation));

INSERT INTO dbo.rotations (calendrier_id, code, ordre, equipe_matin, equipe_apres_midi, equipe_nuit, equipe_repos) VALUES
    (1, 'R1', 1, 3, 1, 2, 4),
    (1, 'R2', 2, 4, 3, 1, 2),
    (1, 'R3', 3, 2, 4, 3, 1),
    (1, 'R4', 4, 1, 2, 4, 3);
GO

INSERT INTO dbo.produits (id, code, designation, actif) VALUES
    (1, 'B08', 'Brique B08', true),
    (2, 'B12', 'Brique B12', true);

INSERT INTO dbo.equipements (id, type, numero, libelle, ligne_associee) VALUES
    (1, 'LIGNE', 1, 'Ligne de fabrication 1', NULL),
    (2, 'LIGNE', 2, 'Ligne de fabrication 2', NULL),
    (3, 'SECHOIR', 1, 'Séchoir 1', 1),
    (4, 'SECHOIR', 2, 'Séchoir 2', 2),
    (5, 'FOUR', 1, 'Four tunnel 1', NULL),
    (6, 'FOUR', 2, 'Four tunnel 2', NULL),
    (7, 'DEPILAGE', 1, 'Ligne de dépilage 1', NULL),
    (8, 'DEPILAGE', 2, 'Ligne de dépilage 2', NULL);

INSERT INTO dbo.references_production (produit_id, date_effet, pieces_par_coupe, pieces_par_claie,
        pieces_par_butee, pieces_par_palette, briques_par_wagon, piles_par_wagon, poids_brique_kg, motif) VALUES
    (1, '2020-01-01', 32, 96, 48, 176, 6912, 3, 4.000, 'Référence initiale'),
    (2, '2020-01-01', 24, 72, 32, 92, 4608, 3, 5.000, 'Référence initiale');
GO

-- Administrator's account, stored in the current password form, from the password supplied by the
-- installation (setting ormizan.mdp_admin_initial), which is then cleared from the session.
DO $$
DECLARE
    v_mdp text := current_setting('ormizan.mdp_admin_initial', true);
BEGIN
    IF coalesce(v_mdp, '') = '' THEN
        RAISE EXCEPTION 'Mot de passe initial du compte admin non fourni par l''installation.';
    END IF;
    INSERT INTO dbo.utilisateurs (login, nom_complet, role_id, mot_de_passe, actif, doit_changer_mdp)
    VALUES ('admin', 'Administrateur', 1, dbo.F_Mdp_Nouveau(v_mdp), true, true);
    PERFORM set_config('ormizan.mdp_admin_initial', '', false);
END;
$$;
GO
