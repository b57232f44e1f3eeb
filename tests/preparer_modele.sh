#!/usr/bin/env bash
# Template database of the run: installed by the program's own installer, then marked as a
# template, which the server's backup service leaves alone (a database being copied must have
# no other session); waits until the service has left it.
# Usage: preparer_modele.sh ORMIZAN_ADMIN
set -euo pipefail
admin="$1"
"$admin" install --base ORMIZAN_MODELE
proprietaire() { "$admin" psql --proprietaire --base postgres -X -q -v ON_ERROR_STOP=1 "$@"; }
proprietaire -c 'ALTER DATABASE "ORMIZAN_MODELE" IS_TEMPLATE true'
for _ in $(seq 1 100); do
  n=$(proprietaire -tA -c "SELECT count(*) FROM pg_stat_activity WHERE datname = 'ORMIZAN_MODELE'")
  [ "$n" = 0 ] && exit 0
  sleep 0.1
done
echo "La base ORMIZAN_MODELE reste occupée." >&2
exit 1
