#!/usr/bin/env bash
# Installs what building and testing the project needs on a fresh machine (Debian packages,
# rsync for the writer bench's second anchor, libcurl and libssl-dev (SHA-256) for zrhost's
# delivery, lighttpd with its WebDAV and TLS modules and openssl for the delivery tests' server
# and its certificate, rclone for the delivery bench's anchor),
# leaving a machine that has them untouched. `--fuzz` adds clang and its fuzzing runtime,
# which only the fuzz targets need, to the same list.
set -euo pipefail

packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libpng-dev nlohmann-json3-dev
          libfreetype-dev fonts-dejavu-core clang-format-14 help2man bash-completion pkg-config
          rsync libcurl4-openssl-dev libssl-dev lighttpd lighttpd-mod-webdav
          lighttpd-mod-openssl openssl rclone)
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-14-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
