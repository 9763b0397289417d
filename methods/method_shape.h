// SPDX-License-Identifier: LGPL-3.0-or-later
// The one shape of every numeric method: read the arguments, run the method's
// checks in order, compute, store LastValue, render, deliver. A method supplies
// only its body; the body answers null on success or the ErrorText of its
// first failing check, and writes nothing the caller keeps on failure.
// The body's arguments and result are the shape's kept scratch (a "last"
// argument is LastValue itself): the result starts at zero, and neither may
// be kept past the call.
#ifndef ARQ_METHODS_METHOD_SHAPE_H
#define ARQ_METHODS_METHOD_SHAPE_H

#include <stdint.h>

#include <NTL/RR.h>
#include <NTL/ZZ.h>

#include "host/plugin_abi.h"

namespace arq {

using NTL::RR;
using NTL::ZZ;

using ErrorOrNull = const char*;
using Body0 = ErrorOrNull (*)(RR& r);
using Body1 = ErrorOrNull (*)(RR& r, const RR& x);
using Body2 = ErrorOrNull (*)(RR& r, const RR& x, const RR& y);
using IntegerBody1 = ErrorOrNull (*)(ZZ& z, const RR& x);
using IntegerBody2 = ErrorOrNull (*)(ZZ& z, const RR& x, const RR& y);
using IntegerArgumentBody = ErrorOrNull (*)(RR& r, const ZZ& n, int32_t count);
using Decision1 = bool (*)(const RR& x);
using Decision2 = bool (*)(const RR& x, const RR& y);

// The order two arguments are read in: the declaration's, or the second one
// first (Arqatan2 reads its x before its y). The second one read is skipped
// once the first one read is refused. Either way the body gets them in the
// declaration's order.
enum class ReadOrder { AsDeclared, SecondFirst };

// Decimal results, named by what they take: no argument (a value from the
// settings alone: pi), one numeric argument, two.
HostString ValueOfNone(Body0 body);
HostString ValueOfOne(HostString x, Body1 body);
HostString ValueOfTwo(HostString first, HostString second, Body2 body,
                      ReadOrder order = ReadOrder::AsDeclared);

// A decimal result from an integer argument and a machine Integer (the prime
// test, whose 1 or 0 is written and stored like any value).
HostString ValueOfIntegerAndCount(HostString integerText, int32_t count, IntegerArgumentBody body);

// A decimal result that is shown but not stored: LastValue keeps what it held
// (a parse shows how a text reads without making it the last value).
HostString ShownValueMethod(HostString x, Body1 body);

// Integer results, written with every digit; LastValue becomes the integer.
// A text that would not fit the TextBuffer answers ErrOverflow.
HostString IntegerMethod(HostString x, IntegerBody1 body);
HostString IntegerMethod(HostString first, HostString second, IntegerBody2 body);

// Boolean answers: a refused argument shows ErrBadEntry in the host's message
// box and answers false. LastValue is never written.
bool DecisionMethod(HostString x, Decision1 decide);
bool DecisionMethod(HostString first, HostString second, Decision2 decide);

}  // namespace arq

#endif
