// SPDX-License-Identifier: LGPL-3.0-or-later
// The limit of the common call: the least a program can do for the work of
// a 16-digit Arqadd, written here as the measure of what the plug-in's
// path costs above it. Each argument text (up to 19 significant digits and
// a short exponent) is read exactly into a 64-bit mantissa and a power of
// ten; the two are aligned and added exactly in 128 bits (more than the 80
// the plug-in works at; the smaller operand folds into one unit below the
// digits kept when the exponents lie more than 19 apart); the sum is
// rounded to 16 significant digits (halves away from zero, as the plug-in's
// writer) and written in the plug-in's forms ("4.222222211222221",
// "0.0001", "1.5e20"). No heap, no library but the compiler's 128-bit
// division.
//
//   limit_bench [bench/driver.h's modes and flags]   (the cases Arqadd and
//                                                    Arqsub at 16 digits)
//   limit_bench --version
#include <stdint.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/cases.h"
#include "bench/driver.h"

namespace {

using u128 = unsigned __int128;

constexpr int kDigits = 16;

// 10^k for k = 0..38.
struct Powers {
  u128 p[39];
  constexpr Powers() : p() {
    p[0] = 1;
    for (int k = 1; k < 39; ++k) p[k] = p[k - 1] * 10;
  }
};
constexpr Powers kTen;

struct Decimal {
  bool negative;
  uint64_t mantissa;  // at most 19 digits
  int exponent;       // value = mantissa * 10^exponent
};

// [sign] digits [. digits] [e [sign] digits]; false beyond 19 significant
// digits or 4 exponent digits, or for any other text.
bool Read(const char* s, Decimal& d) {
  d.negative = *s == '-';
  if (*s == '-' || *s == '+') ++s;
  uint64_t m = 0;
  int significant = 0, scale = 0, seen = 0;
  bool point = false;
  for (;; ++s) {
    if (*s == '.' && !point) {
      point = true;
      continue;
    }
    const unsigned digit = static_cast<unsigned>(*s - '0');
    if (digit > 9) break;
    ++seen;
    if (m == 0 && digit == 0) {
      scale -= point ? 1 : 0;
      continue;
    }
    if (++significant > 19) return false;
    m = m * 10 + digit;
    scale -= point ? 1 : 0;
  }
  if (seen == 0) return false;
  int e = 0;
  if (*s == 'e' || *s == 'E') {
    ++s;
    const bool minus = *s == '-';
    if (*s == '-' || *s == '+') ++s;
    int n = 0;
    for (; static_cast<unsigned>(*s - '0') <= 9; ++s) {
      if (++n > 4) return false;
      e = e * 10 + (*s - '0');
    }
    if (n == 0) return false;
    e = minus ? -e : e;
  }
  if (*s != '\0') return false;
  d.mantissa = m;
  d.exponent = m == 0 ? 0 : e + scale;
  return true;
}

int DigitCount(u128 n) {
  int k = 1;
  while (k < 39 && n >= kTen.p[k]) ++k;
  return k;
}

// x + y (y negated first for a subtraction), rounded to kDigits, written at out.
void AddAndWrite(const Decimal& x, Decimal y, bool subtract, char* out) {
  if (subtract) y.negative = !y.negative;
  const Decimal* hi = &x;
  const Decimal* lo = &y;
  if (x.mantissa == 0 || (y.mantissa != 0 && y.exponent > x.exponent)) {
    hi = &y;
    lo = &x;
  }
  // The exact value, or the value within one unit of its last place when the
  // operands lie far apart: magnitude n * 10^e, sign `negative`.
  const int gap = hi->exponent - lo->exponent;
  u128 a, b;
  int e;
  if (lo->mantissa == 0) {
    a = hi->mantissa;
    b = 0;
    e = hi->exponent;
  } else if (gap <= 19) {
    a = static_cast<u128>(hi->mantissa) * kTen.p[gap];
    b = lo->mantissa;
    e = lo->exponent;
  } else {
    // hi scaled by 10^19 (at least 20 digits), lo's share below it one unit.
    a = static_cast<u128>(hi->mantissa) * kTen.p[19];
    const bool within = gap - 19 < 20;
    b = within ? lo->mantissa / kTen.p[gap - 19] : 0;
    const bool below = within ? lo->mantissa % kTen.p[gap - 19] != 0 : true;
    e = hi->exponent - 19;
    // A difference with a part below the unit: one unit less, and the part
    // above it (rounding looks at whole units only, so either way it rounds
    // as the exact value would).
    if (hi->negative != lo->negative && below) ++b;
  }
  bool negative = hi->negative;
  u128 n;
  if (hi->negative == lo->negative) {
    n = a + b;
  } else if (a >= b) {
    n = a - b;
  } else {
    n = b - a;
    negative = lo->negative;
  }
  if (n == 0) {
    std::strcpy(out, "0");
    return;
  }
  // Round to kDigits: halves away from zero.
  int count = DigitCount(n);
  if (count > kDigits) {
    const int drop = count - kDigits;
    const u128 unit = kTen.p[drop];
    const u128 rest = n % unit;
    n /= unit;
    if (rest >= unit / 2) ++n;
    e += drop;
    count = kDigits;
    if (n == kTen.p[kDigits]) {
      n = kTen.p[kDigits - 1];
      ++e;
    }
  }
  // The digits, trailing zeros dropped.
  uint64_t m = static_cast<uint64_t>(n);
  while (m % 10 == 0) {
    m /= 10;
    ++e;
    --count;
  }
  char digits[24];
  for (int i = count - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + m % 10);
    m /= 10;
  }
  // The first digit's power of ten.
  const int lead = e + count - 1;
  char* p = out;
  if (negative) *p++ = '-';
  if (lead >= 0 && lead < kDigits && e >= 0 && lead + 1 <= kDigits) {
    std::memcpy(p, digits, count);
    p += count;
    for (int i = 0; i < e; ++i) *p++ = '0';
  } else if (lead >= 0 && lead < kDigits) {
    std::memcpy(p, digits, lead + 1);
    p += lead + 1;
    *p++ = '.';
    std::memcpy(p, digits + lead + 1, count - lead - 1);
    p += count - lead - 1;
  } else if (lead < 0 && lead >= -4) {
    *p++ = '0';
    *p++ = '.';
    for (int i = -1; i > lead; --i) *p++ = '0';
    std::memcpy(p, digits, count);
    p += count;
  } else {
    *p++ = digits[0];
    *p++ = '.';
    std::memcpy(p, digits + 1, count - 1);
    p += count - 1;
    *p++ = 'e';
    int v = lead;
    if (v < 0) {
      *p++ = '-';
      v = -v;
    }
    char ex[8];
    int k = 0;
    do {
      ex[k++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    while (k > 0) *p++ = ex[--k];
  }
  *p = '\0';
}

struct Row {
  bool subtract;
};
constexpr Row kAdd{false}, kSub{true};

struct Workspace {
  std::vector<std::string> args;
  char out[64];

  Workspace(const bench::Case& c, int d, int) {
    for (bench::Arg a : c.args) args.push_back(bench::ArgText(a, d));
  }
  void Prepare() {}
  std::string Extra(double) { return ""; }

  // One call: the two texts read, added, the sum written.
  __attribute__((noinline)) const char* Call(const Row& row) {
    Decimal x, y;
    if (!Read(args[0].c_str(), x) || !Read(args[1].c_str(), y)) return "Err# beyond the limit program's texts";
    AddAndWrite(x, y, row.subtract, out);
    return out;
  }
};

}  // namespace

int main(int argc, char** argv) {
  bool version = bench::TakeSwitch(argc, argv, "version");
  bench::DriverOptions o = bench::TakeDriverOptions(argc, argv);
  bench::Selection sel = bench::Select(argc, argv);
  if (!sel.ok || argc > 1) {
    std::fprintf(stderr, "limit_bench: %s\n", sel.ok ? argv[1] : sel.error.c_str());
    return 2;
  }
  if (version) {
    std::printf("the minimal program: 64-bit mantissas, 128-bit sum, %d digits written\n", kDigits);
    return 0;
  }
  // Only the two-text sums and differences at 16 digits.
  auto rowOf = [](const bench::Case* c) -> const Row* {
    if (bench::PluginOnly(*c) || c->label.find('@') != std::string::npos) return nullptr;
    if (c->method == "Arqadd") return &kAdd;
    if (c->method == "Arqsub") return &kSub;
    return nullptr;
  };
  std::vector<int> kept;
  for (int d : sel.digits)
    if (d == kDigits) kept.push_back(d);
  sel.digits = kept;
  return bench::RunDriver<Workspace>("limit_bench", sel, o, 0, rowOf);
}
