#!/usr/bin/env bash
# Builds the Debian packages from a finished build, unpacks both into a scratch root and checks
# what a user and an operator would get: the tree, the run-time dependencies Qt needs but the
# linker never sees, both programs answering --version there, and the verdicts of
# desktop-file-validate, appstreamcli, systemd-analyze and lintian.
#
#   packaging/check-packages.sh BUILD_DIR VERSION
set -euo pipefail

build=$(realpath "$1")
version="$2"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" ||
  { cat "$scratch/cpack.log" >&2; exit 1; }
app="$scratch/out/rondevo_${version}_amd64.deb"
server="$scratch/out/rondevo-server_${version}_amd64.deb"
for deb in "$app" "$server"; do
  [[ -f "$deb" ]] || { fail "no package $(basename "$deb")"; exit 1; }
done

# What Qt loads at run time: without these the window crashes or draws nothing.
depends=$(dpkg-deb -f "$app" Depends)
for needed in qml6-module-qtquick-controls qml6-module-qtquick-dialogs \
  qml6-module-qt-labs-folderlistmodel qml6-module-qtpositioning libqt6svg6 qt6-qpa-plugins \
  fonts-noto-color-emoji libqt6quick6 libqt6keychain1; do
  grep -qE "(^|, )$needed( |,|$)" <<<"$depends" || fail "rondevo does not depend on $needed"
done
grep -q "libsqlite3-0" <<<"$(dpkg-deb -f "$server" Depends)" ||
  fail "rondevo-server does not depend on libsqlite3-0"

root="$scratch/root"
dpkg-deb -x "$app" "$root"
dpkg-deb -x "$server" "$root"
for path in usr/bin/rondevo usr/bin/rondevo-server \
  usr/share/applications/com.tessiva.rondevo.desktop \
  usr/share/icons/hicolor/scalable/apps/com.tessiva.rondevo.svg \
  usr/share/metainfo/com.tessiva.rondevo.metainfo.xml \
  usr/share/man/man1/rondevo.1.gz usr/share/man/man1/rondevo-server.1.gz \
  usr/share/doc/rondevo/copyright usr/share/doc/rondevo-server/copyright \
  lib/systemd/system/rondevo-server.service usr/lib/sysusers.d/rondevo-server.conf \
  usr/lib/tmpfiles.d/rondevo-server.conf etc/default/rondevo-server etc/rondevo-server.conf; do
  [[ -e "$root/$path" ]] || fail "the packages do not install /$path"
done
[[ -z "$(find "$root" -path "$root/usr/local*" -print -quit)" ]] || fail "files under /usr/local"

# Both programs answer on a terminal with no display.
[[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/rondevo" --version)" == "Rondevo $version" ]] ||
  fail "rondevo --version"
[[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/rondevo" --help)" == *--version* ]] ||
  fail "rondevo --help"
[[ "$("$root/usr/bin/rondevo-server" --version)" == "rondevo-server $version" ]] ||
  fail "rondevo-server --version"
# The sample configuration reads as it is installed, and with every option uncommented.
"$root/usr/bin/rondevo-server" --config "$root/etc/rondevo-server.conf" --help >/dev/null ||
  fail "rondevo-server does not read the installed /etc/rondevo-server.conf"
sed -E 's/^#([a-z-]+ = )/\1/' "$root/etc/rondevo-server.conf" >"$scratch/uncommented.conf"
"$root/usr/bin/rondevo-server" --config "$scratch/uncommented.conf" --help >/dev/null ||
  fail "an option of /etc/rondevo-server.conf, uncommented, is not read"
grep -q -- "--config /etc/rondevo-server.conf" "$root/lib/systemd/system/rondevo-server.service" ||
  fail "the unit does not read /etc/rondevo-server.conf"

desktop-file-validate "$root/usr/share/applications/com.tessiva.rondevo.desktop" ||
  fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/com.tessiva.rondevo.metainfo.xml" ||
  fail "appstreamcli validate"
grep -q 'xml:lang="vi"' "$root/usr/share/metainfo/com.tessiva.rondevo.metainfo.xml" ||
  fail "the metainfo has no Vietnamese texts"
# The unit as installed, pointed at the unpacked binary (nothing here runs it).
sed "s#/usr/bin/rondevo-server#$root/usr/bin/rondevo-server#" \
  "$root/lib/systemd/system/rondevo-server.service" >"$scratch/rondevo-server.service"
systemd-analyze verify --man=no "$scratch/rondevo-server.service" || fail "systemd-analyze verify"

# Every finding is fixed; none is accepted here.
findings=$(lintian --tag-display-limit 0 "$app" "$server" 2>/dev/null | grep -E '^[EW]: ' || true)
[[ -z "$findings" ]] || fail "lintian:"$'\n'"$findings"

if ((failures > 0)); then
  exit 1
fi
echo "rondevo and rondevo-server $version: packages checked"
