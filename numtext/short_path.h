// SPDX-License-Identifier: LGPL-3.0-or-later
// The short path of the common call: texts of up to 19 significant digits
// read straight into their RR, and values of up to 128 bits written straight
// into their digits, at working precisions of up to 128 bits (the
// arithmetic on such values is numeric/short_arith.h), on limbs of either
// size (numeric/limb_words.h). Each gives the same bits and digits as the
// general steps (intake.cpp, writers.cpp) or declines, and the caller takes
// the general steps.
#ifndef ARQ_NUMTEXT_SHORT_PATH_H
#define ARQ_NUMTEXT_SHORT_PATH_H

#include <NTL/RR.h>

#include "numtext/number_parts.h"

namespace arq {

// The highest working precision the short path takes, in bits.
constexpr long kShortPathBits = 128;

// target := the scanned number at `precision` bits (the working precision),
// as ReadNumberPartsGeneral gives it; false (target unchanged) when the text
// is not short: more than 19 significant digits, 64 fraction digits or more,
// or no digits at all ("e5").
bool ReadShortNumber(NTL::RR& target, const NumberParts& parts, long precision);

// The same for plain texts (no exponent part) of up to a third of the
// precision's bits in significant digits (at least 40, at most 1000) and
// fewer than 640 fraction digits, at up to 4096 bits, on limbs of either
// size.
bool ReadPlainNumber(NTL::RR& target, const NumberParts& parts, long precision);

// The D significant digits of |a| (nonzero), rounded as the decimal writer
// rounds them, at `digits` (room for 48 characters), with the decimal
// exponent of the first; false when a has more than 128 bits, D is above 35
// or the scale 10^q it needs has |q| of 64 or more.
bool ShortDecimalDigits(char* digits, long& leadExponent, const NTL::RR& a, long D);

}  // namespace arq

#endif
