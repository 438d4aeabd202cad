#!/usr/bin/env bash
# Builds everything (the Release build of CMakePresets.json, in build/) and runs every
# test. Extra arguments go to the configure step: CI passes -DZR_WERROR=ON.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default "$@"
cmake --build --preset default
ctest --preset default
