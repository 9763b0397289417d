// SPDX-License-Identifier: LGPL-3.0-or-later
#include "methods/method_shape.h"

#include <stdint.h>
#include <string.h>

#include "host/host_link.h"
#include "numeric/kept.h"
#include "numeric/release_registry.h"
#include "numeric/short_arith.h"
#include "numtext/errors.h"
#include "numtext/intake.h"
#include "numtext/writers.h"
#include "settings/state.h"

namespace arq {

namespace {

// The arguments, the result and the integer result of the method running
// now, kept from call to call so that a warm call takes nothing from the
// heap. Only the shape below touches them, on the calling thread, one call
// at a time; a "last" argument is LastValue itself, not a copy.
RR gArgument[2];
RR gResult;
ZZ gInteger;
const KeptNumbers kKept{gArgument, gResult, gInteger};

// Whether this call read a wide input. Only a wide input can leave a kept
// number past the trim limit of 16 p + 16384 bits (p the working precision):
// an argument text of kWideText bytes or more, a value argument with more
// bits than the precision (a "last" from a higher one), or an integer
// argument (the prime test's, up to 106300 bits as the floor of a "last").
// Integer results are refused past the precision's digits.
// Everything else works within bounded multiples of the precision: at most
// 16 (p + 30) bits in the kernels' rounding loop, at most 3.33 bits a digit
// of a text under kWideText bytes, 5^q of the writer's exact path below
// 2.33 (7 D + 110) bits. So the kept numbers are trimmed after such a call
// only, and a call on narrow inputs pays nothing for it.
constexpr int32_t kWideText = 4096;
bool gWideCall = false;

void TrimAfterWideCall() {
  if (gWideCall) TrimAfterCall();
  gWideCall = false;
}

// Copies an argument into the TextBuffer: its length, or -1 when it does not
// fit (CopyArgument). Marks the call wide for a text of kWideText bytes or more.
long CopyArgumentText(HostString s) {
  const int32_t n = HostStringLength(s);
  if (n >= kWideText) gWideCall = true;
  return CopyArgument(s) ? n : -1;
}

// Whether the copied argument is the keyword "last": one 4-byte compare and
// its end, the same cost whatever the text (the buffer always holds more
// than 5 bytes, and a shorter text ends within the compared ones).
bool IsKeyword(const char* text) {
  static_assert(kTextBufferSize > 5, "the keyword and its end lie in the buffer");
  static_assert(sizeof Keyword == 5, "the keyword is four letters");
  uint32_t word, keyword;
  memcpy(&word, text, sizeof word);
  memcpy(&keyword, Keyword, sizeof keyword);
  return word == keyword && text[4] == '\0';
}

// One numeric argument: LastValue itself for the keyword (read-only, no
// copy), otherwise its text converted into the scratch; null, with the
// TextBuffer emptied, when the text is not a number.
const RR* ReadValue(RR& scratch, HostString s) {
  const long n = CopyArgumentText(s);
  if (n < 0) return nullptr;
  if (IsKeyword(TextBuffer)) {
    const RR* last = &PluginState::LastValue;
    if (NTL::NumBits(last->mantissa()) > RR::precision()) gWideCall = true;
    return last;
  }
  if (!ReadNumberText(scratch, TextBuffer, static_cast<size_t>(n))) {
    TextBuffer[0] = '\0';
    return nullptr;
  }
  return &scratch;
}

// The integer argument: the floor of LastValue for the keyword, held to the
// text bound, otherwise its integer text.
bool ReadInteger(ZZ& target, HostString s) {
  const long n = CopyArgumentText(s);
  if (n < 0) return false;
  if (IsKeyword(TextBuffer)) return FloorWithinTextLimit(target, PluginState::LastValue);
  return ReadIntegerText(target, TextBuffer, static_cast<size_t>(n));
}

enum class Keep { kStore, kShowOnly };

HostString Finish(ErrorOrNull error, const RR& r, Keep keep = Keep::kStore) {
  if (error != nullptr) {
    SetText(error);
  } else {
    if (keep == Keep::kStore) PluginState::LastValue = r;
    WriteDecimal(TextBuffer, r);
  }
  TrimAfterWideCall();
  return DeliverText();
}

HostString FinishInteger(ErrorOrNull error, const ZZ& z) {
  if (error == nullptr && !WriteInteger(TextBuffer, kTextBufferSize, z)) {
    error = ErrOverflow;
  }
  if (error != nullptr) {
    SetText(error);
  } else {
    if (!ShortFromInteger(PluginState::LastValue, z, NTL::RR::precision())) NTL::conv(PluginState::LastValue, z);
  }
  TrimAfterWideCall();
  return DeliverText();
}

bool Refused() {
  ShowErrorBox(ErrBadEntry);
  TrimAfterWideCall();
  return false;
}

// The result as a body first sees it: zero, as a fresh local would be, in
// the kept capacity.
RR& ZeroResult() {
  NTL::clear(gResult);
  return gResult;
}
ZZ& ZeroInteger() {
  NTL::clear(gInteger);
  return gInteger;
}

// Reads both arguments in the order given, the one read second only when the
// one read first is a number.
bool ReadBoth(const RR*& x, const RR*& y, HostString first, HostString second,
              ReadOrder order = ReadOrder::AsDeclared) {
  if (order == ReadOrder::SecondFirst) {
    y = ReadValue(gArgument[1], second);
    x = y != nullptr ? ReadValue(gArgument[0], first) : nullptr;
    return x != nullptr;
  }
  x = ReadValue(gArgument[0], first);
  y = x != nullptr ? ReadValue(gArgument[1], second) : nullptr;
  return y != nullptr;
}

}  // namespace

HostString ValueOfNone(Body0 body) { return Finish(body(ZeroResult()), gResult); }

HostString ValueOfIntegerAndCount(HostString integerText, int32_t count, IntegerArgumentBody body) {
  ErrorOrNull error =
      ReadInteger(ZeroInteger(), integerText) ? body(ZeroResult(), gInteger, count) : ErrBadEntry;
  gWideCall = true;
  return Finish(error, gResult);
}

HostString ShownValueMethod(HostString xs, Body1 body) {
  const RR* x = ReadValue(gArgument[0], xs);
  ErrorOrNull error = x != nullptr ? body(ZeroResult(), *x) : ErrBadEntry;
  return Finish(error, gResult, Keep::kShowOnly);
}

HostString ValueOfOne(HostString xs, Body1 body) {
  const RR* x = ReadValue(gArgument[0], xs);
  ErrorOrNull error = x != nullptr ? body(ZeroResult(), *x) : ErrBadEntry;
  return Finish(error, gResult);
}

HostString ValueOfTwo(HostString first, HostString second, Body2 body, ReadOrder order) {
  const RR *x, *y;
  ErrorOrNull error = ReadBoth(x, y, first, second, order) ? body(ZeroResult(), *x, *y) : ErrBadEntry;
  return Finish(error, gResult);
}

HostString IntegerMethod(HostString xs, IntegerBody1 body) {
  const RR* x = ReadValue(gArgument[0], xs);
  ErrorOrNull error = x != nullptr ? body(ZeroInteger(), *x) : ErrBadEntry;
  return FinishInteger(error, gInteger);
}

HostString IntegerMethod(HostString first, HostString second, IntegerBody2 body) {
  const RR *x, *y;
  ErrorOrNull error = ReadBoth(x, y, first, second) ? body(ZeroInteger(), *x, *y) : ErrBadEntry;
  return FinishInteger(error, gInteger);
}

bool DecisionMethod(HostString xs, Decision1 decide) {
  const RR* x = ReadValue(gArgument[0], xs);
  if (x == nullptr) return Refused();
  const bool answer = decide(*x);
  TrimAfterWideCall();
  return answer;
}

bool DecisionMethod(HostString first, HostString second, Decision2 decide) {
  const RR *x, *y;
  if (!ReadBoth(x, y, first, second)) return Refused();
  const bool answer = decide(*x, *y);
  TrimAfterWideCall();
  return answer;
}

}  // namespace arq
