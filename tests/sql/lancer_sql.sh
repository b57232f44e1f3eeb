#!/usr/bin/env bash
# Runs one self-checking SQL test file on a fresh copy of the run's template
# database, acting as the databases' owner role (the suites set their data up with
# direct writes; what the software's login may do is checked apart), then drops the copy.
# Usage: lancer_sql.sh ORMIZAN_ADMIN FILE.sql
set -euo pipefail
admin="$1"
fichier="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
base="ORMIZAN_SQL_$(basename "$fichier" .sql)"
cd "$(dirname "$fichier")"
proprietaire() { "$admin" psql --proprietaire -X -q "$@"; }
proprietaire --base postgres -c "DROP DATABASE IF EXISTS \"$base\" WITH (FORCE)" \
  -c "CREATE DATABASE \"$base\" TEMPLATE \"ORMIZAN_MODELE\"" >/dev/null
code=0
proprietaire --base "$base" -v ON_ERROR_STOP=1 -f "$fichier" || code=$?
# Whatever the suite wrote: every readable text stored (by the audit triggers, or completed
# afterwards; a line a suite wrote by hand without one is left out) is the one read
# back from the line's two JSON objects, and every file's stored breakage rates are
# those F_Taux_Casse gives.
if [ $code -eq 0 ]; then
  proprietaire --base "$base" -v ON_ERROR_STOP=1 -c "DO \$\$
    DECLARE r record;
    BEGIN
      FOR r IN SELECT j.id, j.table_nom, j.modifications,
                      coalesce(dbo.F_Audit_Lisible(j.anciennes_valeurs, j.nouvelles_valeurs),
                               'Recalcul automatique (aucune valeur saisie modifiée)') AS attendu
                 FROM dbo.journal_audit j
                WHERE j.action IN ('INSERT', 'UPDATE', 'DELETE') AND j.modifications IS NOT NULL ORDER BY j.id LOOP
        IF r.modifications IS DISTINCT FROM r.attendu THEN
          RAISE EXCEPTION 'journal % (%) : « % » au lieu de « % »', r.id, r.table_nom, r.modifications, r.attendu;
        END IF;
      END LOOP;
      -- The files' stored breakage rates are those of the one rule.
      FOR r IN SELECT t.dossier_id FROM dbo.dossiers_totaux t
                WHERE (t.casse_mouleuse_l1, t.casse_mouleuse_l2, t.casse_sechoir_1, t.casse_sechoir_2)
                      IS DISTINCT FROM (dbo.F_Taux_Casse(t.pertes_mouleuse_l1, t.base_mouleuse_l1),
                                        dbo.F_Taux_Casse(t.pertes_mouleuse_l2, t.base_mouleuse_l2),
                                        dbo.F_Taux_Casse(t.pertes_sechoir_1, t.base_sechoir_1),
                                        dbo.F_Taux_Casse(t.pertes_sechoir_2, t.base_sechoir_2)) LOOP
        RAISE EXCEPTION 'taux de casse enregistrés du dossier % différents de F_Taux_Casse', r.dossier_id;
      END LOOP;
    END \$\$" >/dev/null || code=$?
fi
proprietaire --base postgres -c "DROP DATABASE IF EXISTS \"$base\" WITH (FORCE)" >/dev/null || true
exit $code
