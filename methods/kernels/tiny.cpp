// SPDX-License-Identifier: LGPL-3.0-or-later
#include "methods/kernels/tiny.h"

#include <algorithm>

#include "numeric/bounds.h"
#include "numeric/rr_kept.h"

namespace arq {
namespace kernels {

bool TooSmallToSquare(const NTL::RR& x) {
  return !NTL::IsZero(x) && BinaryMagnitude(x) < -SafeExponentBound;
}

bool BelowResolution(const NTL::RR& a) {
  if (NTL::IsZero(a)) return false;
  const long q = std::max(NTL::RR::precision(), NTL::NumBits(a.mantissa()));
  return BinaryMagnitude(a) < -(q / 2) - 1;
}

void RoundTiny(NTL::RR& r, const NTL::RR& a, bool towardZero) {
  // A tie has an odd mantissa of one bit more than the precision; one step
  // of it inward or outward makes it even, and so exactly representable.
  const NTL::ZZ& m = a.mantissa();
  if (NTL::NumBits(m) != NTL::RR::precision() + 1) {
    NTL::conv(r, a);
    return;
  }
  const long step = (NTL::sign(m) > 0) == towardZero ? -1 : 1;
  NTL::MakeRR(r, m + step, a.exponent());
}

}  // namespace kernels
}  // namespace arq
