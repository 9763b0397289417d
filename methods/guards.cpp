// SPDX-License-Identifier: LGPL-3.0-or-later
#include "methods/guards.h"

#include <math.h>

#include <algorithm>

#include <NTL/ZZ.h>

#include "numeric/kept.h"
#include "numeric/release_registry.h"
#include "numeric/short_arith.h"

namespace arq {

bool ToSmallInteger(const NTL::RR& y, int32_t& n) {
  if (NTL::IsZero(y)) {
    n = 0;
    return true;
  }
  // The mantissa is kept odd, so a negative exponent means a fraction; and
  // |y| = |m| 2^e is at most 2147483647 exactly when it has at most 31 bits.
  const long e = y.exponent();
  if (e < 0 || NTL::NumBits(y.mantissa()) + e > 31) return false;
  long m = 0;
  NTL::conv(m, y.mantissa());
  n = static_cast<int32_t>(m * (1L << e));
  return true;
}

namespace {

// The size limits written as texts ("1e300", ...), each converted at the
// precision beside it (0: not yet converted). They belong to one precision:
// a switch frees them, and the next call converts them again.
NTL::RR gLimitValue[kSizeLimitCount];
long gLimitPrecision[kSizeLimitCount] = {};

void ReleaseLimits() {
  for (int i = 0; i < kSizeLimitCount; ++i) {
    FreeKept(gLimitValue[i]);
    gLimitPrecision[i] = 0;
  }
}
const ReleaseHook kLimitsRelease{ReleaseLimits, ReleaseAt::PrecisionSwitch};

// The sign test of AbsAbove, rounded to one bit (as NTL's compare does).
NTL::RR gSignOfSum;

}  // namespace

const NTL::RR& LimitAt(SizeLimit which) {
  static const char* const kTexts[kSizeLimitCount] = {"1e300", "1e10000000"};
  const long p = NTL::RR::precision();
  if (gLimitPrecision[which] != p) {
    NTL::conv(gLimitValue[which], kTexts[which]);
    gLimitPrecision[which] = p;
  }
  return gLimitValue[which];
}

void ExactAbs(NTL::RR& r, const NTL::RR& x) {
  NTL::RRPush keep;
  NTL::RR::SetPrecision(std::max(NTL::RR::precision(), NTL::NumBits(x.mantissa())));
  NTL::abs(r, x);
}

int Compare(const NTL::RR& x, const NTL::RR& y) {
  int order = 0;
  if (ShortCompare(order, x, y)) return order;
  return static_cast<int>(NTL::compare(x, y));
}

bool AbsAbove(const NTL::RR& x, const NTL::RR& bound) {
  if (NTL::IsZero(x)) return false;  // |x| = 0 is above no bound >= 0
  if (NTL::IsZero(bound)) return true;
  const long mx = BinaryMagnitude(x);
  const long mb = BinaryMagnitude(bound);
  if (mx != mb) return mx > mb;
  if (NTL::sign(x) >= 0) return NTL::compare(x, bound) > 0;
  // x < -bound: the sign of x + bound, formed without a negated copy.
  NTL::AddPrec(gSignOfSum, x, bound, 1);
  return NTL::sign(gSignOfSum) < 0;
}

namespace {

// -1 when |x| < bound, 1 when |x| > bound, 0 when the binary magnitudes
// leave it open (bound > 0). NTL's compare with a double converts the double
// to an RR first, which costs more than a short call's whole computation.
int MagnitudeOrder(const NTL::RR& x, double bound) {
  if (NTL::IsZero(x)) return -1;
  int e = 0;
  frexp(bound, &e);  // 2^(e-1) <= bound < 2^e
  const long m = BinaryMagnitude(x);  // 2^(m-1) <= |x| < 2^m
  if (m < e) return -1;
  if (m > e) return 1;
  return 0;
}

}  // namespace

bool AbsAbove(const NTL::RR& x, double bound) {
  if (const int order = MagnitudeOrder(x, bound)) return order > 0;
  return NTL::sign(x) < 0 ? x < -bound : x > bound;
}

bool AbsAtLeast(const NTL::RR& x, double bound) {
  if (const int order = MagnitudeOrder(x, bound)) return order > 0;
  return NTL::sign(x) < 0 ? x <= -bound : x >= bound;
}

}  // namespace arq
