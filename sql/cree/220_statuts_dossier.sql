-- Status of a production file: the row lock and modifiability check that every entry
-- takes first, the status change with its history row, the control list of what is
-- missing or doubtful, and the automatic status update after every entry.

-- Locks the file's row until the caller's transaction ends (entries on one file run one
-- after the other), refuses a missing file (50004) or a locked one (50002), and returns
-- the file's operational date. First step of every entry, after its argument checks.
CREATE OR REPLACE FUNCTION dbo.P_Verrou_Dossier(dossier_id integer)
RETURNS date
LANGUAGE plpgsql
AS $$
DECLARE
    v_date        date;
    v_modifiable  boolean;
    v_libelle     varchar;
BEGIN
    -- The file's row alone is locked (no join: a join would lose the row when a concurrent
    -- status change committed meanwhile); its status is read from the version locked.
    SELECT d.date_operationnelle,
           (SELECT s.modifiable FROM dbo.statuts_dossier s WHERE s.code = d.statut),
           (SELECT s.libelle FROM dbo.statuts_dossier s WHERE s.code = d.statut)
      INTO v_date, v_modifiable, v_libelle
      FROM dbo.dossiers_production d
     WHERE d.id = P_Verrou_Dossier.dossier_id
       FOR NO KEY UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Dossier introuvable.';
    END IF;
    IF NOT v_modifiable THEN
        RAISE EXCEPTION USING ERRCODE = '50002',
            MESSAGE = 'Dossier verrouillé (statut « ' || v_libelle || ' ») : modification impossible.';
    END IF;
    RETURN v_date;
END;
$$;

