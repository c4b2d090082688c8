#!/usr/bin/env bash
# By hand, not in CI: requests per second and p99 latency of GET /api/rondevo/app-data (the full
# catalogue of 10,000 places, and without it) against nginx serving the very same bytes as
# static files over TLS with the same certificate. Both run on loopback with the same number
# of worker threads; wrk drives both with the same connections, duration and headers.
# Neither side compresses for these figures (wrk asks for no encoding). It also measures the
# bytes of the full app-data gzip-compressed, as a client that accepts gzip receives it.
# The last lines are `RATIO server_appdata_gzip_bytes <compressed ÷ raw>`,
# `RATIO server_appdata_partial` and `RATIO server_appdata_full` (requests per second, ours ÷
# nginx).
#
#   bench/server_appdata.sh                     # defaults below
#   THREADS=2 CONNECTIONS=64 DURATION=20s ROUNDS=3 bench/server_appdata.sh
#   DATABASE=postgresql bench/server_appdata.sh # the data in a private PostgreSQL cluster
set -euo pipefail
cd "$(dirname "$0")/.."

THREADS=${THREADS:-1}           # server threads = nginx workers
CONNECTIONS=${CONNECTIONS:-16}  # wrk connections
# One wrk thread decrypting 2.9 MB replies is as busy as the server sending them, and then it
# is the client that sets the figure; two keep it below that (wrk's CPU is printed with them).
WRK_THREADS=${WRK_THREADS:-2}
DURATION=${DURATION:-5s}        # per measurement
ROUNDS=${ROUNDS:-5}             # each measures both servers, full and partial
PLACES=${PLACES:-10000}
SERVER=${SERVER:-build/release/server/rondevo-server}
DATABASE=${DATABASE:-sqlite}    # or postgresql

./scripts/install-bench-deps.sh
if [[ ! -x "$SERVER" || -n "${REBUILD:-}" ]]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target rondevo-server
fi

work=$(mktemp -d)
server_pid=""
cleanup() {
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  [[ -s "$work/nginx.pid" ]] && kill "$(cat "$work/nginx.pid")" 2>/dev/null
  [[ -s "$work/postgres.url" ]] && scripts/test-postgres.sh stop "$work/postgres.url"
  rm -rf "$work"
}
trap cleanup EXIT

free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 40000))
    ss -Hltn "sport = :$port" | grep -q . || { echo "$port"; return; }
  done
}

database=()
if [[ $DATABASE == postgresql ]]; then
  scripts/test-postgres.sh start "$work/postgres.url" >/dev/null
  database=(--database "$(cat "$work/postgres.url")")
fi

# The demo password only lives in this process's environment and the server's.
export RONDEVO_DEMO_PASSWORD="bench-$RANDOM-$RANDOM-$RANDOM"
"$SERVER" --data-dir "$work/data" --listen 127.0.0.1:0 --seed-demo --demo-places "$PLACES" \
  --threads "$THREADS" --max-connections 4096 "${database[@]}" >"$work/server.out" 2>"$work/server.log" &
server_pid=$!
for _ in $(seq 600); do
  grep -q '^Listening on' "$work/server.out" 2>/dev/null && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.log"; exit 1; }
  sleep 0.1
done
base=$(sed -n 's/^Listening on //p' "$work/server.out")
ca=$(sed -n 's/^CA certificate: //p' "$work/server.out")
[[ -n "$base" ]] || { echo "the server did not start" >&2; exit 1; }

login=$(curl -sS --fail --cacert "$ca" -H 'Content-Type: application/json' \
  -d "{\"email\":\"demo@rondevo.test\",\"password\":\"$RONDEVO_DEMO_PASSWORD\"}" \
  "$base/api/auth/login")
token=$(printf '%s' "$login" | sed -n 's/.*"access_token":"\([^"]*\)".*/\1/p')
[[ -n "$token" ]] || { echo "sign-in failed: $login" >&2; exit 1; }

mkdir -p "$work/www"
curl -sS --fail --cacert "$ca" -H "Authorization: Bearer $token" \
  -o "$work/www/full.json" "$base/api/rondevo/app-data"
curl -sS --fail --cacert "$ca" -H "Authorization: Bearer $token" \
  -o "$work/www/partial.json" "$base/api/rondevo/app-data?includeLocations=false"
echo "app-data: full $(stat -c %s "$work/www/full.json") bytes," \
  "partial $(stat -c %s "$work/www/partial.json") bytes"
# Without --compressed curl keeps the bytes as they came over the wire.
curl -sS --fail --cacert "$ca" -H "Authorization: Bearer $token" -H 'Accept-Encoding: gzip' \
  -o "$work/full.json.gz" "$base/api/rondevo/app-data"
cmp -s <(gzip -dc "$work/full.json.gz") "$work/www/full.json" ||
  { echo "the gzip-compressed app-data does not decode to the same bytes" >&2; exit 1; }
echo "app-data gzip: full $(stat -c %s "$work/full.json.gz") bytes"

