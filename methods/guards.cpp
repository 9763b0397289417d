// SPDX-License-Identifier: LGPL-3.0-or-later
#include "methods/guards.h"

#include <algorithm>

#include "settings/state.h"

#include <NTL/ZZ.h>

namespace arq {

bool ToSmallInteger(const NTL::RR& y, int32_t& n) {
  if (NTL::IsZero(y)) {
    n = 0;
    return true;
  }
  // The mantissa is kept odd, so a negative exponent means a fraction.
  const long e = y.exponent();
  if (e > 32 || e < 0) return false;
  const bool negative = NTL::sign(y) < 0;
  NTL::ZZ magnitude = NTL::abs(y.mantissa());
  magnitude <<= e;
  unsigned char b[4];
  NTL::BytesFromZZ(b, magnitude, 4);
  // Assembled in unsigned arithmetic: a value of 2^31 or more wraps and then
  // fails the comparison below.
  uint32_t bits = b[0] + 256u * b[1] + 65536u * b[2] + 16777216u * b[3];
  int32_t value = static_cast<int32_t>(bits);
  NTL::RR back;
  NTL::conv(back, static_cast<double>(value));
  if (negative) {
    NTL::negate(back, back);
    value = static_cast<int32_t>(0u - bits);
  }
  if (!(back == y)) return false;
  n = value;
  return true;
}

static_assert(sizeof(PluginState::LimitPrecision) / sizeof(long) == kSizeLimitCount,
              "one kept value per size limit");

const NTL::RR& LimitAt(SizeLimit which) {
  static const char* const kTexts[kSizeLimitCount] = {"1e300", "1e10000000", "1e30000"};
  const long p = NTL::RR::precision();
  if (PluginState::LimitPrecision[which] != p) {
    NTL::conv(PluginState::LimitValue[which], kTexts[which]);
    PluginState::LimitPrecision[which] = p;
  }
  return PluginState::LimitValue[which];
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
