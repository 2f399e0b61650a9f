#!/usr/bin/env bash
# CPU share of one core that an open, idle editor costs, tier by tier: the CPU time of
# `lvhost screenshot` held open 10.5 s, less a 0.5 s run, over 10 s. The figure covers the whole
# process tree under the virtual display, the X server's share of each frame's upload included.
# --scale S opens the editor as a host on a display scaled by S does (1.5 for 150 %).
#
#   benchmarks/idle-editor-cpu.sh [--scale S] [BUILD_DIR]      (default: 1, build)
set -euo pipefail
cd "$(dirname "$0")/.."

scale=1
if [ "${1:-}" = "--scale" ]; then
  [ $# -ge 2 ] || { echo "$0: --scale needs a factor" >&2; exit 2; }
  scale=$2
  shift 2
fi
build=${1:-build}
host="$build/host/lvhost_artefacts/Release/lvhost"
bundle="$build/LurrenVimbo_artefacts/Release/VST3/LurrenVimbo.vst3"
[ -x "$host" ] && [ -d "$bundle" ] || { echo "$0: build $build first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Seconds of user plus system CPU of one screenshot run.
cpu_of() {
  /usr/bin/time -f "%U %S" -o "$work/time" scripts/with-xvfb.sh "$host" screenshot "$bundle" \
    --state "$1" --out "$work/shot.png" --after-ms "$2" --scale "$scale" >/dev/null
  awk '{ print $1 + $2 }' "$work/time"
}

for tier in 0 1 2 3; do
  state="$work/tier$tier.lurren"
  cat >"$state" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<LurrenVimbo>
  <PARAM id="mix" value="70.0"/>
  <SLOTS pull="$tier" glock="0">
    <SLOT type="1" p0="0.5" p1="0.5" p2="0.5" locked="0"/>
    <SLOT type="6" p0="0.5" p1="0.5" p2="0.5" locked="1"/>
    <SLOT type="10" p0="0.5" p1="0.5" p2="0.5" locked="0"/>
    <SLOT type="14" p0="0.5" p1="0.5" p2="0.5" locked="0"/>
  </SLOTS>
</LurrenVimbo>
XML
  short=$(cpu_of "$state" 500)
  long=$(cpu_of "$state" 10500)
  awk -v t="$tier" -v k="$scale" -v s="$short" -v l="$long" \
    'BEGIN { printf "tier %d at %g %%: %.2f s - %.2f s over 10 s = %.1f %% of one core\n", t, k * 100, l, s, (l - s) * 10 }'
done
