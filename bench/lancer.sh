#!/usr/bin/env bash
# Runs every benchmark against a throwaway local server and prints their ratios.
# Usage: bench/lancer.sh [build folder]
set -uo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$racine/build}"
admin="$build/app/ormizan-admin"
export ORMIZAN_LOCAL_DIR="$(mktemp -d /tmp/ormizan-bench-XXXXXX)"
chmod 755 "$ORMIZAN_LOCAL_DIR"
trap '"$admin" local stop --supprimer >/dev/null 2>&1 || true' EXIT
echecs=()

# Runs the benchmark programs given (the build also leaves folders named bench_*_autogen).
lancer() {
  for b in "$@"; do
    [ -f "$b" ] && [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b" || echecs+=("$(basename "$b")")
  done
}

# Screens, files and tools: a server without disk flushes keeps their runs short.
"$admin" local start --rapide >/dev/null || exit 1
lancer $(ls "$build"/bench/*/bench_* -d | grep -v "/bench/sql/")
# Live refresh with both cores busy (two processes of the benchmark's own, for its run).
echo "== bench_data_ev (processeur occupé)"
ORMIZAN_BENCH_OCCUPE=2 "$build/bench/data/bench_data_ev" || echecs+=("bench_data_ev (processeur occupé)")
# Live refresh across the plant's network (namespaces of its own, as root).
echo "== bench_reseau_usine"
"$racine/bench/connection/bench_reseau_usine.sh" "$build" || echecs+=(bench_reseau_usine)
# Server statements against bare statements: a durable server, as a plant's (a ratio to a
# bare INSERT+COMMIT means nothing when the commit does not reach the disk).
"$admin" local stop >/dev/null && "$admin" local start >/dev/null || exit 1
lancer "$build"/bench/sql/bench_*

if [ ${#echecs[@]} -gt 0 ]; then
  echo "Mesures en échec : ${echecs[*]}" >&2
  exit 1
fi
