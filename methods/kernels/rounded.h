// SPDX-License-Identifier: LGPL-3.0-or-later
// The rounding loop every kernel runs its Arb function in: the ball is
// computed with 16 guard bits (30 above 512 bits) and widened until both of
// its ends round to the same p-bit value, so the answer is correctly rounded
// at p bits.
//
// The balls a kernel works with are kept warm from call to call in sets of
// scratch, one set per nesting depth: a kernel takes the next set when it
// starts and gives it back when it ends, so a kernel called from inside
// another one's evaluation (or a rounding loop inside a rounding loop) works
// in a set of its own and clobbers nothing still in use. What the sets hold
// is sized by the precision: when the outermost kernel gives its set back,
// any number wider than the trim limit (numeric/kept.h; a wide argument's)
// is freed after the call. The precision switch and unload free it all.
#ifndef ARQ_METHODS_KERNELS_ROUNDED_H
#define ARQ_METHODS_KERNELS_ROUNDED_H

#include <arb.h>

#include <NTL/RR.h>

#include "methods/kernels/bridge.h"

namespace arq {
namespace kernels {

using ArbUnary = void (*)(arb_t y, const arb_t x, slong prec);
using ArbBinary = void (*)(arb_t z, const arb_t x, const arb_t y, slong prec);

// One set of scratch. Balls a, b, c and number u are the kernel's own (its
// arguments, exact intermediate values); the rest belong to the rounding
// loop run in this set.
struct KernelScratch {
  arb_t a, b, c;
  arf_t u;
  arb_t value;
  arf_t low, high, rounded;
};

// The next set, warm from earlier calls, and its return. Every EnterScratch
// is matched by one LeaveScratch, in reverse order, before the kernel
// answers.
KernelScratch& EnterScratch();
void LeaveScratch();

// Fills y with a ball holding the value, computed at `prec` bits; `context`
// is what the caller passed along.
using ArbEvaluation = void (*)(arb_t y, slong prec, const void* context);

// r := the value rounded to RR::precision() bits, to nearest, computed in
// the loop balls of s. False, r untouched, when the value is not finite or
// leaves RR's exponent range.
bool RoundIn(KernelScratch& s, NTL::RR& r, ArbEvaluation evaluate, const void* context);

// The two ways into the loop:
//   Rounded(r, f)         the value f(arb_t y, slong prec) computes, as a
//                         ball at prec bits (a constant, a composition);
//   RoundedOf(r, f, x...) f of the arguments, each handed over as an exact
//                         ball: f is one of Arb's functions of one or two
//                         arguments, or f(arb_t y, KernelScratch& s, slong
//                         prec) reading x as s.a (b, c and u free for its own
//                         use).
// Each runs in a set of its own; Rounded(s, r, f) runs in the caller's s.
template <class F>
bool Rounded(KernelScratch& s, NTL::RR& r, const F& f) {
  return RoundIn(
      s, r, [](arb_t y, slong prec, const void* c) { (*static_cast<const F*>(c))(y, prec); }, &f);
}
template <class F>
bool Rounded(NTL::RR& r, const F& f) {
  KernelScratch& s = EnterScratch();
  const bool ok = Rounded(s, r, f);
  LeaveScratch();
  return ok;
}

template <class F>
bool RoundedOf(NTL::RR& r, const F& f, const NTL::RR& x) {
  KernelScratch& s = EnterScratch();
  ToArb(s.a, x);
  const bool ok = Rounded(s, r, [&](arb_t y, slong prec) { f(y, s, prec); });
  LeaveScratch();
  return ok;
}
bool RoundedOf(NTL::RR& r, ArbUnary f, const NTL::RR& x);
bool RoundedOf(NTL::RR& r, ArbBinary f, const NTL::RR& x, const NTL::RR& y);

}  // namespace kernels
}  // namespace arq

#endif
