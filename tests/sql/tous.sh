#!/bin/bash
# Assembles the two server scripts from sql/cree and sql/maj_v2 (sections in file-name
# order, as the build does) and runs every server-script test through executer.sh.
# Connection: PGHOST / PGPORT / PGUSER of a cluster where that role may create databases.
set -uo pipefail
ICI=$(cd "$(dirname "$0")" && pwd)
RACINE=$(cd "$ICI/../.." && pwd)
TRAVAIL=$(mktemp -d)
trap 'rm -rf "$TRAVAIL"' EXIT
assembler() {  # folder -> file
  for f in $(ls "$1"/*.sql | LC_ALL=C sort); do cat "$f"; echo; done > "$2"
}
assembler "$RACINE/sql/cree" "$TRAVAIL/CREE_ORMIZAN"
assembler "$RACINE/sql/maj_v2" "$TRAVAIL/MAJ_V2_ORMIZAN"

echecs=0
"$ICI/executer.sh" "$TRAVAIL/CREE_ORMIZAN" "$ICI"/test_*.sql "$ICI/connexion_libpq.c" || echecs=$((echecs + $?))
"$ICI/executer.sh" --rejouer "$TRAVAIL/CREE_ORMIZAN" "$ICI/test_securite.sql" || echecs=$((echecs + $?))
for scenario in parametres_v1 sans_parametres; do
  "$ICI/executer.sh" --maj-v2 "$TRAVAIL/MAJ_V2_ORMIZAN" --scenario $scenario "$TRAVAIL/CREE_ORMIZAN" \
    "$ICI/maj_v2/test_maj_v2.sql" || echecs=$((echecs + $?))
done
echo "$echecs échec(s)"
exit $echecs
