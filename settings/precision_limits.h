// SPDX-License-Identifier: LGPL-3.0-or-later
// The bounds of the working precision, shared by the settings and by the
// number text that is written at it.
#ifndef ARQ_SETTINGS_PRECISION_LIMITS_H
#define ARQ_SETTINGS_PRECISION_LIMITS_H

#include <stdint.h>

namespace arq {

// Significant decimal digits of the working precision: 1 to MaxDigits.
constexpr int32_t MaxDigits = 30000;

}  // namespace arq

#endif
