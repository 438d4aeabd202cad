#!/usr/bin/env bash
# Checks every C and C++ source against .clang-format with clang-format 14, the version Debian 12
# ships (scripts/setup.sh installs it): another version lays some constructs out otherwise.
# Lists each file that differs and exits 1; `clang-format-14 -i FILE` mends one.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.c' '*.h' '*.cpp' | xargs -0 clang-format-14 --dry-run --Werror
