// SPDX-License-Identifier: LGPL-3.0-or-later
// Answers for arguments so small that an odd function's value differs from
// the argument by less than the argument's own last bit.
#ifndef ARQ_METHODS_KERNELS_TINY_H
#define ARQ_METHODS_KERNELS_TINY_H

#include <NTL/RR.h>

#include "numeric/bounds.h"

namespace arq {
namespace kernels {

// Non-zero values of binary magnitude below -SafeExponentBound (-2^26), that
// is |x| < 2^-67108865: acos and cosh of them are pi/2 and 1 to far more than
// the 150000 bits of the highest working precision.
bool TooSmallToSquare(const NTL::RR& x);

// True for a non-zero a below 2^-(q/2+2), q the working precision or a's own
// bit count if larger: then a^2 < 2^-(q+4), so sin, tan, asin, atan, sinh,
// tanh, asinh and atanh of a differ from a by less than a's last bit, and
// cos and cosh of a round to 1.
bool BelowResolution(const NTL::RR& a);

// f(a) for a BelowResolution argument of an odd function whose value lies
// just inside a (towardZero: sin, atan, tanh, asinh) or just outside it (tan,
// asin, sinh, atanh): a rounded to the working precision. Only an a that lies
// exactly halfway between two neighbours can round otherwise than f(a); it
// then goes to the neighbour on f(a)'s side.
void RoundTiny(NTL::RR& r, const NTL::RR& a, bool towardZero);

}  // namespace kernels
}  // namespace arq

#endif
