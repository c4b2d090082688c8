#!/usr/bin/env bash
# Fails when any C++ source of the tree differs from what clang-format makes of it under the
# repository's .clang-format, and names each such file. Format them with:
#   git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t sources < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t sources < <(find bench fuzz server src tests -name '*.cpp' -o -name '*.h')
fi

# One clang-format run over all of them; its findings start with "file:line:column: ".
mapfile -t unformatted < <(clang-format --dry-run "${sources[@]}" 2>&1 |
  sed -nE 's/^([^:]+):[0-9]+:[0-9]+: (warning|error): .*/\1/p' | sort -u)

if ((${#unformatted[@]} > 0)); then
  printf 'Not laid out by clang-format:\n' >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
echo "${#sources[@]} sources laid out by clang-format"
