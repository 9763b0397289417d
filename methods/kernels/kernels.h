// SPDX-License-Identifier: LGPL-3.0-or-later
// The numerical kernels: one function per mathematical operation, named as
// the method body that calls it is. Each sets r to f(x) at RR::precision()
// bits, rounded once to nearest, reading its arguments whole (a "last" value
// wider than the precision keeps all its bits). A kernel checks no domain:
// the method's checks come first. It answers false, r untouched, only when
// the value is not a finite number inside RR's exponent range (the caller
// turns that into its error text).
//
// Exact values and arguments below the resolution are the kernels' own
// business, one rule for all: where the value is exact (log10 of a power of
// ten, an exact root in a power, asin 1, the angles of the degree functions,
// the factorials up to 1000) or the argument is so small that the value is
// the argument or 1 to within its last bit (methods/kernels/tiny.h), the
// kernel answers it directly, without a ball. The rounding loop could not
// settle an exact value from an inexact ball, and a tiny argument's ball is
// wasted work. The method bodies hold only checks, the methods' own limits
// and the PiCache rule.
//
// Kernels know no host, no text and no plug-in state: the methods fill
// PiCache themselves.
#ifndef ARQ_METHODS_KERNELS_KERNELS_H
#define ARQ_METHODS_KERNELS_KERNELS_H

#include <NTL/RR.h>

namespace arq {
namespace kernels {

bool Exponential(NTL::RR& r, const NTL::RR& x);
bool NaturalLog(NTL::RR& r, const NTL::RR& x);  // x > 0
bool DecimalLog(NTL::RR& r, const NTL::RR& x);  // x > 0; ln 10 comes from a cache
bool TenToThe(NTL::RR& r, const NTL::RR& x);    // 10^x
bool Ln10(NTL::RR& r);                           // ln 10, from a cache
bool Power(NTL::RR& r, const NTL::RR& x, const NTL::RR& y);  // x > 0, or y an integer

bool Sine(NTL::RR& r, const NTL::RR& x);
bool Cosine(NTL::RR& r, const NTL::RR& x);
bool Tangent(NTL::RR& r, const NTL::RR& x);
bool ArcSine(NTL::RR& r, const NTL::RR& x);    // |x| <= 1
bool ArcCosine(NTL::RR& r, const NTL::RR& x);  // |x| <= 1
bool ArcTangent(NTL::RR& r, const NTL::RR& x);
// The angle of the point (x, y) in (-pi, pi]; not both 0.
bool ArcTangent2(NTL::RR& r, const NTL::RR& y, const NTL::RR& x);

// In degrees: sin, cos and tan of the exact angle of x degrees, whatever its
// size (whole turns come off exactly), and the inverse functions' angles in
// degrees, each rounded once from the exact value. Exact values come out
// exact: sin 180 is 0, asin 0.5 is 30.
bool SineDegrees(NTL::RR& r, const NTL::RR& x);
bool CosineDegrees(NTL::RR& r, const NTL::RR& x);
bool TangentDegrees(NTL::RR& r, const NTL::RR& x);  // false at odd multiples of 90
// True when x is an odd multiple of 90, where cos x degrees is exactly 0 (and
// nowhere else is it 0 at any precision).
bool CosineDegreesIsZero(const NTL::RR& x);
bool ArcSineDegrees(NTL::RR& r, const NTL::RR& x);    // |x| <= 1
bool ArcCosineDegrees(NTL::RR& r, const NTL::RR& x);  // |x| <= 1
bool ArcTangentDegrees(NTL::RR& r, const NTL::RR& x);
bool ArcTangent2Degrees(NTL::RR& r, const NTL::RR& y, const NTL::RR& x);  // not both 0

bool HyperbolicSine(NTL::RR& r, const NTL::RR& x);
bool HyperbolicCosine(NTL::RR& r, const NTL::RR& x);
bool HyperbolicTangent(NTL::RR& r, const NTL::RR& x);
bool InverseHyperbolicSine(NTL::RR& r, const NTL::RR& x);
bool InverseHyperbolicCosine(NTL::RR& r, const NTL::RR& x);  // x >= 1
bool InverseHyperbolicTangent(NTL::RR& r, const NTL::RR& x);  // |x| < 1

// x! = Gamma(x + 1) of the whole x; x not a negative integer. The integers 0
// to 1000 are multiplied out exactly and rounded once.
bool Factorial(NTL::RR& r, const NTL::RR& x);
bool Erf(NTL::RR& r, const NTL::RR& x);
bool Erfc(NTL::RR& r, const NTL::RR& x);

// pi, correctly rounded at the working precision.
void Pi(NTL::RR& r);

// f(r, x) in kernel scratch apart from the sets the kernels at the working
// precision use: for a kernel run at another precision (a 53-bit zero test
// before the value), whose smaller balls would otherwise make the kept ones
// give up their memory, to be allocated again by the next call.
bool AtAnotherPrecision(bool (*f)(NTL::RR& r, const NTL::RR& x), NTL::RR& r, const NTL::RR& x);

}  // namespace kernels
}  // namespace arq

#endif
