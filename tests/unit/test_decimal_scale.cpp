// SPDX-License-Identifier: LGPL-3.0-or-later
// The quotient by 10^q through a kept reciprocal and the kept powers of ten
// (numeric/decimal_scale.h) against NTL's steps they stand for: DivideKept
// of the exact whole by the exact 10^q, PowerKept(10, e). At every size
// class of text (16 to 30000 digits), on exact quotients and ties (which
// the product must leave to the division) and near them, with the kept
// slots evicted and refilled, across precision switches. Then whole texts
// through the reader against the reader's steps done with NTL alone.
// ARQ_SHORT_PATH_COUNT scales the number of cases (default 2000000).
#include <stdlib.h>

#include <random>
#include <sstream>
#include <string>

#include <NTL/RR.h>
#include <NTL/ZZ.h>
#include <NTL/ZZ_limbs.h>
#include <gtest/gtest.h>

#include "numeric/decimal_scale.h"
#include "numeric/release_registry.h"
#include "numeric/rr_kept.h"
#include "numtext/intake.h"
#include "numtext/text_limits.h"
#include "settings/state.h"

namespace {

using NTL::RR;
using NTL::ZZ;

long Scale(long n) {
  const char* text = getenv("ARQ_SHORT_PATH_COUNT");
  const long count = text != nullptr && atol(text) > 0 ? atol(text) : 2000000;
  const long scaled = static_cast<long>(static_cast<double>(n) * static_cast<double>(count) / 2000000.0);
  return scaled > 0 ? scaled : 1;
}

bool Same(const RR& x, const RR& y) { return x.mantissa() == y.mantissa() && x.exponent() == y.exponent(); }

ZZ RandomWhole(std::mt19937_64& rng, long digits) {
  std::string s(static_cast<size_t>(digits), '0');
  for (char& c : s) c = static_cast<char>('0' + rng() % 10);
  s[0] = static_cast<char>('1' + rng() % 9);
  return NTL::conv<ZZ>(s.c_str());
}

// NTL's steps: the exact whole over the exact 10^q, rounded once.
void Reference(RR& z, const ZZ& whole, long q) {
  RR a, b;
  NTL::ConvPrec(a, whole, NTL::NumBits(whole));
  const ZZ ten = NTL::power(ZZ(10), q);
  NTL::ConvPrec(b, ten, NTL::NumBits(ten));
  arq::DivideKept(z, a, b);
}

// Quotients of random wholes, and wholes made to give an exact quotient, a
// tie or one just off either, at precision p.
enum class Kind { Random, Exact, Tie, Near };

ZZ MakeWhole(std::mt19937_64& rng, Kind kind, long digits, long q, long p) {
  if (kind == Kind::Random) return RandomWhole(rng, digits);
  // m * 2^t * 10^q / 10^q = m * 2^t: m odd of p bits (exact) or p + 1 bits
  // (a tie), t >= -q so that the whole m * 5^q * 2^(q + t) is an integer.
  ZZ m = RandomWhole(rng, p / 3 + 2);
  const long bits = kind == Kind::Tie ? p + 1 : 1 + static_cast<long>(rng() % static_cast<unsigned long>(p));
  m = NTL::trunc_ZZ(m, bits);
  NTL::SetBit(m, bits - 1);
  NTL::SetBit(m, 0);
  const long t = -static_cast<long>(rng() % static_cast<unsigned long>(q + 1));
  ZZ whole = m * NTL::power(ZZ(5), q) << (q + t);
  if (kind == Kind::Near) whole += rng() % 2 ? 1 : -1;
  return whole;
}

struct SizeClass {
  long digits;
  long cases;
};

TEST(DecimalScale, QuotientsAreNtlsDivisionAtEverySize) {
  std::mt19937_64 rng(20270101);
  NTL::RRPush keep;
  long taken = 0, declined = 0;
  const SizeClass classes[] = {{16, Scale(60000)}, {40, Scale(40000)}, {100, Scale(40000)},
                               {1000, Scale(1500)}, {10000, Scale(24)}, {30000, Scale(4)}};
  for (const SizeClass& c : classes) {
    for (long i = 0; i < c.cases; ++i) {
      // The working precision of d digits (5d bits), or one near the text's
      // own bits; q from 1 to the digits, or one of a few shared slots.
      const long d = c.digits;
      long p = rng() % 2 ? 5 * d : 53 + static_cast<long>(rng() % static_cast<unsigned long>(4 * d + 60));
      if (p < 53) p = 53;
      const long q = rng() % 4 == 0 ? 1 + 64 * static_cast<long>(rng() % 3)
                                    : 1 + static_cast<long>(rng() % static_cast<unsigned long>(d));
      const Kind kind = static_cast<Kind>(rng() % 8 < 5 ? 0 : 1 + rng() % 3);
      const ZZ whole = MakeWhole(rng, kind, d, q, p);
      NTL::RR::SetPrecision(p);
      RR ours, ntl;
      NTL::set(ours);
      Reference(ntl, whole, q);
      const bool decided = arq::DivideByTenPower(ours, reinterpret_cast<const mp_limb_t*>(NTL::ZZ_limbs_get(whole)),
                                                 whole.size(), static_cast<unsigned long>(q), p);
      if (!decided) {
        // A random whole that 5^q divides can give an exact quotient too.
        if (kind == Kind::Random && !NTL::divide(whole, NTL::power(ZZ(5), q))) ++declined;
        continue;
      }
      ++taken;
      ASSERT_TRUE(Same(ours, ntl)) << d << " digits, q = " << q << " at " << p << " bits, kind "
                                   << static_cast<int>(kind);
      // An exact quotient or a tie is never decided by the product.
      ASSERT_TRUE(kind == Kind::Random || kind == Kind::Near)
          << "decided an exact quotient or a tie: " << d << " digits, q = " << q << " at " << p << " bits";
    }
    if (c.digits == 1000) arq::ReleaseAtPrecisionSwitch();  // every slot made again
  }
  EXPECT_LT(declined, 1 + taken / 100000) << "the product left too many random quotients to the division";
  RecordProperty("taken", static_cast<int>(taken));
  RecordProperty("declined", static_cast<int>(declined));
}

TEST(DecimalScale, KeptPowersAreNtlsPower) {
  std::mt19937_64 rng(20270102);
  NTL::RRPush keep;
  RR ten, ntl;
  NTL::conv(ten, 10L);
  for (long i = 0; i < Scale(4000); ++i) {
    long e;
    switch (rng() % 4) {
      case 0: e = static_cast<long>(rng() % 200) - 100; break;
      case 1: e = 64 + 16 * static_cast<long>(rng() % 4); break;  // one slot, evicted in turn
      case 2: e = static_cast<long>(rng() % 20000) - 10000; break;
      default: e = static_cast<long>(rng() % 134217727) - 67108863;
    }
    const long p = rng() % 2 ? 63 + static_cast<long>(rng() % 80) : 53 + static_cast<long>(rng() % 3000);
    NTL::RR::SetPrecision(p);
    arq::PowerKept(ntl, ten, e);
    NTL::RR::SetPrecision(53);  // the power's precision is the one asked, not the working one
    ASSERT_TRUE(Same(arq::KeptTenPower(e, p), ntl)) << "10^" << e << " at " << p << " bits";
    if (i % 1000 == 999) arq::ReleaseAtPrecisionSwitch();
  }
}

// A text of d significant digits, the point anywhere or none, an exponent
// part at times (small, from 64 on, or far); or the decimal text of an
// exact binary tie at p bits.
std::string RandomText(std::mt19937_64& rng, long d, long p) {
  std::string digits;
  if (rng() % 6 == 0) {
    ZZ m = NTL::trunc_ZZ(RandomWhole(rng, p / 3 + 2), p + 1);
    NTL::SetBit(m, p);
    NTL::SetBit(m, 0);
    const long k = static_cast<long>(rng() % 40);
    std::ostringstream s;
    s << m * NTL::power(ZZ(5), k);
    digits = s.str();
    if (k > 0) {
      while (static_cast<long>(digits.size()) <= k) digits = "0" + digits;
      digits.insert(digits.size() - static_cast<size_t>(k), ".");
    }
    return (rng() % 2 ? "-" : "") + digits;
  }
  for (long i = 0; i < d; ++i) digits += static_cast<char>('0' + rng() % 10);
  if (rng() % 4 == 0) digits.back() = '5';
  const size_t at = static_cast<size_t>(rng() % (digits.size() + 1));
  std::string text = (rng() % 3 == 0 ? "-" : "") + digits.substr(0, at);
  if (rng() % 5 != 0) text += "." + digits.substr(at);
  else text += digits.substr(at);
  if (rng() % 2 == 0) {
    long e;
    switch (rng() % 3) {
      case 0: e = static_cast<long>(rng() % 64); break;
      case 1: e = 64 + static_cast<long>(rng() % 400); break;
      default: e = static_cast<long>(rng() % 67108864);
    }
    text += (rng() % 2 ? "e-" : "e") + std::to_string(e);
  }
  return text;
}

// The reader's steps with NTL alone: mantissa / 10^f at p bits (p + 10 with
// an exponent part), times NTL's power of ten at p + 10, rounded to p.
void ReadWithNtl(RR& target, const arq::NumberParts& parts) {
  NTL::RRPush keep;
  const long p0 = NTL::RR::precision();
  const std::string digits = std::string(parts.integerBegin, parts.integerEnd) +
                             std::string(parts.fractionBegin, parts.fractionEnd);
  RR v;
  if (digits.empty()) {
    NTL::set(v);
  } else {
    const ZZ whole = NTL::conv<ZZ>(("0" + digits).c_str());
    if (parts.exponentPart) NTL::RR::SetPrecision(p0 + 10);
    if (NTL::IsZero(whole)) {
      NTL::clear(v);
    } else {
      Reference(v, whole, parts.fractionEnd - parts.fractionBegin);
    }
  }
  if (parts.negative) NTL::negate(v, v);
  if (parts.exponentPart) {
    NTL::RR::SetPrecision(p0 + 10);
    RR ten, scale;
    NTL::conv(ten, 10L);
    arq::PowerKept(scale, ten, parts.exponent);
    NTL::mul(v, v, scale);
  }
  NTL::RR::SetPrecision(p0);
  NTL::conv(target, v);
}

TEST(DecimalScale, TextsReadAsTheStepsOnNtlGive) {
  std::mt19937_64 rng(20270103);
  NTL::RRPush keep;
  const SizeClass classes[] = {{5, Scale(100000)},  {16, Scale(200000)}, {19, Scale(100000)},
                               {40, Scale(40000)},  {100, Scale(40000)}, {1000, Scale(1000)},
                               {10000, Scale(16)}, {30000, Scale(3)}};
  RR ours, ntl;
  for (const SizeClass& c : classes) {
    for (long i = 0; i < c.cases; ++i) {
      const long d = rng() % 4 == 0 ? 1 + static_cast<long>(rng() % static_cast<unsigned long>(c.digits)) : c.digits;
      long p = rng() % 2 ? 5 * c.digits : 53 + static_cast<long>(rng() % static_cast<unsigned long>(5 * c.digits + 40));
      if (p < 53) p = 53;
      const std::string text = RandomText(rng, d, p);
      if (text.size() >= arq::kTextBufferSize) continue;  // longer than an argument can be
      arq::NumberParts parts;
      ASSERT_TRUE(arq::ScanNumberText(text.c_str(), text.size(), parts)) << text;
      NTL::RR::SetPrecision(p);
      arq::ReadNumberParts(ours, parts);
      ReadWithNtl(ntl, parts);
      ASSERT_TRUE(Same(ours, ntl)) << "[" << (text.size() > 200 ? text.substr(0, 100) + "..." + text.substr(text.size() - 100) : text)
                                   << "] (" << text.size() << " characters) at " << p << " bits";
    }
  }
}

}  // namespace
