// SPDX-License-Identifier: LGPL-3.0-or-later
// The degree kernels: sin, cos and tan of an angle of x degrees, and the
// inverse functions answering degrees, each rounded once from the exact value.
// An angle x = m 2^e degrees is a binary fraction, so its whole turns come
// off exactly; the rest is folded into [0, 45] degrees, where Arb's sin, cos,
// tan and cot of pi t, t = u / 180, keep their relative accuracy however
// small the value. The exact values (0, ±1/2, ±1, and exact angles of the
// inverse functions) are answered before any ball: the rounding loop never
// settles on 0 from an inexact ball.
#include "methods/kernels/kernels.h"

#include <arb.h>
#include <gmp.h>

#include <NTL/ZZ.h>

#include "methods/kernels/bridge.h"
#include "methods/kernels/rounded.h"
#include "numeric/rr_kept.h"
#include "numeric/zz_mpz.h"

namespace arq {
namespace kernels {

namespace {

// Kept between calls: |m| and the whole turn of TurnRemainder.
NTL::ZZ gUnits, gTurn;
const KeptNumbers kKept{gUnits, gTurn};

// r := |x| mod 360, exactly, in [0, 360).
void TurnRemainder(arf_t r, const NTL::RR& x) {
  const long e = x.exponent();
  NTL::ZZ& a = gUnits;
  NTL::abs(a, x.mantissa());
  if (NTL::IsZero(a)) {
    arf_zero(r);
    return;
  }
  if (e >= 0) {  // an integer: |m| 2^e mod 360
    arf_set_si(r, NTL::rem(a, 360) * NTL::PowerMod(2, e, 360) % 360);
    return;
  }
  // A whole turn is 360 2^-e units of the last bit. Below 256 degrees there
  // is none and the turn is not formed (for a tiny angle it would be far
  // wider than the mantissa); above, it is no wider than the mantissa.
  if (NTL::NumBits(a) + e > 8) {
    NTL::ZZ& turn = gTurn;
    NTL::conv(turn, 360);
    NTL::LeftShift(turn, turn, -e);
    NTL::rem(a, a, turn);
  }
  mpz_t view;
  ViewAsMpz(view, a);
  arf_set_mpz(r, view);
  arf_mul_2exp_si(r, r, e);
}


enum Circular { kSine, kCosine, kTangent, kCotangent };

// r := f(u degrees) for u in [0, 45], negated when asked. The exact values
// are sin 0, tan 0, sin 30 = 1/2, cos 0, tan 45 = cot 45 = 1; at any other
// rational number of degrees these functions are irrational. False at cot 0,
// a pole. u is s.u; the loop runs in s, with u as the exact ball s.c.
bool Folded(NTL::RR& r, Circular f, KernelScratch& s, bool negative) {
  const arf_struct* u = s.u;
  double exact = -1;  // none
  if (arf_is_zero(u)) {
    if (f == kCotangent) return false;
    exact = f == kCosine ? 1 : 0;
  } else if (f == kSine && arf_cmp_si(u, 30) == 0) {
    exact = 0.5;
  } else if ((f == kTangent || f == kCotangent) && arf_cmp_si(u, 45) == 0) {
    exact = 1;
  }
  if (exact >= 0) {
    NTL::conv(r, negative ? -exact : exact);
    return true;
  }
  arb_set_arf(s.c, u);
  return Rounded(s, r, [&](arb_t y, slong prec) {
    arb_div_ui(y, s.c, 180, prec);
    switch (f) {
      case kSine: arb_sin_pi(y, y, prec); break;
      case kCosine: arb_cos_pi(y, y, prec); break;
      case kTangent: arb_tan_pi(y, y, prec); break;
      case kCotangent: arb_cot_pi(y, y, prec); break;
    }
    if (negative) arb_neg(y, y);
  });
}

// The angle |x| degrees as q right angles and s degrees, s in [0, 90), and
// then s as u in [0, 45]: s itself, or 90 - s when `mirrored`.
void Octant(long& q, bool& mirrored, arf_t u, const NTL::RR& x) {
  TurnRemainder(u, x);
  q = 0;
  while (q < 3 && arf_cmp_si(u, 90) >= 0) {
    arf_sub_si(u, u, 90, ARF_PREC_EXACT, ARF_RND_DOWN);
    ++q;
  }
  mirrored = arf_cmp_si(u, 45) > 0;
  if (mirrored) {
    arf_neg(u, u);
    arf_add_si(u, u, 90, ARF_PREC_EXACT, ARF_RND_DOWN);
  }
}

// sin of |x| + 90 quarter degrees, negated when asked: the sine of the q-th
// quadrant is sin s, cos s, -sin s, -cos s.
bool SineOfQuadrant(NTL::RR& r, const NTL::RR& x, long quarter, bool negative) {
  KernelScratch& s = EnterScratch();
  long q;
  bool mirrored;
  Octant(q, mirrored, s.u, x);
  q = (q + quarter) % 4;
  const bool cosine = (q % 2 == 1) != mirrored;
  const bool ok = Folded(r, cosine ? kCosine : kSine, s, negative != (q >= 2));
  LeaveScratch();
  return ok;
}

// y := y radians in degrees: times 180, divided by pi (in `pi`), as one ball.
void ToDegrees(arb_t y, arb_t pi, slong prec) {
  arb_const_pi(pi, prec);
  arb_mul_ui(y, y, 180, prec);
  arb_div(y, y, pi, prec);
}

// r := degrees when x is one of the arguments (first column) whose angle is
// exact (second column).
bool ExactAngle(NTL::RR& r, const NTL::RR& x, const double (*table)[2], int rows) {
  for (int i = 0; i < rows; ++i) {
    if (x == table[i][0]) {
      NTL::conv(r, table[i][1]);
      return true;
    }
  }
  return false;
}

// r := f(x) radians in degrees, rounded once.
bool AngleInDegrees(NTL::RR& r, ArbUnary f, const NTL::RR& x) {
  return RoundedOf(
      r,
      [f](arb_t y, KernelScratch& s, slong prec) {
        f(y, s.a, prec);
        ToDegrees(y, s.c, prec);
      },
      x);
}

// The arguments whose angles are rational in degrees: sin and cos are
// rational there only at 0, ±1/2, ±1, and tan only at 0, ±1.
const double kExactArcSin[][2] = {{0, 0}, {0.5, 30}, {-0.5, -30}, {1, 90}, {-1, -90}};
const double kExactArcCos[][2] = {{1, 0}, {0.5, 60}, {0, 90}, {-0.5, 120}, {-1, 180}};
const double kExactArcTan[][2] = {{0, 0}, {1, 45}, {-1, -45}};

bool SameMagnitude(const NTL::RR& y, const NTL::RR& x) {
  if (y.exponent() != x.exponent()) return false;
  mpz_t a, b;
  ViewAsMpz(a, y.mantissa());
  ViewAsMpz(b, x.mantissa());
  return mpz_cmpabs(a, b) == 0;
}

}  // namespace

bool SineDegrees(NTL::RR& r, const NTL::RR& x) { return SineOfQuadrant(r, x, 0, NTL::sign(x) < 0); }
// cos x = sin(|x| + 90).
bool CosineDegrees(NTL::RR& r, const NTL::RR& x) { return SineOfQuadrant(r, x, 1, false); }

// tan has period 180: tan s in the even quadrants, -cot s in the odd ones.
bool TangentDegrees(NTL::RR& r, const NTL::RR& x) {
  KernelScratch& s = EnterScratch();
  long q;
  bool mirrored;
  Octant(q, mirrored, s.u, x);
  const bool odd = q % 2 == 1;
  const bool ok = Folded(r, odd != mirrored ? kCotangent : kTangent, s, odd != (NTL::sign(x) < 0));
  LeaveScratch();
  return ok;
}

bool CosineDegreesIsZero(const NTL::RR& x) {
  KernelScratch& s = EnterScratch();
  TurnRemainder(s.u, x);
  const bool zero = arf_cmp_si(s.u, 90) == 0 || arf_cmp_si(s.u, 270) == 0;
  LeaveScratch();
  return zero;
}

bool ArcSineDegrees(NTL::RR& r, const NTL::RR& x) {
  return ExactAngle(r, x, kExactArcSin, 5) || AngleInDegrees(r, arb_asin, x);
}

bool ArcCosineDegrees(NTL::RR& r, const NTL::RR& x) {
  return ExactAngle(r, x, kExactArcCos, 5) || AngleInDegrees(r, arb_acos, x);
}

bool ArcTangentDegrees(NTL::RR& r, const NTL::RR& x) {
  return ExactAngle(r, x, kExactArcTan, 3) || AngleInDegrees(r, arb_atan, x);
}

// The exact angles are those of the axes and the diagonals |y| = |x|.
bool ArcTangent2Degrees(NTL::RR& r, const NTL::RR& y, const NTL::RR& x) {
  const bool up = NTL::sign(y) > 0;
  double exact;
  if (NTL::IsZero(y)) {
    exact = NTL::sign(x) > 0 ? 0 : 180;
  } else if (NTL::IsZero(x)) {
    exact = up ? 90 : -90;
  } else if (SameMagnitude(y, x)) {
    exact = NTL::sign(x) > 0 ? 45 : 135;
    if (!up) exact = -exact;
  } else {
    KernelScratch& s = EnterScratch();
    ToArb(s.a, y);
    ToArb(s.b, x);
    const bool ok = Rounded(s, r, [&s](arb_t z, slong prec) {
      arb_atan2(z, s.a, s.b, prec);
      ToDegrees(z, s.c, prec);
    });
    LeaveScratch();
    return ok;
  }
  NTL::conv(r, exact);
  return true;
}

}  // namespace kernels
}  // namespace arq
