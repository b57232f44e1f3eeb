-- QUELTA ORMIZAN: upgrade of a version-1 database to version 2 (tables and data only).
-- The object section of the creation script runs after it; the version number is
-- written only once that section has run.

SET client_min_messages = warning;

-- Stops at once on a database that is already in version 2 or later.
DO $$
DECLARE
    v_version text;
BEGIN
    SELECT p.valeur INTO v_version FROM dbo.parametres p WHERE p.cle = 'VERSION_BASE';
    IF v_version ~ '^\s*[+-]?[0-9]{1,9}\s*$' AND trim(v_version)::integer >= 2 THEN
        RAISE EXCEPTION USING ERRCODE = '50000', MESSAGE = 'Base déjà en version 2.';
    END IF;
END;
$$;
GO
