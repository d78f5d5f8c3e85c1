# Shared by the build scripts: ccache keyed on paths relative to the source
# root, so a clean clone in another folder reuses the same cache.
QVL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$QVL_ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# A caller sharing the machine can ask for fewer jobs.
QVL_JOBS="${QVL_JOBS:-$(nproc 2>/dev/null || echo 2)}"
