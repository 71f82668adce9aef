#!/usr/bin/env bash
# Renders the pictures in docs/screenshots from headless runs of the test track under a
# virtual X display: the desktop view, the phone view with its touch panel, a car braking
# (brake lights), the pickup towing the trailer and the AI race. Needs a build (tools/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
out=docs/screenshots
mkdir -p "$out"
run() {
  local file=$1
  shift
  xvfb-run -a ./build/skidline --headless --scene test_track --prefs :memory: --screenshot "$out/$file" "$@" >/dev/null
  echo "$out/$file"
}
run desktop.png --seconds 2
run mobile.png --seconds 2 --mobile
run braking.png --seconds 3 --input tools/shots/braking.json
run towing.png --seconds 9 --input tests/integration/data/drive_test_track.json
run race.png --seconds 4 --autopilot
