#!/bin/sh
# Runs a program inside a private D-Bus session with an unlocked GNOME keyring as the
# Secret Service, in a scratch home that is removed afterwards: the real credential store,
# without touching the user's own. The vault test and the run command's headless tour use it.
set -eu
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
export XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# Not exec: the scratch home is removed on exit, which needs this shell to outlive the session.
status=0
dbus-run-session -- sh -c '
  eval "$(printf %s rondevo-test | gnome-keyring-daemon --unlock --components=secrets)"
  export GNOME_KEYRING_CONTROL
  "$@"; status=$?
  kill "$GNOME_KEYRING_PID" 2>/dev/null || true
  exit $status' sh "$@" || status=$?
exit "$status"
