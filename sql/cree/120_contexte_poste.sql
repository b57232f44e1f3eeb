-- Shift context: the operational date, shift, rotation and team of an instant, the
-- planning of a day and the calculation reference of a product at a date, all from
-- the server's tables (shift start times, versioned rotation calendars).

-- Row type of F_Planning_Jour (its parameter and its first column are both named jour).
DO $$
BEGIN
    IF to_regtype('dbo.planning_jour') IS NULL THEN
        CREATE TYPE dbo.planning_jour AS (
            jour               date,
            rotation_code      char(2),
            equipe_matin       char(1),
            equipe_apres_midi  char(1),
            equipe_nuit        char(1),
            equipe_repos       char(1),
            calendrier_id      integer);
    END IF;
END;
$$;
GO

-- Order (1 to 4) of the rotation of a day under a calendar's reference date and rotation
-- length; counts backwards through the cycle for days before the reference date.
CREATE OR REPLACE FUNCTION dbo.F_Ordre_Rotation(jour date, date_reference date, duree_jours integer)
RETURNS integer
LANGUAGE sql IMMUTABLE
AS $$
    SELECT 1 + ((floor((F_Ordre_Rotation.jour - F_Ordre_Rotation.date_reference)::float8
                       / F_Ordre_Rotation.duree_jours)::integer % 4) + 4) % 4
$$;

-- Rotation calendar in force on a day: the latest one effective on or before it, or the
-- earliest calendar for a day before every calendar; one row whenever a calendar exists.
CREATE OR REPLACE FUNCTION dbo.F_Calendrier(jour date)
RETURNS TABLE (id integer, date_effet date, date_reference date, duree_jours integer)
LANGUAGE sql STABLE
AS $$
    SELECT c.id, c.date_effet, c.date_reference, c.duree_jours
    FROM dbo.calendriers_rotation c
    WHERE c.id = coalesce(
        (SELECT k.id FROM dbo.calendriers_rotation k
          WHERE k.date_effet <= F_Calendrier.jour
          ORDER BY k.date_effet DESC LIMIT 1),
        (SELECT k.id FROM dbo.calendriers_rotation k
          ORDER BY k.date_effet LIMIT 1))
$$;

-- Operational date, shift, rotation and team of an instant (rounded to the second).
-- The day runs from the morning start to the next one; the night shift belongs to the
-- date on which it starts. No row without calendar or matching rotation.
CREATE OR REPLACE FUNCTION dbo.F_Contexte_Poste(instant timestamp)
RETURNS TABLE (date_operationnelle date, poste_code char(1), rotation_code char(2),
               equipe_id integer, equipe_code char(1))
LANGUAGE sql STABLE
AS $$
    WITH h AS (
        SELECT F_Contexte_Poste.instant::timestamp(0) AS t,
               (SELECT p.heure_debut FROM dbo.postes p WHERE p.code = 'M') AS matin,
               (SELECT p.heure_debut FROM dbo.postes p WHERE p.code = 'A') AS apres_midi,
               (SELECT p.heure_debut FROM dbo.postes p WHERE p.code = 'N') AS nuit
    ), c AS (
        SELECT CASE WHEN h.t::time < h.matin THEN h.t::date - 1 ELSE h.t::date END AS jour,
               CASE WHEN h.t::time >= h.matin AND h.t::time < h.apres_midi THEN 'M'
                    WHEN h.t::time >= h.apres_midi AND h.t::time < h.nuit THEN 'A'
                    ELSE 'N' END AS poste
        FROM h
    )
    SELECT c.jour, c.poste::char(1), r.code::char(2), e.id, e.code::char(1)
    FROM c
    CROSS JOIN LATERAL dbo.F_Calendrier(c.jour) k
    JOIN dbo.rotations r
      ON r.calendrier_id = k.id
     AND r.ordre = dbo.F_Ordre_Rotation(c.jour, k.date_reference, k.duree_jours)
    JOIN dbo.equipes e
      ON e.id = CASE c.poste WHEN 'M' THEN r.equipe_matin
                             WHEN 'A' THEN r.equipe_apres_midi
                             ELSE r.equipe_nuit END
$$;

-- Planning of a day: its rotation and the codes of the morning, afternoon, night and
-- resting teams, under the calendar in force that day.
CREATE OR REPLACE FUNCTION dbo.F_Planning_Jour(jour date)
RETURNS SETOF dbo.planning_jour
LANGUAGE sql STABLE
AS $$
    SELECT F_Planning_Jour.jour, r.code::char(2),
           em.code::char(1), ea.code::char(1), en.code::char(1), er.code::char(1), k.id
    FROM dbo.F_Calendrier(F_Planning_Jour.jour) k
    JOIN dbo.rotations r
      ON r.calendrier_id = k.id
     AND r.ordre = dbo.F_Ordre_Rotation(F_Planning_Jour.jour, k.date_reference, k.duree_jours)
    JOIN dbo.equipes em ON em.id = r.equipe_matin
    JOIN dbo.equipes ea ON ea.id = r.equipe_apres_midi
    JOIN dbo.equipes en ON en.id = r.equipe_nuit
    JOIN dbo.equipes er ON er.id = r.equipe_repos
$$;

-- Calculation reference of a product in force on a day (latest effective date on or
-- before it); no row before the product's first reference.
CREATE OR REPLACE FUNCTION dbo.F_Reference(produit_id integer, jour date)
RETURNS SETOF dbo.references_production
LANGUAGE sql STABLE
AS $$
    SELECT r.*
    FROM dbo.references_production r
    WHERE r.produit_id = F_Reference.produit_id
      AND r.date_effet <= F_Reference.jour
    ORDER BY r.date_effet DESC
    LIMIT 1
$$;
GO
