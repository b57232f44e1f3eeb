-- Version 13: passwords stored with bcrypt (pgcrypto, trusted: the database's owner creates
-- it), the server's private settings in a table the software's login cannot read, and room
-- in the password column for the bcrypt form (60 characters).

SET client_min_messages = warning;

-- pgcrypto in a schema of its own that the software's login cannot use: only the owner's
-- procedures compute or check a password.
CREATE SCHEMA IF NOT EXISTS chiffrement;
REVOKE ALL ON SCHEMA chiffrement FROM PUBLIC;
-- (an extension the server lacks, or one already created elsewhere in the database, is
-- explained before anything else fails)
DO $$
DECLARE
    v_schema text := (SELECT n.nspname FROM pg_extension e JOIN pg_namespace n ON n.oid = e.extnamespace
                       WHERE e.extname = 'pgcrypto');
BEGIN
    IF v_schema IS NULL THEN
        IF NOT EXISTS (SELECT 1 FROM pg_available_extensions a WHERE a.name = 'pgcrypto') THEN
            RAISE EXCEPTION USING MESSAGE = 'L''extension pgcrypto manque sur ce serveur PostgreSQL : installez le paquet '
                                            'postgresql-contrib (inclus dans postgresql-15 sous Debian), puis relancez.';
        END IF;
        CREATE EXTENSION pgcrypto SCHEMA chiffrement;
    ELSIF v_schema <> 'chiffrement' THEN
        ALTER EXTENSION pgcrypto SET SCHEMA chiffrement;
    END IF;
END;
$$;
GO

-- Settings of the server that no workstation reads: the fixed text of the older password
-- digest, the bcrypt cost, the backup folder. Read by the owner's procedures only.
CREATE TABLE IF NOT EXISTS dbo.reglages_serveur (
    cle     varchar(50) NOT NULL CONSTRAINT PK_reglages_serveur PRIMARY KEY,
    valeur  text NULL
);
REVOKE ALL ON dbo.reglages_serveur FROM PUBLIC;

-- Refuses an installation whose fixed hash text was not supplied as 14 characters.
DO $$
BEGIN
    IF char_length('@@TEXTE_HACHAGE@@') <> 14 THEN
        RAISE EXCEPTION 'Texte de hachage des mots de passe invalide : 14 caractères attendus (valeur de déploiement).';
    END IF;
END;
$$;

-- The fixed text is kept as it was first given: every digest of the older form depends on it.
INSERT INTO dbo.reglages_serveur (cle, valeur) VALUES ('TEXTE_HACHAGE', '@@TEXTE_HACHAGE@@')
ON CONFLICT ON CONSTRAINT PK_reglages_serveur DO NOTHING;

ALTER TABLE dbo.utilisateurs ALTER COLUMN mot_de_passe TYPE varchar(100);
GO
