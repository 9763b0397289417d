// SPDX-License-Identifier: LGPL-3.0-or-later
// What only the tests use: the grammar check alone, the decimal writer's
// general steps (the short path is held to them) and the gamma kernel (the
// factorial's, at x + 1, held to MPFR's gamma).
#ifndef ARQ_TESTS_UNIT_TEST_SUPPORT_H
#define ARQ_TESTS_UNIT_TEST_SUPPORT_H

#include <string.h>

#include <arb_hypgeom.h>

#include <NTL/RR.h>

#include "methods/kernels/rounded.h"
#include "numtext/intake.h"

namespace arq {

// The grammar check of a NUL-terminated text. On success *number points past
// the leading blanks.
inline bool IsNumberText(const char* text, const char** number = nullptr) {
  NumberParts parts;
  if (!ScanNumberText(text, strlen(text), parts)) return false;
  if (number != nullptr) *number = parts.negative ? parts.integerBegin - 1 : parts.integerBegin;
  return true;
}

// WriteDecimal by the general steps alone (numtext/writers.cpp).
void WriteDecimalGeneral(char* out, const NTL::RR& a);

namespace kernels {

// Gamma(x) correctly rounded at the working precision; x not 0 or a negative
// integer.
inline bool Gamma(NTL::RR& r, const NTL::RR& x) { return RoundedOf(r, arb_hypgeom_gamma, x); }

}  // namespace kernels
}  // namespace arq

#endif
