#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one briefly from its seeds.
# Usage: scripts/fuzz-smoke.sh [SECONDS_PER_TARGET] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-10}
dir=${2:-build-fuzz}
if ! command -v clang++ >/dev/null; then
  echo "fuzz-smoke: clang++ not installed, skipping"
  exit 0
fi
CC=clang CXX=clang++ scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQK_BUILD_FUZZ=ON \
  -DQK_BUILD_TESTS=OFF -DQK_BUILD_BENCH=OFF -DQK_BUILD_GUI=OFF
for bin in "$dir"/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  seeds="fuzz/corpus/${name#fuzz_}"
  work=$(mktemp -d)
  args=("$work")
  [ -d "$seeds" ] && args+=("$seeds")
  # The whole conversion also starts from the third-party documents of the test corpus.
  [ "$name" = fuzz_convert ] && args+=(tests/corpus/rtf)
  echo "== $name (${secs}s)"
  log="$work.log"
  if ! UBSAN_OPTIONS=print_stacktrace=1 "$bin" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=0 -artifact_prefix="$work.crash-" "${args[@]}" >"$log" 2>&1; then
    # Show what the fuzzer found, and the input as hex, so that a failure in CI can be
    # reproduced from the log alone.
    grep -v -E '^#[0-9]+' "$log" | tail -n 80
    for f in "$work".crash-*; do [ -f "$f" ] && { echo "input $f:"; head -c 4096 "$f" | xxd | head -n 80; }; done
    exit 1
  fi
  tail -n 1 "$log"
  rm -rf "$work" "$log"
done
