// SPDX-License-Identifier: LGPL-3.0-or-later
// The cached pi of the methods that need it (Arqpi, the circular methods in
// degrees and the inverse circular ones): filled on first use at a precision,
// freed and invalid after a precision switch (a ReleaseHook).
#ifndef ARQ_METHODS_PI_CACHE_H
#define ARQ_METHODS_PI_CACHE_H

#include <NTL/RR.h>

namespace arq {

// Makes the cache valid (pi correctly rounded at the working precision,
// computed by the kernel when the cache is invalid) and returns it. Which
// methods fill the cache is part of their contract, so only method bodies
// call this; the kernels never touch the cache.
const NTL::RR& ValidPi();

// Whether the cache holds pi (the tests watch who fills it).
bool PiCacheValid();

}  // namespace arq

#endif
