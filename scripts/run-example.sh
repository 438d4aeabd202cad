#!/usr/bin/env bash
# Builds zrhost and every module, exports the bundled sample scene through the stand-in host,
# shows where the exported scene and the logs are, checks the export with `zrhost verify` and
# compares what it loads with what the original scene loads. After it, every command in the
# README works from build/bin/zrhost.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default
cmake --build --preset default --target zrhost exporter_module gallery_module gallery_client_module \
  sample_scene

scene=build/examples/sample_scene/sample/scenes/sample.zrs
export_dir=out/sample-export
project=demo

echo
echo "== Exporting $scene into $export_dir (project $project)"
echo "The sample scene names one image that does not exist (Images/missing.tga), on purpose:"
echo "the export reports it, so it ends with an \"Error\" notice pointing at err_info.log and"
echo "zrhost exits with status 1. Everything else is exported."
echo
status=0
build/bin/zrhost export "$scene" --to "$export_dir" --project "$project" || status=$?
case $status in
  0) echo "The export completed without errors." ;;
  1) echo "The export completed with errors, as expected; err_info.log says which." ;;
  *) echo "The export did not run (zrhost exit status $status)." >&2; exit "$status" ;;
esac

echo
echo "== Result"
echo "Exported scene: $export_dir/scenes/$project/sample.zrs"
echo "Objects:        $export_dir/objects/$project/"
echo "Images:         $export_dir/images/$project/"
echo "Logs:           $export_dir/logs/$project/mod_hist.log"
echo "                $export_dir/logs/$project/plugins.log"
echo "                $export_dir/logs/$project/err_info.log"
echo "(The logs name files by host paths, Z:\\... for /..., with CR LF line ends.)"

echo
echo "== Verifying the exported scene against $export_dir"
verify_status=0
build/bin/zrhost verify "$export_dir/scenes/$project/sample.zrs" || verify_status=$?
if [ "$verify_status" -eq 0 ]; then
  echo "Every object, image and surface reference resolves inside the export."
elif [ "$verify_status" -eq 1 ]; then
  echo "The sample scene names one image that does not exist (Images/missing.tga);"
  echo "the scan reported it in err_info.log and verify lists it above."
else
  exit "$verify_status"
fi

echo
echo "== Comparing what the exported scene loads with what $scene loads"
compare_status=0
comparison=$(build/bin/zrhost verify "$export_dir/scenes/$project/sample.zrs" \
  --content "$export_dir" --original "$scene") || compare_status=$?
printf '%s\n' "$comparison"
# The sample's missing image is missing in the original as well: verify fails the export for
# it (exit status 1), and that one reference must be all it finds.
expected_summary=": 0 differences, 0 files loaded from outside the export, 1 missing in both"
if [ "$compare_status" -eq 1 ] && [[ $comparison == *"$expected_summary" ]]; then
  echo "Every image at every frame, every object and every image of every object surface"
  echo "loads the same bytes from the export as from the original, and nothing is loaded"
  echo "from outside the export. The missing image is missing in the original as well:"
  echo "it is listed as missing in both, which is no difference but leaves the export"
  echo "incomplete, so verify exits with status 1."
elif [ "$compare_status" -le 1 ]; then
  echo "The lines above name each pair that differs or each file loaded from outside the export."
  exit 1
else
  exit "$compare_status"
fi
