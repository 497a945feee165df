#!/usr/bin/env bash
# Installs what is missing, checks the formatting and the direction of the includes, builds and
# runs every test twice: once in the normal build under a German desktop's locale (LANG=de_DE.UTF-8)
# and once under AddressSanitizer and UndefinedBehaviorSanitizer in the C locale; the normal build
# is also installed and packaged and the installed program started (tools/packagecheck.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/format.sh" --check
"$root/tools/checkincludes.sh"
export QT_QPA_PLATFORM=offscreen
jobs=${VZ_JOBS:-$(nproc)}
# An empty compiler cache (a fresh machine) is left alone: it would only slow this build down.
export VZ_CCACHE=${VZ_CCACHE:-auto}
"$root/tools/build.sh" release
(cd "$root/build" && unset LC_ALL LANGUAGE && LANG=de_DE.UTF-8 ctest --output-on-failure --no-tests=error -j "$jobs")
"$root/tools/packagecheck.sh" "$root/build"
"$root/tools/build.sh" asan
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$root/build-asan" && LC_ALL=C ctest --output-on-failure --no-tests=error -j "$jobs")
