#!/usr/bin/env bash
# Pictures of the administration screens for review: starts a throwaway local server,
# runs apercu_admin under Xvfb and leaves the PNG files in the folder given (default
# /tmp/apercu_admin). Usage: tests/screens/admin/apercu_admin.sh [folder] [build folder]
set -euo pipefail
racine="$(cd "$(dirname "$0")/../../.." && pwd)"
sortie="${1:-/tmp/apercu_admin}"
build="${2:-$racine/build}"
mkdir -p "$sortie"
export ORMIZAN_LOCAL_DIR="$(mktemp -d /tmp/ormizan-apercu-XXXXXX)"
chmod 755 "$ORMIZAN_LOCAL_DIR"
trap '"$build/app/ormizan-admin" local stop --supprimer >/dev/null 2>&1 || true' EXIT
"$build/app/ormizan-admin" local start --rapide >/dev/null
xvfb-run -a -s '-screen 0 1920x1080x24' "$build/tests/screens/admin/apercu_admin" "$sortie"
ls "$sortie"
