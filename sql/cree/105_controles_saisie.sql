-- Checks of typed values shared by the procedures, refused (50004) with a message that
-- names the field and, for a bound, the range allowed, rather than the server's
-- technical error. Every procedure checks its session and right first, then the
-- existence of what its ids name, then its values, all before its first write.

-- ---------------------------------------------------------------------------------------
-- The table of limits
-- ---------------------------------------------------------------------------------------

-- The limits of every typed value, one row per field: the range of a count or quantity
-- (kind ENTIER or DECIMAL) and the minimum and maximum length of a text (kind TEXTE, the
-- minimum counted in visible characters). Counts are per shift or per movement, well
-- above a plant's day and far enough below the integer range that no sum or product of
-- the totals, stocks and dryer calculation comes near it. The screens read their fields'
-- maxima here.
CREATE OR REPLACE VIEW dbo.V_Limites_Saisie AS
    SELECT t.cle::varchar(40) AS cle, t.genre::varchar(10) AS genre, t.champ::varchar(80) AS champ,
           t.minimum::numeric AS minimum, t.maximum::numeric AS maximum
    FROM (VALUES
        -- Moulding, one product segment of a line during a shift.
        ('ORDRE_SEGMENT',        'ENTIER',  'Ordre du produit', 1, 20),
        ('NB_PILES',             'ENTIER',  'Nombre de piles', 0, 1000),
        ('COMPTEUR_MOULEUSE',    'ENTIER',  'Compteur mouleuse (s)', 0, 28800),
        ('CLAIES_CHARGEES',      'ENTIER',  'Claies chargées', 0, 10000),
        ('COMPTEUR_COUPEUR',     'ENTIER',  'Compteur coupeur', 0, 100000),
        ('COMPTEUR_BUTEE',       'ENTIER',  'Compteur butée', 0, 100000),
        -- Dryer exit, unstacking and kiln exits of a shift.
        ('CLAIES_DECHARGEES',    'ENTIER',  'Claies déchargées', 0, 10000),
        ('PALETTES_DEPILEES',    'ENTIER',  'Palettes dépilées', 0, 10000),
        ('PALETTES_RECYCLER',    'ENTIER',  'Palettes à recycler', 0, 10000),
        ('NB_WAGONS',            'ENTIER',  'Nombre de wagons', 1, 200),
        -- Stock movements and the 06:00 count of a stock day.
        ('PALETTES_MOUVEMENT',   'ENTIER',  'Nombre de palettes', 1, 10000),
        ('DECLASSES_2C',         'ENTIER',  'Palettes déclassées en 2e choix', 0, 100000),
        ('CASSES',               'ENTIER',  'Palettes cassées', 0, 100000),
        ('INV_CONFORME',         'ENTIER',  'Inventaire conforme', 0, 1000000),
        ('INV_2C',               'ENTIER',  'Inventaire 2e choix', 0, 1000000),
        ('INV_RECYCLAGE',        'ENTIER',  'Inventaire à recycler', 0, 1000000),
        -- Calculation references.
        ('PIECES_PAR_COUPE',     'ENTIER',  'Pièces par coupe', 1, 200),
        ('PIECES_PAR_CLAIE',     'ENTIER',  'Pièces par claie', 1, 500),
        ('PIECES_PAR_BUTEE',     'ENTIER',  'Pièces par butée', 1, 200),
        ('PIECES_PAR_PALETTE',   'ENTIER',  'Pièces par palette', 1, 2000),
        ('BRIQUES_PAR_WAGON',    'ENTIER',  'Briques par wagon', 1, 20000),
        ('PILES_PAR_WAGON',      'ENTIER',  'Piles par wagon', 1, 100),
        ('POIDS_BRIQUE_KG',      'DECIMAL', 'Poids d''une brique (kg)', 0.001, 100),
        -- Planning.
        ('DUREE_ROTATION',       'ENTIER',  'Durée d''une rotation (jours)', 1, 30),
        ('JOURS_GENERATION',     'ENTIER',  'Nombre de jours générés', 1, 366),
        -- Texts: minimum visible characters, maximum length (that of the column).
        ('OBSERVATION',          'TEXTE',   'Observation', 0, 500),
        ('COMMENTAIRE',          'TEXTE',   'Commentaire', 0, 1000),
        ('SECTION',              'TEXTE',   'Section', 0, 30),
        ('MOTIF_ANNULATION',     'TEXTE',   'Motif d''annulation', 3, 300),
        ('MOTIF_ANNULATION_SORTIE', 'TEXTE', 'Motif d''annulation', 1, 300),
        ('MOTIF_REOUVERTURE',    'TEXTE',   'Motif', 3, 1000),
        ('MOTIF_CALENDRIER',     'TEXTE',   'Motif', 3, 300),
        ('MOTIF_REFERENCE',      'TEXTE',   'Motif', 1, 200),
        ('CAMION',               'TEXTE',   'Camion', 0, 50),
        ('DESTINATION',          'TEXTE',   'Destination', 1, 100),
        ('COMMENTAIRE_MOUVEMENT', 'TEXTE',  'Commentaire', 0, 500),
        ('REFERENCE_MOUVEMENT',  'TEXTE',   'Référence', 0, 50),
        ('LOGIN',                'TEXTE',   'Identifiant', 1, 50),
        ('NOM_COMPLET',          'TEXTE',   'Nom complet', 1, 100),
        ('MOT_DE_PASSE',         'TEXTE',   'Mot de passe', 4, 50),
        ('NOM_EQUIPE',           'TEXTE',   'Nom de l''équipe', 1, 100),
        ('CHEF_EQUIPE',          'TEXTE',   'Chef d''équipe', 0, 100),
        ('LIBELLE_EQUIPEMENT',   'TEXTE',   'Libellé', 1, 50),
        ('DESIGNATION_PRODUIT',  'TEXTE',   'Désignation', 1, 100),
        ('CLE_PARAMETRE',        'TEXTE',   'Paramètre', 1, 50),
        ('VALEUR_PARAMETRE',     'TEXTE',   'Valeur', 0, 200),
        ('CODE_MODELE',          'TEXTE',   'Code du modèle', 1, 60),
        ('LIBELLE_MODELE',       'TEXTE',   'Libellé du modèle', 1, 200),
        ('DOSSIER_ARCHIVE',      'TEXTE',   'Dossier d''archive', 0, 300),
        ('PARAMETRE_DEMANDE',    'TEXTE',   'Archive', 0, 400)
    ) AS t (cle, genre, champ, minimum, maximum);

