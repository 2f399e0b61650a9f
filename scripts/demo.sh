#!/usr/bin/env bash
# The main job: set up, build the plug-in in Release, install the bundle into ~/.vst3 and render a
# short demo through a fresh instance with the project's own VST3 host.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_TESTS=OFF
cmake --build "$build" --target LurrenVimbo_VST3 lvhost

bundle=$(find "$build" -type d -name LurrenVimbo.vst3 -path '*Release/VST3/*' | head -n 1)
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/LurrenVimbo.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "installed $HOME/.vst3/LurrenVimbo.vst3"

mkdir -p out
"$build/host/lvhost_artefacts/Release/lvhost" render "$HOME/.vst3/LurrenVimbo.vst3" --out out/demo.wav
