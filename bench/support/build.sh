# Sourced by the bench/*/run scripts: builds one benchmark target in a build folder.
# A folder without a CMake cache is configured here as Release; a folder that already has
# one is built as it stands (it may be someone's Dev folder: its build type is not changed,
# only named). ORV_JOBS, else CMAKE_BUILD_PARALLEL_LEVEL, else 2 jobs: the benchmarks share
# the machine with whatever else runs.

# bench_build DIR TARGET
bench_build() {
  local dir=$1 target=$2
  local jobs=${ORV_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-2}}
  case $jobs in
    '' | *[!0-9]* | 0)
      echo "ORV_JOBS (or CMAKE_BUILD_PARALLEL_LEVEL) must be a positive whole number, not '$jobs'" >&2
      return 2
      ;;
  esac
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  export CCACHE_BASEDIR=$top
  if [ -f "$dir/CMakeCache.txt" ]; then
    local type
    type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$dir/CMakeCache.txt")
    [ "$type" = Release ] ||
      echo "bench: $dir is a ${type:-untyped} build, left as it is: its figures are not Release figures" >&2
  else
    cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "$dir" -j "$jobs" --target "$target"
}
