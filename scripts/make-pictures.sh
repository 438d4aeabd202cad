#!/usr/bin/env bash
# Draws the two panels users meet into docs/ as PNG files, for the README: the export panel
# filled in for the sample scene as it stands just before OK, and the sample gallery client's
# gallery with a swatch picked on its third page.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default
cmake --build --preset default --target zrhost exporter_module gallery_module gallery_client_module \
  sample_scene

# A fixed folder, so the content path the panel shows is the same on every machine.
work=/tmp/zerith-pictures
rm -rf "$work"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work" docs

# The sample scene names one missing image, so the export ends with an error notice (status
# 1); the picture is taken before that, when the user confirms.
status=0
build/bin/zrhost export build/examples/sample_scene/sample/scenes/sample.zrs \
  --to "$work/export" --project demo --install "$work/install" --temp "$work" \
  --snapshot docs/export-panel.png >/dev/null || status=$?
if [ "$status" -gt 1 ]; then
  echo "zrhost export failed (exit status $status)" >&2
  exit "$status"
fi

build/bin/zrhost gallery --tabs 3 --rows 2 --columns 4 --pick 20 --snapshot docs/gallery.png

echo "Wrote docs/export-panel.png and docs/gallery.png"
