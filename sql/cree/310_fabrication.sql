-- Moulding entry: the product segments of a line during a shift (segment 1 at the start of
-- the shift, one more after each die change), their moulding breakage against the
-- reference in force, and their cancellation; the line's dryer is recomputed each time.

-- Seconds from the start of the operational day (the morning shift's start) to a time of
-- day, modulo one day: a night shift running past midnight keeps its order.
CREATE OR REPLACE FUNCTION dbo.F_Secondes_Journee(heure time)
RETURNS integer
LANGUAGE sql STABLE
AS $$
    SELECT ((extract(epoch FROM F_Secondes_Journee.heure)
             - extract(epoch FROM coalesce((SELECT p.heure_debut FROM dbo.postes p WHERE p.code = 'M'), time '06:00'))
             + 86400)::integer) % 86400
$$;

-- True when a time of day falls strictly inside a shift running from debut to fin (across
-- midnight for the night shift); a shift whose end is its start lasts the whole day.
CREATE OR REPLACE FUNCTION dbo.F_Heure_Dans_Poste(heure time, debut time, fin time)
RETURNS boolean
LANGUAGE sql IMMUTABLE
AS $$
    SELECT e.ecart > 0 AND e.ecart < CASE WHEN e.duree = 0 THEN 86400 ELSE e.duree END
    FROM (SELECT ((extract(epoch FROM F_Heure_Dans_Poste.heure) - extract(epoch FROM F_Heure_Dans_Poste.debut)
                   + 86400)::integer) % 86400 AS ecart,
                 ((extract(epoch FROM F_Heure_Dans_Poste.fin) - extract(epoch FROM F_Heure_Dans_Poste.debut)
                   + 86400)::integer) % 86400 AS duree) e
$$;

-- Records (inserts or updates) a moulding segment of a line and returns its row of
-- V_Fabrication (right SAISIE_FABRICATION). ordre NULL adds the next segment after a die
-- change; the die-change time, chronology, previous product and the 8-hour moulding
-- counter are checked; the breakage is computed; the line's dryer and the file's
-- status are updated in the same transaction.
CREATE OR REPLACE FUNCTION dbo.P_Enregistrer_Fabrication(
    dossier_id             integer,
    ligne                  integer,
    produit_id             integer,
    nb_piles               integer,
    compteur_mouleuse_sec  integer,
    nb_claies_chargees     integer,
    compteur_coupeur       integer,
    compteur_butee         integer,
    observation            varchar DEFAULT NULL,
    ordre                  integer DEFAULT 1,
    heure_changement       time DEFAULT NULL)
RETURNS SETOF dbo.V_Fabrication
LANGUAGE plpgsql
AS $$
DECLARE
    v_dossier   integer := P_Enregistrer_Fabrication.dossier_id;
    v_ligne     integer := P_Enregistrer_Fabrication.ligne;
    v_produit   integer := P_Enregistrer_Fabrication.produit_id;
    v_piles     integer;
    v_compteur  integer;
    v_claies    integer;
    v_coupes    integer;
    v_butee     integer;
    v_obs       text;
    v_ordre     integer;
    v_heure     time;
    v_date      date;
    v_precedent integer;
    v_suivant   integer;
    v_ref       dbo.references_production;
    v_theo      integer;
    v_charge    integer;
    v_taux      numeric(7,3);
    v_anomalie  varchar(300);
    v_autres    bigint;
    v_id        integer;
    v_annule    boolean;
    v_produit_actuel integer;
    v_debut     time;
    v_fin       time;
BEGIN
    PERFORM dbo.P_Exiger_Droit('SAISIE_FABRICATION');
    -- What the ids name: the file (locked for the rest of the transaction), line, product.
    v_date := dbo.P_Verrou_Dossier(v_dossier);
    PERFORM dbo.P_Exiger_Equipement('LIGNE', v_ligne, 'Ligne');
    PERFORM dbo.P_Exiger_Produit(v_produit, false);
    -- The values typed.
    v_piles := dbo.F_Entier_Borne(P_Enregistrer_Fabrication.nb_piles, 'NB_PILES');
    v_compteur := dbo.F_Entier_Borne(P_Enregistrer_Fabrication.compteur_mouleuse_sec, 'COMPTEUR_MOULEUSE');
    v_claies := dbo.F_Entier_Borne(P_Enregistrer_Fabrication.nb_claies_chargees, 'CLAIES_CHARGEES');
    v_coupes := dbo.F_Entier_Borne(P_Enregistrer_Fabrication.compteur_coupeur, 'COMPTEUR_COUPEUR');
    v_butee := dbo.F_Entier_Borne(P_Enregistrer_Fabrication.compteur_butee, 'COMPTEUR_BUTEE');
    v_ordre := dbo.F_Entier_Borne(P_Enregistrer_Fabrication.ordre, 'ORDRE_SEGMENT', false);
    v_heure := dbo.F_Heure_Valide(P_Enregistrer_Fabrication.heure_changement, 'Heure du changement');
    v_obs := dbo.F_Texte_Saisi(P_Enregistrer_Fabrication.observation, 'OBSERVATION');

    -- A new segment after a die change takes the next number of the line, cancelled
    -- segments included (a number is never reused). The file lock serialises this read.
    IF v_ordre IS NULL THEN
        SELECT coalesce(max(f.ordre), 0) + 1 INTO v_ordre
          FROM dbo.fabrication f
         WHERE f.dossier_id = v_dossier AND f.ligne = v_ligne;
        PERFORM dbo.F_Entier_Borne(v_ordre, 'ORDRE_SEGMENT');
    END IF;

    IF v_ordre > 1 THEN
        IF v_heure IS NULL THEN
            RAISE EXCEPTION USING ERRCODE = '50004',
                MESSAGE = 'Changement de filière : l''heure du changement est obligatoire.';
        END IF;
        SELECT f.produit_id INTO v_precedent
          FROM dbo.fabrication f
         WHERE f.dossier_id = v_dossier AND f.ligne = v_ligne AND f.ordre < v_ordre AND NOT f.annule
         ORDER BY f.ordre DESC
         LIMIT 1;
        IF NOT FOUND THEN
            RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Enregistrez d''abord le produit de début de poste.';
        END IF;
        IF v_precedent = v_produit THEN
            RAISE EXCEPTION USING ERRCODE = '50004',
                MESSAGE = 'Changement de filière : le nouveau produit doit être différent du produit précédent.';
        END IF;
        -- A die change happens during the file's own shift (its start is segment 1's).
        SELECT p.heure_debut, p.heure_fin INTO v_debut, v_fin
          FROM dbo.dossiers_production d JOIN dbo.postes p ON p.id = d.poste_id
         WHERE d.id = v_dossier;
        IF NOT dbo.F_Heure_Dans_Poste(v_heure, v_debut, v_fin) THEN
            RAISE EXCEPTION USING ERRCODE = '50004',
                MESSAGE = format('Le champ « Heure du changement » doit être compris dans le poste du dossier (après %s et avant %s).',
                                 to_char(v_debut, 'HH24:MI'), to_char(v_fin, 'HH24:MI'));
        END IF;
        -- Times of change strictly increase with the segment number.
        IF EXISTS (SELECT 1 FROM dbo.fabrication f
                    WHERE f.dossier_id = v_dossier AND f.ligne = v_ligne AND NOT f.annule
                      AND f.ordre > 1 AND f.ordre <> v_ordre
                      AND ((f.ordre < v_ordre AND dbo.F_Secondes_Journee(f.heure_changement) >= dbo.F_Secondes_Journee(v_heure))
                        OR (f.ordre > v_ordre AND dbo.F_Secondes_Journee(f.heure_changement) <= dbo.F_Secondes_Journee(v_heure)))) THEN
            RAISE EXCEPTION USING ERRCODE = '50004',
                MESSAGE = 'L''heure du changement doit respecter la chronologie des changements de produit.';
        END IF;
    ELSE
        v_heure := NULL;
    END IF;
    -- The product also differs from the next segment's in force (a die change changes the
    -- product, whichever segment is corrected, the first one included).
    SELECT f.produit_id INTO v_suivant
      FROM dbo.fabrication f
     WHERE f.dossier_id = v_dossier AND f.ligne = v_ligne AND f.ordre > v_ordre AND NOT f.annule
     ORDER BY f.ordre
     LIMIT 1;
    IF v_suivant = v_produit THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = 'Changement de filière : le produit doit être différent de celui du produit suivant de la ligne.';
    END IF;

    -- The line's other segments in force, and the segment itself when it exists (read under
    -- the file's lock, so nothing changes them before the write).
    SELECT coalesce(sum(f.compteur_mouleuse_sec::bigint) FILTER (WHERE f.ordre <> v_ordre AND NOT f.annule), 0),
           max(f.id) FILTER (WHERE f.ordre = v_ordre),
           bool_or(f.annule) FILTER (WHERE f.ordre = v_ordre),
           max(f.produit_id) FILTER (WHERE f.ordre = v_ordre)
      INTO v_autres, v_id, v_annule, v_produit_actuel
      FROM dbo.fabrication f
     WHERE f.dossier_id = v_dossier AND f.ligne = v_ligne;
    -- A new segment, or a segment given another product, needs a product still active.
    IF v_produit IS DISTINCT FROM v_produit_actuel THEN
        PERFORM dbo.P_Exiger_Produit(v_produit);
    END IF;
    -- A new segment needs its line in service.
    IF v_id IS NULL THEN
        PERFORM dbo.P_Exiger_Equipement('LIGNE', v_ligne, 'Ligne', true);
    END IF;

    -- The moulding counter restarts at every shift: the line's segments share 8 hours.
    IF v_autres + v_compteur > (dbo.F_Limite('COMPTEUR_MOULEUSE')).maximum THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = format('Compteur de moulage incohérent : le total du poste dépasse la durée d''un poste (%s s).',
                             dbo.F_Nombre_Texte((dbo.F_Limite('COMPTEUR_MOULEUSE')).maximum));
    END IF;

    v_ref := dbo.F_Reference_Exigee(v_produit, v_date);
    v_theo := v_coupes * v_ref.pieces_par_coupe;
    v_charge := v_claies * v_ref.pieces_par_claie;
    IF v_theo = 0 THEN
        v_anomalie := 'Nombre de coupes nul : Non calculable.';
    ELSIF v_charge > v_theo THEN
        v_anomalie := 'Anomalie : quantité chargée (' || v_charge || ') supérieure à la quantité théorique ('
                      || v_theo || '). Vérifier les coupes et les claies chargées.';
    ELSE
        v_taux := round((v_theo - v_charge) * 100.0 / v_theo, 3);
    END IF;

    IF v_annule THEN
        RAISE EXCEPTION USING ERRCODE = '50004',
            MESSAGE = 'Ce produit a été annulé : ajoutez un nouveau changement de filière.';
    END IF;
    IF v_id IS NOT NULL THEN
        UPDATE dbo.fabrication f
           SET produit_id = v_produit,
               heure_changement = v_heure,
               nb_piles = v_piles,
               compteur_mouleuse_sec = v_compteur,
               nb_claies_chargees = v_claies,
               compteur_coupeur = v_coupes,
               compteur_butee = v_butee,
               reference_id = v_ref.id,
               ref_pieces_par_coupe = v_ref.pieces_par_coupe,
               ref_pieces_par_claie = v_ref.pieces_par_claie,
               q_theorique = v_theo,
               q_chargee = v_charge,
               casse_mouleuse_pct = v_taux,
               anomalie_mouleuse = v_anomalie,
               observation = v_obs,
               modifie_par = dbo.F_User_Id(),
               modifie_le = dbo.F_Maintenant()
         WHERE f.id = v_id;
    ELSE
        INSERT INTO dbo.fabrication AS f (dossier_id, ligne, ordre, heure_changement, produit_id, nb_piles,
                compteur_mouleuse_sec, nb_claies_chargees, compteur_coupeur, compteur_butee, reference_id,
                ref_pieces_par_coupe, ref_pieces_par_claie, q_theorique, q_chargee, casse_mouleuse_pct,
                anomalie_mouleuse, observation, saisi_par, saisi_le)
        VALUES (v_dossier, v_ligne, v_ordre, v_heure, v_produit, v_piles, v_compteur, v_claies, v_coupes, v_butee,
                v_ref.id, v_ref.pieces_par_coupe, v_ref.pieces_par_claie, v_theo, v_charge, v_taux, v_anomalie,
                v_obs, dbo.F_User_Id(), dbo.F_Maintenant())
        RETURNING f.id INTO v_id;
    END IF;

    PERFORM dbo.P_Calculer_Sechoir(v_dossier, v_ligne);
    PERFORM dbo.P_MAJ_Statut_Saisie(v_dossier);
    RETURN QUERY SELECT * FROM dbo.V_Fabrication v WHERE v.id = v_id;
