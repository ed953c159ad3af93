#include "platform/rtl/heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const char* path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The VmFlags line of the mapping that holds address p.
std::string VmFlagsAt(const void* p) {
  std::ifstream f("/proc/self/smaps");
  const auto a = reinterpret_cast<std::uintptr_t>(p);
  bool inside = false;
  for (std::string line; std::getline(f, line);) {
    std::uintptr_t from = 0, to = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> from >> dash >> to && dash == '-') inside = from <= a && a < to;
    if (inside && line.rfind("VmFlags:", 0) == 0) return line;
  }
  return std::string();
}

}  // namespace

TEST(Heap, ReservedRangeIsBackedByHugePages) {
  if (ReadFile("/sys/kernel/mm/transparent_hugepage/enabled").find("[never]") !=
      std::string::npos)
    GTEST_SKIP() << "transparent huge pages are off";
  if (!ReserveHugePageHeap(std::size_t(64) << 20))
    GTEST_SKIP() << "not glibc's heap (a sanitizer build?)";
  // Small blocks made after it land in the marked range, and they work as any others.
  std::vector<char*> blocks;
  for (int i = 0; i < 20000; ++i) {
    blocks.push_back(static_cast<char*>(std::malloc(600)));
    std::memset(blocks.back(), i & 0xff, 600);
  }
  EXPECT_NE(VmFlagsAt(blocks.back()).find(" hg"), std::string::npos) << VmFlagsAt(blocks.back());
  EXPECT_EQ(blocks[12345][599], char(12345 & 0xff));
  for (char* b : blocks) std::free(b);
  // Blocks up to 32 MiB come from the heap; a second reservation finds nothing to grow.
  char* big = static_cast<char*>(std::malloc(std::size_t(4) << 20));
  EXPECT_NE(VmFlagsAt(big + (std::size_t(4) << 20) - 1).find(" hg"), std::string::npos);
  std::free(big);
  EXPECT_FALSE(ReserveHugePageHeap(std::size_t(64) << 20));
}

TEST(Heap, RefusesSizesOutsideItsRange) {
  EXPECT_FALSE(ReserveHugePageHeap(0));
  EXPECT_FALSE(ReserveHugePageHeap(std::size_t(2) << 30));
}