-- Moves a file to a new status and writes its history row (action, old and new status,
-- session user, comment); a change to the same status does nothing and writes nothing.
CREATE OR REPLACE FUNCTION dbo.P_Changer_Statut(dossier_id integer, nouveau varchar, action varchar,
                                                 commentaire varchar DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_id      integer := P_Changer_Statut.dossier_id;
    v_ancien  varchar;
BEGIN
    SELECT d.statut INTO v_ancien
      FROM dbo.dossiers_production d
     WHERE d.id = v_id
       FOR NO KEY UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Dossier introuvable.';
    END IF;
    IF v_ancien = P_Changer_Statut.nouveau THEN
        RETURN;
    END IF;
    UPDATE dbo.dossiers_production d SET statut = P_Changer_Statut.nouveau WHERE d.id = v_id;
    INSERT INTO dbo.validations (dossier_id, action, ancien_statut, nouveau_statut, utilisateur_id, commentaire)
    VALUES (v_id, P_Changer_Statut.action, v_ancien, P_Changer_Statut.nouveau, dbo.F_User_Id(),
            P_Changer_Statut.commentaire);
END;
$$;

-- Blocking items of a file: a moulding line or a dryer (1 or 2) with nothing recorded.
-- The control list shows them; the status update after every entry only needs them.
-- (four fixed items, each tested by its own look-up: a small plan, run after every entry)
CREATE OR REPLACE FUNCTION dbo.F_Controle_Bloquants(dossier_id integer)
RETURNS TABLE (ordre integer, rubrique text, message text)
LANGUAGE sql STABLE
AS $$
    SELECT x.ordre, x.rubrique, x.message
    FROM (VALUES
        (11, 'Fabrication ligne 1', 'Données de fabrication non enregistrées.',
         NOT EXISTS (SELECT 1 FROM dbo.fabrication f
                      WHERE f.dossier_id = F_Controle_Bloquants.dossier_id AND f.ligne = 1 AND NOT f.annule)),
        (12, 'Fabrication ligne 2', 'Données de fabrication non enregistrées.',
         NOT EXISTS (SELECT 1 FROM dbo.fabrication f
                      WHERE f.dossier_id = F_Controle_Bloquants.dossier_id AND f.ligne = 2 AND NOT f.annule)),
        (21, 'Séchoir 1', 'Données du séchoir non enregistrées.',
         NOT EXISTS (SELECT 1 FROM dbo.sechage s
                      WHERE s.dossier_id = F_Controle_Bloquants.dossier_id AND s.sechoir = 1)),
        (22, 'Séchoir 2', 'Données du séchoir non enregistrées.',
         NOT EXISTS (SELECT 1 FROM dbo.sechage s
                      WHERE s.dossier_id = F_Controle_Bloquants.dossier_id AND s.sechoir = 2))
    ) AS x (ordre, rubrique, message, manque)
    WHERE x.manque
$$;

-- Control list of a file: for line, dryer, unstacking line and kiln 1 then 2, what is
-- missing (BLOQUANT for moulding and drying, AVERTISSEMENT for unstacking and kiln exits)
-- and every anomaly of the computed records; one OK row when there is nothing to report.
CREATE OR REPLACE FUNCTION dbo.F_Controle_Dossier(dossier_id integer)
RETURNS TABLE (ordre integer, rubrique varchar(40), niveau varchar(15), message varchar(400))
LANGUAGE sql STABLE
AS $$
    WITH n (n) AS (VALUES (1), (2)),
    lignes AS (
        SELECT b.ordre, 0 AS rang, b.rubrique, 'BLOQUANT' AS niveau, b.message
        FROM dbo.F_Controle_Bloquants(F_Controle_Dossier.dossier_id) b
        UNION ALL
        SELECT 10 + f.ligne, f.ordre, 'Fabrication ligne ' || f.ligne || ' - ' || p.code, 'AVERTISSEMENT', f.anomalie_mouleuse
        FROM dbo.fabrication f JOIN dbo.produits p ON p.id = f.produit_id
        WHERE f.dossier_id = F_Controle_Dossier.dossier_id AND NOT f.annule AND f.anomalie_mouleuse IS NOT NULL
        UNION ALL
        SELECT 20 + s.sechoir, 1, 'Séchoir ' || s.sechoir || ' - ' || p.code, 'AVERTISSEMENT', s.anomalie_sechoir
        FROM dbo.sechage s JOIN dbo.produits p ON p.id = s.produit_id
        WHERE s.dossier_id = F_Controle_Dossier.dossier_id AND s.anomalie_sechoir IS NOT NULL
        UNION ALL
        SELECT 30 + n.n, 0, 'Dépilage ligne ' || n.n, 'AVERTISSEMENT', 'Aucune saisie : confirmer l''absence de dépilage.'
        FROM n WHERE NOT EXISTS (SELECT 1 FROM dbo.depilage x
                                  WHERE x.dossier_id = F_Controle_Dossier.dossier_id AND x.ligne = n.n)
        UNION ALL
        SELECT 40 + n.n, 0, 'Four ' || n.n, 'AVERTISSEMENT', 'Aucune sortie enregistrée : confirmer l''absence de sortie.'
        FROM n WHERE NOT EXISTS (SELECT 1 FROM dbo.sorties_fours sf
                                  WHERE sf.dossier_id = F_Controle_Dossier.dossier_id AND sf.four = n.n AND NOT sf.annule)
    ), tout AS (
        SELECT * FROM lignes
        UNION ALL
        SELECT 0, 0, 'Dossier', 'OK', 'Dossier complet et cohérent.' WHERE NOT EXISTS (SELECT 1 FROM lignes)
    )
    SELECT t.ordre, t.rubrique::varchar(40), t.niveau::varchar(15), t.message::varchar(400)
    FROM tout t
    ORDER BY t.ordre, t.rang, t.rubrique
$$;

-- Status update after an entry, inside the entry's transaction: DRAFT becomes READY once no
-- blocking item remains, READY falls back to DRAFT when one reappears, and a chief's
-- validation lapses (back to READY or DRAFT). RETURNED and REOPENED stay as they are.
CREATE OR REPLACE FUNCTION dbo.P_MAJ_Statut_Saisie(dossier_id integer)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_id      integer := P_MAJ_Statut_Saisie.dossier_id;
    v_statut  varchar;
    v_complet boolean;
BEGIN
    SELECT d.statut, NOT EXISTS (SELECT 1 FROM dbo.F_Controle_Bloquants(d.id))
      INTO v_statut, v_complet
      FROM dbo.dossiers_production d
     WHERE d.id = v_id;
    IF v_statut NOT IN ('DRAFT', 'READY', 'CHEF_VALIDATED') THEN
        RETURN;
    END IF;

    IF v_statut = 'DRAFT' AND v_complet THEN
        PERFORM dbo.P_Changer_Statut(v_id, 'READY', 'AUTO', 'Toutes les rubriques sont enregistrées');
    ELSIF v_statut = 'READY' AND NOT v_complet THEN
        PERFORM dbo.P_Changer_Statut(v_id, 'DRAFT', 'AUTO', 'Rubrique incomplète');
    ELSIF v_statut = 'CHEF_VALIDATED' THEN
        UPDATE dbo.dossiers_production d
           SET valide_chef_par = NULL, valide_chef_le = NULL
         WHERE d.id = v_id;
        PERFORM dbo.P_Changer_Statut(v_id, CASE WHEN v_complet THEN 'READY' ELSE 'DRAFT' END, 'MODIFICATION',
                                     'Modification après validation du chef de poste : nouvelle validation requise');
    END IF;
END;
$$;
GO
