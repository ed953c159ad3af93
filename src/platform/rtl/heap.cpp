#include "platform/rtl/heap.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#define ORV_GLIBC_HEAP 1
#endif

#if defined(__SANITIZE_ADDRESS__)
#undef ORV_GLIBC_HEAP
#endif

bool ReserveHugePageHeap(std::size_t bytes) {
#ifdef ORV_GLIBC_HEAP
  constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
  constexpr int kMmapThresholdMax = 32 << 20;
  constexpr std::size_t kProbe = 64 << 10;  // below every mmap threshold
  if (bytes < 2 * kHugePage || bytes > std::size_t(1) << 30) return false;
  // The top pad keeps the range when blocks at the top are freed (free() would trim it) and
  // makes the next growth of the heap take the whole range at once.
  if (mallopt(M_TOP_PAD, int(bytes)) == 0) return false;
  mallopt(M_MMAP_THRESHOLD, kMmapThresholdMax);
  char* const start = static_cast<char*>(sbrk(0));
  // Use up the heap's present top so that it grows now; a handful of probes is enough.
  void* probes[64];
  int n = 0;
  while (n < 64 && static_cast<char*>(sbrk(0)) == start) {
    probes[n] = std::malloc(kProbe);
    if (probes[n] == nullptr) break;
    ++n;
  }
  char* const end = static_cast<char*>(sbrk(0));
  for (int i = 0; i < n; ++i) std::free(probes[i]);
  const std::uintptr_t from = (std::uintptr_t(start) + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t to = std::uintptr_t(end) & ~(kHugePage - 1);
  if (end == start || to <= from) return false;
  return madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) == 0;
#else
  (void)bytes;
  return false;
#endif
}
