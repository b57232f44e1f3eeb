-- Description of the tables of schema dbo, independent of column order: columns (type,
-- nullability, default, identity, generation, collation), constraints, indexes, the
-- statuses, the rights (except the print-template right, which the object section adds)
-- and the settings. Two databases built by different paths (creation, version-1 upgrade)
-- must give the same text. The change table EV is left out (deployed after the scripts).
SELECT 'colonne', c.relname, a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull,
       coalesce(pg_get_expr(d.adbin, d.adrelid), ''), a.attidentity, a.attgenerated,
       coalesce(co.collname, '')
FROM pg_attribute a
JOIN pg_class c ON c.oid = a.attrelid AND c.relkind = 'r' AND c.relnamespace = 'dbo'::regnamespace
LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
LEFT JOIN pg_collation co ON co.oid = a.attcollation AND co.collname <> 'default'
WHERE a.attnum > 0 AND NOT a.attisdropped AND c.relname <> 'ev'
ORDER BY 2, 3;

SELECT 'contrainte', conrelid::regclass::text, conname, pg_get_constraintdef(oid)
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
