-- Integrity triggers: the entries of a transmitted or validated file are frozen, production
-- entries, stock movements, stock days and calendars are never deleted, and the audit
-- journal, the validation history and the calculation references never change. They hold
-- for every write, including those made outside the program.

-- Refuses the statement with error 50002 and the trigger's first argument as message.
-- Guards whole statements (TRUNCATE included) of tables whose rows are never deleted or changed.
CREATE OR REPLACE FUNCTION dbo.TR_Refuser()
RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
    RAISE EXCEPTION USING ERRCODE = '50002', MESSAGE = TG_ARGV[0];
END;
$$;

-- Lock of a production entry row: no deletion at all, and no row of a file whose status is
-- not modifiable may be written, before or after the change (moving a row between a
-- modifiable file and a locked one is refused both ways), whatever commits first.
CREATE OR REPLACE FUNCTION dbo.TR_Production_VERROU()
RETURNS trigger
LANGUAGE plpgsql
AS $$
DECLARE
    v_fichier integer;
    v_statut  varchar;
BEGIN
    IF TG_OP = 'DELETE' THEN
        RAISE EXCEPTION USING ERRCODE = '50002',
            MESSAGE = 'Suppression interdite : les données de production sont conservées (annulation avec motif uniquement).';
    END IF;
    -- Each file row (the row's, and the one it leaves when it moves, in key order) is
    -- share-locked first: a status change in progress is waited for, and the status read is
    -- the one it committed; a later status change waits for us.
    FOREACH v_fichier IN ARRAY CASE WHEN TG_OP = 'UPDATE' AND OLD.dossier_id <> NEW.dossier_id
                                    THEN ARRAY[least(OLD.dossier_id, NEW.dossier_id), greatest(OLD.dossier_id, NEW.dossier_id)]
                                    ELSE ARRAY[NEW.dossier_id] END LOOP
        SELECT d.statut INTO v_statut
          FROM dbo.dossiers_production d
         WHERE d.id = v_fichier
           FOR SHARE;
        IF NOT coalesce((SELECT s.modifiable FROM dbo.statuts_dossier s WHERE s.code = v_statut), true) THEN
            RAISE EXCEPTION USING ERRCODE = '50002', MESSAGE = 'Dossier verrouillé : modification directe interdite.';
        END IF;
    END LOOP;
    RETURN NULL;
END;
$$;
GO

-- Triggers of the four production entry tables: the lock on every written row, and the
-- same deletion refusal for TRUNCATE, which bypasses row triggers.
DO $$
DECLARE
    t text;
BEGIN
    FOREACH t IN ARRAY ARRAY['fabrication', 'sechage', 'depilage', 'sorties_fours'] LOOP
        EXECUTE format('DROP TRIGGER IF EXISTS %I ON dbo.%I', 'tr_' || t || '_verrou', t);
        EXECUTE format('CREATE TRIGGER %I AFTER INSERT OR UPDATE OR DELETE ON dbo.%I
                        FOR EACH ROW EXECUTE FUNCTION dbo.TR_Production_VERROU()', 'tr_' || t || '_verrou', t);
        EXECUTE format('DROP TRIGGER IF EXISTS %I ON dbo.%I', 'tr_' || t || '_protege', t);
        EXECUTE format('CREATE TRIGGER %I BEFORE TRUNCATE ON dbo.%I
                        FOR EACH STATEMENT EXECUTE FUNCTION dbo.TR_Refuser(%L)', 'tr_' || t || '_protege', t,
                       'Suppression interdite : les données de production sont conservées (annulation avec motif uniquement).');
    END LOOP;
END;
$$;
GO

-- Deletion guards of the stock movements, stock days and rotation calendars: any DELETE
-- (or TRUNCATE) is refused and deletes nothing; updates (cancellations) stay allowed.
DO $$
DECLARE
    t text;
BEGIN
    FOREACH t IN ARRAY ARRAY['expeditions', 'sorties_deuxieme_choix', 'recyclages', 'stock_journees',
                             'calendriers_rotation'] LOOP
        EXECUTE format('DROP TRIGGER IF EXISTS %I ON dbo.%I', 'tr_' || t || '_protege', t);
        EXECUTE format('CREATE TRIGGER %I BEFORE DELETE OR TRUNCATE ON dbo.%I
                        FOR EACH STATEMENT EXECUTE FUNCTION dbo.TR_Refuser(%L)', 'tr_' || t || '_protege', t,
                       'Suppression interdite : les mouvements et l''historique sont conservés (annulation avec motif).');
    END LOOP;
END;
$$;
GO

-- Unchangeable tables: the audit journal, the validation history and the calculation
-- references refuse any UPDATE, DELETE or TRUNCATE.
DROP TRIGGER IF EXISTS TR_journal_audit_PROTEGE ON dbo.journal_audit;
CREATE TRIGGER TR_journal_audit_PROTEGE BEFORE UPDATE OR DELETE OR TRUNCATE ON dbo.journal_audit
    FOR EACH STATEMENT EXECUTE FUNCTION dbo.TR_Refuser('Le journal d''audit ne peut être ni modifié ni supprimé.');

DROP TRIGGER IF EXISTS TR_validations_PROTEGE ON dbo.validations;
CREATE TRIGGER TR_validations_PROTEGE BEFORE UPDATE OR DELETE OR TRUNCATE ON dbo.validations
    FOR EACH STATEMENT EXECUTE FUNCTION dbo.TR_Refuser('L''historique des validations ne peut être ni modifié ni supprimé.');

DROP TRIGGER IF EXISTS TR_references_production_PROTEGE ON dbo.references_production;
CREATE TRIGGER TR_references_production_PROTEGE BEFORE UPDATE OR DELETE OR TRUNCATE ON dbo.references_production
    FOR EACH STATEMENT EXECUTE FUNCTION dbo.TR_Refuser(
        'Une référence de calcul ne se modifie pas : créez une nouvelle version avec une date d''effet.');
GO
