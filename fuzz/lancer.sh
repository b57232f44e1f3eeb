#!/bin/sh
# Builds the fuzz target of the ZIP reader (clang-14, libFuzzer, AddressSanitizer)
# in BUILD, writes a fresh seed corpus there and fuzzes for SECONDS.
# Usage: lancer.sh BUILD [SECONDS]   (exit code 0: no crash, hang or leak found)
set -eu
build=${1:?"usage : lancer.sh DOSSIER_CONSTRUCTION [SECONDES]"}
duree=${2:-60}
source=$(cd "$(dirname "$0")" && pwd)

command -v clang++-14 >/dev/null || { echo "clang++-14 absent : installer les paquets Debian clang-14 et libclang-rt-14-dev" >&2; exit 1; }
mkdir -p "$build"
cmake -S "$source" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 >"$build/cmake.log" 2>&1 \
    || { cat "$build/cmake.log" >&2; exit 1; }
cmake --build "$build" -j2

rm -rf "$build/graines" "$build/corpus"
mkdir -p "$build/graines" "$build/corpus"
"$build/zip_graines" "$build/graines"

# The corpus starts empty each run so that the result does not depend on earlier runs.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 "$build/fuzz_zip_lecture" \
    -max_total_time="$duree" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
    -artifact_prefix="$build/" -print_final_stats=1 \
    "$build/corpus" "$build/graines"
