#!/usr/bin/env bash
# Builds the scene-load fuzzer (clang, its own build folder) and runs it for SECONDS (default 60)
# on a corpus seeded from the game's scenes: tools/fuzz.sh [SECONDS] [libFuzzer options...]
# Prints the executions and what it found; exits non-zero on a find.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
jobs=$(( $(nproc) > 2 ? $(nproc) - 1 : 2 ))
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DSKIDLINE_FUZZ=ON -DSKIDLINE_TESTS=OFF -DSKIDLINE_BENCH=OFF >/dev/null
cmake --build build-fuzz --target SceneLoadFuzzer --parallel "$jobs"
cd build-fuzz/fuzz
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
./SceneLoadFuzzer -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -dict=../../fuzz/scene.dict "$@" corpus
