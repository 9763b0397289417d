// SPDX-License-Identifier: LGPL-3.0-or-later
// The settings, pi, parsing and random methods: they read or change
// PluginState and the generator and cannot fail (a parse answers its text's
// value or Err#00013).
#include "methods/handlers.h"
#include "methods/method_shape.h"
#include "methods/pi_cache.h"
#include "settings/random.h"
#include "settings/state.h"

namespace arq {

void ArqsetRadianMode() { PluginState::AngleInRadians = true; }
void ArqsetDegreeMode() { PluginState::AngleInRadians = false; }
void ArqsetPrecision(int32_t userPrec) { ApplyPrecisionRequest(userPrec); }
int32_t ArqgetPrecision() { return PluginState::UserPrecision; }
bool ArqisItRadianMode() { return PluginState::AngleInRadians; }
void Arqreseed(int32_t seed) { SeedRandom(seed); }
double Arqrnd() { return NextRandom(); }

// Shows how a text reads, without making it the last value.
HostString Arqparse(HostString xRStr) {
  return ShownValueMethod(xRStr, [](RR& r, const RR& x) -> ErrorOrNull {
    r = x;
    return nullptr;
  });
}

HostString Arqpi() {
  return ValueOfNone([](RR& r) -> ErrorOrNull {
    r = ValidPi();
    return nullptr;
  });
}

}  // namespace arq
