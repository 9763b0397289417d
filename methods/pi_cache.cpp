// SPDX-License-Identifier: LGPL-3.0-or-later
#include "methods/pi_cache.h"

#include "methods/kernels/kernels.h"
#include "settings/state.h"

namespace arq {

const NTL::RR& ValidPi() {
  if (!PluginState::PiCacheValid) {
    kernels::Pi(PluginState::PiCache);
    PluginState::PiCacheValid = true;
  }
  return PluginState::PiCache;
}

}  // namespace arq
