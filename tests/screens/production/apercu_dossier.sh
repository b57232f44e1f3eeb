#!/usr/bin/env bash
# Writes the review pictures of the production file screen (every tab of a filled file at
# 1366x768 and 1920x1080) into the folder given (default /tmp/apercu_dossier), against a
# throwaway local server, under Xvfb. Usage: apercu_dossier.sh [folder] [build folder]
set -euo pipefail
racine="$(cd "$(dirname "$0")/../../.." && pwd)"
sortie="${1:-/tmp/apercu_dossier}"
build="${2:-$racine/build}"
export ORMIZAN_LOCAL_DIR="$(mktemp -d /tmp/ormizan-apercu-XXXXXX)"
chmod 755 "$ORMIZAN_LOCAL_DIR"
trap '"$build/app/ormizan-admin" local stop --supprimer >/dev/null 2>&1 || true' EXIT
"$build/app/ormizan-admin" local start --rapide >/dev/null
xvfb-run -a -s '-screen 0 1920x1080x24' "$build/tests/screens/production/apercu_dossier" "$sortie"
