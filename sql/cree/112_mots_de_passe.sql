-- Stored passwords: "#" + 6 hex digits of a 3-byte salt + the first 21 bytes of
-- SHA-256(salt + UTF-16LE(fixed 14-character text + password)) in upper-case hex.
-- The fixed text is a deployment value, substituted into this script when it is run.

-- Refuses an installation whose fixed hash text was not supplied as 14 characters.
DO $$
BEGIN
    IF char_length('@@TEXTE_HACHAGE@@') <> 14 THEN
        RAISE EXCEPTION 'Texte de hachage des mots de passe invalide : 14 caractères attendus (valeur de déploiement).';
    END IF;
END;
$$;
GO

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

-- Stored form (49 characters) of a password under a salt; an absent password counts as empty.
-- The same salt and password always give the same value.
CREATE OR REPLACE FUNCTION dbo.F_Mdp_Hache(sel bytea, mdp varchar)
RETURNS varchar
LANGUAGE sql IMMUTABLE
AS $$
    SELECT ('#' || upper(encode(F_Mdp_Hache.sel, 'hex'))
                || upper(left(encode(sha256(F_Mdp_Hache.sel
                       || dbo.F_Octets_Utf16('@@TEXTE_HACHAGE@@' || coalesce(F_Mdp_Hache.mdp, ''))), 'hex'), 42)))::varchar
$$;

-- True when a stored value is in hashed form: 49 characters (trailing blanks not
-- counted) starting with "#"; anything else is a clear-text value of an older database.
CREATE OR REPLACE FUNCTION dbo.F_Mdp_Est_Hache(stocke varchar)
RETURNS boolean
LANGUAGE sql IMMUTABLE
AS $$
    SELECT coalesce(char_length(rtrim(F_Mdp_Est_Hache.stocke, ' ')) = 49
                    AND left(F_Mdp_Est_Hache.stocke, 1) = '#', false)
$$;

-- Does a typed password match a stored value (hashed: recomputed with the stored salt;
-- clear-text legacy value: exact comparison). Case always matters; NULL never matches.
CREATE OR REPLACE FUNCTION dbo.F_Mdp_Valide(stocke varchar, mdp varchar)
RETURNS boolean
LANGUAGE sql IMMUTABLE
AS $$
    SELECT CASE
        WHEN F_Mdp_Valide.stocke IS NULL THEN false
        WHEN dbo.F_Mdp_Est_Hache(F_Mdp_Valide.stocke) THEN
            CASE WHEN substr(F_Mdp_Valide.stocke, 2, 6) ~ '^[0-9A-Fa-f]{6}$'
                 THEN convert_to(dbo.F_Mdp_Hache(decode(substr(F_Mdp_Valide.stocke, 2, 6), 'hex'), F_Mdp_Valide.mdp), 'UTF8')
                      = convert_to(F_Mdp_Valide.stocke, 'UTF8')
                 ELSE false
            END
        ELSE convert_to(F_Mdp_Valide.stocke, 'UTF8') = convert_to(coalesce(F_Mdp_Valide.mdp, ''), 'UTF8')
    END
$$;
GO

-- Conversion of clear-text passwords left by older databases. The table's triggers are
-- off meanwhile (no audit row, no change event) and are switched on again in every case.
DO $$
BEGIN
    IF EXISTS (SELECT 1 FROM dbo.utilisateurs WHERE NOT dbo.F_Mdp_Est_Hache(mot_de_passe)) THEN
        ALTER TABLE dbo.utilisateurs DISABLE TRIGGER USER;
        BEGIN
            UPDATE dbo.utilisateurs
               SET mot_de_passe = dbo.F_Mdp_Hache(dbo.F_Sel_Aleatoire(), mot_de_passe)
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
