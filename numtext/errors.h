// SPDX-License-Identifier: LGPL-3.0-or-later
// The fixed error texts a method answers instead of a number.
#ifndef ARQ_NUMTEXT_ERRORS_H
#define ARQ_NUMTEXT_ERRORS_H

namespace arq {

// Complete message texts that callers can return as they stand: the number and the reason are both
// inside the literal, so nothing has to be formatted. The literals have static storage and must
// not be freed or modified.
constexpr const char* ErrDivisionByZero = "Err#00001 - Division by zero";
constexpr const char* ErrNegativeNumber = "Err#00002 - Negative number";
constexpr const char* ErrNegativeOrZero = "Err#00003 - Negative or zero number";
constexpr const char* ErrInfinity = "Err#00004 - Infinity";
constexpr const char* ErrSineAboveOne = "Err#00005 - sine>1";
constexpr const char* ErrCosineAboveOne = "Err#00006 - cosine>1";
constexpr const char* ErrLessThanOne = "Err#00007 - Less than one";
constexpr const char* ErrNotBelowOne = "Err#00008 - Greater than or equals one";
constexpr const char* ErrNegativeToNonInteger = "Err#00009 - Negative to non-integer power";
constexpr const char* ErrUndefined = "Err#00010 - Undefined";
// The number is part of the text and does not follow from the position in this list: 00011 and
// 00014 are absent, so the next constants carry 00012, 00013 and then 00015.
constexpr const char* ErrNegativeInteger = "Err#00012 - Negative integer";
constexpr const char* ErrBadEntry = "Err#00013 - Bad entry number";
constexpr const char* ErrNoConvergence = "Err#00015 - No Convergence";
constexpr const char* ErrOverflow = "Err#00016 - Overflow or underflow";
constexpr const char* ErrNeedsPrecision = "Err#00017 - Needs higher precision";

}  // namespace arq

#endif
