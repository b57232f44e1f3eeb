#!/usr/bin/env bash
# Runs one self-checking SQL test file on a fresh copy of the run's template
# database, as the software's SQL login, then drops the copy.
# Usage: lancer_sql.sh ORMIZAN_ADMIN FILE.sql
set -euo pipefail
admin="$1"
fichier="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
base="ORMIZAN_SQL_$(basename "$fichier" .sql)"
cd "$(dirname "$fichier")"
"$admin" psql --base postgres -X -q -c "DROP DATABASE IF EXISTS \"$base\" WITH (FORCE)" \
  -c "CREATE DATABASE \"$base\" TEMPLATE \"ORMIZAN_MODELE\"" >/dev/null
code=0
"$admin" psql --base "$base" -X -q -v ON_ERROR_STOP=1 -f "$fichier" || code=$?
"$admin" psql --base postgres -X -q -c "DROP DATABASE IF EXISTS \"$base\" WITH (FORCE)" >/dev/null || true
exit $code
