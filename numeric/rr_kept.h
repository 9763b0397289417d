// SPDX-License-Identifier: LGPL-3.0-or-later
// RR operations whose temporaries live from call to call, and the rule that
// keeps such temporaries sized by the precision.
//
// NTL's add, sub, mul, sqr, compare and conversions keep their temporaries
// in thread-local variables and take nothing from the heap once warm. Its
// div, SqrRoot and power do not: SqrRoot and power create fresh locals, and
// div's registers are freed after every call above 128 limbs (from about
// 600 digits on a 64-bit build, 300 on i386). The three below give the same
// results bit for bit, with the same steps, on integers kept here.
#ifndef ARQ_NUMERIC_RR_KEPT_H
#define ARQ_NUMERIC_RR_KEPT_H

#include <stddef.h>

#include <gmp.h>

#include <NTL/RR.h>
#include <NTL/ZZ.h>

#include "numeric/kept.h"
#include "numeric/limb_words.h"

namespace arq {

// The m with 2^(m-1) <= |x| < 2^m; 0 for zero.
inline long BinaryMagnitude(const NTL::RR& x) {
  const long n = x.mantissa().size();
  if (n == 0) return 0;
  return limb_words::BitLength(reinterpret_cast<const limb_words::Limb*>(NTL::ZZ_limbs_get(x.mantissa())), n) +
         x.exponent();
}

// z := a / b at the working precision (NTL's div); b is not zero.
void DivideKept(NTL::RR& z, const NTL::RR& a, const NTL::RR& b);

// z := the square root of a at the working precision (NTL's SqrRoot); a >= 0.
void SquareRootKept(NTL::RR& z, const NTL::RR& a);

// z := a^e at the working precision (NTL's power of an RR to a long).
void PowerKept(NTL::RR& z, const NTL::RR& a, long e);

}  // namespace arq

#endif
