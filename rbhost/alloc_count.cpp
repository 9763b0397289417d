// SPDX-License-Identifier: LGPL-3.0-or-later
#include "rbhost/alloc_count.h"

#include <stddef.h>

#include <atomic>

#include "rbhost/alloc_phase.h"

namespace rbhost {
namespace {

// Tallies heap allocations by the phase in gAllocPhase at the time of the call. Under
// AddressSanitizer a hook feeds Count; otherwise the program's own malloc family does, then
// forwards to the C library through pointers found by Resolve. Callers take a snapshot before and
// after a stretch of work and subtract the two.
std::atomic<uint64_t> gCount[3];
std::atomic<bool> gSeen{false};

// Runs inside malloc, so it must not allocate, or it would recurse. A phase outside 0 to 2 is
// booked as outside, which keeps the index within gCount.
inline void Count() {
  int phase = gAllocPhase;
  if (phase < 0 || phase > 2) phase = kPhaseOutside;
  gCount[phase].fetch_add(1, std::memory_order_relaxed);
  gSeen.store(true, std::memory_order_relaxed);
}

}  // namespace

AllocationCounts CurrentAllocations() {
  AllocationCounts c;
  c.outside = gCount[kPhaseOutside].load();
  c.plugin = gCount[kPhasePlugin].load();
  c.host = gCount[kPhaseHost].load();
  return c;
}

AllocationCounts AllocationsBetween(const AllocationCounts& before, const AllocationCounts& after) {
  AllocationCounts d;
  d.plugin = after.plugin - before.plugin;
  d.host = after.host - before.host;
  d.outside = after.outside - before.outside;
  return d;
}

// Stays false until Count has run once; blocks served from the arena do not set it.
bool AllocationCountingActive() { return gSeen.load(); }

}  // namespace rbhost

#if defined(__SANITIZE_ADDRESS__)

// AddressSanitizer owns malloc; it calls these hooks on every allocation.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
namespace {
void OnMalloc(const volatile void*, size_t) { rbhost::Count(); }
void OnFree(const volatile void*) {}
const int kInstalled = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
}  // namespace

#else

#include <dlfcn.h>
#include <string.h>

// The C library's own entry points, found behind this program's
// definitions. dlsym may itself allocate before they are known; those few
// early blocks come from a static arena and are never freed.
namespace {

using MallocFn = void* (*)(size_t);
using FreeFn = void (*)(void*);
using CallocFn = void* (*)(size_t, size_t);
using ReallocFn = void* (*)(void*, size_t);
using MemalignFn = void* (*)(size_t, size_t);
using PosixMemalignFn = int (*)(void**, size_t, size_t);

MallocFn gMalloc;
FreeFn gFree;
CallocFn gCalloc;
ReallocFn gRealloc;
MemalignFn gMemalign;
MemalignFn gAlignedAlloc;
PosixMemalignFn gPosixMemalign;

alignas(64) char gArena[16384];
size_t gArenaUsed = 0;
bool gResolving = false;

bool InArena(const void* p) {
  return static_cast<const char*>(p) >= gArena && static_cast<const char*>(p) < gArena + sizeof gArena;
}

// Sizes are rounded up to a multiple of 64 so that the next block stays aligned: 100 bytes take
// 128.
void* ArenaAlloc(size_t n) {
  n = (n + 63) & ~static_cast<size_t>(63);
  if (gArenaUsed + n > sizeof gArena) return nullptr;
  void* p = gArena + gArenaUsed;
  gArenaUsed += n;
  return p;
}

// gResolving makes an allocation from within dlsym return here at once instead of recursing.
// gMalloc is looked up last because a non-null gMalloc marks the whole set as resolved.
void Resolve() {
  if (gMalloc != nullptr || gResolving) return;
  gResolving = true;
  gCalloc = reinterpret_cast<CallocFn>(dlsym(RTLD_NEXT, "calloc"));
  gFree = reinterpret_cast<FreeFn>(dlsym(RTLD_NEXT, "free"));
  gRealloc = reinterpret_cast<ReallocFn>(dlsym(RTLD_NEXT, "realloc"));
  gMemalign = reinterpret_cast<MemalignFn>(dlsym(RTLD_NEXT, "memalign"));
  gAlignedAlloc = reinterpret_cast<MemalignFn>(dlsym(RTLD_NEXT, "aligned_alloc"));
  gPosixMemalign = reinterpret_cast<PosixMemalignFn>(dlsym(RTLD_NEXT, "posix_memalign"));
  gMalloc = reinterpret_cast<MallocFn>(dlsym(RTLD_NEXT, "malloc"));
  gResolving = false;
}

}  // namespace

extern "C" {

void* malloc(size_t n) {
  Resolve();
  if (gMalloc == nullptr) return ArenaAlloc(n);
  rbhost::Count();
  return gMalloc(n);
}

void* calloc(size_t k, size_t n) {
  Resolve();
  if (gCalloc == nullptr) {
    void* p = ArenaAlloc(k * n);  // the arena is zero
    return p;
  }
  rbhost::Count();
  return gCalloc(k, n);
}

void* realloc(void* p, size_t n) {
  Resolve();
  if (InArena(p)) {
    void* q = malloc(n);
    // Arena blocks record no size, so the copy is bounded by the new size and the bytes left in
    // the arena. The nested malloc does the counting on this path.
    size_t left = static_cast<size_t>(gArena + sizeof gArena - static_cast<char*>(p));
    if (q != nullptr) memcpy(q, p, n < left ? n : left);
    return q;
  }
  rbhost::Count();
  return gRealloc(p, n);
}

void free(void* p) {
  // Arena blocks must be caught before forwarding, because the C library's free did not allocate
  // them.
  if (p == nullptr || InArena(p)) return;
  Resolve();
  gFree(p);
}

void* memalign(size_t a, size_t n) {
  Resolve();
  rbhost::Count();
  return gMemalign(a, n);
}

void* aligned_alloc(size_t a, size_t n) {
  Resolve();
  rbhost::Count();
  return gAlignedAlloc(a, n);
}

// The call is counted before its outcome is known, so a failed request counts too; the result code
// passes through unchanged.
int posix_memalign(void** out, size_t a, size_t n) {
  Resolve();
  rbhost::Count();
  return gPosixMemalign(out, a, n);
}

}  // extern "C"

#endif
