-- Stock rights (granted to the roles found by code) and the first day of stock tracking.
INSERT INTO dbo.droits (code, libelle, module, ordre) VALUES
    ('SAISIE_STOCKS', 'Stocks : saisie de 06h00, sorties 2e choix, recyclages', 'Stocks', 50),
    ('SAISIE_EXPEDITION', 'Expédition : chargements des camions', 'Stocks', 51),
    ('CONSULTATION_STOCKS', 'Consultation des stocks, expéditions et écarts', 'Stocks', 52);

INSERT INTO dbo.role_droits (role_id, droit_code)
SELECT r.id, g.droit
FROM (VALUES ('SAISIE_STOCKS', 'CHEF_POSTE'),
             ('SAISIE_EXPEDITION', 'CHEF_POSTE'),
             ('CONSULTATION_STOCKS', 'CHEF_POSTE'),
             ('CONSULTATION_STOCKS', 'DIRECTION')) AS g (droit, role)
JOIN dbo.roles r ON r.code = g.role;

INSERT INTO dbo.parametres (cle, valeur, description)
VALUES ('DATE_DEBUT_STOCKS', to_char(localtimestamp, 'YYYY-MM-DD'),
        'Début du suivi des stocks (AAAA-MM-JJ) : flux antérieurs ignorés');
GO
