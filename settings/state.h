// PluginState: the process-wide settings and values every method shares.
#ifndef ARQ_SETTINGS_STATE_H
#define ARQ_SETTINGS_STATE_H

#include <stdint.h>

#include <NTL/RR.h>

namespace arq {

extern bool AngleInRadians;     // true: radians; false: degrees
extern bool PiCacheValid;       // PiCache holds pi at the working precision
extern int32_t UserPrecision;   // significant decimal digits, 1 to 30000
extern NTL::RR LastValue;       // result of the last successful value method
extern NTL::RR PiCache;
extern const char* Keyword;     // the argument text that names LastValue

// Gives every field its start value: 16 digits (80 bits), radians,
// LastValue 0, PiCache invalid, TextBuffer "0", keyword "last".
void ResetPluginState();

// Working precision max(53, 5n) bits and output precision n digits for a
// request of n digits: 0 means 16, magnitudes above 30000 mean 30000.
// Frees the numerical libraries' caches, which belong to the old precision.
void ApplyPrecisionRequest(int32_t userPrec);

// Makes PiCache valid (pi correctly rounded at the working precision, from
// the kernels, when needed) and returns it.
const NTL::RR& ValidPi();

}  // namespace arq

#endif
