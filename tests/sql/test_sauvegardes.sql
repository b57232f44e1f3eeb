-- Backups recorded by the server: the daily automatic backup (20-hour rule, one claim at a
-- time, weekday files), archive names and the only database a restore may replace, on a
-- freshly installed database (administrator password "admin").
--   psql -X -v ON_ERROR_STOP=1 -d <database> -f test_sauvegardes.sql
\set ON_ERROR_STOP 1
\ir outils/assertions.sql

-- File of today's weekday, Monday = 1.
CREATE FUNCTION essai.fichier_du_jour() RETURNS text LANGUAGE sql STABLE AS $$
    SELECT current_database() || '_auto_'
           || (ARRAY['1_lundi', '2_mardi', '3_mercredi', '4_jeudi', '5_vendredi', '6_samedi', '7_dimanche'])
              [extract(isodow FROM dbo.F_Maintenant())::int] || '.bak'
$$;
CREATE FUNCTION essai.auto() RETURNS text LANGUAGE sql AS $$
    SELECT concat_ws('|', s.sauvegarde_faite::text, coalesce(s.derniere_sauvegarde::text, '-'), coalesce(s.fichier, '-'))
    FROM dbo.P_Sauvegarde_Auto() s
$$;

-- Archive folders are free here: the backup folder the server's service may record in this
-- database is removed, and kept away until the end of each block that writes archives.
CREATE FUNCTION essai.sans_dossier_serveur() RETURNS void LANGUAGE sql AS $$
    LOCK TABLE dbo.reglages_serveur IN EXCLUSIVE MODE;
    DELETE FROM dbo.reglages_serveur WHERE cle = 'DOSSIER_SAUVEGARDES';
$$;

-- The first session of the day claims the backup; nobody else takes one while it runs
-- or for 20 hours after it succeeded.
SELECT essai.connecter('admin', 'admin');
DO $$
BEGIN
    PERFORM essai.sans_dossier_serveur();
    PERFORM essai.egal(essai.auto(), 'true|' || dbo.F_Maintenant()::timestamp(0) || '|' || essai.fichier_du_jour(), 'première session du jour');
    PERFORM essai.egal(essai.auto(), 'false|-|-', 'sauvegarde en cours ailleurs');
    PERFORM essai.egal((SELECT concat_ws('|', type, fichier, etat, utilisateur_id = essai.id('admin')) FROM dbo.sauvegardes),
                       'AUTO|' || essai.fichier_du_jour() || '|EN_COURS|t', 'sauvegarde réservée');
    PERFORM dbo.P_Sauvegarde_Terminee(essai.fichier_du_jour(), true);
    PERFORM essai.egal(essai.auto(), 'false|' || (SELECT fin FROM dbo.sauvegardes) || '|-', 'deuxième session du jour');
    -- 21 hours later the same weekday's file is taken again.
    UPDATE dbo.sauvegardes SET debut = debut - interval '21 hours', fin = fin - interval '21 hours';
    PERFORM essai.egal(essai.auto(), 'true|' || dbo.F_Maintenant()::timestamp(0) || '|' || essai.fichier_du_jour(), '21 heures après');
    -- A failed backup does not count: the next session tries again.
    PERFORM dbo.P_Sauvegarde_Terminee(essai.fichier_du_jour(), false, 'Disque plein');
    PERFORM essai.egal((SELECT string_agg(etat || ':' || coalesce(message, '-'), ',' ORDER BY id) FROM dbo.sauvegardes),
                       'REUSSIE:-,ECHEC:Disque plein', 'échec enregistré');
    PERFORM essai.egal(split_part(essai.auto(), '|', 1), 'true', 'nouvel essai après un échec');
    -- A claim left behind by a workstation that stopped expires after one hour.
    UPDATE dbo.sauvegardes SET debut = debut - interval '61 minutes' WHERE etat = 'EN_COURS';
    PERFORM essai.egal(split_part(essai.auto(), '|', 1), 'true', 'réservation abandonnée');
    -- An archive does not count for the daily rule: only an automatic backup does.
    UPDATE dbo.sauvegardes SET etat = 'ECHEC' WHERE etat = 'EN_COURS';
    PERFORM dbo.P_Sauvegarde_Terminee(dbo.P_Archive('S', '/srv/archives'), true);
    PERFORM essai.egal(split_part(essai.auto(), '|', 1), 'true', 'archive récente sans sauvegarde automatique');
END $$;

-- Archive names from the server's clock; the folder's separator is never doubled; a name
-- never leaves its folder.
DO $$
DECLARE
    v_nom text := current_database() || '__' || to_char(dbo.F_Maintenant(), 'YYYY-MM-DD') || '__'
                  || to_char(dbo.F_Maintenant(), 'HH24-MI') || '.ghbak';
    c record;
BEGIN
    PERFORM essai.sans_dossier_serveur();
    FOR c IN SELECT * FROM (VALUES ('/srv/archives', '/srv/archives/'), ('/srv/archives/', '/srv/archives/'),
                                   ('D:\Archives\', 'D:\Archives\'), ('D:\Archives', 'D:\Archives/'), ('', ''), (NULL, ''))
                           AS t (dossier, prefixe)
    LOOP
        PERFORM essai.egal(dbo.P_Archive('S', c.dossier), c.prefixe || v_nom, 'archive dans «' || coalesce(c.dossier, 'NULL') || '»');
    END LOOP;
    PERFORM essai.egal((SELECT count(*) FROM dbo.sauvegardes WHERE type = 'ARCHIVE' AND etat = 'EN_COURS')::text, '6', 'archives réservées');
    FOR c IN SELECT * FROM (VALUES ('ORMIZAN', 'ORMIZAN'), ('a/b\c:d*e?f"g<h>i|j', 'a_b_c_d_e_f_g_h_i_j'), ('..', '_'), ('.', '_'),
                                   ('', '_'), (E'x\ny', 'x_y')) AS t (nom, attendu)
    LOOP
        PERFORM essai.egal(dbo.F_Nom_Fichier(c.nom), c.attendu, 'nom de fichier de «' || c.nom || '»');
    END LOOP;
END $$;

-- Restore: only into this database's archive database, refused before anything else.
DO $$
DECLARE
    c record;
    b text := current_database();
BEGIN
    PERFORM essai.egal(dbo.P_Archive('R', '/srv/archives/x.ghbak', b || '_Restor_admin'), b || '_Restor_admin', 'base d''archive');
    PERFORM essai.egal(dbo.P_Archive('r', NULL, b || '_Restor_chef 2'), b || '_Restor_chef 2', 'autre compte');
    FOR c IN SELECT * FROM (VALUES (b), (b || '_Restor_'), ('AUTRE_Restor_admin'), (b || '_restor_admin'), ('X' || b || '_Restor_admin'),
                                   (NULL), (b || '_Restor_' || repeat('x', 64))) AS t (cible)
    LOOP
        PERFORM essai.erreur(format('SELECT dbo.P_Archive(%L, %L, %L)', 'R', '/srv/archives/x.ghbak', c.cible), '50040',
            'Restauration refusée : seule la base d''archive peut être remplacée.', 'restauration vers «' || coalesce(c.cible, 'NULL') || '»');
    END LOOP;
END $$;
