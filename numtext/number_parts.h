// SPDX-License-Identifier: LGPL-3.0-or-later
// A scanned number text in its parts, as intake.h's ScanNumberText finds
// them and the conversions (intake.h, short_path.h) take them.
#ifndef ARQ_NUMTEXT_NUMBER_PARTS_H
#define ARQ_NUMTEXT_NUMBER_PARTS_H

namespace arq {

// The parts of a number text as the grammar check finds them: the sign, the
// integer and fraction digit runs (either may be empty), the exponent part's
// value (0 without one), and the count of significant digits (from the first
// nonzero one on).
struct NumberParts {
  bool negative;
  const char* integerBegin;
  const char* integerEnd;
  const char* fractionBegin;
  const char* fractionEnd;
  bool exponentPart;
  long exponent;
  long significantDigits;
};

}  // namespace arq

#endif
