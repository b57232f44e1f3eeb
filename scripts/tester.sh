#!/usr/bin/env bash
# Installs what is missing, builds, and runs every automated test (a throwaway
# PostgreSQL cluster is started for the run and removed at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/dependances.sh
scripts/construire.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j 2 "$@"
