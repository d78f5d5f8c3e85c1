# Shared by the build scripts: ccache keyed on paths relative to the source
# root, so a clean clone in another folder reuses the same cache.
QVL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$QVL_ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

# How many jobs a run may have at once: no more than its cores, and no more
# than the memory available when it starts holds at the peak of its
# heaviest job. Every kind of machine the project runs on has 24 GB whatever
# its cores; fifteen sanitizer batches of the sync tests at once need more
# than that, and with another build beside it such a run failed for want of
# memory, not for a fault of the code.
#
# The heaviest compile job of the sanitizer build (a batch of sixteen files
# of the sync tests) peaks at 2.6 GB resident, and the heaviest test
# process at 0.9 GB (the sync engine's arrivals, six records unpacking to
# 64 MB each among them; the iCloud backend's hostile-server tests and the
# diff of 8,000 swims come close); the figures below leave room above both.
QVL_COMPILE_JOB_MB="${QVL_COMPILE_JOB_MB:-3000}"
QVL_TEST_JOB_MB="${QVL_TEST_JOB_MB:-1500}"

# Memory available now (free, and cache the system can drop), in megabytes.
qvl_available_mb() {
  awk '/^MemAvailable:/ { print int($2 / 1024); found = 1 } END { if (!found) print 0 }' /proc/meminfo 2>/dev/null \
    || echo 0
}

# The smaller of `limit` and what the available memory holds at `job_mb`
# a job; at least one. Where the memory cannot be read, `limit`.
qvl_jobs_within() {
  local limit="$1" job_mb="$2" available
  available="$(qvl_available_mb)"
  if (( available > 0 )); then
    local fit=$(( available / job_mb ))
    (( fit < 1 )) && fit=1
    (( fit < limit )) && limit="$fit"
  fi
  echo "$limit"
}

# A caller sharing the machine can ask for fewer cores (QVL_JOBS), or set
# the test run's jobs outright (QVL_TEST_JOBS).
QVL_CORES="${QVL_JOBS:-$(nproc 2>/dev/null || echo 2)}"
QVL_JOBS="$(qvl_jobs_within "$QVL_CORES" "$QVL_COMPILE_JOB_MB")"
