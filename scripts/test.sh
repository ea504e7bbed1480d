#!/bin/sh
# Installs what is missing, checks the layout of the code, builds everything and runs every test headless.
set -eu
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVAN_WERROR=ON
# A file laid out otherwise than the formatter would lay it out fails the run: "cmake --build build
# --target format" mends it.
cmake --build build --target format-check
cmake --build build -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600
