-- Version 13: logins are stored without the blanks and invisible characters around them
-- and in lower case, and compared that way ("CHEF.A" and "chef.a  " are the account
-- "chef.a"). Existing logins are brought to that form. When several accounts fall on the
-- same login, the active one first (then the oldest) keeps it; each other one becomes
-- "<login>.<id>" and the administrator is told. A login left empty becomes "compte.<id>".

DO $$
DECLARE
    r record;
BEGIN
    FOR r IN
        WITH n AS (
            SELECT u.id, u.login,
                   lower(regexp_replace(u.login COLLATE "C",
                         '^[[:space:][:cntrl:]\u0080-\u00A0\u00AD\u034F\u061C\u115F\u1160\u1680\u17B4\u17B5\u180B-\u180E\u2000-\u200F\u2028-\u202F\u205F-\u206F\u2800\u3000\u3164\uFE00-\uFE0F\uFEFF\uFFA0\uFFF9-\uFFFB]+'
                         '|[[:space:][:cntrl:]\u0080-\u00A0\u00AD\u034F\u061C\u115F\u1160\u1680\u17B4\u17B5\u180B-\u180E\u2000-\u200F\u2028-\u202F\u205F-\u206F\u2800\u3000\u3164\uFE00-\uFE0F\uFEFF\uFFA0\uFFF9-\uFFFB]+$',
                         '', 'g') COLLATE "und-x-icu") AS norme,
                   u.actif
            FROM dbo.utilisateurs u
        ), c AS (
            SELECT n.*, row_number() OVER (PARTITION BY n.norme COLLATE "C" ORDER BY n.actif DESC, n.id) AS rang
            FROM n
        )
        SELECT c.id, c.login, CASE WHEN c.norme = '' THEN 'compte.' || c.id
                                   WHEN c.rang = 1 THEN c.norme
                                   ELSE left(c.norme, 49 - char_length(c.id::text)) || '.' || c.id END AS nouveau,
               c.rang
        FROM c
        WHERE c.login COLLATE "C" <> (CASE WHEN c.norme = '' THEN 'compte.' || c.id
                                           WHEN c.rang = 1 THEN c.norme
                                           ELSE left(c.norme, 49 - char_length(c.id::text)) || '.' || c.id END) COLLATE "C"
        -- the accounts that give their login up first, so that the one keeping it finds it free
        ORDER BY c.rang DESC, c.id
    LOOP
        UPDATE dbo.utilisateurs u SET login = r.nouveau WHERE u.id = r.id;
        IF r.nouveau COLLATE "C" LIKE 'compte.%' THEN
            RAISE WARNING 'Identifiant vide du compte % renommé « % ».', r.id, r.nouveau;
        ELSIF r.rang > 1 THEN
            RAISE WARNING 'Identifiant « % » (compte %) renommé « % » : un autre compte porte déjà cet identifiant.',
                r.login, r.id, r.nouveau;
        END IF;
    END LOOP;
END;
$$;
GO
