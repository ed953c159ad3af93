#!/bin/sh
# The whole-archive link check on a fixture (data/linkalone): a program of the lower layer links
# although an unused file calls up, the check fails naming the called symbol, and passes once
# that file is gone. Usage: link_alone_fixture.sh CMAKE_DIR CXX WORK_DIR
set -u
# A folder of this run's own: two ctest runs in one build folder must not share it.
cmake_dir=$1 cxx=$2 work=$3.$$
fixture=$(cd "$(dirname "$0")/data/linkalone" && pwd)
rm -rf "$work" && mkdir -p "$work/src" || exit 1
cp "$fixture"/*.cpp "$work/src/" && cp "$fixture/project.cmake" "$work/src/CMakeLists.txt" || exit 1
fail() { echo "link_alone_fixture: $*"; exit 1; }

configure() {
  dir=$1
  shift
  cmake -S "$work/src" -B "$work/$dir" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
    -DORV_CMAKE_DIR="$cmake_dir" "$@" >"$work/$dir.log" 2>&1 || { cat "$work/$dir.log"; fail "configuring $dir"; }
}

configure up -DWITHOUT_UP_CALL=OFF
cmake --build "$work/up" --target uses_lower >"$work/up.log" 2>&1 ||
  { cat "$work/up.log"; fail "the plain program should link"; }
if cmake --build "$work/up" --target link_alone_lower >"$work/up.log" 2>&1; then
  fail "the whole-archive link passed over the call up"
fi
grep -q 'UpperLayerCall' "$work/up.log" || { cat "$work/up.log"; fail "the failure does not name the symbol"; }

configure clean -DWITHOUT_UP_CALL=ON
cmake --build "$work/clean" --target link_alone_lower >"$work/clean.log" 2>&1 ||
  { cat "$work/clean.log"; fail "the clean library should link alone"; }
"$work/clean/link_alone_lower" || fail "the clean program should run"
rm -rf "$work"
