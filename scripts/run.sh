#!/usr/bin/env bash
# Sets everything up and runs the project: installs the Debian packages, builds the optimised
# release and starts rondevo-server with the demo city on https://127.0.0.1:8443 until Ctrl-C.
# The server's data (database, local CA, mail outbox) stays in build/rondevo-data; delete that
# folder to start over with a fresh city.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake --preset release
cmake --build --preset release --target rondevo-server

data=build/rondevo-data
if [[ ! -e "$data/rondevo.db" && -z "${RONDEVO_DEMO_PASSWORD:-}" ]]; then
  # The demo account's password is never built in: the person starting the city chooses it.
  if [[ -t 0 ]]; then
    read -r -s -p "Choose a password for demo@rondevo.test (8 to 72 bytes): " RONDEVO_DEMO_PASSWORD
    echo
    export RONDEVO_DEMO_PASSWORD
  else
    echo "Set RONDEVO_DEMO_PASSWORD to the demo account's password for the first start." >&2
    exit 2
  fi
fi

echo "Demo login: demo@rondevo.test (the server prints where its CA certificate is)"
exec build/release/server/rondevo-server --data-dir "$data" --seed-demo
