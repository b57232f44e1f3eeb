#!/usr/bin/env bash
# Configures (once) and builds QUELTA ORMIZAN in build/ with Ninja and ccache.
# Without arguments: everything (program, tools, tests, benchmarks); with target names
# (ormizan ormizan-admin): only those and what they need.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
fi
if [ "$#" -gt 0 ]; then
  cmake --build build -j "$(nproc)" --target "$@"
else
  cmake --build build -j "$(nproc)"
fi
