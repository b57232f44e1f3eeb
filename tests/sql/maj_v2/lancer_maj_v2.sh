#!/usr/bin/env bash
# Upgrade of a real version-1 database by the program's own upgrade (backup first,
# version-2 script, migrations, object section), then checks of the result, and a
# comparison of its tables with a freshly installed database (the run's template).
# Usage: lancer_maj_v2.sh ORMIZAN_ADMIN SCENARIO
set -euo pipefail
admin="$1"
scenario="$2"
ici="$(cd "$(dirname "$0")" && pwd)"
base="ORMIZAN_MAJ_V1_$scenario"
cd "$ici"
psql_admin() { "$admin" psql -X -q -v ON_ERROR_STOP=1 "$@"; }
psql_proprietaire() { "$admin" psql --proprietaire -X -q -v ON_ERROR_STOP=1 "$@"; }
nettoyer() { psql_proprietaire --base postgres -c "DROP DATABASE IF EXISTS \"$base\" WITH (FORCE)" >/dev/null 2>&1 || true; }
trap nettoyer EXIT
nettoyer
# The database is created by the owner role (the software's login creates none) and left
# open to the login, which then builds the old schema as it did in the field.
psql_proprietaire --base postgres -c "CREATE DATABASE \"$base\" TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C.UTF-8'" >/dev/null
psql_proprietaire --base postgres -c "GRANT CREATE, TEMPORARY ON DATABASE \"$base\" TO \"$(psql_admin --base postgres -tA -c 'SELECT current_user')\"" >/dev/null
psql_admin --base "$base" -v "scenario=$scenario" -f base_v1.sql
"$admin" upgrade --base "$base"
psql_proprietaire --base "$base" -f test_maj_v2.sql
diff -u <(psql_admin --base ORMIZAN_MODELE -A -t -f ../outils/description_base.sql) \
        <(psql_admin --base "$base" -A -t -f ../outils/description_base.sql)
echo "Mise à jour de la version 1 ($scenario) : conforme à une base neuve."
