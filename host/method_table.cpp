// SPDX-License-Identifier: LGPL-3.0-or-later
#include "host/method_table.h"

#include "methods/handlers.h"

namespace arq {

// Pairs each handler with the declaration text the host is given for it. REALPluginMain walks the
// table by index and passes the address of each row to "PluginRegisterMethod". The macro fills a
// row in the field order of MethodDefinition, with a null setter. Its cast to void* drops the
// handler's type, so the compiler cannot tell when a declaration and its handler disagree; change
// the two together.
#define ARQ_ROW(handler, declaration) \
  { reinterpret_cast<void*>(&handler), nullptr, declaration }

// The text of a row must match its handler in parameter order and result: Arqatan2 takes y before
// x, and ArqisItPrime answers a String where the comparisons answer a Boolean. The two mode
// setters declare neither parameters nor a result. The rows are not const because
// PluginRegisterMethodFn takes a pointer to a mutable row.
MethodDefinition MethodTable[] = {
    ARQ_ROW(Arqadd, "Arqadd(xRStr As String, yRStr As String) As String"),
    ARQ_ROW(Arqsub, "Arqsub(xRStr As String, yRStr As String) As String"),
    ARQ_ROW(Arqmul, "Arqmul(xRStr As String, yRStr As String) As String"),
    ARQ_ROW(Arqdiv, "Arqdiv(xRStr As String, yRStr As String) As String"),
    ARQ_ROW(Arqsqrt, "Arqsqrt(xRStr As String) As String"),
    ARQ_ROW(Arqsqr, "Arqsqr(xRStr As String) As String"),
    ARQ_ROW(Arqrec, "Arqrec(xRStr As String) As String"),
    ARQ_ROW(Arqexp, "Arqexp(xRStr As String) As String"),
    ARQ_ROW(Arqlog, "Arqlog(xRStr As String) As String"),
    ARQ_ROW(Arqsin, "Arqsin(xRStr As String) As String"),
    ARQ_ROW(Arqcos, "Arqcos(xRStr As String) As String"),
    ARQ_ROW(Arqtan, "Arqtan(xRStr As String) As String"),
    ARQ_ROW(Arqasin, "Arqasin(xRStr As String) As String"),
    ARQ_ROW(Arqacos, "Arqacos(xRStr As String) As String"),
    ARQ_ROW(Arqatan, "Arqatan(xRStr As String) As String"),
    ARQ_ROW(Arqatan2, "Arqatan2(yRStr As String, xRStr As String) As String"),
    ARQ_ROW(ArqsetRadianMode, "ArqsetRadianMode"),
    ARQ_ROW(ArqsetDegreeMode, "ArqsetDegreeMode"),
    ARQ_ROW(ArqsetPrecision, "ArqsetPrecision(userPrec as integer)"),
    ARQ_ROW(ArqgetPrecision, "ArqgetPrecision() as integer"),
    ARQ_ROW(ArqisItRadianMode, "ArqisItRadianMode() As Boolean"),
    ARQ_ROW(Arqsinh, "Arqsinh(xRStr As String) As String"),
    ARQ_ROW(Arqcosh, "Arqcosh(xRStr As String) As String"),
    ARQ_ROW(Arqtanh, "Arqtanh(xRStr As String) As String"),
    ARQ_ROW(Arqasinh, "Arqasinh(xRStr As String) As String"),
    ARQ_ROW(Arqacosh, "Arqacosh(xRStr As String) As String"),
    ARQ_ROW(Arqatanh, "Arqatanh(xRStr As String) As String"),
    ARQ_ROW(Arqlog10, "Arqlog10(xRStr As String) As String"),
    ARQ_ROW(Arqexp10, "Arqexp10(xRStr As String) As String"),
    ARQ_ROW(Arqpow, "Arqpow(xRStr As String, yRStr As String) As String"),
    ARQ_ROW(Arqfact, "Arqfact(xRStr As String) As String"),
    ARQ_ROW(Arqerf, "Arqerf(xRStr As String) As String"),
    ARQ_ROW(Arqerfc, "Arqerfc(xRStr As String) As String"),
    ARQ_ROW(Arqpi, "Arqpi() As String"),
    ARQ_ROW(Arqparse, "Arqparse(xRStr As String) As String"),
    ARQ_ROW(Arqfloor, "Arqfloor(xRStr As String) As String"),
    ARQ_ROW(Arqceil, "Arqceil(xRStr As String) As String"),
    ARQ_ROW(Arqround, "Arqround(xRStr As String) As String"),
    ARQ_ROW(Arqnz, "Arqnz(xRStr As String) As Boolean"),
    ARQ_ROW(Arqeq, "Arqeq(xRStr As String, yRStr As String) As Boolean"),
    ARQ_ROW(Arqgt, "Arqgt(xRStr As String, yRStr As String) As Boolean"),
    ARQ_ROW(Arqlt, "Arqlt(xRStr As String, yRStr As String) As Boolean"),
    ARQ_ROW(ArqgtEq, "ArqgtEq(xRStr As String, yRStr As String) As Boolean"),
    ARQ_ROW(ArqltEq, "ArqltEq(xRStr As String, yRStr As String) As Boolean"),
    ARQ_ROW(Arqmax, "Arqmax(xRStr As String, yRStr As String) As String"),
    ARQ_ROW(Arqmin, "Arqmin(xRStr As String, yRStr As String) As String"),
    ARQ_ROW(Arqmod, "Arqmod(aRStr As String, NRStr As String) As String"),
    ARQ_ROW(Arqabs, "Arqabs(xRStr As String) As String"),
    ARQ_ROW(Arqreseed, "Arqreseed(seed As Integer)"),
    ARQ_ROW(Arqrnd, "Arqrnd() As Double"),
    ARQ_ROW(ArqisItPrime, "ArqisItPrime(inputString As String, numTrials As Integer) As String"),
};

// Counted here, where the array's bound is known; the header declares MethodTable without one, so
// sizeof cannot be used on it elsewhere. A row added or removed changes the count, and with it the
// registration loop, without another edit. The header's extern declaration must be seen first: a
// const at namespace scope would otherwise be local to this file and REALPluginMain could not link
// to it.
const size_t MethodTableSize = sizeof(MethodTable) / sizeof(MethodTable[0]);

}  // namespace arq
