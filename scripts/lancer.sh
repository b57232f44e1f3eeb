#!/usr/bin/env bash
# Installs what is missing, builds, makes sure the local default server "." runs,
# then starts QUELTA ORMIZAN on it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/dependances.sh
scripts/construire.sh
build/app/ormizan-admin local start
# The production database "ORMIZAN", installed on first use.
build/app/ormizan-admin install --base ORMIZAN --si-absente
exec build/app/ormizan "$@"
