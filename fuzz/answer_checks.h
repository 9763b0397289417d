// SPDX-License-Identifier: LGPL-3.0-or-later
// The answer shape checks of the fuzz harness: what every answer must look
// like whatever its value (the value oracle, oracle.h, checks the value).
#ifndef ARQ_FUZZ_ANSWER_CHECKS_H
#define ARQ_FUZZ_ANSWER_CHECKS_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "methods/method_list.h"
#include "rbhost/host.h"

namespace arqfuzz {

// One of the plug-in's fifteen error texts.
bool IsErrorText(const std::string& text);

// A decimal or integer writer text: -?digits[.digits][e-?digits]. Sets the
// count of significant digits and the decimal exponent of the first one.
bool ParseResultText(const std::string& text, long& significant, long& exponent);

// What is wrong with the shape of `method`'s answer `result` at `digits`
// working digits, given the message boxes the call showed and the host
// strings still alive after it; "" when nothing is. A comparison may show
// "Err#00013 - Bad entry number" once and then answers False; no other
// method shows a message box. A String is an error text or a number text
// that a TextBuffer can hold, inside the 32-bit exponent range, with no more
// significant digits than the precision (the integer methods excepted); a
// Double lies in [0, 1], an Integer is a precision.
std::string ShapeFault(const arq::method_list::MethodRow& method, const rbhost::Value& result,
                       const std::vector<std::string>& shown, size_t liveStrings, int32_t digits);

}  // namespace arqfuzz

#endif
