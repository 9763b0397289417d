#ifndef ARQ_METHODS_SMALL_INTEGER_H
#define ARQ_METHODS_SMALL_INTEGER_H

#include <stdint.h>

#include <NTL/RR.h>

namespace arq {

// True exactly when y is an integer with |y| <= 2147483647; n is then y.
bool ToSmallInteger(const NTL::RR& y, int32_t& n);

}  // namespace arq

#endif
