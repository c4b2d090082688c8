#!/usr/bin/env bash
# Sets everything up and runs every test: installs the Debian packages, configures, builds and
# runs ctest. The preset defaults to "dev"; pass "asan" to run the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

preset="${1:-dev}"
./scripts/install-deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset"
