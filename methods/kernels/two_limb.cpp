// SPDX-License-Identifier: LGPL-3.0-or-later
// The two-word kernels (two_limb.h). Notation of the error bounds: u = 2^-128,
// the unit of a fraction held in two words; a unit of 2^-192 for the reduced
// arguments held in four. MultiplyHigh (MH) of two fractions is low by less
// than 2u (fixed_words.h); every table entry and series coefficient is within
// u/2 of its value (two_limb_tables.h). An approximation's error is stated in
// units of the last bit of its 128-bit mantissa (ulps) and bounds the
// distance to the exact value of the function at the exact argument.
#include "methods/kernels/two_limb.h"

#include "methods/kernels/bridge.h"
#include "methods/kernels/two_limb_tables.h"
#include "numeric/fixed_words.h"

namespace arq {
namespace kernels {

namespace {

using namespace fixed_words;
namespace T = two_limb_tables;

// Below this precision a caller works at bits of its own (a zero test); the
// Arb path serves it.
constexpr long kFewestBits = 24;

// |value| = w * 2^e, w >= 2^127, within err ulps of w.
struct Approx {
  Words2 w;
  long e;
  uint64_t err;
  bool negative;
};

// x = ±m * 2^e with m of at most 128 bits (bits of them), x != 0, at a
// precision the kernels serve.
struct Operand {
  Words2 m;
  long e;
  int bits;
  bool negative;
};

bool ReadOperand(Operand& o, const NTL::RR& x) {
  const long p = NTL::RR::precision();
  if (p < kFewestBits || p > kTwoLimbMostBits) return false;
  const NTL::ZZ& z = x.mantissa();
  if (NTL::IsZero(z) || z.size() > 128 / GMP_NUMB_BITS) return false;
  o.m = WordsOf(z);
  o.bits = BitLength(o.m);
  o.e = x.exponent();
  o.negative = NTL::sign(z) < 0;
  return true;
}

// floor(|x| 2^192) in four words, for |x| < 2^63: exact unless x has bits
// below 2^-192, then low by less than one unit of 2^-192.
Words4 Fixed192(const Operand& o) { return Place(o.m, o.e + 192); }

// |x| as a double from the top two words of Fixed192 (relative error below
// 2^-52).
double ApproximateValue(const Words4& x) {
  return static_cast<double>(x.w[3]) + static_cast<double>(x.w[2]) * 0x1p-64;
}

// r := the value rounded to nearest at p bits, when every point within err
// of w rounds to the same p-bit value: the interval stays inside [2^127,
// 2^128) and its distance from the midpoint between two p-bit neighbours
// (the half of the s = 128 - p dropped bits) exceeds err. A value exactly on
// such a midpoint (a tie) never passes, nor does an exact value on the
// binade's edge (1 = e^0): the Arb path settles them.
bool Decide(NTL::RR& r, const Approx& a) {
  const int s = static_cast<int>(128 - NTL::RR::precision());
  if (s - 2 < 64 && a.err >= (uint64_t{1} << (s - 2))) return false;
  if ((a.w.hi >> 63) == 0 || (Subtract(a.w, {0, a.err}).hi >> 63) == 0) return false;
  bool carry;
  Add(a.w, {0, a.err}, carry);
  if (carry) return false;
  const Words2 one{0, 1};
  const Words2 mask = Subtract(ShiftLeft(one, s), one);
  const Words2 low{a.w.hi & mask.hi, a.w.lo & mask.lo};
  const Words2 half = ShiftLeft(one, s - 1);
  const bool above = Less(half, low);
  const Words2 gap = above ? Subtract(low, half) : Subtract(half, low);
  if (gap.hi == 0 && gap.lo <= a.err) return false;
  Words2 q = ShiftRight(a.w, s);
  if (above) q = Add(q, one);  // at most 2^p: StoreWords strips its zeros
  return StoreWords(r, q, a.e + s, a.negative, RRExponentBound);
}

// ---------------------------------------------------------------- e^x
//
// x = k ln2/4096 + t, k = floor(4096 x / ln 2), t in [0, ln2/4096), and
// e^x = 2^(k >> 12) * 2^(i/64) * 2^(j/4096) * e^t with i = (k >> 6) & 63,
// j = k & 63. The last three factors lie in [1, 2) and their product below 2
// (i/64 + j/4096 + t 4096/ln2 / 4096 < 1); each is held as its fraction
// above 1.
//
// Reduction (units of 2^-192): t~ = floor(|x| 2^192) -/+ k C~ with C~ the
// constant ln2/4096 to nearest, |k| < 2^27 * 4096/ln2 < 2^40, so
// |t~ - t| <= 1 + |k|/2 < 2^40 units: below 2^-152. T = floor(t~ 2^-64) in units of
// u: |T - t| <= 1.001u, T < 2^-12.5.
//
// Series: e^t - 1 = t + t^2 (c2 + t (c3 + ... + t c8)), c_k = 1/k!, left
// out t^9/9! (1.01) < 2^-131 < 0.11u. Horner from c8: each step adds u/2 of
// its coefficient and 2u of its product to t times the last error, so every
// partial sum is within 2.51u; the two products by T after it keep F within
// 2.01u of the polynomial at T, within 2.12u of e^T - 1, and (e^t' < 1.0002)
// within 3.13u of e^t - 1.
//
// Tables: G = a + b + MH(a, b) for the fractions a of 2^(i/64) and b of
// 2^(j/4096): within 0.5 + 0.5 + 2 + 0.51 = 3.51u of their product's.
// Result: 1 + R = (1 + G)(1 + F) with R = G + F + MH(G, F): G's error
// counts (1 + F) < 1.001 times, F's (1 + G) < 2 times, and MH adds 2u:
// within 3.52 + 6.26 + 2 < 11.8u. The 128-bit mantissa is (2^128 + R) / 2,
// its last bit (u, half an ulp) dropped: within 11.8/2 + 1/2 < 6.4 ulps.
// Taken as 8.
constexpr uint64_t kExpErrorUlps = 8;
constexpr double kStepsPerUnit = 4096.0 / 0.693147180559945309417;

// e^x within kExpErrorUlps; false for |x| >= 2^27 or below 2^-130 and for a
// value next to a power of 2.
bool ExpApprox(Approx& v, const Operand& o) {
  if (o.bits + o.e > 27 || o.bits + o.e < -130) return false;
  const Words4 X = Fixed192(o);
  const Words4 C = Widen(T::kLn2Step);
  // |k| from the double estimate, corrected by whole steps until t lies in
  // [0, C): x >= 0 takes t = X - |k| C, x < 0 takes t = |k| C - X.
  uint64_t K = static_cast<uint64_t>(ApproximateValue(X) * kStepsPerUnit) + (o.negative ? 1 : 0);
  Words4 KC = MultiplyByWord(T::kLn2Step, K);
  Words4 t;
  if (!o.negative) {
    while (Compare(KC, X) > 0) {
      --K;
      KC = Subtract(KC, C);
    }
    t = Subtract(X, KC);
    while (Compare(t, C) >= 0) {
      ++K;
      t = Subtract(t, C);
    }
  } else {
    while (Compare(KC, X) < 0) {
      ++K;
      KC = Add(KC, C);
    }
    t = Subtract(KC, X);
    while (Compare(t, C) >= 0) {
      --K;
      t = Subtract(t, C);
    }
  }
  const int64_t k = o.negative ? -static_cast<int64_t>(K) : static_cast<int64_t>(K);
  const Words2 tu{t.w[2], t.w[1]};

  Words2 P = T::kInverseFactorials[6];
  for (int i = 5; i >= 0; --i) P = Add(T::kInverseFactorials[i], MultiplyHigh(tu, P));
  const Words2 F = Add(tu, MultiplyHigh(tu, MultiplyHigh(tu, P)));

  const uint64_t bitsOfK = static_cast<uint64_t>(k);
  const Words2& a = T::kExpCoarse[(bitsOfK >> 6) & 63];
  const Words2& b = T::kExpFine[bitsOfK & 63];
  bool c1, c2, c3, c4;
  const Words2 G = Add(Add(a, b, c1), MultiplyHigh(a, b), c2);
  const Words2 R = Add(Add(G, F, c3), MultiplyHigh(G, F), c4);
  if (c1 || c2 || c3 || c4) return false;  // the value next to 2: Arb's
  v.w = ShiftRight(R, 1);
  v.w.hi |= uint64_t{1} << 63;
  v.e = static_cast<long>(k >> 12) - 127;  // k >> 12 = floor(k / 4096)
  v.err = kExpErrorUlps;
  v.negative = false;
  return true;
}

// a + b or a - b for values a > b > 0 (so a.e >= b.e). b, shifted to a's
// last bit, is low by less than one ulp of a and its error shrinks with it:
// the sum lies within a.err + b.err/2^d + 2 ulps (one more when a carry
// drops a bit), the difference within that times 2^lz for the lz bits its
// normalisation shifts in (at most 48: a difference that small goes to Arb).
bool Combine(Approx& v, const Approx& a, const Approx& b, bool subtract) {
  const long d = a.e - b.e;
  const Words2 shifted = d < 128 ? ShiftRight(b.w, static_cast<int>(d)) : Words2{0, 0};
  const uint64_t err = a.err + (d < 64 ? b.err >> d : 0) + 2;
  v.negative = false;
  if (!subtract) {
    bool carry;
    v.w = Add(a.w, shifted, carry);
    v.e = a.e;
    v.err = err;
    if (carry) {
      v.w = ShiftRight(v.w, 1);
      v.w.hi |= uint64_t{1} << 63;
      v.e += 1;
      v.err = err / 2 + 2;
    }
    return true;
  }
  const Words2 difference = Subtract(a.w, shifted);
  if (IsZero(difference)) return false;
  const int lz = 128 - BitLength(difference);
  if (lz > 48) return false;
  v.w = ShiftLeft(difference, lz);
  v.e = a.e - lz;
  v.err = err << lz;
  return true;
}

// n / d, each within its err ulps: with relative errors en and ed (each at
// most err 2^-127), the quotient's is below 1.01 (en + ed), so the quotient q
// in [2^127, 2^128), low by less than one ulp from the division, lies within
// 2.02 (err_n + err_d) + 1 ulps: taken as 3 (err_n + err_d) + 1.
bool Ratio(Approx& v, const Approx& n, const Approx& d) {
  if (n.err > (uint64_t{1} << 40) || d.err > (uint64_t{1} << 40)) return false;
  const int shift = Less(n.w, d.w) ? 128 : 127;
  v.w = Quotient(n.w, shift, d.w);
  v.e = n.e - d.e - shift;
  v.err = 3 * (n.err + d.err) + 1;
  v.negative = n.negative != d.negative;
  return true;
}

// e^|x| and e^-|x|.
bool ExpPair(Approx& up, Approx& down, Operand& o) {
  o.negative = false;
  if (!ExpApprox(up, o)) return false;
  o.negative = true;
  return ExpApprox(down, o);
}

}  // namespace

bool TwoLimbExponential(NTL::RR& r, const NTL::RR& x) {
  Operand o;
  Approx v;
  return ReadOperand(o, x) && ExpApprox(v, o) && Decide(r, v);
}

// cosh x = (e^|x| + e^-|x|)/2, sinh x = ±(e^|x| - e^-|x|)/2, tanh x =
// ±(e^|x| - e^-|x|)/(e^|x| + e^-|x|).
bool TwoLimbHyperbolicCosine(NTL::RR& r, const NTL::RR& x) {
  Operand o;
  Approx up, down, v;
  if (!ReadOperand(o, x) || !ExpPair(up, down, o) || !Combine(v, up, down, false)) return false;
  v.e -= 1;
  return Decide(r, v);
}

bool TwoLimbHyperbolicSine(NTL::RR& r, const NTL::RR& x) {
  Operand o;
  Approx up, down, v;
  if (!ReadOperand(o, x)) return false;
  const bool negative = o.negative;
  if (!ExpPair(up, down, o) || !Combine(v, up, down, true)) return false;
  v.e -= 1;
  v.negative = negative;
  return Decide(r, v);
}

bool TwoLimbHyperbolicTangent(NTL::RR& r, const NTL::RR& x) {
  Operand o;
  Approx up, down, n, d, v;
  if (!ReadOperand(o, x)) return false;
  const bool negative = o.negative;
  if (o.bits + o.e >= 7) {
    // |x| >= 64: 1 - tanh|x| < 2 e^-128 < 2^-(p+1), half an ulp below 1, so
    // tanh x rounds to ±1.
    NTL::set(r);
    if (negative) NTL::negate(r, r);
    return true;
  }
  if (!ExpPair(up, down, o) || !Combine(n, up, down, true) || !Combine(d, up, down, false) || !Ratio(v, n, d)) {
    return false;
  }
  v.negative = negative;
  return Decide(r, v);
}

namespace {

// ---------------------------------------------------------------- ln x
//
// x = 2^E m, m in [1, 2) exact in 128 bits (W = m 2^127). With i the first
// six bits of m's fraction and r1 = R1/2^63 = ceil(2^63/(1 + i/64))/2^63,
// 1 <= m r1 < 1 + 2^-6 + 2^-62; z1 = m r1 - 1 truncated to u. With j =
// floor(4096 z1) <= 64 and r2 = ceil(2^63/(1 + j/4096))/2^63, z2 = (1 + z1) r2
// - 1 = floor(z1 r2) - (1 - r2) lies in [0, 2^-12 + 2^-61) (1 - r2 is whole
// in u, so the floor keeps z2 >= 0). Then
//   ln x = E ln 2 + L1[i] + L2[j] + ln(1 + z2),  L = -ln r of the exact r.
// z1's and z2's truncations move z2 by at most 2u from m r1 r2 - 1 exactly,
// so ln(1 + z2) by at most 2u.
//
// Series: ln(1 + z) = z - z^2 (c2 - z (c3 - ... - z c10)), c_k = 1/k, left
// out z^11/11 < 2^-135. Every nested value is positive; Horner keeps each
// within 2.51u, the two products after it within 2.01u. With the two table
// entries (u/2 each), the fraction F = L1 + L2 + ln(1 + z2) is within
// 2 + 2.01 + 1 < 5.1u of ln m, and E ln 2 (ln 2 to nearest at 2^-192, |E| <
// 2^29) adds below 2^-36 u: 6u in all, absolute. The ulps of the result follow
// from its size: 6u is 6 ulps at a value of 1/2 or more and doubles with each
// halving below (a value near 0, x near 1, then fails the test).
constexpr uint64_t kLogErrorU = 6;

// ln x within its err ulps; false for x = 1 and for |ln x| < 2^-40.
bool LogApprox(Approx& v, const Operand& o) {
  const Words2 W = ShiftLeft(o.m, 128 - o.bits);
  const long E = o.e + o.bits - 1;
  if (E == 0 && W.lo == 0 && W.hi == uint64_t{1} << 63) return false;  // ln 1 = 0
  const unsigned i = static_cast<unsigned>((W.hi >> 57) & 63);
  // m r1 = P / 2^190; z1 = (P - 2^190) / 2^62, P - 2^190 < 2^185.
  const Words3 P = MultiplyByWord(W, T::kLogCoarseFactor[i]);
  const Words2 z1{((P.hi - (uint64_t{1} << 62)) << 2) | (P.mid >> 62), (P.mid << 2) | (P.lo >> 62)};
  const unsigned j = static_cast<unsigned>(z1.hi >> 52);
  if (j > 64) return false;  // not reached: z1 < 2^-6 + 2^-62
  // z1 r2 = Q / 2^63 in u, below 2^128.
  const uint64_t R2 = T::kLogFineFactor[j];
  const Words3 Q = MultiplyByWord(z1, R2);
  const Words2 z1r2{(Q.hi << 1) | (Q.mid >> 63), (Q.mid << 1) | (Q.lo >> 63)};
  const Words2 z2 = Subtract(z1r2, {((uint64_t{1} << 63) - R2) << 1, 0});

  Words2 S = T::kLogSeries[8];
  for (int k = 7; k >= 0; --k) S = Subtract(T::kLogSeries[k], MultiplyHigh(z2, S));
  const Words2 L = Subtract(z2, MultiplyHigh(z2, MultiplyHigh(z2, S)));
  const Words2 F = Add(Add(T::kLogCoarse[i], T::kLogFine[j]), L);

  // V = |E ln 2 ± F| in units of 2^-192.
  const Words4 F4{{0, F.lo, F.hi, 0}};
  const uint64_t absE = static_cast<uint64_t>(E < 0 ? -E : E);
  const Words4 EL = MultiplyByWord(T::kLn2, absE);
  const Words4 V = E >= 0 ? Add(EL, F4) : Subtract(EL, F4);  // |E| ln 2 > F when E < 0
  const int b = BitLength(V);
  if (b <= 152) return false;  // |ln x| < 2^-40: too close to 0 for 6u
  v.w = Top(V, b);
  v.e = b - 128 - 192;
  v.err = b >= 192 ? kLogErrorU + 1 : (kLogErrorU << (192 - b)) + 1;
  v.negative = E < 0;
  return true;
}

// x^y = e^P, P = y ln x, for x > 0. With L = ln x within err_L ulps (2^eL
// each) and P~ the top 128 bits of y L (exact as an operand, low by less than
// its last bit 2^eP), |P~ - y ln x| < d = |y| err_L 2^eL + 2^eP, and
// e^(y ln x) = e^P~ e^(P - P~) lies within 8 ulps of e^P~'s approximation
// plus 1.01 d 2^128 ulps more (d < 2^-80 here). Both terms are bounded by
// powers of two from the exponents; a d too large for them goes to Arb.
bool PowerApprox(Approx& v, const Operand& x, const Operand& y) {
  Approx L;
  if (!LogApprox(L, x)) return false;
  const Words4 product = MultiplyFull(L.w, y.m);
  const int n = BitLength(product);
  Operand P;
  P.m = n > 128 ? Top(product, n) : Words2{product.w[1], product.w[0]};
  P.e = L.e + y.e + (n > 128 ? n - 128 : 0);
  P.bits = BitLength(P.m);
  P.negative = L.negative != y.negative;
  const long a = y.bits + y.e + L.e + 128, b = P.e + 128;
  const uint64_t scaled = L.err + L.err / 64 + 1;  // err_L 1.01, rounded up
  if (b > 40 || (a > 0 && (a > 40 || (scaled >> (62 - a)) != 0))) return false;
  if (!ExpApprox(v, P)) return false;
  v.err += (a >= 0 ? scaled << a : (a > -64 ? scaled >> -a : 0) + 1) + (uint64_t{2} << (b > 0 ? b : 0));
  return true;
}

}  // namespace

bool TwoLimbLog(NTL::RR& r, const NTL::RR& x) {
  Operand o;
  Approx v;
  return ReadOperand(o, x) && !o.negative && LogApprox(v, o) && Decide(r, v);
}

bool TwoLimbPower(NTL::RR& r, const NTL::RR& x, const NTL::RR& y) {
  Operand ox, oy;
  Approx v;
  return ReadOperand(ox, x) && !ox.negative && ReadOperand(oy, y) && PowerApprox(v, ox, oy) && Decide(r, v);
}

namespace {

// ---------------------------------------------------------------- sin, cos
//
// |x| = K h + t with h = pi/512, K = nearest(|x|/h), |t| <= h/2 + 2^-4.6 h
// (|x| < 2^40, so K < 2^47.4 and the double estimate errs by less than
// 2^-4.6 steps). Reduction in units of 2^-192: t~ = floor(|x| 2^192) - K H~,
// H~ = h 2^192 to nearest, |t~ - t| <= 1 + K/2 (tErr), below 2^-145. The
// kernel refuses |t~| >= 0.75 2^-8, which bounds what follows: |t| < 2^-8.41.
//
// With the angle i h (i = K mod 1024, or K + 256 for the cosine, a quarter
// turn on), sin(i h + t) = sin(i h) cos t + cos(i h) sin t, sin(i h) and
// cos(i h) being ±sin(n h) for n in [0, 256] from the table.
//
// Series in y = t^2 (ỹ = MH(T, T) with T = floor(|t~| 2^-64), |T - |t|| <
// 1.01u, so |ỹ - t^2| < 2.01u; ỹ < 2^-16.8):
//   sin t = t (1 - D),  D = y (c3 - y (c5 - ... - y c11)),  c_k = 1/k!,
//   cos t = 1 - E,      E = y (c2 - y (c4 - ... - y c12)),
// left out y^6/13! (1.01) < 0.02u and y^7/14!. The innermost two steps are
// on single words (units of 2^-64: within 2^-62.9, which y^4 makes
// negligible), the next with MultiplyHighByWord (within 1.5u), the rest with
// MH (within 2.5u each); an error in a nested value reaches D or E times y
// or a power of it, so only the last product (2u) and ỹ's error times the
// first coefficient count: D within 2 + 0.34 + 0.02 < 2.4u, E within 2 +
// 1.01 < 3.1u.
//
// Relative sine (the angle a multiple of pi, so the value is ±sin t): with
// |t| = tn 2^te, tn normalised within tnErr ulps, sin|t| = tn - MH(tn, D):
// within tnErr + 2 + 2.4 < tnErr + 5 ulps; one bit lost to the
// normalisation at most doubles it.
// Cosine alone (the angle an odd multiple of pi/2, so the value is ±cos t):
// 2^128 - E, within 3.1 < 4 ulps.
// Both (any other angle, whose distance from a multiple of pi is at least
// h - |t| > 2^-8.3, and so is |value|): the table entries A and B (u/2),
// cos t within 3.1u, sin|t| = T - MH(T, D) within 1.01 + 2 + 0.01 < 3.1u;
// MH(A, cos t) and MH(B, sin t) each within 2 + 0.5 + 3.1 = 5.6u, their sum
// or difference within 11.2u, and the shift by lz <= 9 bits that normalises
// it makes that 12 << lz ulps.
constexpr double kStepsPerRadian = 512.0 / 3.14159265358979323846;
constexpr uint64_t kQuarterTurn = 256;

struct Reduced {
  uint64_t K;
  Words4 t;  // |t~|
  bool tNegative;
  Words2 T;  // floor(|t~| 2^-64): |t| in u
  Words2 y;  // t^2 in u
  const Operand* x;
  // Computed when asked, once.
  bool haveD, haveE;
  Words2 D, E;
};

bool Reduce(Reduced& d, const Operand& o) {
  if (o.bits + o.e > 40 || o.bits + o.e < -130) return false;
  const Words4 X = Fixed192(o);
  d.x = &o;
  d.K = static_cast<uint64_t>(ApproximateValue(X) * kStepsPerRadian + 0.5);
  if (d.K == 0) {
    d.t = X;
    d.tNegative = false;
  } else {
    const Words4 KH = MultiplyByWord(T::kPiStep, d.K);
    d.tNegative = Compare(X, KH) < 0;
    d.t = d.tNegative ? Subtract(KH, X) : Subtract(X, KH);
  }
  if (d.t.w[3] != 0 || d.t.w[2] >= uint64_t{3} << 54) return false;  // |t| >= 0.75 2^-8
  d.T = {d.t.w[2], d.t.w[1]};
  d.y = MultiplyHigh(d.T, d.T);
  d.haveD = d.haveE = false;
  return true;
}

// |t| = tn 2^te within tnErr ulps of tn: x itself when K = 0 (exact), else
// the top bits of t~. False when |t| < 2^-80, too close to a multiple of h
// for tErr.
bool NormalisedT(Words2& tn, long& te, uint64_t& tnErr, const Reduced& d) {
  if (d.K == 0) {
    tn = ShiftLeft(d.x->m, 128 - d.x->bits);
    te = d.x->e - (128 - d.x->bits);
    tnErr = 0;
    return true;
  }
  const uint64_t tErr = 2 + d.K / 2;
  const int b = BitLength(d.t);
  if (b <= 128 - 16) return false;
  te = b - 128 - 192;
  if (b > 128) {
    tn = Top(d.t, b);
    tnErr = (b - 128 < 64 ? tErr >> (b - 128) : 0) + 2;
  } else {
    tn = ShiftLeft(Words2{d.t.w[1], d.t.w[0]}, 128 - b);
    tnErr = tErr << (128 - b);
  }
  return true;
}

// c_k of the circular series: 1/k!, k = 2 to 12, in u and (the top word)
// in units of 2^-64.
const Words2& Factorial(int k) { return T::kInverseFactorials[k - 2]; }

const Words2& SineTail(Reduced& d) {
  if (!d.haveD) {
    const uint64_t p9 = Factorial(9).hi - MultiplyHighWords(d.y.hi, Factorial(11).hi);
    Words2 P = Subtract(Factorial(7), MultiplyHighByWord(d.y, p9));
    P = Subtract(Factorial(5), MultiplyHigh(d.y, P));
    P = Subtract(Factorial(3), MultiplyHigh(d.y, P));
    d.D = MultiplyHigh(d.y, P);
    d.haveD = true;
  }
  return d.D;
}

const Words2& CosineTail(Reduced& d) {
  if (!d.haveE) {
    const uint64_t p10 = Factorial(10).hi - MultiplyHighWords(d.y.hi, Factorial(12).hi);
    Words2 P = Subtract(Factorial(8), MultiplyHighByWord(d.y, p10));
    P = Subtract(Factorial(6), MultiplyHigh(d.y, P));
    P = Subtract(Factorial(4), MultiplyHigh(d.y, P));
    P = Subtract(Factorial(2), MultiplyHigh(d.y, P));
    d.E = MultiplyHigh(d.y, P);
    d.haveE = true;
  }
  return d.E;
}

// sin(i h + t) for the angle index i (mod 1024), sign of t included.
bool SineAt(Approx& v, Reduced& d, uint64_t i) {
  const unsigned q = static_cast<unsigned>((i >> 8) & 3), n = static_cast<unsigned>(i & 255);
  // sin(i h) = ±A, cos(i h) = ±B, the signs by quadrant.
  const bool aNegative = q >= 2, bNegative = q == 1 || q == 2;
  if (n == 0 && (q & 1) == 0) {
    // ±sin t, relative.
    Words2 tn;
    long te;
    uint64_t tnErr;
    if (!NormalisedT(tn, te, tnErr, d)) return false;
    v.w = Subtract(tn, MultiplyHigh(tn, SineTail(d)));
    v.e = te;
    v.err = tnErr + 5;  // tnErr < 2^63
    if ((v.w.hi >> 63) == 0) {
      v.w = ShiftLeft(v.w, 1);
      v.e -= 1;
      v.err *= 2;
    }
    v.negative = bNegative != d.tNegative;
    return true;
  }
  const Words2& E = CosineTail(d);
  if (IsZero(E) || (E.hi >> 63) != 0) return false;
  const Words2 cosT = Subtract({0, 0}, E);  // 2^128 - E
  if (n == 0) {
    // ±cos t.
    v.w = cosT;
    v.e = -128;
    v.err = 4;
    v.negative = aNegative;
    return true;
  }
  const Words2& A = T::kSineSteps[(q & 1) != 0 ? kQuarterTurn - n : n];
  const Words2& B = T::kSineSteps[(q & 1) != 0 ? n : kQuarterTurn - n];
  const Words2 sinT = Subtract(d.T, MultiplyHigh(d.T, SineTail(d)));
  const Words2 p1 = MultiplyHigh(A, cosT);
  const Words2 p2 = MultiplyHigh(B, sinT);
  const bool p2Negative = bNegative != d.tNegative;
  Words2 sum;
  if (aNegative == p2Negative) {
    bool carry;
    sum = Add(p1, p2, carry);
    if (carry) return false;
    v.negative = aNegative;
  } else if (Less(p2, p1)) {
    sum = Subtract(p1, p2);
    v.negative = aNegative;
  } else {
    sum = Subtract(p2, p1);
    v.negative = p2Negative;
  }
  if (IsZero(sum)) return false;
  const int lz = 128 - BitLength(sum);
  if (lz > 10) return false;  // not reached: |value| > 2^-8.3
  v.w = ShiftLeft(sum, lz);
  v.e = -128 - lz;
  v.err = uint64_t{12} << lz;
  return true;
}

// f(x) for f = sin, cos (a quarter turn on) on a reduced argument.
bool CircularValue(NTL::RR& r, const NTL::RR& x, uint64_t quarter) {
  Operand o;
  Reduced d;
  if (!ReadOperand(o, x) || !Reduce(d, o)) return false;
  Approx v;
  if (!SineAt(v, d, d.K + quarter)) return false;
  // sin(-x) = -sin x; cos(-x) = cos x.
  if (quarter == 0 && o.negative) v.negative = !v.negative;
  return Decide(r, v);
}

}  // namespace

bool TwoLimbSine(NTL::RR& r, const NTL::RR& x) { return CircularValue(r, x, 0); }
bool TwoLimbCosine(NTL::RR& r, const NTL::RR& x) { return CircularValue(r, x, kQuarterTurn); }

// tan x = sin x / cos x.
bool TwoLimbTangent(NTL::RR& r, const NTL::RR& x) {
  Operand o;
  Reduced d;
  if (!ReadOperand(o, x) || !Reduce(d, o)) return false;
  Approx s, c, v;
  if (!SineAt(s, d, d.K) || !SineAt(c, d, d.K + kQuarterTurn) || !Ratio(v, s, c)) return false;
  if (o.negative) v.negative = !v.negative;
  return Decide(r, v);
}

}  // namespace kernels
}  // namespace arq
