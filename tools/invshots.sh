#!/usr/bin/env bash
# Screenshots of the inventory window (list page, form page while an item is edited) and of the
# subject and room definitions on the
# school's data, under Xvfb: tools/invshots.sh [OUTDIR] (default build/invshots).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/invshots}
tool=$root/build/tests/inventory/test_inventory
[ -x "$tool" ] || cmake --build "$root/build" --target test_inventory
VZ_INV_SHOTS=$out QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1920x1200x24 -dpi 96" \
  "$tool" --gtest_filter='InventoryWindow.Screenshots:DefinitionWindows.Screenshots'
echo "screenshots in $out"
