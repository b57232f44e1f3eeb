#!/usr/bin/env bash
# Runs every benchmark against a throwaway local server and prints their ratios.
# Usage: bench/lancer.sh [build folder]
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$racine/build}"
export ORMIZAN_LOCAL_DIR="$(mktemp -d /tmp/ormizan-bench-XXXXXX)"
chmod 755 "$ORMIZAN_LOCAL_DIR"
trap '"$build/app/ormizan-admin" local stop --supprimer >/dev/null 2>&1 || true' EXIT
"$build/app/ormizan-admin" local start --rapide >/dev/null
for b in "$build"/bench/*/bench_*; do
  # Programs only: the build also leaves folders named bench_*_autogen here.
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done
