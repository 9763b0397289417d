// SPDX-License-Identifier: LGPL-3.0-or-later
// Whose work the process is doing during Host::call, so that an allocation
// counter (rbhost/alloc_count.h, linked only into the programs that count)
// can tell the plug-in's own allocations from the host's: Plugin while a
// handler runs, Host while the handler is inside a host entry point
// (REALBuildString, RuntimeMsgBox, ...), Outside otherwise (the host making
// the argument strings and reading the answer).
#ifndef ARQ_RBHOST_ALLOC_PHASE_H
#define ARQ_RBHOST_ALLOC_PHASE_H

namespace rbhost {

enum AllocPhase : int { kPhaseOutside = 0, kPhasePlugin = 1, kPhaseHost = 2 };

// Written by Host::call and the host entry points, read by the counter
// (from any thread: the prime test's rounds allocate on threads of their own
// while the handler runs, and they are the plug-in's).
extern volatile int gAllocPhase;

}  // namespace rbhost

#endif
