// SPDX-License-Identifier: LGPL-3.0-or-later
// The bounds of number text: the longest text an argument or a result may
// be, and the longest text the decimal writer produces (the bounds on
// precision and exponents are numeric/bounds.h's). The plug-in keeps to them
// and the front end's case runner judges number texts by them.
#ifndef ARQ_NUMTEXT_TEXT_LIMITS_H
#define ARQ_NUMTEXT_TEXT_LIMITS_H

#include <stddef.h>
#include <stdint.h>

#include "numeric/bounds.h"

namespace arq {

// The size of the TextBuffer and of every text buffer of numtext: one
// NUL-terminated text of at most 31999 characters.
constexpr size_t kTextBufferSize = 32000;

// The longest text the decimal writer produces: a sign, MaxDigits digits, the
// point, the letter e, an exponent sign and at most 8 exponent digits (binary
// exponents stay below 2^28, decimal ones below 80807125).
constexpr size_t LongestDecimalText = 1 + MaxDigits + 1 + 1 + 1 + 8;

}  // namespace arq

#endif
