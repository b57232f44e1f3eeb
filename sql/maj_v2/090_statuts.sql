-- Production file statuses: the seven statuses with English codes replace the version-1
-- codes in the files and in both status columns of their history.
INSERT INTO dbo.statuts_dossier (code, libelle, signification, modifiable, ordre) VALUES
    ('DRAFT', 'Brouillon / En cours', 'Saisie en cours', true, 1),
    ('READY', 'À contrôler', 'Sections enregistrées, dossier prêt à être contrôlé', true, 2),
    ('CHEF_VALIDATED', 'Validé par le chef de poste', 'Contrôle du chef terminé', true, 3),
    ('SUBMITTED', 'Transmis à la Direction', 'Dossier en attente de validation finale', false, 4),
    ('RETURNED', 'Retourné pour correction', 'Dossier retourné avec commentaire', true, 5),
    ('VALIDATED_DIRECTION', 'Validé par la Direction', 'Dossier officiellement validé', false, 6),
    ('REOPENED', 'Réouvert', 'Dossier déverrouillé après autorisation', true, 7);

CREATE TEMPORARY TABLE correspondance_statuts (ancien varchar(20) PRIMARY KEY, nouveau varchar(20) NOT NULL) ON COMMIT DROP;
INSERT INTO correspondance_statuts (ancien, nouveau) VALUES
    ('EN_COURS', 'DRAFT'),
    ('A_CONTROLER', 'READY'),
    ('VALIDE_CHEF', 'CHEF_VALIDATED'),
    ('TRANSMIS', 'SUBMITTED'),
    ('A_CORRIGER', 'RETURNED'),
    ('VALIDE_DIRECTION', 'VALIDATED_DIRECTION'),
    ('REOUVERT', 'REOPENED');

UPDATE dbo.dossiers_production d SET statut = c.nouveau
  FROM correspondance_statuts c WHERE d.statut = c.ancien;
UPDATE dbo.validations v SET ancien_statut = c.nouveau
  FROM correspondance_statuts c WHERE v.ancien_statut = c.ancien;
UPDATE dbo.validations v SET nouveau_statut = c.nouveau
  FROM correspondance_statuts c WHERE v.nouveau_statut = c.ancien;
DELETE FROM dbo.statuts_dossier s USING correspondance_statuts c WHERE s.code = c.ancien;
ALTER TABLE dbo.dossiers_production ALTER COLUMN statut SET DEFAULT 'DRAFT';
GO
