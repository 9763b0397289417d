// SPDX-License-Identifier: LGPL-3.0-or-later
// The arithmetic of the common call on values of up to 128 bits (two 64-bit
// limbs or four 32-bit ones) without NTL's general normalisation, on the
// limb toolkit (limb_words.h): the same bits as the NTL routine each one
// stands for, or a refusal, and the caller takes that routine.
#ifndef ARQ_NUMERIC_SHORT_ARITH_H
#define ARQ_NUMERIC_SHORT_ARITH_H

#include <NTL/RR.h>

namespace arq {

// The operations of the arithmetic methods on operands of up to 128 bits,
// at working precisions of up to 124 bits: each gives z exactly as the NTL
// routine named gives it at `precision` bits, or declines (z unchanged) when
// an operand, the exact intermediate or the precision does not fit the
// machine words used here. z may not be an operand.
bool ShortAdd(NTL::RR& z, const NTL::RR& a, const NTL::RR& b, long precision);       // NTL::add
bool ShortSubtract(NTL::RR& z, const NTL::RR& a, const NTL::RR& b, long precision);  // NTL::sub
bool ShortMultiply(NTL::RR& z, const NTL::RR& a, const NTL::RR& b, long precision);  // NTL::mul
// DivideKept (NTL's div); b is not zero.
bool ShortDivide(NTL::RR& z, const NTL::RR& a, const NTL::RR& b, long precision);
// SquareRootKept (NTL's SqrRoot); a >= 0.
bool ShortSquareRoot(NTL::RR& z, const NTL::RR& a, long precision);

// z := a (NTL's conv) for an integer of up to 64 bits with no more bits than
// `precision`: its odd part and power of two set directly.
bool ShortFromInteger(NTL::RR& z, const NTL::ZZ& a, long precision);

// The sign of a - b (NTL's compare) into *order; false when it is not
// decided on 128 bits.
bool ShortCompare(int& order, const NTL::RR& a, const NTL::RR& b);

}  // namespace arq

#endif
