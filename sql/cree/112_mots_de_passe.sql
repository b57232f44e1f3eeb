-- Stored passwords. The current form is bcrypt ("$2a$" + cost + salt + digest, pgcrypto),
-- computed on the server at a cost set at installation (setting COUT_MDP of
-- dbo.reglages_serveur). Two older forms are still accepted at log-in and rewritten then:
-- "#" + 6 hex digits of a 3-byte salt + the first 21 bytes of SHA-256(salt +
-- UTF-16LE(fixed 14-character text + password)) in upper-case hex, and the clear text of
-- databases older still. The fixed text lives in dbo.reglages_serveur, never in a body.

-- Cost of the bcrypt form, a deployment value (each step doubles the time of one check);
-- an existing database takes a new value at its next upgrade.
INSERT INTO dbo.reglages_serveur (cle, valeur) VALUES ('COUT_MDP', '@@COUT_MDP@@')
ON CONFLICT ON CONSTRAINT PK_reglages_serveur DO UPDATE SET valeur = excluded.valeur;
DO $$
BEGIN
    IF (SELECT r.valeur FROM dbo.reglages_serveur r WHERE r.cle = 'COUT_MDP') !~ '^(0[4-9]|[1-2][0-9]|3[01]|[4-9])$' THEN
        RAISE EXCEPTION 'Coût du hachage des mots de passe invalide : un entier de 4 à 31 attendu (valeur de déploiement).';
    END IF;
END;
$$;
GO

-- Text of a server setting of dbo.reglages_serveur (NULL when absent).
CREATE OR REPLACE FUNCTION dbo.F_Reglage_Serveur(cle varchar)
RETURNS text
LANGUAGE sql STABLE
AS $$ SELECT r.valeur FROM dbo.reglages_serveur r WHERE r.cle = F_Reglage_Serveur.cle $$;

-- UTF-16 little-endian bytes of a text (characters beyond U+FFFF as surrogate pairs).
-- Used for the password digest, which is defined over UTF-16LE.
CREATE OR REPLACE FUNCTION dbo.F_Octets_Utf16(texte text)
RETURNS bytea
LANGUAGE sql IMMUTABLE STRICT
AS $$
    SELECT coalesce(decode(string_agg(
               CASE WHEN c < 65536
                    THEN lpad(to_hex(c & 255), 2, '0') || lpad(to_hex(c >> 8), 2, '0')
                    ELSE lpad(to_hex((55296 + ((c - 65536) >> 10)) & 255), 2, '0')
                      || lpad(to_hex((55296 + ((c - 65536) >> 10)) >> 8), 2, '0')
                      || lpad(to_hex((56320 + ((c - 65536) & 1023)) & 255), 2, '0')
                      || lpad(to_hex((56320 + ((c - 65536) & 1023)) >> 8), 2, '0')
               END, '' ORDER BY i), 'hex'), '\x'::bytea)
    FROM (SELECT i, ascii(substr(F_Octets_Utf16.texte, i, 1)) AS c
          FROM generate_series(1, char_length(F_Octets_Utf16.texte)) AS i) AS car
$$;

-- Three fresh random bytes for a password salt (taken from a random UUID,
-- whose first bytes are fully random).
CREATE OR REPLACE FUNCTION dbo.F_Sel_Aleatoire()
RETURNS bytea
LANGUAGE sql VOLATILE
AS $$ SELECT substring(uuid_send(gen_random_uuid()) FROM 1 FOR 3) $$;

-- Older stored form (49 characters) of a password under a salt; an absent password counts
-- as empty. The same salt and password always give the same value.
CREATE OR REPLACE FUNCTION dbo.F_Mdp_Hache(sel bytea, mdp varchar)
RETURNS varchar
LANGUAGE sql STABLE
AS $$
    SELECT ('#' || upper(encode(F_Mdp_Hache.sel, 'hex'))
                || upper(left(encode(sha256(F_Mdp_Hache.sel
                       || dbo.F_Octets_Utf16(dbo.F_Reglage_Serveur('TEXTE_HACHAGE') || coalesce(F_Mdp_Hache.mdp, ''))), 'hex'), 42)))::varchar
$$;

-- Text given to bcrypt for a password: the password itself, or, beyond bcrypt's 72 bytes,
-- the base64 of its SHA-256 (so that no character of a long password is ignored).
CREATE OR REPLACE FUNCTION dbo.F_Mdp_Texte_Bcrypt(mdp varchar)
RETURNS text
LANGUAGE sql IMMUTABLE
AS $$
    SELECT CASE WHEN octet_length(coalesce(F_Mdp_Texte_Bcrypt.mdp, '')) <= 72 THEN coalesce(F_Mdp_Texte_Bcrypt.mdp, '')
                ELSE encode(sha256(convert_to(F_Mdp_Texte_Bcrypt.mdp, 'UTF8')), 'base64') END
