// SPDX-License-Identifier: LGPL-3.0-or-later
#include "methods/kernels/rounded.h"

#include <algorithm>

#include "methods/kernels/bridge.h"
#include "methods/kernels/kernels.h"
#include "numeric/release_registry.h"

namespace arq {
namespace kernels {

namespace {

// Guard bits of the first round. At up to 512 bits 16 suffice nearly always
// and the shorter series save a fifth of an erf or gamma call; beyond, the
// balls' radii grow with the terms and 30 keep a second round rare.
constexpr slong kFewGuardBits = 16;
constexpr slong kFewGuardsPrecision = 512;
constexpr slong kGuardBits = 30;
// Rounds of doubling the working bits before the midpoint is taken as it is.
// Only a value that is exact but not computed as an exact ball (or an exact
// tie) gets that far, and its midpoint then rounds to the right value.
constexpr int kMaxRounds = 5;

// The sets of scratch, a chain from the outermost depth inwards. A deeper set
// is made the first time a kernel nests that deep and kept; the chain is as
// long as the deepest nesting the kernels have (no kernel recurses).
struct ScratchSet {
  KernelScratch s;
  ScratchSet* outer;
  ScratchSet* inner;
};

ScratchSet gOutermost;
ScratchSet* gInnermostInUse = nullptr;

void InitSet(KernelScratch& s) {
  arb_init(s.a);
  arb_init(s.b);
  arb_init(s.c);
  arf_init(s.u);
  arb_init(s.value);
  arf_init(s.low);
  arf_init(s.high);
  arf_init(s.rounded);
}

void ClearSet(KernelScratch& s) {
  arb_clear(s.a);
  arb_clear(s.b);
  arb_clear(s.c);
  arf_clear(s.u);
  arb_clear(s.value);
  arf_clear(s.low);
  arf_clear(s.high);
  arf_clear(s.rounded);
}

// Frees every set's memory (between calls, when none is in use); the
// outermost set stays, empty and ready.
void ReleaseScratch() {
  ScratchSet* set = gOutermost.inner;
  while (set != nullptr) {
    ScratchSet* next = set->inner;
    ClearSet(set->s);
    delete set;
    set = next;
  }
  gOutermost.inner = nullptr;
  ClearSet(gOutermost.s);
  InitSet(gOutermost.s);
}

// After a call: a number holding more limbs than the trim limit (a wide
// argument's, an exact value made from it) is freed, so that what the sets
// keep stays sized by the precision. The loop's own balls never reach the
// limit: their last round is at most 16 (p + 30) bits.
void Trim(arf_t x, long limbLimit) {
  if (ARF_HAS_PTR(x) && ARF_PTR_ALLOC(x) > limbLimit) {
    arf_clear(x);
    arf_init(x);
  }
}

void TrimScratch(long limbLimit) {
  for (ScratchSet* set = &gOutermost; set != nullptr; set = set->inner) {
    KernelScratch& s = set->s;
    Trim(arb_midref(s.a), limbLimit);
    Trim(arb_midref(s.b), limbLimit);
    Trim(arb_midref(s.c), limbLimit);
    Trim(s.u, limbLimit);
    Trim(arb_midref(s.value), limbLimit);
    Trim(s.low, limbLimit);
    Trim(s.high, limbLimit);
    Trim(s.rounded, limbLimit);
  }
}

const bool kOutermostReady = (InitSet(gOutermost.s), true);
const ReleaseHook kScratchRelease{ReleaseScratch, ReleaseAt::PrecisionSwitch};
const TrimHook kScratchTrim{TrimScratch};

// True when both ends of the ball round to the same p-bit value, so every
// point between them does. Arb's own test (MPFR's round_p on the midpoint)
// never succeeds when the midpoint has fewer bits than p, as an exact 1 has
// (gamma or erfc of a tiny argument); the ends, taken outwards at p + 64
// bits, decide it.
bool EndsRoundAlike(KernelScratch& s, slong p) {
  arb_get_lbound_arf(s.low, s.value, p + 64);
  arb_get_ubound_arf(s.high, s.value, p + 64);
  arf_set_round(s.low, s.low, p, ARF_RND_NEAR);
  arf_set_round(s.high, s.high, p, ARF_RND_NEAR);
  return arf_equal(s.low, s.high);
}

}  // namespace

KernelScratch& EnterScratch() {
  ScratchSet* set = gInnermostInUse == nullptr ? &gOutermost : gInnermostInUse->inner;
  if (set == nullptr) {
    set = new ScratchSet{};
    InitSet(set->s);
    set->outer = gInnermostInUse;
    gInnermostInUse->inner = set;
  }
  gInnermostInUse = set;
  return set->s;
}

void LeaveScratch() { gInnermostInUse = gInnermostInUse->outer; }

// The set taken here stays unused: f's kernel works one level deeper.
bool AtAnotherPrecision(bool (*f)(NTL::RR& r, const NTL::RR& x), NTL::RR& r, const NTL::RR& x) {
  EnterScratch();
  const bool ok = f(r, x);
  LeaveScratch();
  return ok;
}

namespace {

// The bits of the arguments' mantissas (a and b of the set). A value can lie
// as far below 1 as an argument has bits (the cosine of a wide argument next
// to pi/2), so the loop gives up only once its precision has passed them.
slong ArgumentBits(const KernelScratch& s) {
  slong bits = 0;
  for (const arb_struct* a : {s.a, s.b}) {
    if (arf_is_finite(arb_midref(a))) bits = std::max(bits, static_cast<slong>(arf_bits(arb_midref(a))));
  }
  return bits;
}

}  // namespace

bool RoundIn(KernelScratch& s, NTL::RR& r, ArbEvaluation evaluate, const void* context) {
  const slong p = NTL::RR::precision();
  const slong enough = p + ArgumentBits(s) + 64;
  slong prec = p + (p <= kFewGuardsPrecision ? kFewGuardBits : kGuardBits);
  for (int round = 1;; ++round, prec *= 2) {
    evaluate(s.value, prec, context);
    // A ball that is not finite may hold a pole only at this precision (the
    // tangent of a wide argument next to pi/2): it is refined like the rest.
    if ((round >= kMaxRounds && prec > enough) || arb_is_exact(s.value) ||
        (arb_is_finite(s.value) &&
         (arb_can_round_arf(s.value, p, ARF_RND_NEAR) || EndsRoundAlike(s, p)))) {
      break;
    }
  }
  if (!arb_is_finite(s.value)) return false;
  arf_set_round(s.rounded, arb_midref(s.value), p, ARF_RND_NEAR);
  return FromArf(r, s.rounded);
}

bool RoundedOf(NTL::RR& r, ArbUnary f, const NTL::RR& x) {
  KernelScratch& s = EnterScratch();
  ToArb(s.a, x);
  const bool ok = Rounded(s, r, [&](arb_t y, slong prec) { f(y, s.a, prec); });
  LeaveScratch();
  return ok;
}

bool RoundedOf(NTL::RR& r, ArbBinary f, const NTL::RR& x, const NTL::RR& y) {
  KernelScratch& s = EnterScratch();
  ToArb(s.a, x);
  ToArb(s.b, y);
  const bool ok = Rounded(s, r, [&](arb_t z, slong prec) { f(z, s.a, s.b, prec); });
  LeaveScratch();
  return ok;
}

}  // namespace kernels
}  // namespace arq