-- One limit by its key; an unknown key is a programming error of the caller.
CREATE OR REPLACE FUNCTION dbo.F_Limite(cle text)
RETURNS dbo.V_Limites_Saisie
LANGUAGE plpgsql STABLE
AS $$
DECLARE
    v_limite dbo.V_Limites_Saisie;
BEGIN
    SELECT l.* INTO v_limite FROM dbo.V_Limites_Saisie l WHERE l.cle = F_Limite.cle;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Limite de saisie inconnue : %', F_Limite.cle;
    END IF;
    RETURN v_limite;
END;
$$;

-- ---------------------------------------------------------------------------------------
-- Numbers
-- ---------------------------------------------------------------------------------------

-- A number written the French way for the messages (thousands separated by a space).
CREATE OR REPLACE FUNCTION dbo.F_Nombre_Texte(valeur numeric)
RETURNS text
LANGUAGE sql IMMUTABLE
AS $$
    SELECT CASE WHEN F_Nombre_Texte.valeur = trunc(F_Nombre_Texte.valeur)
                THEN trim(replace(to_char(F_Nombre_Texte.valeur, 'FM999G999G999G999G990'), ',', ' '))
                ELSE trim(replace(replace(to_char(F_Nombre_Texte.valeur, 'FM999G999G999G990D999'), ',', ' '), '.', ','))
           END
$$;

-- The count itself, or a refusal (50004) naming the field: missing (when mandatory) or
-- outside the range of its limit. Takes bigint so that no typed integer overflows here.
CREATE OR REPLACE FUNCTION dbo.F_Entier_Borne(valeur bigint, cle text, obligatoire boolean DEFAULT true)
RETURNS integer
LANGUAGE plpgsql STABLE
AS $$
DECLARE
    v_limite dbo.V_Limites_Saisie := dbo.F_Limite(F_Entier_Borne.cle);