$$;

-- Current stored form of a password: bcrypt with a fresh salt at the installation's cost.
CREATE OR REPLACE FUNCTION dbo.F_Mdp_Nouveau(mdp varchar)
RETURNS varchar
LANGUAGE sql VOLATILE
AS $$
    SELECT chiffrement.crypt(dbo.F_Mdp_Texte_Bcrypt(F_Mdp_Nouveau.mdp),
                             chiffrement.gen_salt('bf', dbo.F_Reglage_Serveur('COUT_MDP')::integer))::varchar
$$;

-- True when a stored value is in the current form at the installation's cost (an older
-- form, or another cost, is rewritten at the account's next log-in).
CREATE OR REPLACE FUNCTION dbo.F_Mdp_Est_Actuel(stocke varchar)
RETURNS boolean
LANGUAGE sql STABLE
AS $$
    SELECT coalesce(left(F_Mdp_Est_Actuel.stocke, 7)
                    = '$2a$' || lpad(dbo.F_Reglage_Serveur('COUT_MDP'), 2, '0') || '$', false)
$$;

-- True when a stored value is in a hashed form: bcrypt, or the older 49 characters (trailing
-- blanks not counted) starting with "#"; anything else is a clear-text value of an older database.
CREATE OR REPLACE FUNCTION dbo.F_Mdp_Est_Hache(stocke varchar)
RETURNS boolean
LANGUAGE sql IMMUTABLE
AS $$
    SELECT coalesce((char_length(rtrim(F_Mdp_Est_Hache.stocke, ' ')) = 49 AND left(F_Mdp_Est_Hache.stocke, 1) = '#')
                    OR F_Mdp_Est_Hache.stocke ~ '^\$2[abxy]\$[0-9]{2}\$[./A-Za-z0-9]{53}$', false)
$$;

-- Does a typed password match a stored value (bcrypt, or the older digest recomputed with
-- the stored salt, or the clear-text legacy value compared exactly). Case always matters;
-- NULL never matches.
CREATE OR REPLACE FUNCTION dbo.F_Mdp_Valide(stocke varchar, mdp varchar)
RETURNS boolean
LANGUAGE sql STABLE
AS $$
    SELECT CASE
        WHEN F_Mdp_Valide.stocke IS NULL THEN false
        WHEN F_Mdp_Valide.stocke ~ '^\$2[abxy]\$[0-9]{2}\$[./A-Za-z0-9]{53}$' THEN
            chiffrement.crypt(dbo.F_Mdp_Texte_Bcrypt(F_Mdp_Valide.mdp), F_Mdp_Valide.stocke) = F_Mdp_Valide.stocke
        WHEN dbo.F_Mdp_Est_Hache(F_Mdp_Valide.stocke) THEN
            CASE WHEN substr(F_Mdp_Valide.stocke, 2, 6) ~ '^[0-9A-Fa-f]{6}$'
                 THEN convert_to(dbo.F_Mdp_Hache(decode(substr(F_Mdp_Valide.stocke, 2, 6), 'hex'), F_Mdp_Valide.mdp), 'UTF8')
                      = convert_to(F_Mdp_Valide.stocke, 'UTF8')
                 ELSE false
            END
        ELSE convert_to(F_Mdp_Valide.stocke, 'UTF8') = convert_to(coalesce(F_Mdp_Valide.mdp, ''), 'UTF8')
    END
$$;
-- Password routines are the owner's: only the log-in and the account procedures use them.
REVOKE EXECUTE ON FUNCTION dbo.F_Reglage_Serveur(varchar), dbo.F_Mdp_Hache(bytea, varchar),
                          dbo.F_Mdp_Texte_Bcrypt(varchar), dbo.F_Mdp_Nouveau(varchar), dbo.F_Mdp_Est_Actuel(varchar),
                          dbo.F_Mdp_Valide(varchar, varchar) FROM PUBLIC;
GO

-- Conversion of clear-text passwords left by older databases into the current form. The
-- table's triggers are off meanwhile (no audit row, no change event) and are switched on
-- again in every case.
DO $$
BEGIN
    IF EXISTS (SELECT 1 FROM dbo.utilisateurs WHERE NOT dbo.F_Mdp_Est_Hache(mot_de_passe)) THEN
        ALTER TABLE dbo.utilisateurs DISABLE TRIGGER USER;
        BEGIN
            UPDATE dbo.utilisateurs
               SET mot_de_passe = dbo.F_Mdp_Nouveau(mot_de_passe)
             WHERE NOT dbo.F_Mdp_Est_Hache(mot_de_passe);
        EXCEPTION WHEN OTHERS THEN
            ALTER TABLE dbo.utilisateurs ENABLE TRIGGER USER;
            RAISE;
        END;
        ALTER TABLE dbo.utilisateurs ENABLE TRIGGER USER;
    END IF;
END;
$$;
GO
