#!/usr/bin/env bash
# Installs what is missing, builds, and runs the game. Arguments go to the game, e.g.
#   scripts/play.sh --mode two
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target brawlpitch
exec build/app/brawlpitch "$@"
