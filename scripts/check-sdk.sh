#!/usr/bin/env bash
# Builds the example module out of the tree against an installed SDK alone (the prefix is the
# only place searched: no path into this source tree), once through the CMake package and once
# through pkg-config, and loads each with the installed zrhost.
#   scripts/check-sdk.sh PREFIX
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/sdk_module/sdk_module.c examples/sdk_module/CMakeLists.txt "$work"/

echo "-- through the CMake package"
cmake -S "$work" -B "$work/build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/build" >/dev/null
"$prefix/bin/zrhost" modules "$work/build/sdk_module.p"

echo "-- through pkg-config"
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
# shellcheck disable=SC2046
cc -std=c99 -shared -fPIC -fvisibility=hidden -o "$work/sdk_module_pc.p" "$work/sdk_module.c" \
   $(pkg-config --cflags --libs zerith-zrtools2)
"$prefix/bin/zrhost" modules "$work/sdk_module_pc.p"
