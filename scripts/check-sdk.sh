#!/usr/bin/env bash
# Checks how another project builds on this one. Against an installed SDK alone (the prefix is
# the only place searched: no path into this source tree), moved to another folder first, as a
# prefix may be: builds the example module through the CMake package and through pkg-config,
# whose flags must name the moved folder, and loads each with the moved zrhost. Then as a
# subfolder of another project: none of our tests or benchmarks is built by default.
#   scripts/check-sdk.sh PREFIX
set -euo pipefail
cd "$(dirname "$0")/.."
source_tree=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$(realpath "$work")/moved-prefix
cp -a "$(realpath "$1")" "$prefix"
mkdir "$work/module"
cp examples/sdk_module/sdk_module.c examples/sdk_module/CMakeLists.txt "$work/module"/

echo "-- through the CMake package"
cmake -S "$work/module" -B "$work/module/build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/module/build" >/dev/null
"$prefix/bin/zrhost" modules "$work/module/build/sdk_module.p"

echo "-- through pkg-config"
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
flags=$(pkg-config --cflags --libs zerith-zrtools2)
for flag in $flags; do
  case $flag in
  -I* | -L*)
    folder=$(realpath -m "${flag:2}")
    if [[ $folder != "$prefix"/* ]]; then
      echo "pkg-config names $folder, outside the moved prefix $prefix" >&2
      exit 1
    fi
    ;;
  esac
done
# shellcheck disable=SC2086
cc -std=c99 -shared -fPIC -fvisibility=hidden -o "$work/sdk_module_pc.p" \
  "$work/module/sdk_module.c" $flags
"$prefix/bin/zrhost" modules "$work/sdk_module_pc.p"

echo "-- as a subfolder of another project"
mkdir "$work/parent"
cat >"$work/parent/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(parent LANGUAGES C CXX)
add_subdirectory("$source_tree" zerith)
CMAKE
cmake -S "$work/parent" -B "$work/parent/build" -G Ninja >/dev/null
for option in ZR_TESTS ZR_BENCH; do
  if ! grep -qx "$option:BOOL=OFF" "$work/parent/build/CMakeCache.txt"; then
    echo "as a subfolder, $option is not off by default" >&2
    exit 1
  fi
done
echo "tests and benchmarks off"
