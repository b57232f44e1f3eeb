#!/usr/bin/env bash
# Runs every benchmark against a throwaway local server and prints their ratios, each
# benchmark preceded by the machine's load average (1, 5 and 15 minutes) at its start.
# The ten-year plant history that the screen benchmarks read is generated once for the run
# ("ormizan-admin demo --jours 3650", kept as a pg_dump file) and restored by each of them;
# ORMIZAN_HISTOIRE_10ANS names an existing dump instead.
# Usage: bench/lancer.sh [build folder]
set -uo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$racine/build}"
admin="$build/app/ormizan-admin"
export ORMIZAN_LOCAL_DIR="$(mktemp -d /tmp/ormizan-bench-XXXXXX)"
chmod 755 "$ORMIZAN_LOCAL_DIR"
occupants=()
# Ends only the processes this script started.
finir() {
  for p in "${occupants[@]}"; do kill "$p" 2>/dev/null; done
  "$admin" local stop --supprimer >/dev/null 2>&1 || true
}
trap finir EXIT
echecs=()

charge() { echo "(charge $(cut -d' ' -f1-3 /proc/loadavg))"; }

# Runs the benchmark programs given (the build also leaves folders named bench_*_autogen).
lancer() {
  for b in "$@"; do
    [ -f "$b" ] && [ -x "$b" ] || continue
    echo "== $(basename "$b") $(charge)"
    "$b" || echecs+=("$(basename "$b")")
  done
}

# Screens, files and tools: a server without disk flushes keeps their runs short.
"$admin" local start --rapide >/dev/null || exit 1

# The ten-year history, once for every benchmark that reads one.
if [ -z "${ORMIZAN_HISTOIRE_10ANS:-}" ]; then
  histoire="$ORMIZAN_LOCAL_DIR/histoire_10ans.dump"
  echo "== historique de dix ans $(charge)"
  debut=$SECONDS
  "$admin" demo --jours 3650 --base ORMIZAN_BENCH_HISTOIRE --remplacer >/dev/null \
    && "$build/bench/app/bench_ecrans" exporter ORMIZAN_BENCH_HISTOIRE "$histoire"
  if [ ! -s "$histoire" ]; then
    echo "Historique de dix ans impossible à préparer" >&2
    exit 1
  fi
  echo "   préparé en $((SECONDS - debut)) s"
  export ORMIZAN_HISTOIRE_10ANS="$histoire"
fi
export ORMIZAN_HISTOIRE_DUMP="$ORMIZAN_HISTOIRE_10ANS" ORMIZAN_DUMP_HISTOIRE="$ORMIZAN_HISTOIRE_10ANS"

lancer $(ls "$build"/bench/*/bench_* -d | grep -v "/bench/sql/")
# Live refresh with both cores busy (two processes of the benchmark's own, for its run).
echo "== bench_data_ev, machine occupée $(charge)"
ORMIZAN_BENCH_OCCUPE=2 "$build/bench/data/bench_data_ev" || echecs+=("bench_data_ev (processeur occupé)")
echo "   (charge à la fin $(cut -d' ' -f1-3 /proc/loadavg))"
# Live refresh across the plant's network (namespaces of its own, as root).
echo "== bench_reseau_usine $(charge)"
"$racine/bench/connection/bench_reseau_usine.sh" "$build" || echecs+=(bench_reseau_usine)
# Server statements against bare statements: a durable server, as a plant's (a ratio to a
# bare INSERT+COMMIT means nothing when the commit does not reach the disk).
"$admin" local stop >/dev/null && "$admin" local start >/dev/null || exit 1
lancer "$build"/bench/sql/bench_*

if [ ${#echecs[@]} -gt 0 ]; then
  echo "Mesures en échec : ${echecs[*]}" >&2
  exit 1
fi
