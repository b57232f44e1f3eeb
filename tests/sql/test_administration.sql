-- Administration procedures: calculation references, teams, shift times, technical
-- parameters, equipment and products, with their rights and their refusals, on a freshly
-- installed database (administrator password "admin").
--   psql -X -v ON_ERROR_STOP=1 -d <database> -f test_administration.sql
\set ON_ERROR_STOP 1
\ir outils/assertions.sql
\ir outils/production.sql
\ir outils/stocks.sql
SELECT essai.comptes_production();

-- Each procedure checks its own right first: a shift chief holds none of them.
SELECT essai.en('chef');
CREATE TABLE essai.avant AS SELECT (SELECT count(*) FROM dbo.journal_audit WHERE action IN ('INSERT', 'UPDATE', 'DELETE')) AS journal;
DO $$
DECLARE
    c record;
BEGIN
    FOR c IN SELECT * FROM (VALUES
            ($q$SELECT dbo.P_Admin_Ajouter_Reference(1, '2030-01-01', 1, 1, 1, 1, 1, 1, 1.000, 'x')$q$,
             'Gestion des produits et des références de calcul'),
            ($q$SELECT dbo.P_Admin_Modifier_Produit(1, 'x', true)$q$, 'Gestion des produits et des références de calcul'),
            ($q$SELECT dbo.P_Admin_Modifier_Equipe(1, 'x', 'y')$q$, 'Paramétrage des équipes et des rotations'),
            ($q$SELECT dbo.P_Admin_Modifier_Poste(1, '06:00', '14:00')$q$, 'Paramétrage des équipes et des rotations'),
            ($q$SELECT dbo.P_Admin_Modifier_Parametre('SOCIETE', 'x')$q$, 'Paramètres techniques'),
            ($q$SELECT dbo.P_Admin_Modifier_Parametre('VERSION_BASE', '7')$q$, 'Paramètres techniques'),
            ($q$SELECT dbo.P_Admin_Modifier_Equipement(1, 'x', false)$q$, 'Paramétrage des équipements')) AS t (sql, droit)
    LOOP
        PERFORM essai.erreur(c.sql, '50001', 'Accès refusé : le droit « ' || c.droit || ' » est requis.', c.sql);
    END LOOP;

    -- The old rotation keys are refused with the calendar message before any right check,
    -- also without session.
    FOR c IN SELECT * FROM (VALUES ('DATE_REF_ROTATION'), ('DUREE_ROTATION_JOURS'), ('date_ref_rotation  ')) AS t (cle) LOOP
        PERFORM essai.erreur(format('SELECT dbo.P_Admin_Modifier_Parametre(%L, %L)', c.cle, '2'), '50004',
            'La rotation se modifie par un nouveau calendrier daté (Planning des équipes) : l''historique est conservé.',
            'clé de rotation ' || c.cle);
    END LOOP;
    PERFORM dbo.P_Deconnexion();
    PERFORM essai.erreur($q$SELECT dbo.P_Admin_Modifier_Parametre('DUREE_ROTATION_JOURS', '3')$q$, '50004',
        'La rotation se modifie par un nouveau calendrier daté (Planning des équipes) : l''historique est conservé.',
        'clé de rotation sans session');
    PERFORM essai.erreur($q$SELECT dbo.P_Admin_Modifier_Parametre('SOCIETE', 'x')$q$, '50001',
        'Session non authentifiée : veuillez vous reconnecter.', 'paramètre sans session');
END $$;
SELECT essai.egal((SELECT count(*) FROM dbo.journal_audit WHERE action IN ('INSERT', 'UPDATE', 'DELETE'))::text,
                  (SELECT journal::text FROM essai.avant), 'rien d''écrit par les appels refusés');

-- Parameters: reserved and invalid values are refused and leave the value as it was; a
-- missing key is created; keys are found without regard to case.
SELECT essai.connecter('admin', 'admin');
DO $$
DECLARE
    c record;
    v_debut text := (SELECT valeur FROM dbo.parametres WHERE cle = 'DATE_DEBUT_STOCKS');
