// SPDX-License-Identifier: LGPL-3.0-or-later
// The bounds of number text: the highest precision a result is written at and
// the largest exponent part an argument text may carry. The plug-in keeps to
// them and the front end's case runner judges number texts by them.
#ifndef ARQ_NUMTEXT_TEXT_LIMITS_H
#define ARQ_NUMTEXT_TEXT_LIMITS_H

#include <stddef.h>
#include <stdint.h>

#include "settings/precision_limits.h"

namespace arq {

// Exponent parts of 2^26 or more (either sign) are refused: every accepted
// number, and the power of ten the conversion forms, stays far inside RR's
// exponent range (10^67108863 is about 2^222930000; the range ends at 2^28).
constexpr long ExponentTextBound = 67108864;

// The longest text the decimal writer produces: a sign, MaxDigits digits, the
// point, the letter e, an exponent sign and at most 8 exponent digits (binary
// exponents stay below 2^28, decimal ones below 80807125).
constexpr size_t LongestDecimalText = 1 + MaxDigits + 1 + 1 + 1 + 8;

}  // namespace arq

#endif
