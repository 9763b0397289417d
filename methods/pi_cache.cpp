// SPDX-License-Identifier: LGPL-3.0-or-later
#include "methods/pi_cache.h"

#include "methods/kernels/kernels.h"
#include "numeric/kept.h"
#include "numeric/release_registry.h"

namespace arq {

namespace {

// Pi at the precision of the last fill, valid until the next precision
// switch, which frees it.
NTL::RR gPiCache;
bool gPiCacheValid = false;

void ReleasePi() {
  FreeKept(gPiCache);
  gPiCacheValid = false;
}
const ReleaseHook kPiRelease{ReleasePi, ReleaseAt::PrecisionSwitch};

}  // namespace

const NTL::RR& ValidPi() {
  if (!gPiCacheValid) {
    kernels::Pi(gPiCache);
    gPiCacheValid = true;
  }
  return gPiCache;
}

bool PiCacheValid() { return gPiCacheValid; }

}  // namespace arq
