// SPDX-License-Identifier: LGPL-3.0-or-later
#include "methods/kernels/rounded.h"

#include "methods/kernels/bridge.h"

namespace arq {

namespace {

constexpr slong kGuardBits = 30;
// Rounds of doubling the working bits before the midpoint is taken as it is.
// Only a value that is exact but not computed as an exact ball (or an exact
// tie) gets that far, and its midpoint then rounds to the right value.
constexpr int kMaxRounds = 5;

// True when both ends of the ball round to the same p-bit value, so every
// point between them does. Arb's own test (MPFR's round_p on the midpoint)
// never succeeds when the midpoint has fewer bits than p, as an exact 1 has
// (gamma or erfc of a tiny argument); the ends, taken outwards at p + 64
// bits, decide it.
bool EndsRoundAlike(const arb_t y, slong p) {
  arf_t lo, hi;
  arf_init(lo);
  arf_init(hi);
  arb_get_lbound_arf(lo, y, p + 64);
  arb_get_ubound_arf(hi, y, p + 64);
  arf_set_round(lo, lo, p, ARF_RND_NEAR);
  arf_set_round(hi, hi, p, ARF_RND_NEAR);
  const bool alike = arf_equal(lo, hi);
  arf_clear(lo);
  arf_clear(hi);
  return alike;
}

}  // namespace

bool RoundedArb(NTL::RR& r, const ArbEvaluation& evaluate) {
  const slong p = NTL::RR::precision();
  arb_t y;
  arf_t rounded;
  arb_init(y);
  arf_init(rounded);
  slong prec = p + kGuardBits;
  for (int round = 1;; ++round, prec *= 2) {
    evaluate(y, prec);
    if (!arb_is_finite(y) || arb_is_exact(y) || round == kMaxRounds ||
        arb_can_round_arf(y, p, ARF_RND_NEAR) || EndsRoundAlike(y, p)) {
      break;
    }
  }
  bool ok = arb_is_finite(y);
  if (ok) {
    arf_set_round(rounded, arb_midref(y), p, ARF_RND_NEAR);
    ok = FromArf(r, rounded);
  }
  arf_clear(rounded);
  arb_clear(y);
  return ok;
}

bool RoundedUnary(NTL::RR& r, ArbUnary f, const NTL::RR& x) {
  arb_t a;
  arb_init(a);
  ToArb(a, x);
  const bool ok = RoundedArb(r, [&](arb_t y, slong prec) { f(y, a, prec); });
  arb_clear(a);
  return ok;
}

bool RoundedBinary(NTL::RR& r, ArbBinary f, const NTL::RR& x, const NTL::RR& y) {
  arb_t a, b;
  arb_init(a);
  arb_init(b);
  ToArb(a, x);
  ToArb(b, y);
  const bool ok = RoundedArb(r, [&](arb_t z, slong prec) { f(z, a, b, prec); });
  arb_clear(a);
  arb_clear(b);
  return ok;
}

}  // namespace arq
