#!/usr/bin/env bash
# Installs what is missing, builds and starts the program. Arguments go to the program (/S:2 …).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh" release
exec "$root/build/src/app/vuzire" "$@"
