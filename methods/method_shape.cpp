// SPDX-License-Identifier: LGPL-3.0-or-later
#include "methods/method_shape.h"

#include "host/host_link.h"
#include "numtext/errors.h"
#include "numtext/intake.h"
#include "numtext/writers.h"
#include "settings/state.h"

namespace arq {

namespace {

enum class Keep { kStore, kShowOnly };

HostString Finish(ErrorOrNull error, const RR& r, Keep keep = Keep::kStore) {
  if (error != nullptr) {
    SetText(error);
  } else {
    if (keep == Keep::kStore) PluginState::LastValue = r;
    WriteDecimal(PluginState::TextBuffer, r);
  }
  return DeliverText();
}

HostString FinishInteger(ErrorOrNull error, const ZZ& z) {
  if (error == nullptr && !WriteInteger(PluginState::TextBuffer, kTextBufferSize, z)) {
    error = ErrOverflow;
  }
  if (error != nullptr) {
    SetText(error);
  } else {
    NTL::conv(PluginState::LastValue, z);
  }
  return DeliverText();
}

bool Refused() {
  ShowErrorBox(ErrBadEntry);
  return false;
}

}  // namespace

HostString ValueMethod(Body0 body) {
  RR r;
  return Finish(body(r), r);
}

HostString ValueMethod(HostString integerText, int32_t count, IntegerArgumentBody body) {
  ZZ n;
  RR r;
  ErrorOrNull error = ReadIntegerArgument(n, integerText) ? body(r, n, count) : ErrBadEntry;
  return Finish(error, r);
}

HostString ShownValueMethod(HostString xs, Body1 body) {
  RR x, r;
  ErrorOrNull error = ReadArgument(x, xs) ? body(r, x) : ErrBadEntry;
  return Finish(error, r, Keep::kShowOnly);
}

HostString ValueMethod(HostString xs, Body1 body) {
  RR x, r;
  ErrorOrNull error = ReadArgument(x, xs) ? body(r, x) : ErrBadEntry;
  return Finish(error, r);
}

HostString ValueMethod(HostString first, HostString second, Body2 body) {
  RR x, y, r;
  ErrorOrNull error =
      ReadArgument(x, first) && ReadArgument(y, second) ? body(r, x, y) : ErrBadEntry;
  return Finish(error, r);
}

HostString IntegerMethod(HostString xs, IntegerBody1 body) {
  RR x;
  ZZ z;
  ErrorOrNull error = ReadArgument(x, xs) ? body(z, x) : ErrBadEntry;
  return FinishInteger(error, z);
}

HostString IntegerMethod(HostString first, HostString second, IntegerBody2 body) {
  RR x, y;
  ZZ z;
  ErrorOrNull error =
      ReadArgument(x, first) && ReadArgument(y, second) ? body(z, x, y) : ErrBadEntry;
  return FinishInteger(error, z);
}

bool DecisionMethod(HostString xs, Decision1 decide) {
  RR x;
  if (!ReadArgument(x, xs)) return Refused();
  return decide(x);
}

bool DecisionMethod(HostString first, HostString second, Decision2 decide) {
  RR x, y;
  if (!ReadArgument(x, first) || !ReadArgument(y, second)) return Refused();
  return decide(x, y);
}

}  // namespace arq
