#!/usr/bin/env bash
# Cross-builds the 64-bit Windows module with Debian's MinGW-w64, in Release, together with the
# Windows lvhost and the unit tests, and prints where the bundle is.
#
#   bash scripts/build-windows.sh
#
# Build folder: build-windows (LV_WINDOWS_BUILD_DIR changes it). The dependencies come from
# scripts/setup-windows.sh, which this runs first.
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath -m "${LV_WINDOWS_BUILD_DIR:-build-windows}")
jobs=${LV_JOBS:-$(nproc)}

bash scripts/setup-windows.sh "$build/deps"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
      -DLV_WINDOWS_DEPS="$build/deps/prefix"
cmake --build "$build" -j "$jobs"

echo "Windows bundle: $build/LurrenVimbo_artefacts/Release/VST3/LurrenVimbo.vst3"
echo "Windows lvhost: $build/host/lvhost_artefacts/Release/lvhost.exe"