BEGIN
    PERFORM essai.erreur($q$SELECT dbo.P_Admin_Modifier_Parametre('VERSION_BASE', '7')$q$, '50004', 'Paramètre réservé.', 'VERSION_BASE');
    PERFORM essai.erreur($q$SELECT dbo.P_Admin_Modifier_Parametre('version_base', '6')$q$, '50004', 'Paramètre réservé.', 'version_base');
    PERFORM essai.egal((SELECT valeur FROM dbo.parametres WHERE cle = 'VERSION_BASE'), '13', 'version inchangée');
    FOR c IN SELECT * FROM (VALUES ('2026-13-01'), ('2026-02-30'), ('15/03/2026'), ('demain'), (''), (NULL)) AS t (valeur) LOOP
        PERFORM essai.erreur(format('SELECT dbo.P_Admin_Modifier_Parametre(%L, %L)', 'DATE_DEBUT_STOCKS', c.valeur), '50004',
            'Date de début du suivi des stocks invalide (format AAAA-MM-JJ).', 'début des stocks «' || coalesce(c.valeur, 'NULL') || '»');
    END LOOP;
    PERFORM essai.egal((SELECT valeur FROM dbo.parametres WHERE cle = 'DATE_DEBUT_STOCKS'), v_debut, 'début des stocks inchangé');

    PERFORM dbo.P_Admin_Modifier_Parametre('societe', 'Briqueterie du Sud');
    PERFORM essai.egal((SELECT string_agg(cle || '=' || valeur, ',') FROM dbo.parametres WHERE cle = 'SOCIETE'),
                       'SOCIETE=Briqueterie du Sud', 'clé trouvée sans égard à la casse');
    PERFORM dbo.P_Admin_Modifier_Parametre('SEUIL_ALERTE', '12');
    PERFORM essai.egal((SELECT valeur || '|' || coalesce(description, '(aucune)') FROM dbo.parametres WHERE cle = 'SEUIL_ALERTE'),
                       '12|(aucune)', 'clé créée sans description');
    PERFORM essai.egal((SELECT count(*) FROM dbo.journal_audit WHERE table_nom = 'parametres' AND enregistrement_id = 'SEUIL_ALERTE'
                          AND action = 'INSERT' AND utilisateur_id = essai.id('admin'))::text, '1', 'création journalisée');
END $$;

-- A new start of stock tracking recomputes every stock day of every product.
SELECT essai.debut_stocks(essai.j(0));
SELECT essai.en('chef');
SELECT essai.depiler(essai.j(1), 1, 10, 0);
SELECT essai.depiler(essai.j(1), 2, 6, 1);
SELECT essai.stock(essai.j(2), 1, 0, 0, NULL, NULL, NULL);
SELECT essai.stock(essai.j(2), 2, 0, 0, NULL, NULL, NULL);
SELECT essai.stock(essai.j(3), 2, 0, 0, NULL, NULL, NULL);
SELECT essai.connecter('admin', 'admin');
CREATE TABLE essai.versions AS SELECT s.id, s.ctid::text AS version FROM dbo.stock_journees s;
DO $$
BEGIN
    PERFORM dbo.P_Admin_Modifier_Parametre('DATE_DEBUT_STOCKS', ' ' || to_char(essai.j(2), 'YYYY-MM-DD') || ' ');
    PERFORM essai.egal((SELECT valeur FROM dbo.parametres WHERE cle = 'DATE_DEBUT_STOCKS'), to_char(essai.j(2), 'YYYY-MM-DD'),
                       'date enregistrée sans blancs');
    PERFORM essai.egal((SELECT count(*) FROM dbo.stock_journees s JOIN essai.versions v USING (id) WHERE s.ctid::text <> v.version)::text,
                       '3', 'toutes les journées recalculées');
    PERFORM essai.egal((SELECT string_agg(produit_id || ':' || theo_conforme || ':' || theo_recyclage, ',' ORDER BY produit_id, date_operationnelle)
                          FROM dbo.stock_journees), '1:0:0,2:0:0,2:0:0', 'flux antérieurs ignorés');
    PERFORM dbo.P_Admin_Modifier_Parametre('DATE_DEBUT_STOCKS', to_char(essai.j(0), 'YYYY-MM-DD'));
    PERFORM essai.egal((SELECT string_agg(produit_id || ':' || theo_conforme || ':' || theo_recyclage, ',' ORDER BY produit_id, date_operationnelle)
                          FROM dbo.stock_journees), '1:10:0,2:5:1,2:5:1', 'flux repris');
END $$;

