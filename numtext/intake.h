// SPDX-License-Identifier: LGPL-3.0-or-later
// Argument intake: decimal text (or the keyword "last") into an RR.
#ifndef ARQ_NUMTEXT_INTAKE_H
#define ARQ_NUMTEXT_INTAKE_H

#include <NTL/RR.h>
#include <NTL/ZZ.h>

#include "host/plugin_abi.h"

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

// The grammar check and the parse in one pass: true when `text` starts with a
// number NTL can convert without failing; the parts are then filled in.
// Characters after the number are ignored.
bool ScanNumberText(const char* text, NumberParts& parts);

// The grammar check alone. On success *number points past the leading blanks.
bool IsNumberText(const char* text, const char** number = nullptr);

// Converts a scanned number to an RR at the working precision: bit for bit
// the RR NTL's own conversion from text gives, in a time that grows about
// linearly with the digits. Short texts take the short path (short_path.h).
void ReadNumberParts(NTL::RR& target, const NumberParts& parts);

// The same on every text by the general steps alone; the short path is held
// to it.
void ReadNumberPartsGeneral(NTL::RR& target, const NumberParts& parts);

// Reads one numeric argument: the argument's value, which is
// PluginState::LastValue itself for "last" and otherwise the scratch,
// converted into it; null when the text is not a number. The answer is
// read-only and valid until LastValue or the scratch is next written.
const NTL::RR* ReadArgumentValue(NTL::RR& scratch, HostString s);

// Reads an integer argument (the prime test's). "last" is the floor of
// LastValue, refused when it has more digits than a text argument can carry;
// otherwise blanks, an optional minus sign and at least one digit, whatever
// follows the digits ignored.
bool ReadIntegerArgument(NTL::ZZ& target, HostString s);

}  // namespace arq

#endif
