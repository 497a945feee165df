#!/usr/bin/env bash
# Pictures of the shipped report definitions printed on the school fixture: the journal, the
# accounts with subtotals and the inventory by subject, first page of each as PNG.
#   bench/tools/reportshots.sh [OUTDIR]      (default build/reportshots)
# The printouts are made by the definitions test under Xvfb (each PDF is kept in OUTDIR), then
# pdftoppm renders the pages.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/build/reportshots}
tool=$root/build/tests/printouts/test_printouts
[ -x "$tool" ] || cmake --build "$root/build" --target test_printouts
rm -rf "$out"
mkdir -p "$out"
VZ_REPORT_SHOTS=$out QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$tool" --gtest_filter='ShippedReports.EachPrintsAFixtureTableWithItsHeadings' >/dev/null
for name in ETAT2_1 ETAT1_1 INVENT1; do
  pdftoppm -r 80 -png -f 1 -l 1 "$out/$name.pdf" "$out/$name"
done
ls "$out"/*.png