BEGIN
    IF F_Entier_Borne.valeur IS NULL THEN
        IF F_Entier_Borne.obligatoire THEN
            RAISE EXCEPTION USING ERRCODE = '50004',
                MESSAGE = format('Le champ « %s » est obligatoire.', v_limite.champ);
        END IF;
        RETURN NULL;
    END IF;
    IF F_Entier_Borne.valeur < v_limite.minimum OR F_Entier_Borne.valeur > v_limite.maximum THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = format('Le champ « %s » doit être compris entre %s et %s (%s saisi).', v_limite.champ,
                             dbo.F_Nombre_Texte(v_limite.minimum), dbo.F_Nombre_Texte(v_limite.maximum),
                             dbo.F_Nombre_Texte(F_Entier_Borne.valeur));
    END IF;
    RETURN F_Entier_Borne.valeur::integer;
END;
$$;

-- The decimal itself, or a refusal (50004) naming the field: missing, not a finite number
-- (NaN, infinity) or outside the range of its limit.
CREATE OR REPLACE FUNCTION dbo.F_Decimal_Borne(valeur numeric, cle text)
RETURNS numeric
LANGUAGE plpgsql STABLE
AS $$
DECLARE
    v_limite dbo.V_Limites_Saisie := dbo.F_Limite(F_Decimal_Borne.cle);
BEGIN
    IF F_Decimal_Borne.valeur IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = format('Le champ « %s » est obligatoire.', v_limite.champ);
    END IF;
    IF F_Decimal_Borne.valeur = 'NaN'::numeric OR F_Decimal_Borne.valeur < v_limite.minimum
       OR F_Decimal_Borne.valeur > v_limite.maximum THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = format('Le champ « %s » doit être un nombre compris entre %s et %s.', v_limite.champ,
                             dbo.F_Nombre_Texte(v_limite.minimum), dbo.F_Nombre_Texte(v_limite.maximum));
    END IF;
    RETURN F_Decimal_Borne.valeur;
END;
$$;

-- ---------------------------------------------------------------------------------------
-- Texts
-- ---------------------------------------------------------------------------------------

-- The characters that show nothing: every Unicode space, the control characters, and the
-- invisible format characters (zero-width spaces and joiners, direction marks, word
-- joiner, byte-order mark, soft hyphen, fillers, variation selectors, tags).
CREATE OR REPLACE FUNCTION dbo.F_Classe_Invisibles()
RETURNS text
LANGUAGE sql IMMUTABLE
AS $$
    SELECT '[[:space:][:cntrl:]\u0080-\u00A0\u00AD\u034F\u061C\u115F\u1160\u1680\u17B4\u17B5\u180B-\u180E'
           '\u2000-\u200F\u2028-\u202F\u205F-\u206F\u2800\u3000\u3164\uFE00-\uFE0F\uFEFF\uFFA0\uFFF9-\uFFFB'
           '\U000E0000-\U000E007F]'
$$;

-- The text without what shows nothing at its start and end (NULL stays NULL).
CREATE OR REPLACE FUNCTION dbo.F_Texte_Nettoye(texte text)
RETURNS text
LANGUAGE sql IMMUTABLE
AS $$
    SELECT regexp_replace(F_Texte_Nettoye.texte COLLATE "C",
                          '^' || dbo.F_Classe_Invisibles() || '+|' || dbo.F_Classe_Invisibles() || '+$', '', 'g')
$$;

-- Number of characters of a text that show something.
CREATE OR REPLACE FUNCTION dbo.F_Longueur_Visible(texte text)
RETURNS integer
LANGUAGE sql IMMUTABLE
AS $$
    SELECT char_length(regexp_replace(coalesce(F_Longueur_Visible.texte, '') COLLATE "C", dbo.F_Classe_Invisibles(), '', 'g'))
$$;

-- A typed text checked against its limit, or a refusal (50004) naming the field: control
-- characters other than tab and line breaks, fewer visible characters than the minimum
-- (a mandatory text made only of spaces or invisible characters is empty), more
-- characters than the column holds. Returned as typed (NULL when missing).
CREATE OR REPLACE FUNCTION dbo.F_Texte_Saisi(texte text, cle text, obligatoire boolean DEFAULT NULL)
RETURNS text
LANGUAGE plpgsql STABLE
AS $$
DECLARE
    v_limite      dbo.V_Limites_Saisie := dbo.F_Limite(F_Texte_Saisi.cle);
    v_obligatoire boolean := coalesce(F_Texte_Saisi.obligatoire, v_limite.minimum > 0);
    v_texte       text := F_Texte_Saisi.texte;
    v_visibles    integer := dbo.F_Longueur_Visible(F_Texte_Saisi.texte);