-- References: reason required, one version per product and date, never from a date that
-- has files sent to or validated by management; zeros are refused with the field named.
SELECT essai.en('chef');
SELECT essai.saisir_tout(essai.dossier(essai.j(10), 'N'));
SELECT essai.amener_a(essai.dossier(essai.j(10), 'N'), 'VALIDATED_DIRECTION');
SELECT essai.connecter('admin', 'admin');
DO $$
DECLARE
    c record;
    v_nb bigint := (SELECT count(*) FROM dbo.references_production);
BEGIN
    FOR c IN SELECT * FROM (VALUES
            (format($q$(1, %L, 32, 96, 48, 176, 6912, 3, 4.000, '')$q$, essai.j(20)), 'Le motif de la nouvelle référence est obligatoire.'),
            (format($q$(1, %L, 32, 96, 48, 176, 6912, 3, 4.000, '   ')$q$, essai.j(20)), 'Le motif de la nouvelle référence est obligatoire.'),
            (format($q$(1, %L, 32, 96, 48, 176, 6912, 3, 4.000, NULL)$q$, essai.j(20)), 'Le motif de la nouvelle référence est obligatoire.'),
            ($q$(1, '2020-01-01', 32, 96, 48, 176, 6912, 3, 4.000, 'Doublon')$q$, 'Une référence existe déjà pour ce produit à cette date d''effet.'),
            (format($q$(2, %L, 24, 72, 32, 92, 4608, 3, 5.000, 'Nouvelle')$q$, essai.j(10)),
             'Des dossiers transmis ou validés existent à partir de cette date : choisissez une date d''effet postérieure.'),
            (format($q$(2, %L, 24, 72, 32, 92, 4608, 3, 5.000, 'Nouvelle')$q$, essai.j(5)),
             'Des dossiers transmis ou validés existent à partir de cette date : choisissez une date d''effet postérieure.'))
            AS t (args, message)
    LOOP
        PERFORM essai.erreur('SELECT dbo.P_Admin_Ajouter_Reference' || c.args, '50004', c.message, 'référence ' || c.args);
    END LOOP;
    PERFORM essai.erreur(format($q$SELECT dbo.P_Admin_Ajouter_Reference(1, %L, 32, 0, 48, 176, 6912, 3, 4.000, 'Zéro')$q$, essai.j(20)),
                         '50004', 'Le champ « Pièces par claie » doit être compris entre 1 et 500 (0 saisi).',
                         'valeur nulle refusée');
    PERFORM essai.egal((SELECT count(*) FROM dbo.references_production)::text, v_nb::text, 'aucune référence ajoutée');

    -- The day after the validated file, and the same date for another product, are accepted.
    PERFORM dbo.P_Admin_Ajouter_Reference(1, essai.j(11), 32, 96, 48, 176, 6912, 3, 4.500, 'Brique plus lourde');
    PERFORM dbo.P_Admin_Ajouter_Reference(2, essai.j(11), 24, 72, 32, 92, 4608, 3, 5.000, 'Même date, autre produit');
    PERFORM essai.egal((SELECT concat_ws('|', poids_brique_kg, tonnage_wagon, motif, cree_par = essai.id('admin'))
                          FROM dbo.references_production WHERE produit_id = 1 AND date_effet = essai.j(11)),
                       '4.500|31.104|Brique plus lourde|t', 'nouvelle version');
    PERFORM essai.egal((SELECT id::text FROM dbo.F_Reference(1, essai.j(11))),
                       (SELECT id::text FROM dbo.references_production WHERE produit_id = 1 AND date_effet = essai.j(11)),
                       'en vigueur à sa date d''effet');
END $$;

-- Teams, shift times, equipment and products; an unknown id is refused.
DO $$
DECLARE
    v_postes text := (SELECT string_agg(concat_ws('|', id, heure_debut, heure_fin), ',' ORDER BY id) FROM dbo.postes);
