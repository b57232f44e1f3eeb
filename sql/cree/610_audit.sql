-- Audit trail: one journal row per row inserted, updated or deleted in twenty tables, with
-- the row before and after as JSON objects (columns in table order, NULL columns and
-- password columns left out) and the readable text of the change, computed once here.

-- Creates or replaces, for each audited table, its trigger function dbo.TR_<table>_AUDIT and
-- the row trigger TR_<table>_AUDIT that calls it. The functions are generated from the
-- table's current columns, so a column added by an upgrade is journalled once this runs.
-- The readable text is written out column by column for each table: the same text as
-- F_Audit_Lisible reads from the two JSON objects (the journal view's reader of older rows),
-- without parsing them back at every write.
DO $$
DECLARE
    t          record;
    v_colonnes text;
    v_exclues  boolean;
    v_json     text;
    v_dossier  text;
    v_creation text;
    v_modif    text;
    v_suppr    text;
    v_produit  boolean;
    v_statut   boolean;
    v_change   text;
    v_lectures text;
    v_lectures_changees text;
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
                    WHEN bool_or(a.attname = 'dossier_id') THEN 'dossier_id' END
          INTO v_colonnes, v_exclues, v_dossier
          FROM pg_attribute a
         WHERE a.attrelid = ('dbo.' || t.nom)::regclass AND a.attnum > 0 AND NOT a.attisdropped;
        v_json := CASE WHEN v_exclues
                       THEN '(SELECT json_strip_nulls(row_to_json(x))::text FROM (SELECT ' || v_colonnes || ') x)'
                       ELSE 'json_strip_nulls(row_to_json(%1$s))::text' END;

        -- One part per shown column, in the order of the readable text (place, then label):
        -- "Label : value" on a creation ("Annulé" left out) and on a deletion, "Label : old →
        -- new" on an update whose readable values differ.
        SELECT coalesce('ARRAY[' || string_agg(format(c.partie, 'NEW', c.lisible_nouveau), ', '
                                               ORDER BY c.position, c.libelle, c.attnum)
                                        FILTER (WHERE c.attname <> 'annule') || ']::text[]', 'NULL::text[]'),
               -- (an update tests each column on its own: only the parts of the changed
               -- columns are built)
               coalesce(string_agg(format('IF %s THEN v_texte := concat_ws(''   |   '', v_texte, '
                                          '%L || coalesce(%s, ''(vide)'') || '' → '' || coalesce(%s, ''(vide)'')); END IF;',
                                          -- a shown change: the written values differ, and so do their
                                          -- readable forms (byte for byte) wherever those are not the values themselves
                                          CASE WHEN c.brut_seul THEN c.change
                                               ELSE format('%s AND coalesce(%s, '''') COLLATE "C" <> coalesce(%s, '''') COLLATE "C"',
                                                           c.change, c.lisible_ancien, c.lisible_nouveau) END,
                                          c.libelle || ' : ', c.lisible_ancien, c.lisible_nouveau), E'\n            '
                                   ORDER BY c.position, c.libelle, c.attnum), ''),
               coalesce('ARRAY[' || string_agg(format(c.partie, 'OLD', c.lisible_ancien), ', '
                                               ORDER BY c.position, c.libelle, c.attnum) || ']::text[]', 'NULL::text[]'),
               bool_or(c.attname = 'produit_id'),
               bool_or(c.attname = 'statut'),
               -- any shown column changed (else a recomputation, told by this one test)
               coalesce(string_agg(c.change, ' OR ' ORDER BY c.attnum), 'false')
          INTO v_creation, v_modif, v_suppr, v_produit, v_statut, v_change
          FROM (SELECT b.attname, b.attnum, b.libelle, b.position, b.change,
                       -- (a number, date or flag is never empty: its readable form is itself)
                       (b.attcollation = 0
                        AND b.attname NOT IN ('produit_id', 'statut', 'annule', 'actif', 'heure_changement')) AS brut_seul,
                       format(b.lisible, b.brut_ancien, 'a') AS lisible_ancien,
                       format(b.lisible, b.brut_nouveau, 'n') AS lisible_nouveau,
                       -- part of a creation (side NEW) or a deletion (side OLD): "Label : value"
                       -- (of the row %1$s, readable value %2$s), a NULL value left out
                       -- (the name and label doubled their % signs to stay literal in the template)
                       format('CASE WHEN %%1$s.%s IS NOT NULL THEN %s || coalesce(%%2$s, ''-'') END',
                              replace(quote_ident(b.attname), '%', '%%'),
                              replace(quote_literal(b.libelle || ' : '), '%', '%%')) AS partie
                  FROM (SELECT a.attname, a.attnum, a.attcollation,
                               dbo.F_Libelle_Champ(a.attname::varchar)::text AS libelle,
                               dbo.F_Position_Champ(a.attname::varchar) AS position,
                               -- the value as its JSON object holds it (dates and times in ISO form)
                               format(v.brut, 'OLD', a.attname) AS brut_ancien,
                               format(v.brut, 'NEW', a.attname) AS brut_nouveau,
                               -- readable value (of the value %1$s, looked-up variables of side %2$s):
                               -- product code, status label, Oui/Non, hours and minutes
                               CASE a.attname
                                   WHEN 'produit_id' THEN 'v_code_%2$s'
                                   WHEN 'statut' THEN 'coalesce(v_statut_%2$s, %1$s)'
                                   WHEN 'annule' THEN 'CASE %1$s WHEN ''true'' THEN ''Oui'' WHEN ''false'' THEN ''Non'' ELSE %1$s END'
                                   WHEN 'actif' THEN 'CASE %1$s WHEN ''true'' THEN ''Oui'' WHEN ''false'' THEN ''Non'' ELSE %1$s END'
                                   WHEN 'heure_changement' THEN 'left(%1$s, 5)'
                                   ELSE '%1$s' END AS lisible,
                               -- a change of the written value (texts byte for byte; a number by
                               -- its written form, 4.950 and 4.95 differ)
                               CASE WHEN a.atttypid = 'numeric'::regtype
                                    THEN format('OLD.%1$I::text IS DISTINCT FROM NEW.%1$I::text', a.attname)
                                    WHEN a.attcollation <> 0
                                    THEN format('OLD.%1$I COLLATE "C" IS DISTINCT FROM NEW.%1$I COLLATE "C"', a.attname)
                                    ELSE format('OLD.%1$I IS DISTINCT FROM NEW.%1$I', a.attname) END AS change
                          FROM pg_attribute a
                          -- (written form of a value of the row %1$s, column %2$I)
                          CROSS JOIN LATERAL (SELECT CASE WHEN a.atttypid IN ('int2'::regtype, 'int4'::regtype, 'int8'::regtype,
                                                                              'numeric'::regtype, 'bool'::regtype, 'text'::regtype,
                                                                              'varchar'::regtype)
                                                          THEN '%1$s.%2$I::text' ELSE '(to_jsonb(%1$s.%2$I) #>> ''{}'')' END AS brut) v
                         WHERE a.attrelid = ('dbo.' || t.nom)::regclass AND a.attnum > 0 AND NOT a.attisdropped
                           AND a.attname NOT IN ('mot_de_passe', 'sel')
                           AND dbo.F_Libelle_Champ(a.attname::varchar) IS NOT NULL) b) c;

        -- The look-ups of one side (row %1$s, variables suffixed %2$s), and when an update needs them.
        v_lectures := concat_ws(' ',
            CASE WHEN v_produit THEN 'SELECT p.code INTO v_code_%2$s FROM dbo.produits p WHERE p.id = %1$s.produit_id;' END,
            CASE WHEN v_statut THEN 'SELECT s.libelle INTO v_statut_%2$s FROM dbo.statuts_dossier s WHERE s.code = %1$s.statut;' END);
        v_lectures_changees := concat_ws(' OR ',
            CASE WHEN v_produit THEN 'OLD.produit_id IS DISTINCT FROM NEW.produit_id' END,
            CASE WHEN v_statut THEN 'OLD.statut IS DISTINCT FROM NEW.statut' END);

        EXECUTE format($f$
CREATE OR REPLACE FUNCTION dbo.%1$I()
RETURNS trigger
LANGUAGE plpgsql
AS $c$
DECLARE
    v_ancien   text;
    v_nouveau  text;
    v_texte    text;
    v_code_a   text;
    v_code_n   text;
    v_statut_a text;
    v_statut_n text;
BEGIN
    IF TG_OP = 'INSERT' THEN
        v_nouveau := %3$s;
        %10$s
        v_texte := array_to_string(%7$s, '   |   ');
    ELSIF TG_OP = 'UPDATE' THEN
        v_ancien := %2$s;
        v_nouveau := %3$s;
        IF %13$s THEN
            %11$s
            %8$s
        END IF;
    ELSE
        v_ancien := %2$s;
        %12$s
        v_texte := array_to_string(%9$s, '   |   ');
    END IF;
    INSERT INTO dbo.journal_audit (utilisateur_id, poste_travail, table_nom, enregistrement_id, dossier_id,
                                   action, anciennes_valeurs, nouvelles_valeurs, modifications)
    VALUES ((SELECT v.utilisateur_id FROM dbo.V_Utilisateur_Session v), dbo.F_Poste_Travail(), %4$L,
            (CASE WHEN TG_OP = 'DELETE' THEN OLD.%5$I ELSE NEW.%5$I END)::text,
            %6$s,
            TG_OP, v_ancien, v_nouveau,
            coalesce(nullif(v_texte, ''), 'Recalcul automatique (aucune valeur saisie modifiée)'));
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
            v_creation, v_modif, v_suppr,
            -- product codes and status labels are read only where the text shows them: on a
            -- creation or a deletion, and on an update that changed them
            format(v_lectures, 'NEW', 'n'),
            CASE WHEN v_lectures <> '' THEN format('IF %s THEN %s %s END IF;', v_lectures_changees,
                                                   format(v_lectures, 'OLD', 'a'), format(v_lectures, 'NEW', 'n')) END,
            format(v_lectures, 'OLD', 'a'),
            v_change);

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
