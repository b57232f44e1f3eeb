-- Description of schema dbo, independent of column order: columns (type, nullability,
-- default, identity, generation, collation), constraints, indexes, the statuses, the
-- rights (except the print-template right, which the object section adds), the settings,
-- then owners and privileges, routines, views and triggers. Two databases built by
-- different paths (creation, upgrade from any earlier version) must give the same text.
-- The change table EV is left out (deployed after the scripts).
SELECT 'colonne', c.relname, a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull,
       coalesce(pg_get_expr(d.adbin, d.adrelid), ''), a.attidentity, a.attgenerated,
       coalesce(co.collname, '')
FROM pg_attribute a
JOIN pg_class c ON c.oid = a.attrelid AND c.relkind = 'r' AND c.relnamespace = 'dbo'::regnamespace
LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
LEFT JOIN pg_collation co ON co.oid = a.attcollation AND co.collname <> 'default'
WHERE a.attnum > 0 AND NOT a.attisdropped AND c.relname <> 'ev'
ORDER BY 2, 3;

-- (checks compared without casts, blanks and parentheses, which a dump and restore writes differently)
SELECT 'contrainte', conrelid::regclass::text, conname,
       CASE WHEN contype = 'c' THEN regexp_replace(pg_get_constraintdef(oid), '::(text|character varying)(\[\])?|[() ]', '', 'g')
            ELSE pg_get_constraintdef(oid) END
FROM pg_constraint
WHERE connamespace = 'dbo'::regnamespace AND conrelid <> 0 AND conrelid::regclass::text <> 'dbo.ev'
ORDER BY 2, 3;

SELECT 'index', tablename, indexname, indexdef
FROM pg_indexes
WHERE schemaname = 'dbo' AND tablename <> 'ev'
ORDER BY 2, 3;

SELECT 'statut', code, libelle, signification, modifiable, ordre FROM dbo.statuts_dossier ORDER BY code;

SELECT 'droit', d.code, d.libelle, d.module, d.ordre,
       (SELECT string_agg(r.code, ',' ORDER BY r.code) FROM dbo.role_droits rd JOIN dbo.roles r ON r.id = rd.role_id
         WHERE rd.droit_code = d.code)
FROM dbo.droits d WHERE d.code <> 'MODELES_IMPRESSION' ORDER BY d.code;

SELECT 'parametre', cle, description FROM dbo.parametres WHERE cle <> 'ADRESSE' ORDER BY cle;

-- Owners and rights of the tables and views (who may read, who owns).
SELECT 'droits', c.relname, c.relkind, pg_get_userbyid(c.relowner), coalesce(c.relacl::text, '')
FROM pg_class c
WHERE c.relnamespace = 'dbo'::regnamespace AND c.relkind IN ('r', 'v', 'S') AND c.relname <> 'ev'
  AND c.relname NOT LIKE 'ev\_%'
ORDER BY 2;

-- Routines: signature, result, language, owner, whether they run as their owner and with
-- which settings, who may call them, and a digest of their body.
SELECT 'routine', p.oid::regprocedure::text, p.prokind, pg_get_function_result(p.oid), l.lanname,
       pg_get_userbyid(p.proowner), p.prosecdef, coalesce(p.proconfig::text, ''), coalesce(p.proacl::text, ''),
       p.provolatile, md5(p.prosrc)
FROM pg_proc p
JOIN pg_language l ON l.oid = p.prolang
WHERE p.pronamespace = 'dbo'::regnamespace AND p.proname NOT LIKE 'tr\_%\_audit'
  AND p.proname NOT LIKE 'essai\_%'  -- the test fixtures' own
ORDER BY 2;

-- Views: their columns and types (their text follows the tables' column order, which
-- upgraded tables do not share).
SELECT 'vue', c.relname, string_agg(a.attname || ' ' || format_type(a.atttypid, a.atttypmod), ', ' ORDER BY a.attname)
FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0
WHERE c.relnamespace = 'dbo'::regnamespace AND c.relkind = 'v'
GROUP BY c.relname
ORDER BY 2;

-- Triggers of the tables (the change-event triggers aside, deployed after the scripts).
SELECT 'declencheur', t.tgrelid::regclass::text, t.tgname, pg_get_triggerdef(t.oid), t.tgenabled
FROM pg_trigger t
WHERE NOT t.tgisinternal AND t.tgrelid IN (SELECT oid FROM pg_class WHERE relnamespace = 'dbo'::regnamespace)
  AND t.tgname NOT LIKE '%\_ev' AND t.tgname NOT LIKE 'tr\_v1\_%'  -- the test fixtures' own
ORDER BY 2, 3;

-- Owner of the schema.
SELECT 'schema', nspname, pg_get_userbyid(nspowner), coalesce(nspacl::text, '') FROM pg_namespace WHERE nspname = 'dbo';
