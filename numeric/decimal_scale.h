// SPDX-License-Identifier: LGPL-3.0-or-later
// The two scalings of a decimal text, with what they need kept from call to
// call: the quotient of a whole number by 10^q through a kept reciprocal of
// 5^q (a multiplication where NTL's div divides), and NTL's power of ten
// kept by exponent. Both give NTL's bits exactly. What they keep is sized
// by the precision (a few dozen entries at most) and freed at a precision
// switch and at unload. Written on GMP's mpn functions, for limbs of either
// size.
#ifndef ARQ_NUMERIC_DECIMAL_SCALE_H
#define ARQ_NUMERIC_DECIMAL_SCALE_H

#include <gmp.h>

#include <NTL/RR.h>

namespace arq {

// z := {whole, n} / 10^q rounded to `precision` bits, to nearest with ties
// to even, the mantissa odd: the bits NTL's div gives for the exact whole
// over the exact 10^q. Positive; the caller gives the sign. False (z
// unchanged) when the product by the reciprocal cannot decide the rounding
// (exact quotients and ties among them) and for q = 0 or n = 0: the caller
// then divides. whole[n - 1] != 0 when n > 0.
bool DivideByTenPower(NTL::RR& z, const mp_limb_t* whole, mp_size_t n, unsigned long q, long precision);

// NTL's power 10^e at `precision` bits as PowerKept(z, 10, e) gives it at
// that working precision, kept by exponent (a few exponents at a time).
// The answer stays valid until the next call.
const NTL::RR& KeptTenPower(long e, long precision);

}  // namespace arq

#endif
