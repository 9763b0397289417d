// SPDX-License-Identifier: LGPL-3.0-or-later
// The settings, pi and random methods: they read or change PluginState and
// the generator and cannot fail.
#include "methods/handlers.h"
#include "methods/kernels/kernels.h"
#include "methods/method_shape.h"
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

HostString Arqpi() {
  return ValueMethod([](RR& r) -> ErrorOrNull {
    r = ValidPi();
    return nullptr;
  });
}

}  // namespace arq
