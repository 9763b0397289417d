// The routines behind the factorial and error-function methods. Everything
// runs at the working precision; nothing here changes it.
#ifndef ARQ_METHODS_SPECIAL_SPECIAL_H
#define ARQ_METHODS_SPECIAL_SPECIAL_H

#include <stdint.h>

#include <NTL/RR.h>

namespace arq {

// n! for 0 <= n, by multiplying 2, 3, ..., n into a running product.
void FactorialProduct(NTL::RR& r, int32_t n);

// Gamma(z) for z >= 1, as gamma(w, a) + Gamma(w, a) after reducing the argument.
void ComputeGamma(NTL::RR& r, const NTL::RR& z);

// gamma(s, x) by its power series, for s > 0, x > 0.
void LowerIncompleteGamma(NTL::RR& r, const NTL::RR& s, const NTL::RR& x);

// Gamma(s, x) by Legendre's continued fraction, for x > 0.
void UpperIncompleteGamma(NTL::RR& r, const NTL::RR& s, const NTL::RR& x);

// erf x and erfc x for |x| up to the saturation bound; false when the
// asymptotic series stopped shrinking before its sum settled.
bool ComputeErf(NTL::RR& r, const NTL::RR& x, const NTL::RR& pi);
bool ComputeErfc(NTL::RR& r, const NTL::RR& x, const NTL::RR& pi);

// erfc x for x > 1000 by the asymptotic series.
bool ErfcAsymptoticSeries(NTL::RR& r, const NTL::RR& x, const NTL::RR& pi);

}  // namespace arq

#endif
