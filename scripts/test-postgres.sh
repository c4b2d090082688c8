#!/usr/bin/env bash
# A private PostgreSQL cluster for the tests: `start FILE` makes one in a scratch folder, starts
# it on a Unix socket of its own (no TCP port to collide with) and writes the URL the tests
# connect to into FILE; `stop FILE` stops that cluster and removes its folder. Run as root, the
# cluster runs as Debian's unprivileged `postgres` user, as PostgreSQL requires.
set -euo pipefail

action="$1"
urlFile="$2"
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)

as_cluster_owner() {
  if [[ $(id -u) == 0 ]]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

stop() {
  [[ -f "$urlFile.dir" ]] || return 0
  local folder
  folder=$(cat "$urlFile.dir")
  if [[ -d "$folder/data" ]]; then
    as_cluster_owner "$bin/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$folder"
  rm -f "$urlFile" "$urlFile.dir"
}

case "$action" in
  start)
    stop
    folder=$(mktemp -d /tmp/rondevo-postgres.XXXXXX)
    chmod 755 "$folder"
    [[ $(id -u) == 0 ]] && chown postgres "$folder"
    echo "$folder" >"$urlFile.dir"
    as_cluster_owner "$bin/initdb" -D "$folder/data" -U rondevo -A trust -E UTF8 --locale=C.UTF-8 \
      --no-sync >"$folder/initdb.log" 2>&1 || { cat "$folder/initdb.log"; exit 1; }
    as_cluster_owner "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w \
      -o "-c listen_addresses= -k $folder -c fsync=off -c synchronous_commit=off -c max_connections=300" \
      start >/dev/null || { cat "$folder/server.log"; exit 1; }
    echo "postgresql:///postgres?host=$folder&user=rondevo" >"$urlFile"
    echo "PostgreSQL for the tests: $(cat "$urlFile")"
    ;;
  stop)
    stop
    ;;
  *)
    echo "usage: $0 start|stop FILE" >&2
    exit 2
    ;;
esac
