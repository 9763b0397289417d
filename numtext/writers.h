// SPDX-License-Identifier: LGPL-3.0-or-later
// The two writers that turn results into decimal text.
#ifndef ARQ_NUMTEXT_WRITERS_H
#define ARQ_NUMTEXT_WRITERS_H

#include <stddef.h>

#include <NTL/RR.h>
#include <NTL/ZZ.h>

namespace arq {

// Writes a, rounded to RR::OutputPrecision() significant digits (halves away
// from zero), NUL-terminated, at `out`: plain form, or exponent form with the
// first digit before the point ("1.e4", "1.5e-20"). At most D + 12 characters
// plus the NUL. Leaves a and the working precision unchanged.
// Values of one or two limbs at up to 35 digits take the short path
// (short_path.h).
void WriteDecimal(char* out, const NTL::RR& a);

// Writes every digit of z, NUL-terminated, at `out`, when the text and its NUL
// fit in `capacity` bytes (at most kTextBufferSize counts); otherwise
// writes nothing and answers false.
bool WriteInteger(char* out, size_t capacity, const NTL::ZZ& z);

}  // namespace arq

#endif