BEGIN
    IF v_texte IS NULL OR v_visibles = 0 THEN
        IF v_obligatoire THEN
            RAISE EXCEPTION USING ERRCODE = '50004',
                MESSAGE = format('Le champ « %s » est obligatoire.', v_limite.champ);
        END IF;
    END IF;
    IF v_texte COLLATE "C" ~ '[\u0001-\u0008\u000B\u000C\u000E-\u001F\u007F-\u009F]' THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = format('Le champ « %s » contient un caractère de contrôle interdit.', v_limite.champ);
    END IF;
    IF v_obligatoire THEN
        IF v_visibles < v_limite.minimum THEN
            RAISE EXCEPTION USING ERRCODE = '50004',
                MESSAGE = format('Le champ « %s » doit contenir au moins %s caractères.', v_limite.champ,
                                 v_limite.minimum);
        END IF;
    END IF;
    IF char_length(v_texte) > v_limite.maximum THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = format('Le champ « %s » ne peut pas dépasser %s caractères (%s saisis).',
                             v_limite.champ, v_limite.maximum, char_length(v_texte));
    END IF;
    RETURN v_texte;
END;
$$;

-- The text itself, or a refusal (50004) naming the field when it is longer than the
-- column that will hold it. (Kept for the callers that name their field themselves.)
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

-- A login as it is stored and compared: without what shows nothing at its ends, in lower
-- case ("CHEF.A" and "chef.a  " are the account "chef.a").
CREATE OR REPLACE FUNCTION dbo.F_Login_Normalise(login text)
RETURNS text
LANGUAGE sql IMMUTABLE
AS $$
    SELECT lower(dbo.F_Texte_Nettoye(F_Login_Normalise.login) COLLATE "und-x-icu")
$$;

-- ---------------------------------------------------------------------------------------
-- Dates and times
-- ---------------------------------------------------------------------------------------

-- First day any production or reference date may take: 1 January 2000, or the start of
-- stock tracking or the plant's first file when one of them is earlier.
-- (PL/pgSQL: the start of stock tracking is defined with the stocks, further on)
CREATE OR REPLACE FUNCTION dbo.F_Debut_Saisies()
RETURNS date
LANGUAGE plpgsql STABLE
AS $$
BEGIN
    RETURN least(date '2000-01-01', dbo.F_Debut_Stocks(),
                 (SELECT min(d.date_operationnelle) FROM dbo.dossiers_production d));
END;
$$;

-- A date written as in the messages (JJ/MM/AAAA).
CREATE OR REPLACE FUNCTION dbo.F_Date_Texte(jour date)
RETURNS text
LANGUAGE sql IMMUTABLE
AS $$
    SELECT to_char(F_Date_Texte.jour, 'DD/MM/YYYY')
$$;

-- The date itself, or a refusal (50004) naming the field when it is missing, not a
-- calendar date or outside the window of its kind:
--   DOSSIER  a production file: from the first day of entries to a year after today
--            (files are generated in advance for the planning);
--   EFFET    a calendar's or reference's effective date: the same window;
--   STOCK    a stock day or a movement: from the start of stock tracking to the current
--            operational date.
CREATE OR REPLACE FUNCTION dbo.F_Date_Saisie(jour date, genre text, champ text)
RETURNS date
LANGUAGE plpgsql STABLE
AS $$
DECLARE
    v_min date;
    v_max date;
BEGIN
    IF F_Date_Saisie.jour IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = format('Le champ « %s » est obligatoire.', F_Date_Saisie.champ);
    END IF;
    IF F_Date_Saisie.genre = 'STOCK' THEN
        v_min := dbo.F_Debut_Stocks();
        v_max := coalesce((SELECT c.date_operationnelle FROM dbo.F_Contexte_Poste(dbo.F_Maintenant()) c),
                          dbo.F_Maintenant()::date);
    ELSE
        v_min := dbo.F_Debut_Saisies();
        v_max := dbo.F_Maintenant()::date + 366;
    END IF;
    IF NOT isfinite(F_Date_Saisie.jour) OR F_Date_Saisie.jour < v_min OR F_Date_Saisie.jour > v_max THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = format('Le champ « %s » doit être une date comprise entre le %s et le %s.', F_Date_Saisie.champ,
                             dbo.F_Date_Texte(v_min), dbo.F_Date_Texte(v_max));
    END IF;
    RETURN F_Date_Saisie.jour;
