// SPDX-License-Identifier: LGPL-3.0-or-later
// Counts heap allocations (malloc, calloc, realloc, the aligned forms, and so
// operator new) by the phase of rbhost/alloc_phase.h. Linking this file into
// a program replaces the C library's allocation entry points for the whole
// process, the loaded plug-in included; under AddressSanitizer it uses the
// sanitizer's allocation hooks instead. Counts are deterministic for a given
// build and input, so a test may hold them.
#ifndef ARQ_RBHOST_ALLOC_COUNT_H
#define ARQ_RBHOST_ALLOC_COUNT_H

#include <stdint.h>

namespace rbhost {

struct AllocationCounts {
  uint64_t plugin = 0;   // made while a handler ran, outside host entry points
  uint64_t host = 0;     // made by host entry points the handler called
  uint64_t outside = 0;  // everything else
};

// The counts since the process started.
AllocationCounts CurrentAllocations();

// after - before, field by field.
AllocationCounts AllocationsBetween(const AllocationCounts& before, const AllocationCounts& after);

// True when this program's allocations are really being counted (the
// interposer is in place); a counting test fails on false instead of
// passing with zeros.
bool AllocationCountingActive();

}  // namespace rbhost

#endif
