#!/usr/bin/env bash
# Configures and builds one build directory: tools/build.sh [release|asan]
# Neither build carries debug information (it doubles the build time); VZ_DEBUGINFO=1 adds it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
jobs=${VZ_JOBS:-$(nproc)}
debug=()
if [[ ${VZ_DEBUGINFO:-0} == 1 ]]; then
  debug=(-DCMAKE_CXX_FLAGS_RELEASE="-O2 -g -DNDEBUG" -DCMAKE_CXX_FLAGS_DEBUG="-g")
else
  debug=(-DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_DEBUG="")
fi
# ccache pays off once its cache holds this project's objects. Into an empty cache (a fresh
# machine, CI) every unit is a miss that also hashes the precompiled header (some 200 MB) and
# stores the object, seconds a unit. VZ_CCACHE=auto (the test command) uses the cache only when it
# holds files; unset or 1 uses it always, 0 never.
cache=${VZ_CCACHE:-1}
if [[ $cache == auto ]]; then
  files=$(ccache --print-stats 2>/dev/null | awk '$1 == "files_in_cache" { print $2 }' || true)
  if [[ ${files:-0} =~ ^[0-9]+$ ]] && ((${files:-0} > 0)); then cache=1; else cache=0; fi
fi
flags=(-DVZ_CCACHE=$([[ $cache == 1 ]] && echo ON || echo OFF))
case "$kind" in
  release) dir="$root/build"; flags+=(-DCMAKE_BUILD_TYPE=Release -DVZ_WERROR=ON) ;;
  # The sanitizer build without precompiled headers: unoptimised, instrumented code costs far more
  # than parsing, so the header gains it nothing on two cores; and an include a file lacks shows
  # here unless another file of its batch has it.
  asan) dir="$root/build-asan"; flags+=(-DCMAKE_BUILD_TYPE=Debug -DVZ_SANITIZE=ON -DVZ_BENCH=OFF -DVZ_PCH=OFF -DVZ_WERROR=ON) ;;
  *) echo "unknown build kind $kind" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$dir" -G Ninja -DVZ_UNITY=ON -DVZ_TEST_UNITY=ON "${flags[@]}" "${debug[@]}" >/dev/null
cmake --build "$dir" -j "$jobs"
