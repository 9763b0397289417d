// SPDX-License-Identifier: LGPL-3.0-or-later
// The cached pi of the methods that need it (Arqpi, the circular methods in
// degrees and the inverse circular ones).
#ifndef ARQ_METHODS_PI_CACHE_H
#define ARQ_METHODS_PI_CACHE_H

#include <NTL/RR.h>

namespace arq {

// Makes PluginState::PiCache valid (pi correctly rounded at the working
// precision, computed by the kernel when the cache is invalid) and returns
// it. Which methods fill the cache is part of their contract, so only method
// bodies call this; the kernels never touch the cache.
const NTL::RR& ValidPi();

}  // namespace arq

#endif
