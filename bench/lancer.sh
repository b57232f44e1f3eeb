#!/usr/bin/env bash
# Runs every benchmark against a throwaway local server and prints their ratios.
# Usage: bench/lancer.sh [build folder]
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$racine/build}"
export ORMIZAN_LOCAL_DIR="$(mktemp -d /tmp/ormizan-bench-XXXXXX)"
chmod 755 "$ORMIZAN_LOCAL_DIR"
trap '"$build/app/ormizan-admin" local stop --supprimer >/dev/null 2>&1 || true' EXIT
# A durable server, as a plant's: several ratios are taken against a bare INSERT+COMMIT,
# which means nothing when a commit does not reach the disk.
"$build/app/ormizan-admin" local start >/dev/null
for b in "$build"/bench/*/bench_*; do
  # Programs only: the build also leaves folders named bench_*_autogen here.
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done