BEGIN
    PERFORM dbo.P_Admin_Modifier_Equipe(2, 'Équipe Bravo', 'M. Haddad');
    PERFORM essai.erreur($q$SELECT dbo.P_Admin_Modifier_Equipe(99, 'Inconnue', NULL)$q$, '50004',
                         'Équipe introuvable (identifiant 99).', 'équipe inconnue');
    PERFORM essai.egal((SELECT string_agg(concat_ws('|', id, code, nom, coalesce(chef_equipe, '-')), ',' ORDER BY id) FROM dbo.equipes),
                       '1|A|Équipe A|-,2|B|Équipe Bravo|M. Haddad,3|C|Équipe C|-,4|D|Équipe D|-', 'équipe modifiée');

    PERFORM dbo.P_Admin_Modifier_Equipement(7, 'Dépileuse 1', false);
    PERFORM essai.erreur($q$SELECT dbo.P_Admin_Modifier_Equipement(99, 'x', false)$q$, '50004',
                         'Équipement introuvable (identifiant 99).', 'équipement inconnu');
    PERFORM essai.egal((SELECT libelle || '|' || actif FROM dbo.equipements WHERE id = 7), 'Dépileuse 1|false', 'équipement modifié');
    PERFORM essai.egal((SELECT count(*) FROM dbo.equipements WHERE NOT actif)::text, '1', 'un seul équipement désactivé');

    PERFORM dbo.P_Admin_Modifier_Produit(2, 'Brique creuse B12', false);
    PERFORM essai.erreur($q$SELECT dbo.P_Admin_Modifier_Produit(99, 'x', false)$q$, '50004',
                         'Produit introuvable (identifiant 99).', 'produit inconnu');
    PERFORM essai.egal((SELECT string_agg(code || '|' || designation || '|' || actif, ',' ORDER BY id) FROM dbo.produits),
                       'B08|Brique B08|true,B12|Brique creuse B12|false', 'produit désactivé');
    PERFORM essai.verifier(NOT EXISTS (SELECT 1 FROM dbo.V_Stock_Courant WHERE produit_id = 2), 'produit inactif hors du stock courant');
    PERFORM dbo.P_Admin_Modifier_Produit(2, 'Brique B12', true);

    -- Shift times decide the operational date of every later instant.
    PERFORM dbo.P_Admin_Modifier_Poste(1, '05:00', '14:00');
    PERFORM essai.egal((SELECT date_operationnelle || '|' || poste_code FROM dbo.F_Contexte_Poste('2026-10-29 05:30')),
                       '2026-10-29|M', 'nouvel horaire du matin');
    PERFORM essai.egal((SELECT heure_fin::text FROM dbo.postes WHERE code = 'N'), '05:00:00',
                       'la nuit finit au nouveau début du matin');
    PERFORM dbo.P_Admin_Modifier_Poste(1, '06:00', '14:00');
    PERFORM essai.erreur($q$SELECT dbo.P_Admin_Modifier_Poste(99, '01:00', '02:00')$q$, '50004',
                         'Poste introuvable (identifiant 99).', 'poste inconnu');
    -- The three start times must keep their order within the day; a refusal changes nothing.
    PERFORM essai.erreur($q$SELECT dbo.P_Admin_Modifier_Poste(1, '15:00', '23:00')$q$, '50004',
        'Horaires incohérents : les postes Matin, Après-midi et Nuit doivent commencer dans cet ordre au cours de la journée.',
        'matin après l''après-midi');
    PERFORM essai.erreur($q$SELECT dbo.P_Admin_Modifier_Poste(3, '13:00', '06:00')$q$, '50004',
        'Horaires incohérents : les postes Matin, Après-midi et Nuit doivent commencer dans cet ordre au cours de la journée.',
        'nuit avant l''après-midi');
    -- Every hour of the day in exactly one shift: an end is the next shift's start, and no
    -- time reaches 24:00.
    PERFORM essai.erreur($q$SELECT dbo.P_Admin_Modifier_Poste(2, NULL, '22:00')$q$, '50004',
                         'Les champs « Début » et « Fin » du poste sont obligatoires.', 'heure absente');
    PERFORM essai.erreur($q$SELECT dbo.P_Admin_Modifier_Poste(1, '05:00', '13:00')$q$, '50004',
        'Le champ « Fin » doit valoir 14:00, le début du poste suivant : chaque heure de la journée appartient à un seul poste.',
        'trou entre le matin et l''après-midi');
    PERFORM essai.erreur($q$SELECT dbo.P_Admin_Modifier_Poste(3, '24:00', '06:00')$q$, '50004',
        'Le champ « Début » attend une heure de 00:00 à 23:59.', 'nuit à 24:00');
    PERFORM essai.erreur($q$SELECT dbo.P_Admin_Modifier_Poste(3, '23:59:59.9', '06:00')$q$, '50004',
        'Le champ « Début » attend une heure de 00:00 à 23:59.', 'nuit à 23:59:59,9');
    PERFORM essai.egal((SELECT string_agg(concat_ws('|', id, heure_debut, heure_fin), ',' ORDER BY id) FROM dbo.postes), v_postes,
                       'horaires inchangés');
END $$;
