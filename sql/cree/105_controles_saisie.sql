-- Checks of typed values shared by the procedures, refused with a message that names the
-- field rather than the server's technical error.

-- The text itself, or a refusal (50004) naming the field when it is longer than the
-- column that will hold it.
CREATE OR REPLACE FUNCTION dbo.F_Texte_Borne(texte varchar, longueur integer, champ varchar)
RETURNS varchar
LANGUAGE plpgsql IMMUTABLE
AS $$
BEGIN
    IF char_length(F_Texte_Borne.texte) > F_Texte_Borne.longueur THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = format('Le champ « %s » ne peut pas dépasser %s caractères (%s saisis).',
                             F_Texte_Borne.champ, F_Texte_Borne.longueur, char_length(F_Texte_Borne.texte));
    END IF;
    RETURN F_Texte_Borne.texte;
END;
$$;

-- The time itself, or a refusal (50004) naming the field for 24:00 and beyond, which
-- PostgreSQL accepts as a time but no clock shows.
CREATE OR REPLACE FUNCTION dbo.F_Heure_Valide(heure time, champ varchar)
RETURNS time
LANGUAGE plpgsql IMMUTABLE
AS $$
BEGIN
    IF F_Heure_Valide.heure >= time '24:00' THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = format('Le champ « %s » attend une heure de 00:00 à 23:59.', F_Heure_Valide.champ);
    END IF;
    RETURN F_Heure_Valide.heure;
END;
$$;
GO
