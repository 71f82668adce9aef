#!/usr/bin/env bash
# Soak: runs the test track headless for a number of game hours with every car driven by an AI
# driver, watching the game's memory while it runs, and reads its report at the end: memory
# (first and last sample and peak), values that went NaN (written as null), log errors, and the
# laps each AI driver counted with how long ago its last lap ended.
#
#   tools/soak.sh HOURS [extra game options...]      e.g. tools/soak.sh 27.8 --frame-time 0.0333
#
# Exits non-zero when the run failed, a number went NaN, an error was logged, or a driver
# stopped counting laps before the end. Needs a build (tools/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: $0 HOURS [game options...]" >&2
  exit 2
fi
hours=$1
shift
seconds=$(python3 -c "import sys; print(float(sys.argv[1]) * 3600)" "$hours")
work=$(mktemp -d /tmp/skidline-soak-XXXXXX)
trap 'rm -rf "$work"' EXIT
report="$work/report.json"
memory="$work/memory.txt"

echo "soak: ${hours} game hours (${seconds} s) of the test track"
start=$(date +%s)
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./build/skidline --headless --scene test_track --autopilot \
  --prefs :memory: --seconds "$seconds" --report "$report" "$@" > "$work/out.txt" 2>&1 &
game=$!
# Resident memory every 10 s of wall time, while the game runs.
while kill -0 "$game" 2>/dev/null; do
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$game/status" 2>/dev/null || true)
  [ -n "$rss" ] && echo "$(( $(date +%s) - start )) $rss" >> "$memory"
  sleep 10
done
status=0
wait "$game" || status=$?
touch "$memory"
echo "soak: the game ran $(( $(date +%s) - start )) s of wall time and exited with $status"
if [ "$status" -ne 0 ]; then
  tail -20 "$work/out.txt" >&2
  exit 1
fi

python3 - "$report" "$memory" <<'EOF'
import json, sys

report = json.load(open(sys.argv[1]))
samples = [tuple(map(int, line.split())) for line in open(sys.argv[2]) if line.strip()]
problems = []

def nulls(value, path):
    # NaN and infinities are written as null: every null where a number belongs is one.
    if value is None:
        yield path
    elif isinstance(value, dict):
        for key, item in value.items():
            if key not in ("trailer", "startProgress") or item is not None:
                yield from nulls(item, f"{path}.{key}")
    elif isinstance(value, list):
        for i, item in enumerate(value):
            yield from nulls(item, f"{path}[{i}]")

game_time = report["gameTime"]
print(f"game time {game_time:.0f} s, {report['frames']} frames, "
      f"wall {report['timing']['wallSeconds']:.0f} s, cpu {report['timing']['cpuSeconds']:.0f} s")
if samples:
    first, last = samples[0][1] / 1024, samples[-1][1] / 1024
    peak = max(s[1] for s in samples) / 1024
    settled = [s[1] for s in samples if s[0] >= samples[-1][0] * 0.1] or [samples[-1][1]]
    print(f"memory: first {first:.1f} MB, after 10 % of the run {settled[0] / 1024:.1f} MB, "
          f"last {last:.1f} MB, peak {peak:.1f} MB ({len(samples)} samples); report's peak {report['timing']['peakRssMb']:.1f} MB")
    if settled[-1] > settled[0] * 1.25 + 16 * 1024:
        problems.append(f"memory grew from {settled[0] / 1024:.1f} MB to {settled[-1] / 1024:.1f} MB")

# A driver that follows no path (a pursuit car) reports no progress and no path length.
for driver in report["ai"]:
    if driver.get("pathLength") is None and driver.get("progress") is None:
        driver.pop("pathLength", None)
        driver.pop("progress", None)
bad = [p for section in ("player", "ai") for p in nulls(report.get(section), section)]
print(f"NaN or infinite values: {len(bad)}" + (f" ({', '.join(bad[:5])})" if bad else ""))
if bad:
    problems.append("values went NaN")

errors = report["log"]["errors"]
print(f"log errors: {errors}" + (f" (last: {report['log']['lastErrors'][-1]})" if errors else ""))
if errors:
    problems.append(f"{errors} errors logged")

for driver in report["ai"]:
    laps = driver.get("lapTimes")
    if laps is None:
        continue
    count = len(laps)
    mean = sum(laps) / count if count else 0
    print(f"{driver['object']:>12}: {count} laps, mean {mean:.1f} s, best {min(laps) if laps else 0:.1f} s, "
          f"progress {driver.get('progress') or 0:.1f} m, resets {driver['resets']}, overtakes {driver.get('overtakes', 0)}")
    if count == 0:
        problems.append(f"{driver['object']} counted no lap")
    elif count >= 3:
        # The last lap ends no later than a few lap times before the end of the run.
        lapped = sum(laps)
        remaining = game_time - lapped
        if remaining > 5 * max(laps[-3:]) + 60:
            problems.append(f"{driver['object']} stopped counting laps {remaining:.0f} s before the end")

if problems:
    print("soak: FAILED: " + "; ".join(problems))
    sys.exit(1)
print("soak: passed")
EOF
