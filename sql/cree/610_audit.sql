-- Audit trail: one journal row per row inserted, updated or deleted in twenty tables, with
-- the row before and after as JSON objects (columns in table order, NULL columns and
-- password columns left out) and the readable text of the change, computed once here.

-- Creates or replaces, for each audited table, its trigger function dbo.TR_<table>_AUDIT and
-- the row trigger TR_<table>_AUDIT that calls it. The functions are generated from the
-- table's current columns, so a column added by an upgrade is journalled once this runs.
DO $$
DECLARE
    t          record;
    v_colonnes text;
    v_exclues  boolean;
    v_json     text;
    v_dossier  text;
    v_affiches text;
BEGIN
    FOR t IN SELECT * FROM (VALUES
            ('fabrication', 'id'), ('sechage', 'id'), ('depilage', 'id'), ('sorties_fours', 'id'),
            ('dossiers_production', 'id'), ('references_production', 'id'), ('utilisateurs', 'id'),
            ('role_droits', 'id'), ('equipes', 'id'), ('rotations', 'code'), ('postes', 'id'),
            ('parametres', 'cle'), ('produits', 'id'), ('equipements', 'id'), ('commentaires', 'id'),
            ('expeditions', 'id'), ('sorties_deuxieme_choix', 'id'), ('recyclages', 'id'),
            ('stock_journees', 'id'), ('calendriers_rotation', 'id')) AS l (nom, cle)
    LOOP
        -- Password columns never reach the journal: tables that have one list their other
        -- columns; the others are written whole (row_to_json keeps the column order).
        SELECT string_agg(format('%s.%I AS %I', '%1$s', a.attname, a.attname), ', ' ORDER BY a.attnum)
                   FILTER (WHERE a.attname NOT IN ('mot_de_passe', 'sel')),
               bool_or(a.attname IN ('mot_de_passe', 'sel')),
               CASE WHEN t.nom = 'dossiers_production' THEN 'id'
                    WHEN bool_or(a.attname = 'dossier_id') THEN 'dossier_id' END,
               -- an update that changes none of the shown columns is a recomputation: its
               -- readable text is known without reading the two objects
               -- (texts compared byte for byte, as the readable text compares them)
               coalesce(string_agg(CASE WHEN a.attcollation <> 0
                                        THEN format('OLD.%1$I COLLATE "C" IS DISTINCT FROM NEW.%1$I COLLATE "C"', a.attname)
                                        ELSE format('OLD.%1$I IS DISTINCT FROM NEW.%1$I', a.attname) END,
                                   ' OR ' ORDER BY a.attnum)
                            FILTER (WHERE a.attname NOT IN ('mot_de_passe', 'sel')
                                      AND dbo.F_Libelle_Champ(a.attname::varchar) IS NOT NULL),
                        'false')
          INTO v_colonnes, v_exclues, v_dossier, v_affiches
          FROM pg_attribute a
         WHERE a.attrelid = ('dbo.' || t.nom)::regclass AND a.attnum > 0 AND NOT a.attisdropped;
        v_json := CASE WHEN v_exclues
                       THEN '(SELECT json_strip_nulls(row_to_json(x))::text FROM (SELECT ' || v_colonnes || ') x)'
                       ELSE 'json_strip_nulls(row_to_json(%1$s))::text' END;

        EXECUTE format($f$
CREATE OR REPLACE FUNCTION dbo.%1$I()
RETURNS trigger
LANGUAGE plpgsql
AS $c$
DECLARE
    v_ancien  text;
    v_nouveau text;
BEGIN
    IF TG_OP <> 'INSERT' THEN
        v_ancien := %2$s;
    END IF;
    IF TG_OP <> 'DELETE' THEN
        v_nouveau := %3$s;
    END IF;
    INSERT INTO dbo.journal_audit (utilisateur_id, poste_travail, table_nom, enregistrement_id, dossier_id,
                                   action, anciennes_valeurs, nouvelles_valeurs, modifications)
    VALUES (dbo.F_User_Id(), dbo.F_Poste_Travail(), %4$L,
            (CASE WHEN TG_OP = 'DELETE' THEN OLD.%5$I ELSE NEW.%5$I END)::text,
            %6$s,
            TG_OP, v_ancien, v_nouveau,
            coalesce(CASE WHEN TG_OP <> 'UPDATE' OR (%7$s) THEN dbo.F_Audit_Lisible(v_ancien, v_nouveau) END,
                     'Recalcul automatique (aucune valeur saisie modifiée)'));
    RETURN NULL;
END;
$c$
$f$,
            'tr_' || t.nom || '_audit',
            format(v_json, 'OLD'),
            format(v_json, 'NEW'),
            t.nom,
            t.cle,
            CASE WHEN v_dossier IS NULL THEN 'NULL'
                 ELSE format('CASE WHEN TG_OP = ''DELETE'' THEN OLD.%1$I ELSE NEW.%1$I END', v_dossier) END,
            v_affiches);

        EXECUTE format('DROP TRIGGER IF EXISTS %I ON dbo.%I', 'tr_' || t.nom || '_audit', t.nom);
        EXECUTE format('CREATE TRIGGER %I AFTER INSERT OR UPDATE OR DELETE ON dbo.%I
                        FOR EACH ROW EXECUTE FUNCTION dbo.%I()', 'tr_' || t.nom || '_audit', t.nom,
                       'tr_' || t.nom || '_audit');
    END LOOP;
END;
$$;
GO

-- Fills, once, the readable text of the journal rows written before it existed (row
-- changes only; events keep their own text). The journal's protection is lifted for that
-- one derived column and restored in every outcome. Returns the number of rows filled.
CREATE OR REPLACE FUNCTION dbo.P_Completer_Journal_Lisible()
RETURNS bigint
LANGUAGE plpgsql
AS $$
DECLARE
    v_nombre bigint;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM dbo.journal_audit j
                    WHERE j.modifications IS NULL AND j.action IN ('INSERT', 'UPDATE', 'DELETE')) THEN
        RETURN 0;
    END IF;
    ALTER TABLE dbo.journal_audit DISABLE TRIGGER TR_journal_audit_PROTEGE;
    BEGIN
        UPDATE dbo.journal_audit j
           SET modifications = coalesce(dbo.F_Audit_Lisible(j.anciennes_valeurs, j.nouvelles_valeurs),
                                        'Recalcul automatique (aucune valeur saisie modifiée)')
         WHERE j.modifications IS NULL AND j.action IN ('INSERT', 'UPDATE', 'DELETE');
        GET DIAGNOSTICS v_nombre = ROW_COUNT;
    EXCEPTION WHEN OTHERS THEN
        ALTER TABLE dbo.journal_audit ENABLE TRIGGER TR_journal_audit_PROTEGE;
        RAISE;
    END;
    ALTER TABLE dbo.journal_audit ENABLE TRIGGER TR_journal_audit_PROTEGE;
    RETURN v_nombre;
END;
$$;
GO

-- Journal rows of older databases get their readable text now, right after the audit
-- triggers exist (nothing to do on a new database).
SELECT dbo.P_Completer_Journal_Lisible();
GO
