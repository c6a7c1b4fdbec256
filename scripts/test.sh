#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, then the same suite
# built with the address and undefined-behaviour sanitizers.
#   scripts/test.sh            everything
#   BP_NO_SANITIZE=1 scripts/test.sh   skip the sanitizer pass (quicker while working)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
jobs="$(nproc)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"

# The server suite also runs against PostgreSQL when one can be started here.
pg_started=0
if [[ -x scripts/start-postgres.sh ]]; then
  if url="$(scripts/start-postgres.sh)"; then
    export BP_TEST_PG_URL="$url"
    pg_started=1
  else
    echo "PostgreSQL could not be started; its server tests are skipped."
  fi
fi
cleanup() { [[ $pg_started -eq 1 && -x scripts/stop-postgres.sh ]] && scripts/stop-postgres.sh >/dev/null 2>&1 || true; }
trap cleanup EXIT

export CTEST_OUTPUT_ON_FAILURE=1
ctest --test-dir build -j"$jobs" --timeout 900

if [[ "${BP_NO_SANITIZE:-0}" != "1" ]]; then
  echo "== sanitizer build (address, undefined behaviour) =="
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DBP_SANITIZE=ON -DBP_BENCH=OFF >/dev/null
  cmake --build build-asan -j"$jobs"
  # Long whole-match sweeps carry the label "long"; they ran above and are slow under sanitizers.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan -j"$jobs" --timeout 1800 -LE long
fi
