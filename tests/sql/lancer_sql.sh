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
proprietaire --base postgres -c "DROP DATABASE IF EXISTS \"$base\" WITH (FORCE)" >/dev/null || true
exit $code
