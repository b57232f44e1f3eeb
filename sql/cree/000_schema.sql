-- QUELTA ORMIZAN: creation script of the production database.
-- Batches are separated by lines holding only GO; everything down to the line
-- "-- @@DEBUT_OBJETS" runs once, on a new database.

SET client_min_messages = warning;

-- Schema of every object of the system.
CREATE SCHEMA IF NOT EXISTS dbo;

-- Case-insensitive, accent-sensitive comparison of logins and codes.
-- Nondeterministic: LIKE is refused on columns using it (compare with COLLATE "C" / ILIKE).
CREATE COLLATION IF NOT EXISTS dbo.ci (provider = icu, locale = 'und-u-ks-level2', deterministic = false);
GO
