#include "settings/state.h"

#include "host/host_link.h"
#include "methods/kernels/kernels.h"

namespace arq {

bool AngleInRadians = true;
bool PiCacheValid = false;
int32_t UserPrecision = 16;
NTL::RR LastValue;
NTL::RR PiCache;
const char* Keyword = "last";

void ResetPluginState() {
  UserPrecision = 16;
  NTL::RR::SetPrecision(16 * 5);
  NTL::RR::SetOutputPrecision(16);
  NTL::conv(PiCache, 0.0);
  NTL::conv(LastValue, 0.0);
  SetText("0");
  PiCacheValid = false;
  AngleInRadians = true;
  Keyword = "last";
}

void ApplyPrecisionRequest(int32_t userPrec) {
  // The magnitude, with -2147483648 (which has none in 32 bits) counted as
  // any magnitude above the maximum.
  int64_t n = userPrec < 0 ? -static_cast<int64_t>(userPrec) : userPrec;
  if (n == 0) n = 16;
  if (n > 30000) n = 30000;
  NTL::RR::SetPrecision(static_cast<long>(5 * n));
  NTL::RR::SetOutputPrecision(static_cast<long>(n));
  UserPrecision = static_cast<int32_t>(n);
  PiCacheValid = false;
  // The libraries keep constants and Bernoulli numbers per precision (about
  // 55 MB for gamma at 30000 digits): those of the old one go.
  ReleaseKernelCaches();
}

const NTL::RR& ValidPi() {
  if (!PiCacheValid) {
    Pi(PiCache);
    PiCacheValid = true;
  }
  return PiCache;
}

}  // namespace arq
