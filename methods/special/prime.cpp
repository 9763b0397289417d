// ArqisItPrime: a probable-prime test on a decimal integer. The one method
// that reads its argument as an integer, so it has its own intake.
#include <string.h>

#include <NTL/ZZ.h>

#include "host/host_link.h"
#include "methods/handlers.h"
#include "numtext/errors.h"
#include "numtext/magnitude.h"
#include "settings/state.h"

namespace arq {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// A text argument holds at most kTextBufferSize - 1 characters, so its
// integer has at most that many digits (one fewer after a minus sign). The
// floor of "last" is held to the same bound; a larger one (LastValue can
// reach 10^80000000) would make a test of minutes or hours.
constexpr long kTextChars = static_cast<long>(kTextBufferSize) - 1;
// 2^kSureBits < 10^(kTextChars - 1) and 2^(kNeverBits - 1) > 10^kTextChars.
constexpr long kSureBits = 106295;
constexpr long kNeverBits = 106300;

bool FloorOfLastFits(NTL::ZZ& n) {
  if (BinaryMagnitude(LastValue) >= kNeverBits) return false;  // |floor| >= |LastValue|
  NTL::conv(n, LastValue);
  const long bits = NTL::NumBits(n);
  if (bits <= kSureBits) return true;
  if (bits >= kNeverBits) return false;
  const NTL::ZZ limit = NTL::power(NTL::ZZ(10), NTL::sign(n) < 0 ? kTextChars - 1 : kTextChars);
  return NTL::abs(n) < limit;
}

// Integer intake of the text in the TextBuffer: "last" is the floor of
// LastValue, as long as a text could have written it; otherwise blanks, an optional minus and at least one digit.
// Whatever follows the digits is ignored; NTL stops reading there too.
bool ReadIntegerText(NTL::ZZ& n) {
  if (strcmp(TextBuffer, Keyword) == 0) return FloorOfLastFits(n);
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
