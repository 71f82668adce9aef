#!/usr/bin/env bash
# Makes the level's celebration sounds with sox (installed by setup.sh) into assets/audio:
#   applause.wav   a crowd clapping for about 2.5 s, swelling and dying away
#   coin.wav       a bright two-note chime for a coin landing in the counter
#   fireworks.wav  a rocket's whistle, its bang and the crackle that rains down
# Each is built from synthesised noise and tones only, with a fixed random seed, so running
# the script again gives the same files.
set -euo pipefail
cd "$(dirname "$0")/.."
out=assets/audio
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rate=44100
RANDOM=1207

# Applause: many short hand claps (band-passed noise bursts) scattered over the clip, each
# its own loudness and colour, so they never line up into a rhythm.
claps=()
for i in $(seq 1 140); do
  start=$(awk -v r=$RANDOM 'BEGIN { printf "%.3f", (r / 32767.0) ^ 0.8 * 2.3 }')
  centre=$((1100 + RANDOM % 1400))
  gain=$(awk -v r=$RANDOM 'BEGIN { printf "%.2f", 0.25 + r / 32767.0 * 0.6 }')
  sox -n -r $rate -b 16 -c 1 "$work/clap$i.wav" synth 0.05 whitenoise band $centre 900 \
    fade q 0.001 0.05 0.045 vol "$gain" pad "$start" 0
  claps+=("$work/clap$i.wav")
done
sox -m "${claps[@]}" "$work/crowd.wav"
sox "$work/crowd.wav" "$out/applause.wav" norm -3 fade t 0.25 2.6 0.9

# Coin: two quick notes a fifth and an octave up, with a soft upper partial.
sox -n -r $rate -b 16 -c 1 "$work/note1.wav" synth 0.30 sine 1318.5 sine 2637 remix 1-2 fade p 0.002 0.30 0.26
sox -n -r $rate -b 16 -c 1 "$work/note2.wav" synth 0.42 sine 1975.5 sine 3951 remix 1-2 fade p 0.002 0.42 0.38 pad 0.075 0
sox -m "$work/note1.wav" "$work/note2.wav" "$out/coin.wav" norm -4

# Fireworks: a rising whistle, a deep bang, then crackles falling away.
sox -n -r $rate -b 16 -c 1 "$work/whistle.wav" synth 0.7 sine 900:2600 vol 0.25 fade q 0.05 0.7 0.1
sox -n -r $rate -b 16 -c 1 "$work/bang.wav" synth 0.9 brownnoise lowpass 500 fade p 0.003 0.9 0.85 vol 1.6 pad 0.7 0
crackles=()
for i in $(seq 1 45); do
  start=$(awk -v r=$RANDOM 'BEGIN { printf "%.3f", 0.85 + (r / 32767.0) ^ 1.5 * 1.6 }')
  gain=$(awk -v r=$RANDOM 'BEGIN { printf "%.2f", 0.15 + r / 32767.0 * 0.4 }')
  sox -n -r $rate -b 16 -c 1 "$work/crackle$i.wav" synth 0.012 whitenoise highpass 2500 \
    fade q 0.0005 0.012 0.01 vol "$gain" pad "$start" 0
  crackles+=("$work/crackle$i.wav")
done
sox -m "$work/whistle.wav" "$work/bang.wav" "${crackles[@]}" "$work/burst.wav"
sox "$work/burst.wav" "$out/fireworks.wav" norm -2 fade t 0 2.6 0.4

ls -l "$out"
