#!/bin/sh
# Builds the libFuzzer targets with clang in build-fuzz and runs each from its seed corpus for a
# bounded number of executions (and time), printing libFuzzer's figures. Usage:
#   scripts/fuzz.sh [RUNS [SECONDS [TARGET...]]]     default 1000000 runs, at most 600 s each
# A target that crashes, trips a sanitizer or leaks stops the script with its reproducer in
# build-fuzz/fuzz/findings/. Needs clang (apt-get install clang).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-1000000}
seconds=${2:-600}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] && shift
build="$here/build-fuzz"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBP_BENCH=OFF -DBP_FUZZ=ON >/dev/null
targets=${*:-"request_target form_body input_script replay_file"}
for t in $targets; do
  [ -d "$here/fuzz/corpus/$t" ] || continue
  cmake --build "$build" -j4 --target "fuzz_$t" >/dev/null
done
mkdir -p "$build/fuzz/findings"
for t in $targets; do
  exe="$build/fuzz/fuzz_$t"
  [ -x "$exe" ] || continue
  scratch="$build/fuzz/corpus-$t"
  mkdir -p "$scratch"
  echo "== $t"
  "$exe" -runs="$runs" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/fuzz/findings/$t-" "$scratch" "$here/fuzz/corpus/$t" 2>&1 |
    grep -E '^(stat::|==[0-9]+==|SUMMARY|INFO: (Done|Seed)|.*property failed)' || true
  # libFuzzer's status is lost in the pipe; a finding leaves its reproducer behind.
  if ls "$build/fuzz/findings/$t-"* >/dev/null 2>&1; then
    echo "$t: finding in $build/fuzz/findings" >&2
    exit 1
  fi
done
