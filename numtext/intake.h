// SPDX-License-Identifier: LGPL-3.0-or-later
// Number text into an RR and integer text into a ZZ: plain text in, a
// value out, the text held by the caller.
#ifndef ARQ_NUMTEXT_INTAKE_H
#define ARQ_NUMTEXT_INTAKE_H

#include <stddef.h>

#include <NTL/RR.h>
#include <NTL/ZZ.h>

#include "numtext/number_parts.h"

namespace arq {

// The grammar check and the parse in one pass: true when the text starts
// with a number NTL can convert without failing; the parts are then filled
// in. The text is `length` bytes followed by a NUL and ends at its first NUL;
// characters after the number are ignored.
bool ScanNumberText(const char* text, size_t length, NumberParts& parts);

// Converts a scanned number to an RR at the working precision: bit for bit
// the RR NTL's own conversion from text gives, in a time that grows about
// linearly with the digits. Short texts take the short path (short_path.h).
void ReadNumberParts(NTL::RR& target, const NumberParts& parts);

// The same on every text by the general steps alone; the short path is held
// to it.
void ReadNumberPartsGeneral(NTL::RR& target, const NumberParts& parts);

// The scan and the conversion: target := the number the text starts with
// (as ScanNumberText takes it); false, target unchanged, when it does not
// start with a number or is kTextBufferSize bytes or longer.
bool ReadNumberText(NTL::RR& target, const char* text, size_t length);

// An integer text (the prime test's): blanks, an optional minus sign and at
// least one digit, whatever follows the digits ignored; a text of
// kTextBufferSize bytes or more is refused.
bool ReadIntegerText(NTL::ZZ& target, const char* text, size_t length);

// n := floor(x), refused when it has more digits than a text of
// kTextBufferSize - 1 characters can carry (a value can reach 10^80000000,
// whose prime test would take hours).
bool FloorWithinTextLimit(NTL::ZZ& n, const NTL::RR& x);

}  // namespace arq

#endif
