// SPDX-License-Identifier: LGPL-3.0-or-later
#include "fuzz/answer_checks.h"

#include <ctype.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz/case_printer.h"
#include "fuzz/decoder.h"

namespace arqfuzz {

namespace {

// Judges whether one answer has a permitted form, without knowing the right value. ShapeFault
// looks at the message boxes, then at the strings still alive, and then branches on the type of
// the result; a String goes on to TextFault, which lets exact error texts through and measures the
// rest with ParseResultText. The first check that fails supplies the returned sentence, and an
// empty string means that no check failed. No state is kept between calls.
const char* const kErrorTexts[] = {"Err#00001 - Division by zero",
                                   "Err#00002 - Negative number",
                                   "Err#00003 - Negative or zero number",
                                   "Err#00004 - Infinity",
                                   "Err#00005 - sine>1",
                                   "Err#00006 - cosine>1",
                                   "Err#00007 - Less than one",
                                   "Err#00008 - Greater than or equals one",
                                   "Err#00009 - Negative to non-integer power",
                                   "Err#00010 - Undefined",
                                   "Err#00012 - Negative integer",
                                   "Err#00013 - Bad entry number",
                                   "Err#00015 - No Convergence",
                                   "Err#00016 - Overflow or underflow",
                                   "Err#00017 - Needs higher precision"};

// The methods whose answers are integer texts of any length: the integer
// answers of the list and the prime test's 0 or 1.
bool IsIntegerMethod(const arq::method_list::MethodRow& method) {
  return method.answer == arq::method_list::Answer::IntegerText || strcmp(method.name, "ArqisItPrime") == 0;
}

std::string TextFault(const arq::method_list::MethodRow& method, const std::string& text, int32_t digits) {
  if (IsErrorText(text)) return "";
  const std::string name = method.name;
  // The limit is inclusive: 31999 bytes pass and 32000 fail. This runs before the parse, so a text
  // with a zero byte gets this message and not the one about bad numbers.
  if (text.size() > 31999 || text.find('\0') != std::string::npos)
    return name + " answered a text the TextBuffer cannot have held";
  long significant = 0, exponent = 0;
  if (!ParseResultText(text, significant, exponent))
    return name + " answered neither a number nor an error text: " + Shown(text);
  // 2^(2^28) is 10^80807124: a result beyond it cannot exist on a 32-bit
  // build, where NTL stops at binary exponents of 2^28.
  if (exponent > 80807124 || exponent < -80807124)
    return name + " answered a value outside the 32-bit exponent range: " + Shown(text);
  // Trailing zeros do not count as significant, so 1000 is one digit at any precision.
  if (!IsIntegerMethod(method) && significant > digits)
    return name + " answered more than " + std::to_string(digits) + " significant digits";
  // Spellings such as 0.0 or 1e0 parse as numbers, yet only the bare 0 and 1 pass here.
  if (name == "ArqisItPrime" && text != "0" && text != "1") return name + " answered " + Shown(text);
  return "";
}

}  // namespace

bool IsErrorText(const std::string& text) {
  for (const char* e : kErrorTexts)
    if (text == e) return true;
  return false;
}

bool ParseResultText(const std::string& t, long& significant, long& exponent) {
  size_t i = 0;
  if (i < t.size() && t[i] == '-') ++i;
  std::string digits;
  // Number of digits before the point; -1 means no point yet, which is also how a second one is
  // noticed.
  long pointAt = -1;
  for (; i < t.size() && (isdigit(static_cast<unsigned char>(t[i])) || t[i] == '.'); ++i) {
    if (t[i] == '.') {
      if (pointAt >= 0) return false;
      pointAt = static_cast<long>(digits.size());
    } else {
      digits += t[i];
    }
  }
  if (digits.empty()) return false;
  if (pointAt < 0) pointAt = static_cast<long>(digits.size());
  long written = 0;
  if (i < t.size()) {
    if (t[i] != 'e') return false;
    ++i;
    // Only a minus may precede the exponent digits: a plus fails the digit test below. One to ten
    // characters must follow.
    bool negative = i < t.size() && t[i] == '-';
    if (negative) ++i;
    if (i == t.size() || t.size() - i > 10) return false;
    for (; i < t.size(); ++i) {
      if (!isdigit(static_cast<unsigned char>(t[i]))) return false;
      written = written * 10 + (t[i] - '0');
    }
    if (negative) written = -written;
  }
  size_t first = digits.find_first_not_of('0');
  // Zero has no leading digit, so both results are 0 whatever exponent was written.
  if (first == std::string::npos) {
    significant = 0;
    exponent = 0;
    return true;
  }
  size_t last = digits.find_last_not_of('0');
  significant = static_cast<long>(last - first + 1);
  // 0.0025e3 gives the digits 00025, pointAt 1, first 3 and last 4: two significant digits and the
  // exponent 3 + 1 - 3 - 1 = 0, as the value is 2.5.
  exponent = written + pointAt - static_cast<long>(first) - 1;
  return true;
}

std::string ShapeFault(const arq::method_list::MethodRow& method, const rbhost::Value& result,
                       const std::vector<std::string>& shown, size_t liveStrings, int32_t digits) {
  const std::string name = method.name;
  if (method.answer == arq::method_list::Answer::Boolean) {
    if (shown.size() > 1) return name + " showed more than one message box";
    if (shown.size() == 1 && (shown[0] != "Err#00013 - Bad entry number" || result.boolean))
      return name + " showed " + Shown(shown[0]) + " and answered " + Shown(result);
  } else if (!shown.empty()) {
    return name + " showed a message box: " + Shown(shown[0]);
  }
  if (liveStrings != 0) return "host strings left alive after " + name;
  switch (result.type) {
    case rbhost::Type::String:
      return TextFault(method, result.text, digits);
    case rbhost::Type::Double:
      // Written as a negated range test so that a NaN, which fails both comparisons, is reported
      // too.
      if (!(result.real >= 0.0 && result.real <= 1.0)) return name + " answered outside [0, 1]";
      break;
    case rbhost::Type::Integer:
      if (result.integer < 1 || result.integer > kMaxDigits) return name + " answered a bad precision";
      break;
    default:
      break;
  }
  return "";
}

}  // namespace arqfuzz
