#!/usr/bin/env bash
# Sets everything up and runs the project. Today that is the domain core, exercised by the
# benchmarks in an optimised build; each prints its ratio against its baseline last.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
for benchmark in build/release/bench/bench_*; do
  echo "== $(basename "$benchmark")"
  "$benchmark"
done
