#include "numtext/intake.h"

#include <string.h>

#include "host/host_link.h"
#include "numtext/errors.h"
#include "numtext/writers.h"
#include "settings/state.h"

namespace arq {

namespace {

// Exponents at or above this (2^26) are refused: they keep the power of ten
// NTL forms on the way far inside the RR exponent range.
constexpr long kExponentBound = 67108864;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Reads the number in the TextBuffer into target; false when it is not one.
bool ReadBufferedNumber(NTL::RR& target) {
  if (strcmp(TextBuffer, Keyword) == 0) {
    target = LastValue;
    return true;
  }
  const char* number = nullptr;
  if (!IsNumberText(TextBuffer, &number)) {
    TextBuffer[0] = '\0';
    return false;
  }
  NTL::conv(target, number);
  return true;
}

}  // namespace

bool IsNumberText(const char* text, const char** number) {
  const char* p = text;
  while (IsBlank(*p)) ++p;
  const char* start = p;
  if (*p == '-') ++p;
  bool integerDigits = false;
  while (IsDigit(*p)) { ++p; integerDigits = true; }
  bool fractionDigits = false;
  if (*p == '.') {
    ++p;
    while (IsDigit(*p)) { ++p; fractionDigits = true; }
    if (!integerDigits && !fractionDigits) return false;
  }
  bool exponentPart = false;
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    if (!IsDigit(*p)) return false;
    while (*p == '0') ++p;
    long value = 0;
    for (; IsDigit(*p); ++p) {
      value = value * 10 + (*p - '0');
      if (value >= kExponentBound) return false;
    }
    exponentPart = true;
  }
  if (!integerDigits && !fractionDigits && !exponentPart) return false;
  if (number != nullptr) *number = start;
  return true;
}

bool ReadArgument(NTL::RR& target, HostString s) {
  if (!CopyArgument(s)) return false;
  return ReadBufferedNumber(target);
}

HostString Arqparse(HostString xRStr) {
  NTL::RR x;
  if (ReadArgument(x, xRStr)) {
    WriteDecimal(TextBuffer, x);
  } else {
    SetText(ErrBadEntry);
  }
  return DeliverText();
}

}  // namespace arq
