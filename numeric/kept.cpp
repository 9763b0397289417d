// SPDX-License-Identifier: LGPL-3.0-or-later
#include "numeric/kept.h"

namespace arq {

// Walks the three pointer tables filled at registration and applies the matching TrimKept or
// FreeKept overload to each number; const holds because only the pointed-to numbers change.
void KeptNumbers::Trim(long limbLimit) const {
  for (size_t i = 0; i < rrCount_; ++i) TrimKept(*rr_[i], limbLimit);
  for (size_t i = 0; i < zzCount_; ++i) TrimKept(*zz_[i], limbLimit);
  for (size_t i = 0; i < mpzCount_; ++i) TrimKept(mpz_[i], limbLimit);
}

void KeptNumbers::Free() const {
  for (size_t i = 0; i < rrCount_; ++i) FreeKept(*rr_[i]);
  for (size_t i = 0; i < zzCount_; ++i) FreeKept(*zz_[i]);
  for (size_t i = 0; i < mpzCount_; ++i) FreeKept(mpz_[i]);
}

}  // namespace arq
