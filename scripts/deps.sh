#!/bin/sh
# Installs everything the build, the tests and the program need on Debian 12.
# Safe to run again: it installs only what is missing.
set -eu
cd "$(dirname "$0")/.."

PACKAGES="build-essential cmake ninja-build pkg-config qt6-base-dev libgl-dev libsqlitecpp-dev libsqlite3-dev sqlite3 \
libgtest-dev libgmock-dev googletest libbenchmark-dev libboost-dev fonts-liberation2 fonts-dejavu-core \
qt6-translations-l10n fonts-wine poppler-utils postgresql-15 libpq-dev \
libsodium-dev libxlsxwriter-dev qt6-charts-dev qtkeychain-qt6-dev clang-format-14"
# Node.js may come from elsewhere (its own npm included); only a machine without npm gets Debian's.
command -v npm >/dev/null 2>&1 || PACKAGES="$PACKAGES nodejs npm"

missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi

# The declension rules come from the pinned npm package.
if [ ! -f third_party/npm/node_modules/petrovich/package.json ]; then
  (cd third_party/npm && npm ci --no-audit --no-fund --loglevel=error)
fi
