// SPDX-License-Identifier: LGPL-3.0-or-later
// The chunked, split decimal conversions against GMP's, on both sides of
// every chunk and of every split.
#include <string.h>

#include <random>
#include <string>

#include <gmp.h>

#include <NTL/ZZ.h>
#include <gtest/gtest.h>

#include "numeric/zz_mpz.h"
#include "numtext/digits.h"

namespace {

TEST(Digits, ReadAndWriteAgreeWithGmp) {
  std::mt19937_64 rng(7);
  std::string text;
  char out[8000];
  mpz_t expected;
  mpz_init(expected);
  for (size_t n : {1, 8, 9, 10, 18, 19, 20, 37, 38, 39, 100, 308, 309, 400, 693, 694, 1000, 1386, 1387, 1388, 5000}) {
    for (int kind = 0; kind < 4; ++kind) {
      text.assign(n, '0');
      for (char& c : text) c = static_cast<char>('0' + rng() % 10);
      if (kind == 1) text.assign(n, '9');                       // every chunk at its top
      if (kind == 2) text[0] = '1', memset(&text[1], '0', n - 1);  // a power of ten
      if (kind == 3 && n > 3) text[0] = text[1] = '0';          // leading zeros
      NTL::ZZ z;
      arq::ReadDigits(z, text.data(), n);
      mpz_set_str(expected, text.c_str(), 10);
      mpz_t view;
      arq::ViewAsMpz(view, z);
      ASSERT_EQ(mpz_cmp(view, expected), 0) << n << " digits, kind " << kind;
      std::string reference(mpz_sizeinbase(expected, 10) + 2, '\0');
      mpz_get_str(&reference[0], 10, expected);
      reference.resize(strlen(reference.c_str()));
      EXPECT_EQ(arq::WriteDigits(out, expected), reference.size());
      EXPECT_EQ(std::string(out), reference) << n << " digits, kind " << kind;
      mpz_neg(expected, expected);  // the sign is not written
      arq::WriteDigits(out, expected);
      EXPECT_EQ(std::string(out), reference) << "-" << n << " digits, kind " << kind;
    }
  }
  mpz_set_ui(expected, 0);
  arq::WriteDigits(out, expected);
  EXPECT_STREQ(out, "0");
  mpz_clear(expected);
}

}  // namespace
