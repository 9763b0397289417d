#include "methods/elementary/tiny.h"

#include <algorithm>

#include "numtext/magnitude.h"

namespace arq {

bool TooSmallToSquare(const NTL::RR& x) {
  return !NTL::IsZero(x) && BinaryMagnitude(x) < kSquareMagnitudeFloor;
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

void ExactAbs(NTL::RR& r, const NTL::RR& x) {
  NTL::RRPush keep;
  NTL::RR::SetPrecision(std::max(NTL::RR::precision(), NTL::NumBits(x.mantissa())));
  NTL::abs(r, x);
}

bool AbsAbove(const NTL::RR& x, const NTL::RR& bound) {
  return NTL::sign(x) < 0 ? NTL::compare(x, -bound) < 0 : NTL::compare(x, bound) > 0;
}

bool AbsAtLeast(const NTL::RR& x, double bound) {
  return NTL::sign(x) < 0 ? x <= -bound : x >= bound;
}

}  // namespace arq
