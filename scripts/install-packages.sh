#!/usr/bin/env bash
# Installs the Debian packages named after the options that are not installed yet, asking for
# sudo when not run as root, and returns at once when all of them are there. Services the
# packages bring are not started (invoke-rc.d asks policy-rc.d, and 101 means "no"); where
# systemd runs, each service named with --disable-service is also kept from starting at the
# next boot. Only a policy this script made is removed afterwards.
#
#   scripts/install-packages.sh [--disable-service NAME]... PACKAGE...
set -euo pipefail

services=()
while [[ "${1:-}" == --disable-service ]]; do
  services+=("$2")
  shift 2
done

missing=()
for package in "$@"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
((${#missing[@]} == 0)) && exit 0

echo "Installing: ${missing[*]}"
sudo=()
((EUID == 0)) || sudo=(sudo)

policy=/usr/sbin/policy-rc.d
own_policy=false
if [[ ! -e "$policy" ]]; then
  printf '#!/bin/sh\nexit 101\n' | "${sudo[@]}" tee "$policy" >/dev/null
  "${sudo[@]}" chmod 755 "$policy"
  own_policy=true
fi
cleanup() { if $own_policy; then "${sudo[@]}" rm -f "$policy"; fi; }
trap cleanup EXIT

export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
if command -v systemctl >/dev/null && [[ -d /run/systemd/system ]]; then
  for service in "${services[@]}"; do
    "${sudo[@]}" systemctl disable --now "$service" >/dev/null 2>&1 || true
  done
fi
