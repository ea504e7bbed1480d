#!/bin/sh
# Installs what is missing, builds Quorvan and starts it on a demo database.
# The demo database is made on first use; it becomes the stored database only when none is stored.
set -eu
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target quorvan quorvan-db padeg

data_dir="${XDG_DATA_HOME:-$HOME/.local/share}/Quorvan"
demo="$data_dir/demo.qdb"
mkdir -p "$data_dir"
if [ ! -f "$demo" ]; then
  ./build/bin/quorvan-db demo "$demo"
fi

settings_dir="${APPDATA:-${XDG_CONFIG_HOME:-$HOME/.config}}/Tarnwick/Quorvan/1.0"
settings="$settings_dir/Settings.ini"
mkdir -p "$settings_dir"
if ! grep -qs '^ConnectionString=.' "$settings"; then
  if grep -qs '^\[DataSourceConnectionString\]' "$settings"; then
    # Keep every other line as it is; only the missing key is added under its section.
    sed -i "/^\[DataSourceConnectionString\]/a ConnectionString=$demo\r" "$settings"
  else
    printf '[DataSourceConnectionString]\r\nConnectionString=%s\r\n' "$demo" >> "$settings"
  fi
fi

exec ./build/bin/quorvan
