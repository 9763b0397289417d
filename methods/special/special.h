// SPDX-License-Identifier: LGPL-3.0-or-later
// The routines behind the factorial method beside the kernels.
#ifndef ARQ_METHODS_SPECIAL_SPECIAL_H
#define ARQ_METHODS_SPECIAL_SPECIAL_H

#include <stdint.h>

#include <NTL/RR.h>

namespace arq {

// n! for 0 <= n <= 1000: the exact product, rounded once to the working
// precision.
void FactorialProduct(NTL::RR& r, int32_t n);

}  // namespace arq

#endif
