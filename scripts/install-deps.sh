#!/usr/bin/env bash
# Installs every Debian 12 package the project builds, tests and runs with.
# Safe to run again: when everything is present it only asks dpkg and exits.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git clang-format ccache
  # fuzzing: clang with libFuzzer and the sanitizer runtimes
  clang libclang-rt-14-dev
  # core: JSON, dates, text folding, geodesy
  libsimdjson-dev libicu-dev libgeographiclib-dev
  # payment codes drawn as QR codes; the tests read them back with zbarimg
  libqrencode-dev zbar-tools
  # client: Qt 6 Quick, coroutines, positioning, keychain, translations
  qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools qt6-tools-dev qt6-tools-dev-tools
  qt6-l10n-tools qt6-positioning-dev qt6-svg-dev qcoro-qt6-dev qtkeychain-qt6-dev
  qml6-module-qtquick qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-dialogs qml6-module-qtquick-shapes
  qml6-module-qt-labs-folderlistmodel
  qml6-module-qtpositioning qml6-module-qttest qt6-qpa-plugins fonts-noto-color-emoji fonts-dejavu-core
  # server: HTTP, TLS, storage, password hashing
  libboost-dev libssl-dev libsqlite3-dev libpq-dev libpqxx-dev libsodium-dev
  # server tests: a private PostgreSQL cluster (scripts/test-postgres.sh)
  postgresql
  # server: gzip replies
  zlib1g-dev
  # server: avatars decoded and encoded again without their metadata
  libjpeg62-turbo-dev
  # server: mail through an SMTP relay; its tests run a local SMTP server
  libcurl4-openssl-dev python3-aiosmtpd
  # tests and benchmarks: headless display, Secret Service, Google Benchmark
  libbenchmark-dev xvfb xauth dbus dbus-x11 gnome-keyring libsecret-1-0 libsecret-tools
  # the accessibility tree read as a screen reader reads it: the AT-SPI bus and its Python client
  at-spi2-core python3-pyatspi
  # calendar files read back by an independent parser
  python3-icalendar
  # packages: man pages from --help, the Debian packages and their validators
  help2man dpkg-dev lintian desktop-file-utils appstream systemd
)

# PostgreSQL's own cluster is not started: the tests start a private one.
exec "$(dirname "$0")/install-packages.sh" --disable-service postgresql "${packages[@]}"
