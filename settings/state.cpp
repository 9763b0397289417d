// SPDX-License-Identifier: LGPL-3.0-or-later
#include "settings/state.h"

#include "numeric/bounds.h"
#include "numeric/release_registry.h"

namespace arq {

namespace PluginState {

bool AngleInRadians = true;
int32_t UserPrecision = 16;
NTL::RR LastValue;
uint64_t RandomLag[55];
int RandomLagPos = 23;
int RandomUpdatePos = 54;

}  // namespace PluginState

void ResetPluginState() {
  PluginState::UserPrecision = 16;
  NTL::RR::SetPrecision(16 * 5);
  NTL::RR::SetOutputPrecision(16);
  NTL::conv(PluginState::LastValue, 0.0);
  PluginState::AngleInRadians = true;
  // What was kept for the precision before goes (the pi cache among it).
  ReleaseAtPrecisionSwitch();
}

void ApplyPrecisionRequest(int32_t userPrec) {
  // The magnitude, with -2147483648 (which has none in 32 bits) counted as
  // any magnitude above the maximum.
  int64_t n = userPrec < 0 ? -static_cast<int64_t>(userPrec) : userPrec;
  if (n == 0) n = 16;
  if (n > MaxDigits) n = MaxDigits;
  NTL::RR::SetPrecision(static_cast<long>(5 * n));
  NTL::RR::SetOutputPrecision(static_cast<long>(n));
  PluginState::UserPrecision = static_cast<int32_t>(n);
  // The libraries keep constants and Bernoulli numbers per precision (about
  // 55 MB for gamma at 30000 digits), the files their caches (pi among
  // them): those of the old one go.
  ReleaseAtPrecisionSwitch();
}

}  // namespace arq
