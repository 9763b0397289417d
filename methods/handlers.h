// SPDX-License-Identifier: LGPL-3.0-or-later
// Every handler the method table registers. Handlers are plain functions with
// C-compatible parameter and result types, called by the host through the
// addresses in the table.
#ifndef ARQ_METHODS_HANDLERS_H
#define ARQ_METHODS_HANDLERS_H

#include <stdint.h>

#include "host/plugin_abi.h"

namespace arq {

// Arithmetic, rounding and modulus.
HostString Arqadd(HostString xRStr, HostString yRStr);
HostString Arqsub(HostString xRStr, HostString yRStr);
HostString Arqmul(HostString xRStr, HostString yRStr);
HostString Arqdiv(HostString xRStr, HostString yRStr);
HostString Arqsqrt(HostString xRStr);
HostString Arqsqr(HostString xRStr);
HostString Arqrec(HostString xRStr);
HostString Arqabs(HostString xRStr);
HostString Arqmax(HostString xRStr, HostString yRStr);
HostString Arqmin(HostString xRStr, HostString yRStr);
HostString Arqfloor(HostString xRStr);
HostString Arqceil(HostString xRStr);
HostString Arqround(HostString xRStr);
HostString Arqmod(HostString aRStr, HostString NRStr);

// Comparisons.
bool Arqnz(HostString xRStr);
bool Arqeq(HostString xRStr, HostString yRStr);
bool Arqgt(HostString xRStr, HostString yRStr);
bool Arqlt(HostString xRStr, HostString yRStr);
bool ArqgtEq(HostString xRStr, HostString yRStr);
bool ArqltEq(HostString xRStr, HostString yRStr);

// Exponentials, logarithms, powers; circular, inverse circular, hyperbolic.
HostString Arqexp(HostString xRStr);
HostString Arqlog(HostString xRStr);
HostString Arqlog10(HostString xRStr);
HostString Arqexp10(HostString xRStr);
HostString Arqpow(HostString xRStr, HostString yRStr);
HostString Arqsin(HostString xRStr);
HostString Arqcos(HostString xRStr);
HostString Arqtan(HostString xRStr);
HostString Arqasin(HostString xRStr);
HostString Arqacos(HostString xRStr);
HostString Arqatan(HostString xRStr);
HostString Arqatan2(HostString yRStr, HostString xRStr);
HostString Arqsinh(HostString xRStr);
HostString Arqcosh(HostString xRStr);
HostString Arqtanh(HostString xRStr);
HostString Arqasinh(HostString xRStr);
HostString Arqacosh(HostString xRStr);
HostString Arqatanh(HostString xRStr);

// Factorial, error functions, prime test.
HostString Arqfact(HostString xRStr);
HostString Arqerf(HostString xRStr);
HostString Arqerfc(HostString xRStr);
HostString ArqisItPrime(HostString inputString, int32_t numTrials);

// Settings, pi, parsing, random numbers.
void ArqsetRadianMode();
void ArqsetDegreeMode();
void ArqsetPrecision(int32_t userPrec);
int32_t ArqgetPrecision();
bool ArqisItRadianMode();
HostString Arqpi();
HostString Arqparse(HostString xRStr);
void Arqreseed(int32_t seed);
double Arqrnd();

}  // namespace arq

#endif
