// SPDX-License-Identifier: LGPL-3.0-or-later
// The numerical kernels: one function per mathematical operation, in NTL's
// style. Each sets r to f(x) at RR::precision() bits, rounded once to nearest,
// reading its arguments whole (a "last" value wider than the precision keeps
// all its bits). A kernel checks no domain: the method's checks come first.
// It answers false, r untouched, only when the value is not a finite number
// inside RR's exponent range (the caller turns that into its error text).
#ifndef ARQ_METHODS_KERNELS_KERNELS_H
#define ARQ_METHODS_KERNELS_KERNELS_H

#include <NTL/RR.h>

namespace arq {

bool Exp(NTL::RR& r, const NTL::RR& x);
bool Log(NTL::RR& r, const NTL::RR& x);    // x > 0
bool Log10(NTL::RR& r, const NTL::RR& x);  // x > 0; ln 10 comes from a cache
bool Exp10(NTL::RR& r, const NTL::RR& x);  // 10^x
bool Ln10(NTL::RR& r);                     // ln 10, from a cache
bool Pow(NTL::RR& r, const NTL::RR& x, const NTL::RR& y);  // x > 0, or y an integer

bool Sin(NTL::RR& r, const NTL::RR& x);
bool Cos(NTL::RR& r, const NTL::RR& x);
bool Tan(NTL::RR& r, const NTL::RR& x);
bool ArcTan(NTL::RR& r, const NTL::RR& x);
bool ArcSin(NTL::RR& r, const NTL::RR& x);  // |x| <= 1
bool ArcCos(NTL::RR& r, const NTL::RR& x);  // |x| <= 1
bool ArcTan2(NTL::RR& r, const NTL::RR& y, const NTL::RR& x);  // not both 0

// In degrees: sin, cos and tan of the exact angle of x degrees, whatever its
// size (whole turns come off exactly), and the inverse functions' angles in
// degrees, each rounded once from the exact value. Exact values come out
// exact: sin 180 is 0, asin 0.5 is 30.
bool SinDegrees(NTL::RR& r, const NTL::RR& x);
bool CosDegrees(NTL::RR& r, const NTL::RR& x);
bool TanDegrees(NTL::RR& r, const NTL::RR& x);  // false at odd multiples of 90
// True when x is an odd multiple of 90, where cos x degrees is exactly 0 (and
// nowhere else is it 0 at any precision).
bool CosDegreesIsZero(const NTL::RR& x);
bool ArcSinDegrees(NTL::RR& r, const NTL::RR& x);  // |x| <= 1
bool ArcCosDegrees(NTL::RR& r, const NTL::RR& x);  // |x| <= 1
bool ArcTanDegrees(NTL::RR& r, const NTL::RR& x);
bool ArcTan2Degrees(NTL::RR& r, const NTL::RR& y, const NTL::RR& x);  // not both 0

bool Sinh(NTL::RR& r, const NTL::RR& x);
bool Cosh(NTL::RR& r, const NTL::RR& x);
bool Tanh(NTL::RR& r, const NTL::RR& x);
bool ArcSinh(NTL::RR& r, const NTL::RR& x);
bool ArcCosh(NTL::RR& r, const NTL::RR& x);  // x >= 1
bool ArcTanh(NTL::RR& r, const NTL::RR& x);  // |x| < 1

bool Gamma(NTL::RR& r, const NTL::RR& x);  // x not 0 or a negative integer
// x! = Gamma(x + 1) of the whole x; x not a negative integer.
bool Factorial(NTL::RR& r, const NTL::RR& x);
bool Erf(NTL::RR& r, const NTL::RR& x);
bool Erfc(NTL::RR& r, const NTL::RR& x);

// f(r, x) in kernel scratch apart from the sets the kernels at the working
// precision use: for a kernel run at another precision (a 53-bit zero test
// before the value), whose smaller balls would otherwise make the kept ones
// give up their memory, to be allocated again by the next call.
bool AtAnotherPrecision(bool (*f)(NTL::RR& r, const NTL::RR& x), NTL::RR& r, const NTL::RR& x);

// pi, correctly rounded at the working precision.
void Pi(NTL::RR& r);

// Frees what the libraries keep for one precision: the Bernoulli numbers of
// gamma (about 55 MB after a gamma at 150000 bits) and MPFR's constants.
// Called when the precision changes. FLINT's pool of integers and Arb's
// small constant caches stay: rebuilding the pool costs the next call about
// 0.3 ms, far more than a 16-digit function.
void ReleasePrecisionCaches();

// Frees every cache of the libraries (on unload); all are rebuilt on demand.
void ReleaseKernelCaches();

}  // namespace arq

#endif
