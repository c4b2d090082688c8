#!/usr/bin/env bash
# Brings Rondevo up on this machine: installs the Debian packages, builds the optimised release,
# starts rondevo-server with the demo city in build/rondevo-data, and starts the app against it.
#
# With a display, the app opens as a window; close it (or press Ctrl-C here) to stop both.
# Without one, the app runs under Xvfb, signs in to the demo account through its own screens,
# saves a screenshot of each screen to build/screenshots/<time>/, and stops. It walks the
# screens in both languages, light and dark, 430 and 360 px wide, at scale 1 and 2: sixteen
# walks, each in its own folder (vi-light-430-x1, …). RONDEVO_TOUR_SET=short keeps to four:
# both languages, light and dark, 430 px at scale 1.
#
# The demo account's password is never built in: the first start makes a random one and keeps
# it in build/rondevo-data/demo-password (readable by you only), or takes RONDEVO_DEMO_PASSWORD.
# Delete build/rondevo-data to start over with a fresh city.
#
# --tiles FILE.mbtiles: the server serves the map tiles of that file and the app draws its maps
# from them instead of the OpenStreetMap tile service (for machines without internet, or to
# spare the shared service).
set -euo pipefail
tiles=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --tiles) tiles=$(realpath "${2:?--tiles needs an MBTiles file}"); shift 2 ;;
    --tiles=*) tiles=$(realpath "${1#--tiles=}"); shift ;;
    *) echo "usage: $0 [--tiles FILE.mbtiles]" >&2; exit 2 ;;
  esac
done
cd "$(dirname "$0")/.."
root=$(pwd)

./scripts/install-deps.sh
source scripts/compiler-cache.sh
cmake --preset release >/dev/null
cmake --build --preset release --target rondevo-server rondevo rondevo-tour

data="$root/build/rondevo-data"
mkdir -p "$data"
chmod 700 "$data"
password_file="$data/demo-password"
if [[ -n "${RONDEVO_DEMO_PASSWORD:-}" ]]; then
  password=$RONDEVO_DEMO_PASSWORD
elif [[ -f "$password_file" ]]; then
  password=$(cat "$password_file")
elif [[ -e "$data/rondevo.db" ]]; then
  echo "This city was made with a password chosen then: set RONDEVO_DEMO_PASSWORD to it," >&2
  echo "or delete build/rondevo-data to start over." >&2
  exit 2
else
  password=$(head -c 12 /dev/urandom | base64 | tr -d '/+=')
  (umask 077 && printf '%s' "$password" >"$password_file")
fi

started=()
stop() {
  for pid in "${started[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${started[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
}
trap stop EXIT
trap 'exit 130' INT TERM

# The server picks a free port and says where it listens and which CA it made.
log="$data/server.log"
tile_arguments=()
[[ -n "$tiles" ]] && tile_arguments=(--tiles "$tiles")
RONDEVO_DEMO_PASSWORD=$password build/release/server/rondevo-server --data-dir "$data" --demo-walkers \
  --listen 127.0.0.1:0 --seed-demo --dev-identity-provider --dev-outbox "${tile_arguments[@]}" \
  >"$log" 2>&1 &
started+=($!)
url=""
for _ in $(seq 100); do
  url=$(sed -n 's/^Listening on \(https:[^ ]*\).*/\1/p' "$log" | head -n 1)
  [[ -n "$url" ]] && break
  kill -0 "${started[0]}" 2>/dev/null || { cat "$log" >&2; exit 1; }
  sleep 0.2
done
[[ -n "$url" ]] || { echo "rondevo-server did not start; see $log" >&2; exit 1; }
export RONDEVO_API_URL=$url
export RONDEVO_CA_FILE="$data/tls/ca.pem"
if [[ -n "$tiles" ]]; then
  export RONDEVO_TILE_URL="$url/tiles/{z}/{x}/{y}.png"
  echo "Map tiles:  $RONDEVO_TILE_URL (from $tiles)"
fi
# The app's position: a ten-minute walk into the demo city's centre, unless another replay is
# chosen (an empty RONDEVO_NMEA_REPLAY asks the desktop's location service instead).
export RONDEVO_NMEA_REPLAY=${RONDEVO_NMEA_REPLAY-$PWD/scripts/demo-walk.nmea}

echo "Server:     $url (log: $log)"
echo "Demo login: demo@rondevo.test"
echo "Password:   $password"

if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  # The browser hands Google and Apple sign-in back through the app's URL scheme.
  applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
  mkdir -p "$applications"
  sed "s|^Exec=rondevo |Exec=$root/build/release/src/app/rondevo |" \
    src/app/com.tessiva.rondevo.desktop >"$applications/com.tessiva.rondevo.desktop"
  icons="${XDG_DATA_HOME:-$HOME/.local/share}/icons/hicolor/scalable/apps"
  mkdir -p "$icons"
  cp src/app/com.tessiva.rondevo.svg "$icons/"
  command -v update-desktop-database >/dev/null && update-desktop-database "$applications" || true
  command -v xdg-mime >/dev/null &&
    xdg-mime default com.tessiva.rondevo.desktop x-scheme-handler/com.tessiva.rondevo || true
  build/release/src/app/rondevo &
  started+=($!)
  wait "${started[1]}" || true
else
  shots="$root/build/screenshots/$(date +%Y%m%d-%H%M%S)"
  mkdir -p "$shots"
  echo "No display: signing in under Xvfb; screenshots go to $shots"
  widths=(430 360)
  scales=(1 2)
  if [[ "${RONDEVO_TOUR_SET:-}" == short ]]; then
    widths=(430)
    scales=(1)
  fi
  for language in vi en; do
    for appearance in light dark; do
      for width in "${widths[@]}"; do
        for scale in "${scales[@]}"; do
          walk="$language-$appearance-$width-x$scale"
          RONDEVO_TOUR_PASSWORD=$password QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale \
            xvfb-run -a -s "-screen 0 2000x2000x24" \
            scripts/with-scratch-keyring.sh build/release/src/app/rondevo-tour \
            --email demo@rondevo.test --output "$shots/$walk" --width "$width" \
            --language "$language" --appearance "$appearance" 2>"$shots/$walk.log" &
          started+=($!)
          status=0
          wait "${started[-1]}" || status=$?
          unset 'started[-1]'
          [[ $status -eq 0 ]] || { echo "The $walk walk failed; see $shots/$walk.log" >&2; exit "$status"; }
          echo "Screenshots: $shots/$walk"
        done
      done
    done
  done
fi