nginx_port=$(free_port)
# As root, nginx would hand its workers to "nobody", who cannot read the private temp folder.
nginx_user=""
((EUID == 0)) && nginx_user="user root;"
mkdir -p "$work/nginx-temp"
cat >"$work/nginx.conf" <<CONF
worker_processes $THREADS;
pid $work/nginx.pid;
error_log $work/nginx-error.log warn;
$nginx_user
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/nginx-temp/body;
  proxy_temp_path $work/nginx-temp/proxy;
  fastcgi_temp_path $work/nginx-temp/fastcgi;
  uwsgi_temp_path $work/nginx-temp/uwsgi;
  scgi_temp_path $work/nginx-temp/scgi;
  keepalive_requests 1000000;
  server {
    listen 127.0.0.1:$nginx_port ssl;
    ssl_certificate $work/data/tls/server.pem;
    ssl_certificate_key $work/data/tls/server-key.pem;
    ssl_protocols TLSv1.2 TLSv1.3;
    root $work/www;
    default_type application/json;
    location = /api/rondevo/app-data {
      if (\$arg_includeLocations = "false") { rewrite ^ /partial.json last; }
      rewrite ^ /full.json last;
    }
  }
}
CONF
nginx -c "$work/nginx.conf" -p "$work" -g 'daemon on;'
nginx_base="https://127.0.0.1:$nginx_port"
cmp -s <(curl -sS --cacert "$ca" "https://localhost:$nginx_port/api/rondevo/app-data") \
  "$work/www/full.json" || { echo "nginx does not serve the same bytes" >&2; exit 1; }

# wrk prints "Requests/sec: N" and, with --latency, "99% N(us|ms|s)". Bash's `time` gives
# wrk's CPU use as a share of one thread's (%P): near 100 per wrk thread, wrk is the bottleneck.
measure() {
  local url=$1 output
  local TIMEFORMAT=%P
  { time wrk --latency -t"$WRK_THREADS" -c"$CONNECTIONS" -d"$DURATION" \
    -H "Authorization: Bearer $token" "$url" >"$work/wrk.out"; } 2>"$work/wrk.cpu"
  output=$(cat "$work/wrk.out")
  local rps p99
  rps=$(printf '%s\n' "$output" | awk '/^Requests\/sec:/ {print $2}')
  p99=$(printf '%s\n' "$output" | awk '$1 == "99%" {
    v = $2; unit = v; sub(/[0-9.]+/, "", unit); sub(/[a-z]+$/, "", v);
    if (unit == "us") v /= 1000; else if (unit == "s") v *= 1000; printf "%.2f", v }')
  echo "$rps $p99 $(awk -v threads="$WRK_THREADS" '{ printf "%.0f", $1 / threads }' "$work/wrk.cpu")"
}

# The machine's speed drifts between runs of a few seconds, often by more than the difference
# being measured: each round measures both servers back to back, and the figures are the
# medians over the rounds (the ratio is the median of the rounds' own ratios).
median() { tr ' ' '\n' | sed '/^$/d' | sort -g | awk '{ v[NR] = $1 } END {
  printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
declare -A rps p99 client ratios
for round in $(seq "$ROUNDS"); do
  for variant in full partial; do
    query=""
    [[ $variant == partial ]] && query="?includeLocations=false"
    read -r ours ours_p99 ours_client < <(measure "$base/api/rondevo/app-data$query")
    read -r theirs theirs_p99 theirs_client < <(measure "$nginx_base/api/rondevo/app-data$query")
    rps[ours_$variant]+=" $ours"; p99[ours_$variant]+=" $ours_p99"
    rps[nginx_$variant]+=" $theirs"; p99[nginx_$variant]+=" $theirs_p99"
    client[ours_$variant]+=" $ours_client"; client[nginx_$variant]+=" $theirs_client"
    ratios[$variant]+=" $(ratio "$ours" "$theirs")"
  done
done

echo "threads $THREADS, wrk -t$WRK_THREADS -c$CONNECTIONS -d$DURATION, $ROUNDS rounds," \
  "$PLACES demo places, data in $DATABASE"
printf '%-22s %12s %10s %11s   %s\n' "" "requests/s" "p99 ms" "wrk CPU %" "ratio in each round"
for variant in full partial; do
  printf '%-22s %12s %10s %11s   %s\n' "rondevo-server $variant" \
    "$(median <<<"${rps[ours_$variant]}")" "$(median <<<"${p99[ours_$variant]}")" \
    "$(median <<<"${client[ours_$variant]}")" "${ratios[$variant]# }"
  printf '%-22s %12s %10s %11s\n' "nginx $variant" "$(median <<<"${rps[nginx_$variant]}")" \
    "$(median <<<"${p99[nginx_$variant]}")" "$(median <<<"${client[nginx_$variant]}")"
done
echo "(wrk CPU is per wrk thread; near 100 the client, not the server, set the figure)"
echo "RATIO server_appdata_gzip_bytes $(ratio "$(stat -c %s "$work/full.json.gz")" \
  "$(stat -c %s "$work/www/full.json")")"
echo "RATIO server_appdata_partial $(median <<<"${ratios[partial]}")"
echo "RATIO server_appdata_full $(median <<<"${ratios[full]}")"
