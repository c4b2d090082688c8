#!/usr/bin/env bash
# Sets everything up and runs every test: installs the Debian packages, configures, builds and
# runs ctest, then fuzzes each record decoder for a short while (RONDEVO_FUZZ_SECONDS per
# target, 20 by default; 0 skips it) and fails on any crash, sanitizer report or round-trip
# mismatch. The preset defaults to "dev"; "asan" runs the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer (the decoders are already fuzzed under both, so it skips that step).
set -euo pipefail
cd "$(dirname "$0")/.."

preset="${1:-dev}"
fuzzSeconds="${RONDEVO_FUZZ_SECONDS:-20}"
./scripts/install-deps.sh
source scripts/compiler-cache.sh
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset"

if [[ "$preset" == dev && "$fuzzSeconds" != 0 ]]; then
  ./scripts/fuzz.sh "$fuzzSeconds"
fi
