// ArqisItPrime: a probable-prime test on a decimal integer. The one method
// that reads its argument as an integer, so it has its own intake.
#include <string.h>

#include <NTL/ZZ.h>

#include "host/host_link.h"
#include "methods/handlers.h"
#include "numtext/errors.h"
#include "settings/state.h"

namespace arq {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Integer intake of the text in the TextBuffer: "last" is the floor of
// LastValue; otherwise blanks, an optional minus and at least one digit.
// Whatever follows the digits is ignored; NTL stops reading there too.
bool ReadIntegerText(NTL::ZZ& n) {
  if (strcmp(TextBuffer, Keyword) == 0) {
    NTL::conv(n, LastValue);
    return true;
  }
  const char* start = TextBuffer;
  while (IsBlank(*start)) ++start;
  const char* digits = *start == '-' ? start + 1 : start;
  if (!IsDigit(*digits)) return false;
  NTL::conv(n, start);
  return true;
}

}  // namespace

HostString ArqisItPrime(HostString inputString, int32_t numTrials) {
  NTL::ZZ n;
  if (!CopyArgument(inputString) || !ReadIntegerText(n) || numTrials <= 0) {
    SetText(ErrBadEntry);
  } else {
    if (NTL::sign(n) < 0) NTL::negate(n, n);
    const bool prime = NTL::ProbPrime(n, numTrials) != 0;
    SetText(prime ? "1" : "0");
    NTL::conv(LastValue, prime ? 1.0 : 0.0);
  }
  return DeliverText();
}

}  // namespace arq