END;
$$;

-- Cancels a moulding segment with a reason of 3 characters at least (right
-- SAISIE_FABRICATION); the start-of-shift segment only once no later segment of the line
-- is in force. The line's dryer and the file's status are updated.
CREATE OR REPLACE FUNCTION dbo.P_Annuler_Fabrication(id integer, motif varchar)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_id      integer := P_Annuler_Fabrication.id;
    v_motif   text;
    v_dossier integer;
    v_ligne   integer;
    v_passe   integer;
BEGIN
    PERFORM dbo.P_Exiger_Droit('SAISIE_FABRICATION');
    -- Checked before locking the file (so a cancelled or missing segment is reported
    -- first), and again under the lock, where nothing can change any more.
    FOR v_passe IN 1..2 LOOP
        IF v_passe = 2 THEN
            PERFORM dbo.P_Verrou_Dossier(v_dossier);
        END IF;
        SELECT f.dossier_id, f.ligne INTO v_dossier, v_ligne
          FROM dbo.fabrication f
         WHERE f.id = v_id AND NOT f.annule;
        IF NOT FOUND THEN
            RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Enregistrement introuvable ou déjà annulé.';
        END IF;
        IF EXISTS (SELECT 1 FROM dbo.fabrication f, dbo.fabrication g
                    WHERE f.id = v_id AND f.ordre = 1
                      AND g.dossier_id = f.dossier_id AND g.ligne = f.ligne AND g.ordre > 1 AND NOT g.annule) THEN
            RAISE EXCEPTION USING ERRCODE = '50004',
                MESSAGE = 'Annulez d''abord les changements de filière qui suivent le produit de début de poste.';
        END IF;
    END LOOP;
    v_motif := dbo.F_Texte_Saisi(P_Annuler_Fabrication.motif, 'MOTIF_ANNULATION');

    UPDATE dbo.fabrication f
       SET annule = true,
           motif_annulation = v_motif,
           modifie_par = dbo.F_User_Id(),
           modifie_le = dbo.F_Maintenant()
     WHERE f.id = v_id;
    PERFORM dbo.P_Calculer_Sechoir(v_dossier, v_ligne);
    PERFORM dbo.P_MAJ_Statut_Saisie(v_dossier);
END;
$$;
GO
