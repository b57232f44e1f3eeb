#!/bin/bash
# Runs server-script tests, each in a database of its own created for it.
#
#   executer.sh [options] CREE_ORMIZAN TEST...
#
# TEST: a .sql file run with "psql -X -v ON_ERROR_STOP=1 -f", or a .c file compiled
# against libpq and run with the database's connection string. Without options the
# database is freshly installed from CREE_ORMIZAN (admin password "admin").
#
# Options:
#   --maj-v2 MAJ_V2_ORMIZAN  build a version-1 database (maj_v2/base_v1.sql), upgrade it
#                            as the client does (MAJ_V2_ORMIZAN, then the object section of
#                            CREE_ORMIZAN, then VERSION_BASE = 6) and run the test on it; then
#                            check that the upgraded tables match a new database's and that
#                            a second run of MAJ_V2_ORMIZAN is refused.
#   --scenario NOM           psql variable "scenario" given to base_v1.sql
#   --rejouer                run the object section once more after the installation
#   --garder                 keep the databases
#
# Connection: the usual PGHOST / PGPORT / PGUSER (the owner role, not a superuser).
# ORMIZAN_TEXTE_HACHAGE: the fixed hash text (default: the deployment default).
set -euo pipefail

ICI=$(cd "$(dirname "$0")" && pwd)
RACINE=$(cd "$ICI/../.." && pwd)
MAJ=""; SCENARIO=""; REJOUER=0; GARDER=0
while [ $# -gt 0 ]; do
  case "$1" in
    --maj-v2) MAJ=$2; shift 2 ;;
    --scenario) SCENARIO=$2; shift 2 ;;
    --rejouer) REJOUER=1; shift ;;
    --garder) GARDER=1; shift ;;
    *) break ;;
  esac
done
[ $# -ge 2 ] || { sed -n '2,25p' "$0"; exit 2; }
CREE=$1; shift

if [ -z "${ORMIZAN_TEXTE_HACHAGE:-}" ]; then
  ORMIZAN_TEXTE_HACHAGE=$(sed -n 's/^TexteHachage=//p' "$RACINE/resources/deploiement.ini" | tr -d '\r')
fi
export ORMIZAN_TEXTE_HACHAGE

OUTILS=${TMPDIR:-/tmp}/ormizan-sql-outils-$(id -u)
mkdir -p "$OUTILS"
compiler() {  # source -> executable path
  local exe="$OUTILS/$(basename "$1" .c)"
  if [ ! -x "$exe" ] || [ "$1" -nt "$exe" ]; then
    gcc -O1 -Wall -o "$exe" "$1" -I"$(pg_config --includedir)" -lpq
  fi
  echo "$exe"
}
SCRIPT=$(compiler "$ICI/outils/script_ormizan.c")
PSQL=(psql -X -q -v ON_ERROR_STOP=1)

BASES=()
nettoyer() {
  if [ "$GARDER" = 0 ]; then
    for b in "${BASES[@]}"; do "${PSQL[@]}" -d postgres -c "DROP DATABASE IF EXISTS \"$b\"" >/dev/null 2>&1 || true; done
  fi
}
trap nettoyer EXIT

nouvelle_base() {  # name
  BASES+=("$1")
  "${PSQL[@]}" -d postgres -c "DROP DATABASE IF EXISTS \"$1\"" >/dev/null 2>&1
  "${PSQL[@]}" -d postgres -c "CREATE DATABASE \"$1\" TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C.UTF-8'"
}
installer() {  # database
  ORMIZAN_MDP_ADMIN=admin "$SCRIPT" "dbname=$1" "$CREE" \
    && { [ "$REJOUER" = 0 ] || "$SCRIPT" "dbname=$1" "$CREE" "-- @@DEBUT_OBJETS" "-- @@FIN_OBJETS"; }
}
mettre_a_jour() {  # database: the client's upgrade of a version-1 database
  "$SCRIPT" "dbname=$1" "$MAJ" \
    && "$SCRIPT" "dbname=$1" "$CREE" "-- @@DEBUT_OBJETS" "-- @@FIN_OBJETS" \
    && "${PSQL[@]}" -d "$1" -c "UPDATE dbo.parametres SET valeur = '6' WHERE cle = 'VERSION_BASE'"
}
lancer() {  # test, database
  case "$1" in
    *.c) "$(compiler "$1")" "dbname=$2" ;;
    *) "${PSQL[@]}" -d "$2" -f "$1" ;;
  esac
}

echecs=0
for TEST in "$@"; do
  BASE="ormizan_essai_$(basename "$TEST" | tr -c 'a-zA-Z0-9_\n' '_')_$$"
  nouvelle_base "$BASE"
  if [ -n "$MAJ" ]; then
    VARS=(); [ -n "$SCENARIO" ] && VARS=(-v "scenario=$SCENARIO")
    "${PSQL[@]}" -d "$BASE" "${VARS[@]}" -f "$ICI/maj_v2/base_v1.sql"
    etape="mise à jour"; mettre_a_jour "$BASE" && etape="test" && lancer "$TEST" "$BASE" \
      && etape="comparaison avec une base neuve" && {
        nouvelle_base "${BASE}_neuve"; installer "${BASE}_neuve" >/dev/null
        diff -u <("${PSQL[@]}" -A -t -d "${BASE}_neuve" -f "$ICI/maj_v2/description_tables.sql") \
                <("${PSQL[@]}" -A -t -d "$BASE" -f "$ICI/maj_v2/description_tables.sql"); } \
      && etape="second passage de la mise à jour" && {
        if sortie=$("$SCRIPT" "dbname=$BASE" "$MAJ" 2>&1); then false
        else grep -q '\[50000\] : .*Base déjà en version 2\.' <<<"$sortie"; fi; } \
      && etape="" || true
  else
    etape="installation"; installer "$BASE" && etape="test" && lancer "$TEST" "$BASE" && etape="" || true
  fi
  if [ -z "$etape" ]; then echo "RÉUSSI  $TEST${SCENARIO:+ ($SCENARIO)}"
  else echo "ÉCHEC   $TEST${SCENARIO:+ ($SCENARIO)} : $etape"; echecs=$((echecs + 1)); fi
done
exit $echecs
