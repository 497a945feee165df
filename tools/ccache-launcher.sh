#!/usr/bin/env bash
# The compiler launcher: ccache with the settings that let it cache sources compiled with a
# precompiled header (the header is given with -include, so only these need relaxing). Paths are
# hashed relative to the checkout's parent, so clones side by side share one cache.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
: "${CCACHE_BASEDIR:=$(cd "$(dirname "$0")/../.." && pwd)}"
export CCACHE_BASEDIR
exec ccache "$@"