END;
$$;

-- The time rounded to the second as it is stored, or a refusal (50004) naming the field
-- for 24:00 and beyond (23:59:59.9 or a leap second would be stored as 24:00, which no
-- clock shows).
CREATE OR REPLACE FUNCTION dbo.F_Heure_Valide(heure time, champ varchar)
RETURNS time
LANGUAGE plpgsql IMMUTABLE
AS $$
BEGIN
    IF F_Heure_Valide.heure::time(0) >= time '24:00' THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = format('Le champ « %s » attend une heure de 00:00 à 23:59.', F_Heure_Valide.champ);
    END IF;
    RETURN F_Heure_Valide.heure::time(0);
END;
$$;

-- ---------------------------------------------------------------------------------------
-- Existence
-- ---------------------------------------------------------------------------------------

-- Refuses (50004) a product id that names no product, or, when the entry needs it
-- (actif true), a product deactivated since.
CREATE OR REPLACE FUNCTION dbo.P_Exiger_Produit(produit_id integer, actif boolean DEFAULT true)
RETURNS void
LANGUAGE plpgsql STABLE
AS $$
DECLARE
    v_actif boolean;
BEGIN
    IF P_Exiger_Produit.produit_id IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Le champ « Produit » est obligatoire.';
    END IF;
    SELECT p.actif INTO v_actif FROM dbo.produits p WHERE p.id = P_Exiger_Produit.produit_id;
    IF NOT FOUND THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = format('Produit introuvable (identifiant %s).', P_Exiger_Produit.produit_id);
    END IF;
    IF P_Exiger_Produit.actif AND NOT v_actif THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = 'Ce produit est désactivé : il n''accepte plus de nouvelle saisie.';
    END IF;
END;
$$;

-- Refuses (50004) an equipment number (moulding line, dryer, kiln, unstacking line) other
-- than 1 or 2, or, when the entry needs it (actif true), a piece of equipment deactivated.
CREATE OR REPLACE FUNCTION dbo.P_Exiger_Equipement(type text, numero integer, champ text, actif boolean DEFAULT false)
RETURNS void
LANGUAGE plpgsql STABLE
AS $$
DECLARE
    v_libelle text;
BEGIN
    IF P_Exiger_Equipement.numero IS NULL OR P_Exiger_Equipement.numero NOT IN (1, 2) THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = format('Le champ « %s » doit valoir 1 ou 2.', P_Exiger_Equipement.champ);
    END IF;
    IF P_Exiger_Equipement.actif THEN
        SELECT e.libelle INTO v_libelle
          FROM dbo.equipements e
         WHERE e.type = P_Exiger_Equipement.type AND e.numero = P_Exiger_Equipement.numero AND NOT e.actif;
        IF FOUND THEN
            RAISE EXCEPTION USING ERRCODE = '50004',
                MESSAGE = format('L''équipement « %s » est désactivé : il n''accepte plus de nouvelle saisie.', v_libelle);
        END IF;
    END IF;
END;
$$;

-- Refuses (50004) an operation identifier already recorded, unless the sending repeats
-- that very operation (meme: same file or day, type and values) still in force.
CREATE OR REPLACE FUNCTION dbo.P_Exiger_Meme_Operation(meme boolean, annulee boolean)
RETURNS void
LANGUAGE plpgsql IMMUTABLE
AS $$
BEGIN
    IF P_Exiger_Meme_Operation.meme IS NOT TRUE THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = 'Cet identifiant d''opération a déjà servi à une autre saisie : renvoyez-la sous un nouvel identifiant.';
    END IF;
    IF P_Exiger_Meme_Operation.annulee THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = 'Cette opération a été enregistrée puis annulée : saisissez-la de nouveau.';
    END IF;
END;
$$;

-- Refuses (50004) an id that names no row: the message says what was looked for.
CREATE OR REPLACE FUNCTION dbo.P_Introuvable(quoi text, id text)
RETURNS void
LANGUAGE plpgsql IMMUTABLE
AS $$
BEGIN
    RAISE EXCEPTION USING ERRCODE = '50004',
        MESSAGE = format('%s introuvable (identifiant %s).', P_Introuvable.quoi, coalesce(P_Introuvable.id, 'vide'));
END;
$$;
GO
