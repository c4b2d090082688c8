#!/usr/bin/env bash
# Installs what the by-hand server benchmark needs: wrk (load generator) and nginx-light (the
# static-file baseline). The benchmark runs its own nginx with its own configuration on a
# loopback port; the system nginx service that Debian's package would start is kept from
# starting, and nothing of it is left enabled.
set -euo pipefail

exec "$(dirname "$0")/install-packages.sh" --disable-service nginx wrk nginx-light
