#!/usr/bin/env bash
# Batch throughput of qkpdf with one worker and with several: converts every RTF file
# of the test corpus (tests/corpus/rtf, 64 files) with -j 1 and with -j N (default 2),
# best of ROUNDS runs each, and prints both times and their ratio.
# Usage: bench/bench_jobs.sh [BUILD_DIR] [N] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${2:-2}
rounds=${3:-3}
exe="$build/app/qkpdf"
[[ -x "$exe" ]] || { echo "no $exe: build the qkpdf target first" >&2; exit 1; }
mapfile -t files < <(find tests/corpus/rtf -name '*.rtf' | sort)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

best() {  # best wall time in seconds of `qkpdf -j $1` over the corpus
  local best=""
  for ((r = 0; r < rounds; r++)); do
    rm -rf "$out"/*
    local t0 t1
    t0=$(date +%s.%N)
    "$exe" -j "$1" --out-dir "$out" "${files[@]}" >/dev/null 2>&1 || true
    t1=$(date +%s.%N)
    local t
    t=$(echo "$t1 - $t0" | bc -l)
    if [[ -z "$best" ]] || (($(echo "$t < $best" | bc -l))); then best=$t; fi
  done
  echo "$best"
}

one=$(best 1)
many=$(best "$jobs")
printf '%d files, best of %d\n' "${#files[@]}" "$rounds"
printf -- '-j 1: %.2f s\n' "$one"
printf -- '-j %d: %.2f s\n' "$jobs" "$many"
printf 'speed-up: %.2fx\n' "$(echo "$one / $many" | bc -l)"
