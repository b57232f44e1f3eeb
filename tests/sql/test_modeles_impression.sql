-- Report templates: the right that allows changing them, reading and saving a template
-- and the journal rows of each change, on a freshly installed database (administrator
-- password "admin").
--   psql -X -v ON_ERROR_STOP=1 -d <database> -f test_modeles_impression.sql
\set ON_ERROR_STOP 1
\ir outils/assertions.sql
\ir outils/production.sql
SELECT essai.comptes_production();

-- The right exists once, granted to the administrator and management only.
SELECT essai.egal((SELECT concat_ws('|', libelle, module, ordre) FROM dbo.droits WHERE code = 'MODELES_IMPRESSION'),
                  'Modification des modèles d''impression (rapports)|Administration|46', 'droit des modèles');
SELECT essai.egal((SELECT string_agg(role_id::text, ',' ORDER BY role_id) FROM dbo.role_droits WHERE droit_code = 'MODELES_IMPRESSION'),
                  '1,4', 'rôles qui modifient les modèles');

-- Without session nothing is read; without the right nothing is saved, but templates are read.
SELECT dbo.P_Deconnexion();
SELECT essai.erreur($$SELECT * FROM dbo.P_Modele_Lire('RAPPORT_PRODUCTION_M')$$, '50001', 'Session non authentifiée.', 'lecture sans session');
SELECT essai.erreur($$SELECT dbo.P_Modele_Enregistrer('RAPPORT_PRODUCTION_M', 'Production', 'x')$$, '50001',
                    'Session non authentifiée : veuillez vous reconnecter.', 'enregistrement sans session');
SELECT essai.en('chef');
SELECT essai.erreur($$SELECT dbo.P_Modele_Enregistrer('RAPPORT_PRODUCTION_M', 'Production', 'x')$$, '50001',
                    'Accès refusé : le droit « Modification des modèles d''impression (rapports) » est requis.', 'enregistrement sans le droit');
SELECT essai.verifier(NOT EXISTS (SELECT 1 FROM dbo.P_Modele_Lire('RAPPORT_PRODUCTION_M')), 'aucun modèle : le modèle standard s''applique');
SELECT essai.verifier(NOT EXISTS (SELECT 1 FROM dbo.modeles_impression), 'rien enregistré');

-- Saving a template, then putting the standard layout back: each save is journalled.
SELECT essai.en('dir');
DO $$
DECLARE
    r record;
BEGIN
    PERFORM dbo.P_Modele_Enregistrer('RAPPORT_PRODUCTION_M', 'Production mensuelle', '<modele>mois</modele>');
    SELECT * INTO r FROM dbo.P_Modele_Lire('rapport_production_m');
    PERFORM essai.egal(concat_ws('|', r.code, r.libelle, r.contenu, r.modifie_le IS NOT NULL),
                       'RAPPORT_PRODUCTION_M|Production mensuelle|<modele>mois</modele>|t', 'modèle lu, code sans égard à la casse');
    PERFORM essai.egal((SELECT modifie_par::text FROM dbo.modeles_impression), essai.id('dir')::text, 'enregistré par');

    PERFORM dbo.P_Modele_Enregistrer('RAPPORT_PRODUCTION_M', 'Production par mois', NULL);
    SELECT * INTO r FROM dbo.P_Modele_Lire('RAPPORT_PRODUCTION_M');
    PERFORM essai.egal(concat_ws('|', r.libelle, coalesce(r.contenu, '(standard)')), 'Production par mois|(standard)',
                       'modèle d''origine remis');
    PERFORM essai.egal((SELECT count(*) FROM dbo.modeles_impression)::text, '1', 'une ligne par code');

    PERFORM essai.egal((SELECT string_agg(concat_ws('|', j.utilisateur_id = essai.id('dir'), j.table_nom, j.enregistrement_id,
                                                    j.action, j.nouvelles_valeurs, coalesce(j.anciennes_valeurs, '-')), '; ' ORDER BY j.id)
                          FROM dbo.journal_audit j WHERE j.table_nom = 'modeles_impression'),
                       't|modeles_impression|RAPPORT_PRODUCTION_M|MODELE_MODIFIE|Production mensuelle|-; '
                       't|modeles_impression|RAPPORT_PRODUCTION_M|MODELE_ORIGINE|Production par mois|-', 'journal des modèles');
    PERFORM essai.egal((SELECT string_agg(concat_ws('|', rubrique, action_libelle, modifications), '; ' ORDER BY id)
                          FROM dbo.V_Journal_Audit WHERE table_nom = 'modeles_impression'),
                       'Modèle d''impression|Modèle modifié|Production mensuelle; Modèle d''impression|Modèle d''origine remis|Production par mois',
                       'journal lisible des modèles');
END $$;
SELECT essai.en('chef');
SELECT essai.egal((SELECT libelle FROM dbo.P_Modele_Lire('RAPPORT_PRODUCTION_M')), 'Production par mois', 'lecture sans le droit');
