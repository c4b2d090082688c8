#!/usr/bin/env bash
# Installs what the by-hand server benchmark needs: wrk (load generator) and nginx-light (the
# static-file baseline). The benchmark runs its own nginx with its own configuration on a
# loopback port; the system nginx service that Debian's package would start is kept from
# starting, and nothing of it is left enabled.
set -euo pipefail

packages=(wrk nginx-light)
missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
((${#missing[@]} == 0)) && exit 0

echo "Installing: ${missing[*]}"
sudo=()
((EUID == 0)) || sudo=(sudo)

# invoke-rc.d asks policy-rc.d whether a service may start; 101 means "no". Only ours is
# removed afterwards: an existing policy stays as it was.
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
# Where systemd runs, keep the packaged service from starting at the next boot as well.
if command -v systemctl >/dev/null && [[ -d /run/systemd/system ]]; then
  "${sudo[@]}" systemctl disable --now nginx >/dev/null 2>&1 || true
fi
