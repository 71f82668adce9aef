#!/usr/bin/env bash
# Renders the pictures in docs/screenshots from headless runs of the test track under a
# virtual X display: the desktop view, the phone view with its touch panel, a car braking
# (brake lights), the pickup towing the trailer, the AI race, a hand-brake turn (tyre smoke and
# skid marks), the chaser setting off after the
# player, the drift rival in a hairpin, and the motorbike leaning through a bend on the bike test
# ground (desktop, and phone with its lean buttons); then every level seven seconds into an
# autopilot drive, at 1920x1080 and at a phone's 2340x1080 with the touch panel. Needs a build
# (tools/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
out=docs/screenshots
mkdir -p "$out"
run() {
  scene test_track "$@"
}
scene() {
  local name=$1 file=$2
  shift 2
  xvfb-run -a ./build/skidline --headless --scene "$name" --prefs :memory: --screenshot "$out/$file" "$@" >/dev/null
  echo "$out/$file"
}
run desktop.png --seconds 2
run mobile.png --seconds 2 --mobile
run braking.png --seconds 3 --input tools/shots/braking.json
run towing.png --seconds 9 --input tests/integration/data/drive_test_track.json
run race.png --seconds 4 --autopilot
run chase.png --seconds 5.5 --input tests/integration/data/flee_from_chaser.json
run handbrake.png --seconds 6.5 --input tools/shots/handbrake.json
scene bike_test bike.png --seconds 7 --input tests/integration/data/ride_bike_bend.json
scene bike_test bike_mobile.png --seconds 7 --mobile --input tests/integration/data/ride_bike_bend.json
for level in 1 2 3 4 5 6 7 8 9 10; do
  scene "$level" "level_${level}.png" --seconds 7 --autopilot --resolution 1920x1080
  scene "$level" "level_${level}_phone.png" --seconds 7 --autopilot --resolution 2340x1080 --mobile
done
# The drift rival in the north hairpin, seen from the player's car parked inside the bend (a
# copy of the assets with the car moved there).
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp -r assets "$copy/assets"
sed -i 's|"name": "Car_0", "position": \[-2.5, 0.07, 0\]}|"name": "Car_0", "position": [-52, 0.07, 52], "rotation": [0, 20, 0]}|' \
  "$copy/assets/scenes/93_test_track.json"
run drift.png --seconds 9 --assets "$copy/assets"
