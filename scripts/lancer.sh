#!/usr/bin/env bash
# Installs what is missing, builds, makes sure the local default server "." runs,
# then starts QUELTA ORMIZAN on it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/dependances.sh
scripts/construire.sh
build/app/ormizan-admin local start
exec build/app/ormizan "$@"
