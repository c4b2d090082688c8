#!/usr/bin/env bash
# Fuzzes every record decoder for SECONDS each (default 60): builds the "fuzz" preset (clang,
# libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs each target in turn from
# its seeds and the corpus earlier runs left in build/fuzz/corpus. Fails on the first crash,
# sanitizer report or round-trip mismatch; the input that caused it is saved under
# build/fuzz/artifacts and can be replayed with `build/fuzz/fuzz/fuzz_NAME FILE`.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [SECONDS per target]" >&2
  exit 2
fi

./scripts/install-deps.sh
source scripts/compiler-cache.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

build=build/fuzz
dictionary="$build/fuzz/records.dict"
mkdir -p "$build/artifacts"

# Test data that doubles as seeds, beside fuzz/seeds/<Record>.
declare -A testData=(
  [appdata]=tests/core/data/appdata.json
  [squaddata]=tests/core/data/squads.json
)

failed=()
for target in "$build"/fuzz/fuzz_*; do
  name="${target##*/fuzz_}"
  corpus="$build/corpus/$name"
  seeds="$build/seeds/$name"
  rm -rf "$seeds"
  mkdir -p "$corpus" "$seeds"
  for dir in fuzz/seeds/*/; do
    record="$(basename "$dir")"
    [[ "${record,,}" == "$name" ]] && cp "$dir"/* "$seeds"/
  done
  [[ -n "${testData[$name]:-}" ]] && cp "${testData[$name]}" "$seeds"/

  echo "== fuzz_$name: ${seconds}s"
  # Inputs stay small enough for thousands of runs a second; the seeds are a few KiB.
  if ! "$target" "$corpus" "$seeds" -dict="$dictionary" -max_total_time="$seconds" \
      -max_len=16384 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$name-" >"$build/$name.log" 2>&1; then
    tail -n 60 "$build/$name.log"
    failed+=("$name")
    continue
  fi
  grep -E "^stat::number_of_executed_units|^#[0-9]+.*DONE" "$build/$name.log" | tail -n 2 || true
done

if ((${#failed[@]} > 0)); then
  echo "fuzzing found faults in: ${failed[*]} (inputs in $build/artifacts)" >&2
  exit 1
fi
echo "fuzzing: no faults in $(ls "$build"/fuzz/fuzz_* | wc -l) targets, ${seconds}s each"
