#include "host/method_table.h"

#include "methods/handlers.h"

namespace arq {

#define ARQ_ROW(handler, declaration) \
  { reinterpret_cast<void*>(&handler), nullptr, declaration }

MethodDefinition MethodTable[] = {
    // ROW Arqadd
    // ROW Arqsub
    // ROW Arqmul
    // ROW Arqdiv
    // ROW Arqsqrt
    // ROW Arqsqr
    // ROW Arqrec
    // ROW Arqexp
    // ROW Arqlog
    // ROW Arqsin
    // ROW Arqcos
    // ROW Arqtan
    // ROW Arqasin
    // ROW Arqacos
    // ROW Arqatan
    // ROW Arqatan2
    ARQ_ROW(ArqsetRadianMode, "ArqsetRadianMode"),
    ARQ_ROW(ArqsetDegreeMode, "ArqsetDegreeMode"),
    ARQ_ROW(ArqsetPrecision, "ArqsetPrecision(userPrec as integer)"),
    ARQ_ROW(ArqgetPrecision, "ArqgetPrecision() as integer"),
    ARQ_ROW(ArqisItRadianMode, "ArqisItRadianMode() As Boolean"),
    // ROW Arqsinh
    // ROW Arqcosh
    // ROW Arqtanh
    // ROW Arqasinh
    // ROW Arqacosh
    // ROW Arqatanh
    // ROW Arqlog10
    // ROW Arqexp10
    // ROW Arqpow
    // ROW Arqfact
    // ROW Arqerf
    // ROW Arqerfc
    ARQ_ROW(Arqpi, "Arqpi() As String"),
    ARQ_ROW(Arqparse, "Arqparse(xRStr As String) As String"),
    // ROW Arqfloor
    // ROW Arqceil
    // ROW Arqround
    // ROW Arqnz
    // ROW Arqeq
    // ROW Arqgt
    // ROW Arqlt
    // ROW ArqgtEq
    // ROW ArqltEq
    // ROW Arqmax
    // ROW Arqmin
    // ROW Arqmod
    // ROW Arqabs
    ARQ_ROW(Arqreseed, "Arqreseed(seed As Integer)"),
    ARQ_ROW(Arqrnd, "Arqrnd() As Double"),
    // ROW ArqisItPrime
};

const size_t MethodTableSize = sizeof(MethodTable) / sizeof(MethodTable[0]);

}  // namespace arq
