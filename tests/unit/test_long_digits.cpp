// SPDX-License-Identifier: LGPL-3.0-or-later
// The split conversions of long numbers against GMP's own (mpz_set_str,
// mpz_get_str) at every size class from 1000 to 31999 digits, on both sides
// of each split length; the kept powers at a low and a high precision (kept
// or made for the call) and after a precision switch; and the writer's
// scaled floor from the high part of the mantissa against the exact one.
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include <gmp.h>

#include <NTL/RR.h>
#include <NTL/ZZ.h>
#include <gtest/gtest.h>

#include "numeric/release_registry.h"
#include "numeric/zz_mpz.h"
#include "numtext/digits.h"
#include "numtext/text_limits.h"
#include "numtext/writers.h"

namespace {

using arq::kTextBufferSize;
constexpr size_t kChunk = GMP_NUMB_BITS == 64 ? 19 : 9;

// The digit counts: each split length m = kChunk * 2^k and its neighbours,
// and round sizes, from 1000 to the longest text.
std::vector<size_t> Lengths() {
  std::vector<size_t> n = {1000,  1386,  1387,  1388,  2000,  5000,
                           10000, 10003, 20000, 30000, 30004, kTextBufferSize - 1};
  for (size_t m = kChunk; m < kTextBufferSize; m *= 2) {
    for (size_t d : {m - 1, m, m + 1, 2 * m - 1, 2 * m, 2 * m + 1}) {
      if (d >= 1000 && d < kTextBufferSize) n.push_back(d);
    }
  }
  return n;
}

// One text of n digits of the given kind.
std::string Text(size_t n, int kind, std::mt19937_64& rng) {
  std::string text(n, '0');
  switch (kind) {
    case 0:
      for (char& c : text) c = static_cast<char>('0' + rng() % 10);
      break;
    case 1:  // every chunk at its top
      text.assign(n, '9');
      break;
    case 2:  // a power of ten
      text[0] = '1';
      break;
    case 3:  // runs of zeros and nines across the splits, leading zeros
      for (size_t i = 0; i < n; ++i)
        text[i] = (i / 37) % 3 == 0 ? '0' : (i / 37) % 3 == 1 ? '9' : '5';
      break;
  }
  return text;
}

void CheckLengths(const char* what) {
  std::mt19937_64 rng(34);
  std::vector<char> out(kTextBufferSize + 8);
  mpz_t expected;
  mpz_init(expected);
  for (size_t n : Lengths()) {
    for (int kind = 0; kind < 4; ++kind) {
      const std::string text = Text(n, kind, rng);
      NTL::ZZ z;
      arq::ReadDigits(z, text.data(), n);
      mpz_set_str(expected, text.c_str(), 10);
      mpz_t view;
      arq::ViewAsMpz(view, z);
      ASSERT_EQ(mpz_cmp(view, expected), 0) << what << ": " << n << " digits, kind " << kind;
      std::string reference(mpz_sizeinbase(expected, 10) + 2, '\0');
      mpz_get_str(&reference[0], 10, expected);
      reference.resize(strlen(reference.c_str()));
      ASSERT_EQ(arq::WriteDigits(out.data(), expected), reference.size())
          << what << ": " << n << ", " << kind;
      ASSERT_EQ(std::string(out.data()), reference)
          << what << ": " << n << " digits, kind " << kind;
    }
  }
  mpz_clear(expected);
}

TEST(LongDigits, AgreeWithGmpAtEverySize) {
  NTL::RRPush keep;
  for (long bits : {53L, 5000L, 150000L}) {  // the powers kept, partly kept, made for the call
    NTL::RR::SetPrecision(bits);
    CheckLengths(bits == 53 ? "53 bits" : bits == 5000 ? "5000 bits" : "150000 bits");
    // A switch frees the kept powers; the next conversion makes them again.
    arq::ReleaseAtPrecisionSwitch();
    CheckLengths("after a switch");
  }
}

// The writer's digits of M * 2^E at D digits through the scaled floor from
// the high part of M, against the same value written from an exact
// rational: mantissas just above a number of D + 1 digits (the dropped
// bits carry into the floor) and plain ones, at 1000 to 10000 digits.
TEST(LongDigits, TruncatedScaledFloorAgreesWithExact) {
  NTL::RRPush keepPrecision;
  NTL::RROutputPush keepOutput;
  std::mt19937_64 rng(35);
  mpz_t m, num, den;
  mpz_inits(m, num, den, nullptr);
  for (long D : {1000L, 3000L, 10000L}) {
    NTL::RR::SetPrecision(5 * D);
    NTL::RR::SetOutputPrecision(D);
    std::vector<char> got(D + 64);
    for (int kind = 0; kind < 6; ++kind) {
      const long bits = 5 * D;
      mpz_set_ui(m, 0);
      mpz_setbit(m, static_cast<mp_bitcnt_t>(bits - 1));
      if (kind < 3) {
        for (long i = 0; i + 1 < bits; ++i) {
          if (rng() & 1) mpz_setbit(m, static_cast<mp_bitcnt_t>(i));
        }
      } else {  // just above N / 10^D for a whole N: the dropped bits carry
        mpz_ui_pow_ui(num, 10, static_cast<unsigned long>(D));
        mpz_mul_ui(num, num, 3);
        mpz_tdiv_q_2exp(num, num, 1);  // N about 1.5 * 10^D, random low digits
        mpz_add_ui(num, num, static_cast<unsigned long>(rng() % 1000000000));
        mpz_mul_2exp(num, num, static_cast<mp_bitcnt_t>(bits - 1 - D));
        mpz_ui_pow_ui(den, 5, static_cast<unsigned long>(D));
        mpz_cdiv_q(m, num, den);
      }
      if (kind < 3) mpz_setbit(m, 0);
      NTL::ZZ mantissa;
      arq::SetFromMpz(mantissa, m);
      const long e = -bits + 1 + (kind < 3 ? kind * 3 : 0);  // values about 1, 8, 64
      NTL::RR x;
      NTL::MakeRR(x, mantissa, e);
      arq::WriteDecimal(got.data(), x);
      // The same digits from GMP: floor(M * 10^(D + 2) / 2^-e) written, then
      // rounded at D digits, halves away from zero.
      mpz_ui_pow_ui(num, 10, static_cast<unsigned long>(D + 2));
      mpz_mul(num, num, m);
      mpz_fdiv_q_2exp(num, num, static_cast<mp_bitcnt_t>(-e));
      std::string digits(mpz_sizeinbase(num, 10) + 2, '\0');
      mpz_get_str(&digits[0], 10, num);
      digits.resize(strlen(digits.c_str()));
      const size_t intDigits = digits.size() - static_cast<size_t>(D + 2);
      // Rounded to D significant digits by adding half a unit of the last.
      mpz_ui_pow_ui(den, 10, digits.size() - static_cast<size_t>(D));
      mpz_tdiv_q_ui(den, den, 2);
      mpz_add(num, num, den);
      mpz_ui_pow_ui(den, 10, digits.size() - static_cast<size_t>(D));
      mpz_tdiv_q(num, num, den);
      std::string rounded(mpz_sizeinbase(num, 10) + 2, '\0');
      mpz_get_str(&rounded[0], 10, num);
      rounded.resize(strlen(rounded.c_str()));
      size_t lead = intDigits;
      if (rounded.size() > static_cast<size_t>(D)) {  // 99...9 became 100...0
        rounded.resize(static_cast<size_t>(D));
        ++lead;
      }
      while (!rounded.empty() && rounded.back() == '0') rounded.pop_back();
      std::string text = rounded.substr(0, lead) + "." + rounded.substr(lead);
      if (text.back() == '.') text.pop_back();
      EXPECT_EQ(std::string(got.data()), text) << D << " digits, kind " << kind;
    }
  }
  mpz_clears(m, num, den, nullptr);
}

}  // namespace
