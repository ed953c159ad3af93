#pragma once
// The process heap backed by transparent huge pages.
//
// The client's metadata load makes a few hundred thousand small objects in one go (about
// 150 MB for 2,000 lists of 20 fields). Every first touch of a 4 KiB page is a page fault, and
// on virtual machines a fault costs microseconds: the faults were about half of the client's
// start. ReserveHugePageHeap grows the heap once by `bytes` and asks the kernel to back that
// range with 2 MiB pages, so it is touched in 2 MiB steps. The range stays address space only
// until it is used; what is touched and freed again stays with the process, as a heap's top
// does. Blocks up to 32 MiB come from the heap from then on (glibc's own moving threshold
// stops once its settings are set by hand, and 32 MiB is where that threshold ends).
//
// Call it once, early, on the main thread. It returns false and changes nothing that matters
// where it cannot work: another allocator (sanitizer builds), a heap that does not grow by
// brk, a kernel without transparent huge pages.
#include <cstddef>

bool ReserveHugePageHeap(std::size_t bytes);
