#!/usr/bin/env bash
# Screenshots of the report designer on the journal report and of every wizard page, under Xvfb:
# tools/designershots.sh [OUTDIR] [DATADIR] (default build/designershots, a copy of the test tables).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/designershots}
tool=$root/build/bench/vuzire-designershot
[ -x "$tool" ] || "$root/tools/build.sh" release
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -n "${2:-}" ]; then
  cp "$2"/*.[dDcC][bBdD][fFxX] "$work"/
else
  cp "$root/tests/fixtures/xbase/etat2.dbf" "$work/ETAT2.DBF"
  cp "$root/tests/fixtures/xbase/etat2.cdx" "$work/ETAT2.CDX"
fi
mkdir -p "$work/Report"
cp "$root/bench/journal.rpt" "$work/Report/ETAT2_J.RPT"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1000x24 -dpi 96" "$tool" "$out" "$work" "$work/Report/ETAT2_J.RPT"
echo "screenshots in $out"
