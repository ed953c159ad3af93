# Sourced by the commands that build (scripts/test, scripts/run, scripts/sanitize): stage
# messages, the job count, and configuring and building with ninja's progress shown. Progress
# goes to stderr so that a command's own output (a file path, say) stays alone on stdout.

# A stage message: what is happening now.
step() { printf '==> %s\n' "$*" >&2; }

# The build's job count: ORV_JOBS, else CMAKE_BUILD_PARALLEL_LEVEL, else one per processor.
build_jobs() {
  local jobs=${ORV_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}
  case $jobs in
    '' | *[!0-9]* | 0)
      echo "ORV_JOBS (or CMAKE_BUILD_PARALLEL_LEVEL) must be a positive whole number, not '$jobs'" >&2
      return 2
      ;;
  esac
  echo "$jobs"
}

# configure_and_build DIR JOBS [CMAKE_ARG ...] [-- TARGET ...]
configure_and_build() {
  local dir=$1 jobs=$2
  shift 2
  local configure=() targets=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do configure+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  for t in "$@"; do targets+=(--target "$t"); done

  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  # Paths relative to the checkout, so that another clone or worktree reuses the cache.
  export CCACHE_BASEDIR=$top
  local fresh=
  [ -f "$dir/build.ninja" ] || fresh=1
  step "configuring $dir"
  cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Dev "${configure[@]}" >/dev/null
  if [ -n "$fresh" ]; then
    step "building with $jobs jobs (ORV_JOBS caps them): a first build compiles for about" \
      "25 processor-minutes; later ones reuse ccache"
  else
    step "building with $jobs jobs (ORV_JOBS caps them)"
  fi
  cmake --build "$dir" -j "$jobs" "${targets[@]}" >&2
}
