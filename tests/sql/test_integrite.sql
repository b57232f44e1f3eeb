-- Integrity triggers: direct writes (as from a query tool) meet the same rules as the
-- procedures: production entries never deleted and frozen on locked files, stock rows and
-- calendars never deleted, journal, history and references never changed; a refused
-- statement leaves no journal row.
--   psql -X -v ON_ERROR_STOP=1 -d <database> -f test_integrite.sql
\set ON_ERROR_STOP 1
\ir outils/assertions.sql
\ir outils/production.sql
SELECT essai.comptes_production();

-- Production entries: no deletion (any status), no write on a locked file, including the
-- move of a row between a modifiable file and a locked one.
DO $$
DECLARE
    d integer;
    v integer;
    c record;
    sup text := 'Suppression interdite : les données de production sont conservées (annulation avec motif uniquement).';
    ver text := 'Dossier verrouillé : modification directe interdite.';
BEGIN
    PERFORM essai.en('chef');
    d := essai.dossier('2026-10-28', 'M');
    PERFORM essai.saisir_tout(d);
    v := essai.dossier('2026-10-28', 'A');
    PERFORM essai.saisir_tout(v);
    PERFORM essai.amener_a(v, 'SUBMITTED');

    FOR c IN SELECT * FROM (VALUES
            ('DELETE FROM dbo.fabrication WHERE dossier_id = %1$s', sup),
            ('DELETE FROM dbo.sechage WHERE dossier_id = %1$s', sup),
            ('DELETE FROM dbo.depilage WHERE dossier_id = %1$s', sup),
            ('DELETE FROM dbo.sorties_fours WHERE dossier_id = %1$s', sup),
            ('DELETE FROM dbo.sorties_fours WHERE dossier_id = %2$s', sup),
            ('TRUNCATE dbo.fabrication', sup),
            ('TRUNCATE dbo.sorties_fours', sup),
            ('UPDATE dbo.sorties_fours SET nb_wagons = nb_wagons + 1 WHERE dossier_id = %2$s', ver),
            ('UPDATE dbo.fabrication SET observation = ''x'' WHERE dossier_id = %2$s', ver),
            ('UPDATE dbo.sechage SET nb_claies_dechargees = 1 WHERE dossier_id = %2$s', ver),
            ('UPDATE dbo.depilage SET nb_palettes = 50 WHERE dossier_id = %2$s', ver),
            ('UPDATE dbo.sorties_fours SET dossier_id = %2$s WHERE dossier_id = %1$s', ver),
            ('UPDATE dbo.sorties_fours SET dossier_id = %1$s WHERE dossier_id = %2$s', ver),
            ('INSERT INTO dbo.sorties_fours (dossier_id, four, produit_id, nb_wagons, reference_id, ref_briques_par_wagon,
                  ref_tonnage_wagon, nb_briques, tonnage, op_guid, saisi_par)
              VALUES (%2$s, 1, 1, 1, 1, 6912, 27.648, 6912, 27.648, gen_random_uuid(), 1)', ver)) AS t (sql, message)
    LOOP
        PERFORM essai.erreur(format(c.sql, d, v), '50002', c.message, format(c.sql, d, v));
    END LOOP;
    PERFORM essai.verifier((SELECT count(*) FROM dbo.sorties_fours WHERE dossier_id IN (d, v)) = 4, 'rien de supprimé ni déplacé');

    -- A modifiable file's rows may be changed directly (and are journalled); a deletion of
    -- nothing is no deletion.
    UPDATE dbo.sorties_fours SET nb_wagons = 21 WHERE dossier_id = d AND four = 1;
    DELETE FROM dbo.fabrication WHERE dossier_id = 0;
    PERFORM essai.egal((SELECT modifications FROM dbo.journal_audit WHERE table_nom = 'sorties_fours' ORDER BY id DESC LIMIT 1),
                       'Wagons : 20 → 21', 'écriture directe journalisée');

    -- Returned for correction: writable again.
    PERFORM essai.en('dir');
    PERFORM dbo.P_Retourner_Correction(v, 'Revoir les wagons');
    UPDATE dbo.sorties_fours SET nb_wagons = nb_wagons + 1 WHERE dossier_id = v;
END $$;

-- Stock movements, stock days and calendars are never deleted; cancelling is an update.
DO $$
DECLARE
    c record;
    e integer;
    sup text := 'Suppression interdite : les mouvements et l''historique sont conservés (annulation avec motif).';
BEGIN
    PERFORM essai.en('chef');
    INSERT INTO dbo.expeditions (date_heure, date_operationnelle, produit_id, nb_palettes, camion, op_guid, saisi_par)
    VALUES ('2026-10-28 10:00', '2026-10-28', 1, 12, '12345-A-6', gen_random_uuid(), essai.id('chef'))
    RETURNING id INTO e;
    INSERT INTO dbo.stock_journees (date_operationnelle, produit_id, saisi_par) VALUES ('2026-10-28', 1, essai.id('chef'));
    FOR c IN SELECT * FROM (VALUES
            ('DELETE FROM dbo.expeditions WHERE id = %s'),
            ('DELETE FROM dbo.expeditions WHERE id = -1'),
            ('DELETE FROM dbo.sorties_deuxieme_choix'),
            ('DELETE FROM dbo.recyclages'),
            ('DELETE FROM dbo.stock_journees'),
            ('DELETE FROM dbo.calendriers_rotation WHERE id = 1'),
            ('TRUNCATE dbo.stock_journees'),
            ('TRUNCATE dbo.expeditions')) AS t (sql)
    LOOP
        PERFORM essai.erreur(format(c.sql, e), '50002', sup, format(c.sql, e));
    END LOOP;
    UPDATE dbo.expeditions SET annule = true, motif_annulation = 'erreur de camion' WHERE id = e;
    PERFORM essai.egal((SELECT concat_ws('|', action_libelle, modifications) FROM dbo.V_Journal_Audit
                         WHERE table_nom = 'expeditions' ORDER BY id DESC LIMIT 1),
                       'Annulation|Annulé : Non → Oui   |   Motif d''annulation : (vide) → erreur de camion', 'annulation d''un chargement');
    PERFORM essai.egal((SELECT modifications FROM dbo.journal_audit WHERE table_nom = 'expeditions' AND action = 'INSERT'),
                       'Produit : B08   |   Date et heure : 2026-10-28T10:00:00   |   Palettes : 12   |   Camion : 12345-A-6',
                       'création d''un chargement');
END $$;

-- The journal, the validation history and the references never change.
DO $$
DECLARE
    c record;
BEGIN
    FOR c IN SELECT * FROM (VALUES
            ('UPDATE dbo.journal_audit SET action = ''X''', 'Le journal d''audit ne peut être ni modifié ni supprimé.'),
            ('UPDATE dbo.journal_audit SET action = ''X'' WHERE id = -1', 'Le journal d''audit ne peut être ni modifié ni supprimé.'),
            ('DELETE FROM dbo.journal_audit', 'Le journal d''audit ne peut être ni modifié ni supprimé.'),
            ('TRUNCATE dbo.journal_audit', 'Le journal d''audit ne peut être ni modifié ni supprimé.'),
            ('UPDATE dbo.validations SET commentaire = ''x''', 'L''historique des validations ne peut être ni modifié ni supprimé.'),
            ('DELETE FROM dbo.validations', 'L''historique des validations ne peut être ni modifié ni supprimé.'),
            ('UPDATE dbo.references_production SET pieces_par_coupe = 33 WHERE produit_id = 1',
             'Une référence de calcul ne se modifie pas : créez une nouvelle version avec une date d''effet.'),
            ('DELETE FROM dbo.references_production WHERE date_effet > ''2100-01-01''',
             'Une référence de calcul ne se modifie pas : créez une nouvelle version avec une date d''effet.')) AS t (sql, message)
    LOOP
        PERFORM essai.erreur(c.sql, '50002', c.message, c.sql);
    END LOOP;
END $$;

-- A refused statement leaves no journal row, although the audit trigger or the entry had
-- already written before the refusal (statements run on their own, outside any block):
-- a direct deletion, and an entry whose dryer recalculation fails after the segment was saved.
SELECT min(id) AS dossier FROM dbo.dossiers_production \gset
UPDATE dbo.sechage SET nb_claies_dechargees = 30000000 WHERE dossier_id = :dossier AND sechoir = 1;
SELECT essai.nb_journal() AS avant, (SELECT string_agg(concat_ws('|', id, nb_piles, modifie_le), ';' ORDER BY id)
                                     FROM dbo.fabrication) AS fabrication \gset
\set ON_ERROR_STOP 0
DELETE FROM dbo.fabrication WHERE dossier_id = :dossier;
\set ON_ERROR_STOP 1
SELECT essai.refus(:'ERROR', :'LAST_ERROR_SQLSTATE', :'LAST_ERROR_MESSAGE', '50002',
    'Suppression interdite : les données de production sont conservées (annulation avec motif uniquement).', 'suppression directe');
\set ON_ERROR_STOP 0
SELECT * FROM dbo.P_Enregistrer_Fabrication(:dossier, 1, 1, 999, 20000, 32, 100, 60);
\set ON_ERROR_STOP 1
SELECT essai.verifier(:'ERROR' AND :'LAST_ERROR_SQLSTATE' = '22003', 'recalcul du séchoir impossible (dépassement)');
SELECT essai.egal(essai.nb_journal()::text, :'avant', 'aucune ligne de journal après les refus');
SELECT essai.egal((SELECT string_agg(concat_ws('|', id, nb_piles, modifie_le), ';' ORDER BY id) FROM dbo.fabrication), :'fabrication',
                  'segment inchangé');
