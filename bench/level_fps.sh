#!/usr/bin/env bash
# Frames per second of every level as a player's machine without a graphics card would draw
# them: the game in a 1280x720 window under a virtual X display, drawn by Mesa's software
# rasteriser, the autopilot driving for 20 s from the level's start. Each level runs at the
# default quality (Medium) and at the lowest (Low); the table is printed as Markdown.
#
#   bash bench/level_fps.sh            # all ten levels
#   bash bench/level_fps.sh 6 9        # some of them
#   SECONDS_PER_RUN=10 bash bench/level_fps.sh
#
# Needs a build (build/skidline) and xvfb-run (tools/setup.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${SECONDS_PER_RUN:-20}
levels=("$@")
[ ${#levels[@]} -eq 0 ] && levels=(1 2 3 4 5 6 7 8 9 10)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Frames drawn per second of the drive: the frames over the time from the first step to the end.
fps() {
  local report=$1
  python3 -c '
import json, sys
r = json.load(open(sys.argv[1]))
t = r["timing"]
print("%.1f" % (r["frames"] / max(1e-6, t["wallSeconds"] - t["firstStepSeconds"])))' "$report"
}

run() {
  local level=$1 report=$2
  shift 2
  LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe xvfb-run -a -s "-screen 0 1280x720x24" \
    ./build/skidline --scene "$level" --seconds "$seconds" --autopilot --prefs :memory: \
    --resolution 1280x720 --report "$report" "$@" >"$work/out.txt" 2>&1 || {
    echo "level $level failed:" >&2
    tail -5 "$work/out.txt" >&2
    return 1
  }
}

echo "| level | scene | fps, Medium (default) | fps, Low (lowest) |"
echo "|---|---|---|---|"
for level in "${levels[@]}"; do
  run "$level" "$work/default.json"
  run "$level" "$work/low.json" --quality 0
  name=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["scene"]["name"])' "$work/default.json")
  echo "| $level | $name | $(fps "$work/default.json") | $(fps "$work/low.json") |"
done
