#!/usr/bin/env bash
# Installs what is missing, builds, makes sure the local default server "." runs,
# then starts QUELTA ORMIZAN on it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/dependances.sh
# Only what starting needs: the program and its administration tool (the tests and the
# benchmarks are built by scripts/tester.sh).
scripts/construire.sh ormizan ormizan-admin
build/app/ormizan-admin local start
# The production database "ORMIZAN", installed on first use.
build/app/ormizan-admin install --base ORMIZAN --si-absente
# Next to it, a demonstration database with a year of history, filled once while it is
# still empty (a few minutes on the first start); a failure there does not stop the program.
build/app/ormizan-admin install --base ORMIZAN_DEMO --si-absente
build/app/ormizan-admin demo --base ORMIZAN_DEMO --si-vide \
  || echo "Base de démonstration ORMIZAN_DEMO incomplète : relancez « build/app/ormizan-admin demo --base ORMIZAN_DEMO --remplacer »." >&2
exec build/app/ormizan "$@"
