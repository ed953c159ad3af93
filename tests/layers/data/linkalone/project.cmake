# Copied in as CMakeLists.txt by tests/layers/link_alone_fixture.sh: a lower library one of
# whose files no program uses, and that file calls the library above it.
cmake_minimum_required(VERSION 3.25)
project(link_alone_fixture LANGUAGES CXX)
include(${ORV_CMAKE_DIR}/OrvLinkAlone.cmake)
enable_testing()
add_library(upper STATIC upper.cpp)
set(lower_sources lower_used.cpp)
if(NOT WITHOUT_UP_CALL)
  list(APPEND lower_sources lower_calls_up.cpp)
endif()
add_library(lower STATIC ${lower_sources})
# A program of the lower layer that uses only the clean file: it links, the up-call unseen.
add_executable(uses_lower uses_lower.cpp)
target_link_libraries(uses_lower PRIVATE lower)
orv_link_alone(lower)
