// SPDX-License-Identifier: LGPL-3.0-or-later
// The plug-in's bounds, one name each: the working precision's digits, the
// exponent range every value keeps to and the size checks' magnitude limit.
#ifndef ARQ_NUMERIC_BOUNDS_H
#define ARQ_NUMERIC_BOUNDS_H

#include <stdint.h>

namespace arq {

// Significant decimal digits of the working precision: 1 to MaxDigits.
constexpr int32_t MaxDigits = 30000;

// Binary exponents an RR may carry on every build: NTL stops the process once
// an exponent reaches NTL_OVFBND, which is 2^28 on 32-bit targets (far more on
// 64-bit ones), so every build keeps to 2^28.
constexpr long RRExponentBound = 1L << 28;

// Bound on the estimated binary magnitude of a result in the size checks;
// below RRExponentBound, so every accepted result can be formed.
constexpr long MagnitudeLimit = 266000000;

// 2^26, a quarter of RRExponentBound: exponents below it in size stay inside
// RR's range through a product or a square. Exponent parts of argument texts
// are held to it (10^67108863 is about 2^222930000), so are the operands of
// the short arithmetic, and non-zero values of binary magnitude below
// -SafeExponentBound are too small to square.
constexpr long SafeExponentBound = 1L << 26;

}  // namespace arq

#endif
