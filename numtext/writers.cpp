#include "numtext/writers.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "numtext/magnitude.h"

using NTL::RR;
using NTL::ZZ;

namespace arq {

namespace {

constexpr long kChunkBase = 1000000000;  // nine decimal digits per chunk
constexpr int kChunkDigits = 9;

// The decimal digits of the rounded mantissa: at most D + 1 of them, and D is
// at most 30000, so one static area serves every call.
char gDigits[30000 + 16];

// The integer writer's chunk stack, kept from call to call.
std::vector<uint32_t>& ChunkStack() {
  static std::vector<uint32_t> stack = [] {
    std::vector<uint32_t> s;
    s.reserve(100);
    return s;
  }();
  return stack;
}

// Splits |z| into base-10^9 chunks, least significant first.
void SplitIntoChunks(std::vector<uint32_t>& chunks, const ZZ& magnitude) {
  chunks.clear();
  ZZ q = magnitude;
  do {
    chunks.push_back(static_cast<uint32_t>(NTL::DivRem(q, q, kChunkBase)));
  } while (!NTL::IsZero(q));
}

// Writes a chunk's digits (below 10^9); with `width` 9 the leading zeros are kept.
char* WriteChunk(char* out, uint32_t chunk, int width) {
  char scratch[kChunkDigits];
  char* const end = scratch + kChunkDigits;
  char* p = end;
  do {
    *--p = static_cast<char>('0' + chunk % 10);
    chunk /= 10;
  } while (chunk != 0);
  while (end - p < width) *--p = '0';
  memcpy(out, p, static_cast<size_t>(end - p));
  return out + (end - p);
}

int DigitCount(uint32_t chunk) {
  int n = 1;
  while (chunk >= 10) { chunk /= 10; ++n; }
  return n;
}

}  // namespace

void WriteDecimal(char* out, const RR& a) {
  if (NTL::IsZero(a)) {
    strcpy(out, "0");
    return;
  }
  const long D = RR::OutputPrecision();
  const long P0 = RR::precision();
  const long m = BinaryMagnitude(a);

  // Estimate the decimal exponent from the binary one at a small precision.
  RR::SetPrecision(std::max(NTL::NumBits(m), NTL::NumBits(D)) + 10);
  RR lambda, ln10, ln2, t;
  NTL::conv(ln10, log(10.0));
  NTL::conv(ln2, log(2.0));
  NTL::div(lambda, ln10, ln2);
  long p, e;
  NTL::mul(t, lambda, static_cast<double>(D));
  NTL::conv(p, t);
  p += 20;
  NTL::div(t, static_cast<double>(m), lambda);
  NTL::conv(e, t);

  // Scale |a| into [10^(D-1), 10^D) at about 3.32 bits per digit.
  RR::SetPrecision(p);
  const bool negative = NTL::sign(a) < 0;
  RR b;
  if (negative) {
    NTL::negate(b, a);
  } else {
    b = a;
  }
  long k = D - e;
  RR ten, c, f;
  NTL::conv(ten, 10.0);
  NTL::power(c, ten, D);
  NTL::power(f, ten, e);
  NTL::div(b, b, f);
  NTL::mul(b, b, c);
  while (b < c) { NTL::mul(b, b, 10.0); ++k; }
  while (b >= c) { NTL::div(b, b, 10.0); --k; }
  NTL::add(b, b, 0.5);
  k = -k;
  ZZ B;
  NTL::conv(B, b);
  RR::SetPrecision(P0);

  // Digits, most significant first, without trailing zeros.
  std::vector<uint32_t> chunks;
  SplitIntoChunks(chunks, B);
  char* d = gDigits;
  d = WriteChunk(d, chunks.back(), 0);
  for (size_t i = chunks.size() - 1; i-- > 0;) d = WriteChunk(d, chunks[i], kChunkDigits);
  long len = d - gDigits;
  while (gDigits[len - 1] == '0') { --len; ++k; }

  char* o = out;
  if (negative) *o++ = '-';
  if (k > 3 || k < -len - 3) {
    *o++ = gDigits[0];
    *o++ = '.';
    memcpy(o, gDigits + 1, static_cast<size_t>(len - 1));
    o += len - 1;
    *o++ = 'e';
    long exponent = k + len - 1;
    if (exponent < 0) { *o++ = '-'; exponent = -exponent; }
    o = WriteChunk(o, static_cast<uint32_t>(exponent), 0);
  } else if (k >= 0) {
    memcpy(o, gDigits, static_cast<size_t>(len));
    o += len;
    memset(o, '0', static_cast<size_t>(k));
    o += k;
  } else if (k <= -len) {
    *o++ = '0';
    *o++ = '.';
    memset(o, '0', static_cast<size_t>(-len - k));
    o += -len - k;
    memcpy(o, gDigits, static_cast<size_t>(len));
    o += len;
  } else {
    memcpy(o, gDigits, static_cast<size_t>(len + k));
    o += len + k;
    *o++ = '.';
    memcpy(o, gDigits + len + k, static_cast<size_t>(-k));
    o += -k;
  }
  *o = '\0';
}

bool WriteInteger(char* out, size_t capacity, const ZZ& z) {
  if (NTL::IsZero(z)) {
    if (capacity < 2) return false;
    strcpy(out, "0");
    return true;
  }
  std::vector<uint32_t>& chunks = ChunkStack();
  const bool negative = NTL::sign(z) < 0;
  SplitIntoChunks(chunks, negative ? -z : z);
  size_t length = (negative ? 1 : 0) + static_cast<size_t>(DigitCount(chunks.back())) +
                  kChunkDigits * (chunks.size() - 1);
  if (length + 1 > capacity) return false;
  char* o = out;
  if (negative) *o++ = '-';
  o = WriteChunk(o, chunks.back(), 0);
  for (size_t i = chunks.size() - 1; i-- > 0;) o = WriteChunk(o, chunks[i], kChunkDigits);
  *o = '\0';
  return true;
}

}  // namespace arq
