// SPDX-License-Identifier: LGPL-3.0-or-later
#include "fuzz/oracle.h"

#include <gmp.h>
#include <mpfr.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "bench/method_data.h"
#include "methods/method_list.h"

namespace arqfuzz {

namespace {

// An MPFR number that frees itself; copies keep every bit.
struct Mp {
  mpfr_t v;
  explicit Mp(mpfr_prec_t bits = MPFR_PREC_MIN) { mpfr_init2(v, bits); mpfr_set_zero(v, 1); }
  Mp(const Mp& o) {
    mpfr_init2(v, mpfr_get_prec(o.v));
    mpfr_set(v, o.v, MPFR_RNDN);
  }
  Mp& operator=(const Mp& o) {
    if (this != &o) {
      mpfr_set_prec(v, mpfr_get_prec(o.v));
      mpfr_set(v, o.v, MPFR_RNDN);
    }
    return *this;
  }
  ~Mp() { mpfr_clear(v); }
};

struct Z {
  mpz_t v;
  Z() { mpz_init(v); }
  Z(const Z&) = delete;
  Z& operator=(const Z&) = delete;
  ~Z() { mpz_clear(v); }
};

const char* const kBadEntry = "Err#00013 - Bad entry number";
const char* const kDivisionByZero = "Err#00001 - Division by zero";
const char* const kNegative = "Err#00002 - Negative number";
const char* const kNegativeOrZero = "Err#00003 - Negative or zero number";
const char* const kInfinity = "Err#00004 - Infinity";
const char* const kSineAboveOne = "Err#00005 - sine>1";
const char* const kCosineAboveOne = "Err#00006 - cosine>1";
const char* const kLessThanOne = "Err#00007 - Less than one";
const char* const kNotBelowOne = "Err#00008 - Greater than or equals one";
const char* const kNegativeToNonInteger = "Err#00009 - Negative to non-integer power";
const char* const kUndefined = "Err#00010 - Undefined";
const char* const kNegativeInteger = "Err#00012 - Negative integer";
const char* const kOverflow = "Err#00016 - Overflow or underflow";
const char* const kNeedsPrecision = "Err#00017 - Needs higher precision";

constexpr long kMagnitudeLimit = 266000000;
constexpr long kExponentBound = 1L << 28;  // RR's binary exponents stay inside +-2^28
constexpr size_t kArgumentBytes = 32000;    // an argument this long or longer is refused
constexpr size_t kLongestText = 31999;      // the longest answer text

// --- the oracle's copy of the plug-in's state --------------------------------

struct State {
  int32_t digits = 16;
  bool radians = true;
  bool lastKnown = true;
  Mp last;  // 0 at load
  bool randomKnown = false;
  uint64_t lag[55] = {};
  int lagPos = 23, updatePos = 54;
  // The effect of the call in progress on "last".
  enum { kNoChange, kStore, kUnknownUnlessError, kPrimeAnswer } effect = kNoChange;
  Mp pending;
};

State& S();

long Bits() { return S().digits * 5L < 53 ? 53 : S().digits * 5L; }

void SeedRandom(State& state, int32_t seed) {
  // Every input reseeds with the same seed: its table is kept.
  static int32_t keptSeed = 0;
  static uint64_t kept[55];
  if (seed != 0 && seed == keptSeed) {
    memcpy(state.lag, kept, sizeof kept);
    state.lagPos = 23;
    state.updatePos = 54;
    state.randomKnown = true;
    return;
  }
  uint32_t s = static_cast<uint32_t>(seed);
  uint16_t half[220];
  for (int p = 0; p < 220; ++p) {
    for (int k = 0; k < 16; ++k) s = (s << 1) | (((s >> 27) ^ (s >> 30)) & 1u);
    half[p] = static_cast<uint16_t>(s >> 16);
  }
  for (int k = 0; k < 55; ++k) {
    state.lag[k] = static_cast<uint64_t>(half[4 * k + 1]) << 48 | static_cast<uint64_t>(half[4 * k]) << 32 |
                 static_cast<uint64_t>(half[4 * k + 3]) << 16 | half[4 * k + 2];
  }
  state.lagPos = 23;
  state.updatePos = 54;
  state.randomKnown = true;
  keptSeed = seed;
  memcpy(kept, state.lag, sizeof kept);
}

// The state at load: 16 digits, radians, "last" 0, the generator seeded with
// 286464305. One host per process, so the plug-in starts there too.
State& S() {
  static State* state = [] {
    State* s = new State;
    SeedRandom(*s, 286464305);
    return s;
  }();
  return *state;
}

// --- exact values ---------------------------------------------------------------

// The binary magnitude: the m with 2^(m-1) <= |x| < 2^m, 0 for 0.
long Mag(const mpfr_t x) { return mpfr_zero_p(x) ? 0 : static_cast<long>(mpfr_get_exp(x)); }

// x = m * 2^e with m odd; false for 0.
bool OddMantissa(Z& m, long& e, const mpfr_t x) {
  if (mpfr_zero_p(x)) return false;
  e = static_cast<long>(mpfr_get_z_2exp(m.v, x));
  mp_bitcnt_t zeros = mpz_scan1(m.v, 0);
  mpz_fdiv_q_2exp(m.v, m.v, zeros);
  e += static_cast<long>(zeros);
  return true;
}

// The bits of x's odd mantissa (0 for 0).
long MantissaBits(const mpfr_t x) { return mpfr_zero_p(x) ? 0 : static_cast<long>(mpfr_min_prec(x)); }

// Whether an RR can hold x: its lowest bit and its magnitude inside +-2^28.
bool Fits(const mpfr_t x) {
  if (mpfr_zero_p(x)) return true;
  return Mag(x) - MantissaBits(x) > -kExponentBound && Mag(x) < kExponentBound;
}

void Round(Mp& r, const mpfr_t x, long bits) {
  mpfr_set_prec(r.v, bits);
  mpfr_set(r.v, x, MPFR_RNDN);
}

// RR has no negative zero.
void PlainZero(mpfr_t x) {
  if (mpfr_zero_p(x)) mpfr_set_zero(x, 1);
}

// --- the decimal writer's rules ---------------------------------------------------

// D significant digits of |x| (x not 0), rounded to nearest with halves away
// from zero; `lead` is the decimal exponent of the first digit. From D + 1
// digits rounded toward zero: |x| reaches the half between two D-digit
// neighbours exactly when the last of them is 5 or more.
std::string RoundedDigits(const mpfr_t x, long D, long& lead) {
  mpfr_exp_t e;
  char* s = mpfr_get_str(nullptr, &e, 10, static_cast<size_t>(D + 1), x, MPFR_RNDZ);
  std::string out(s[0] == '-' ? s + 1 : s);
  mpfr_free_str(s);
  const bool up = out.back() >= '5';
  out.pop_back();
  lead = static_cast<long>(e) - 1;
  if (up) {
    long i = D - 1;
    while (i >= 0 && out[static_cast<size_t>(i)] == '9') out[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++out[static_cast<size_t>(i)];
    } else {
      out[0] = '1';
      ++lead;
    }
  }
  return out;
}

std::string DecimalText(const mpfr_t x, long D) {
  if (mpfr_zero_p(x)) return "0";
  long lead = 0;
  std::string d = RoundedDigits(x, D, lead);
  long len = static_cast<long>(d.size());
  while (len > 1 && d[static_cast<size_t>(len - 1)] == '0') --len;
  d.resize(static_cast<size_t>(len));
  const long k = lead - len + 1;  // the value is d * 10^k
  std::string out = mpfr_sgn(x) < 0 ? "-" : "";
  if (k > 3 || k < -len - 3) {
    out += d[0];
    out += '.';
    out += d.substr(1);
    out += 'e' + std::to_string(k + len - 1);
  } else if (k >= 0) {
    out += d + std::string(static_cast<size_t>(k), '0');
  } else if (k <= -len) {
    out += "0." + std::string(static_cast<size_t>(-len - k), '0') + d;
  } else {
    out += d.substr(0, static_cast<size_t>(len + k)) + "." + d.substr(static_cast<size_t>(len + k));
  }
  return out;
}

// --- argument intake --------------------------------------------------------------

enum Read { kNumber, kRefused, kUnknown };

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The text of an argument as the plug-in sees it: up to its first NUL.
std::string Visible(const std::string& s) { return s.substr(0, s.find('\0')); }

// The conversion of a number text at `bits`: the digits read as one whole
// number over 10^(fraction digits), rounded once for a plain text; with an
// exponent part, that quotient rounded to bits + 10, times 10^E formed by
// repeated squaring at bits + 10 + NumBits(E) + 10 (inverted at bits + 10
// for E < 0), the product rounded to bits + 10 and then to bits.
void ConvertNumber(Mp& out, const std::string& t, size_t at, long bits) {
  size_t p = at;
  auto c = [&](size_t i) { return i < t.size() ? t[i] : '\0'; };
  const bool negative = c(p) == '-';
  if (negative) ++p;
  std::string digits;
  while (IsDigit(c(p))) digits += t[p++];
  long fraction = 0;
  if (c(p) == '.') {
    ++p;
    while (IsDigit(c(p))) {
      digits += t[p++];
      ++fraction;
    }
  }
  bool exponentPart = false;
  long E = 0;
  if (c(p) == 'e' || c(p) == 'E') {
    exponentPart = true;
    ++p;
    const bool minus = c(p) == '-';
    if (c(p) == '-' || c(p) == '+') ++p;
    while (IsDigit(c(p))) E = E * 10 + (t[p++] - '0');
    if (minus) E = -E;
  }
  const long q = exponentPart ? bits + 10 : bits;
  Mp v(q);
  if (!digits.empty()) {
    Z a, b;
    mpz_set_str(a.v, digits.c_str(), 10);
    mpz_ui_pow_ui(b.v, 10, static_cast<unsigned long>(fraction));
    Mp ta(mpz_sizeinbase(a.v, 2) + 1), tb(mpz_sizeinbase(b.v, 2) + 1);
    mpfr_set_z(ta.v, a.v, MPFR_RNDN);
    mpfr_set_z(tb.v, b.v, MPFR_RNDN);
    mpfr_div(v.v, ta.v, tb.v, MPFR_RNDN);
  } else {
    mpfr_set_ui(v.v, 1, MPFR_RNDN);
  }
  if (negative) mpfr_neg(v.v, v.v, MPFR_RNDN);
  if (exponentPart) {
    const unsigned long e = static_cast<unsigned long>(E < 0 ? -E : E);
    long n = 0;
    while (n < 63 && (e >> n) != 0) ++n;
    Mp res(q + n + 10), scale(q);
    mpfr_set_ui(res.v, 1, MPFR_RNDN);
    for (long i = n - 1; i >= 0; --i) {
      mpfr_sqr(res.v, res.v, MPFR_RNDN);
      if ((e >> i) & 1) mpfr_mul_ui(res.v, res.v, 10, MPFR_RNDN);
    }
    if (E < 0)
      mpfr_ui_div(scale.v, 1, res.v, MPFR_RNDN);
    else
      mpfr_set(scale.v, res.v, MPFR_RNDN);
    mpfr_mul(v.v, v.v, scale.v, MPFR_RNDN);
  }
  Round(out, v.v, bits);
  PlainZero(out.v);
}

// The grammar of a number text; on success `at` is where the number starts.
bool IsNumberText(const std::string& t, size_t& at) {
  size_t p = 0;
  auto c = [&](size_t i) { return i < t.size() ? t[i] : '\0'; };
  while (IsBlank(c(p))) ++p;
  at = p;
  if (c(p) == '-') ++p;
  bool integerDigits = false, fractionDigits = false, exponentPart = false;
  while (IsDigit(c(p))) integerDigits = ++p;
  if (c(p) == '.') {
    ++p;
    while (IsDigit(c(p))) fractionDigits = ++p;
    if (!integerDigits && !fractionDigits) return false;
  }
  if (c(p) == 'e' || c(p) == 'E') {
    ++p;
    if (c(p) == '+' || c(p) == '-') ++p;
    if (!IsDigit(c(p))) return false;
    long value = 0;
    for (; IsDigit(c(p)); ++p) {
      value = value * 10 + (t[p] - '0');
      if (value >= 67108864) return false;
    }
    exponentPart = true;
  }
  return integerDigits || fractionDigits || exponentPart;
}

Read ReadNumber(const rbhost::Value& arg, Mp& out) {
  if (arg.text.size() >= kArgumentBytes) return kRefused;
  const std::string t = Visible(arg.text);
  if (t == "last") {
    if (!S().lastKnown) return kUnknown;
    out = S().last;
    return kNumber;
  }
  size_t at = 0;
  if (!IsNumberText(t, at)) return kRefused;
  ConvertNumber(out, t, at, Bits());
  return kNumber;
}

// A text limit ("1e300", ...) read at the working precision.
Mp Limit(const char* text) {
  Mp r;
  ConvertNumber(r, text, 0, Bits());
  return r;
}

// The prime test's integer: blanks, an optional minus, digits; "last" is
// floored and must have a text no longer than an argument can carry.
Read ReadInteger(const rbhost::Value& arg, Z& n) {
  if (arg.text.size() >= kArgumentBytes) return kRefused;
  const std::string t = Visible(arg.text);
  if (t == "last") {
    if (!S().lastKnown) return kUnknown;
    if (Mag(S().last.v) >= 106300) return kRefused;
    mpfr_get_z(n.v, S().last.v, MPFR_RNDD);
    char* s = mpz_get_str(nullptr, 10, n.v);
    const size_t length = strlen(s);
    free(s);
    return length <= kLongestText ? kNumber : kRefused;
  }
  size_t p = 0;
  while (p < t.size() && IsBlank(t[p])) ++p;
  const bool negative = p < t.size() && t[p] == '-';
  if (negative) ++p;
  size_t end = p;
  while (end < t.size() && IsDigit(t[end])) ++end;
  if (end == p) return kRefused;
  mpz_set_str(n.v, t.substr(p, end - p).c_str(), 10);
  if (negative) mpz_neg(n.v, n.v);
  return kNumber;
}

// --- answers -----------------------------------------------------------------------

Expected Unknown() { return Expected(); }

Expected Text(const std::string& text, const std::string& why) {
  Expected e;
  e.known = true;
  e.value = rbhost::Value(text);
  e.why = why;
  return e;
}

Expected Boolean(bool b, const std::string& why) {
  Expected e;
  e.known = true;
  e.value.type = rbhost::Type::Boolean;
  e.value.boolean = b;
  e.why = why;
  return e;
}

Expected Refusal() {
  Expected e = Boolean(false, "an argument the intake refuses");
  e.messageBox = true;
  return e;
}

// A value answer: written with the writer's rules and stored as "last".
// A value outside RR's range is the kernels' refusal.
Expected Stored(Mp& r, const std::string& why, bool store = true) {
  PlainZero(r.v);
  if (!Fits(r.v)) return Text(kOverflow, why + ", a value outside the range of RR");
  if (store) {
    S().pending = r;
    S().effect = State::kStore;
  }
  return Text(DecimalText(r.v, S().digits), why);
}

using Fn1 = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
using FnU = int (*)(mpfr_ptr, mpfr_srcptr, unsigned long, mpfr_rnd_t);

using Fn2 = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

// The plain peer calls of bench/peers.def: a method whose oracle column is
// PLAIN is answered by its MPFR1 or MPFR2 function at the working bits.
struct PeerCall {
  const char* method;
  Fn1 unary;
  Fn2 binary;
  const char* why;  // null: the method has a rule of its own here
};
#define MPFR1(f) f, nullptr
#define MPFR2(f) nullptr, f
#define MPFR_INT(f) nullptr, nullptr
#define MPFR_TEST(e) nullptr, nullptr
#define MPFR_CODE(s) nullptr, nullptr
#define NONE(why) nullptr, nullptr
#define PLAIN(why) why
#define OWN nullptr
#define PEER(m, bench, answer, mpfr, arb, mpmath, bc, oracle) {#m, mpfr, oracle},
constexpr PeerCall kPeerCalls[] = {
#include "bench/peers.def"
};
#undef PEER
#undef OWN
#undef PLAIN
#undef NONE
#undef MPFR_CODE
#undef MPFR_TEST
#undef MPFR_INT
#undef MPFR2
#undef MPFR1
BENCH_COVERS_METHOD_LIST(kPeerCalls);

// The peer call of `name` on its arguments, correctly rounded at the working
// bits. A method without a PLAIN row stops the oracle with its name.
Expected PlainPeer(const std::string& name, const std::vector<Mp>& a) {
  for (const PeerCall& p : kPeerCalls) {
    if (name != p.method) continue;
    if (p.why == nullptr || (p.unary == nullptr && p.binary == nullptr)) break;
    Mp r(Bits());
    if (p.unary != nullptr)
      p.unary(r.v, a[0].v, MPFR_RNDN);
    else
      p.binary(r.v, a[0].v, a[1].v, MPFR_RNDN);
    return Stored(r, p.why);
  }
  std::fprintf(stderr, "oracle: %s has no plain MPFR call in bench/peers.def\n", name.c_str());
  std::abort();
}

Expected InDegrees(FnU f, const Mp& x, const char* why) {
  Mp r(Bits());
  f(r.v, x.v, 360, MPFR_RNDN);
  return Stored(r, why);
}

bool AbsAbove(const mpfr_t x, const mpfr_t bound) { return mpfr_cmpabs(x, bound) > 0; }

// True exactly for an integer y with |y| <= 2^31 - 1.
bool SmallInteger(const mpfr_t y) {
  if (!mpfr_integer_p(y)) return false;
  return mpfr_cmp_si(y, 2147483647L) <= 0 && mpfr_cmp_si(y, -2147483647L) >= 0;
}

// The estimate E = m x - 1.443 |x| of log2(x!) (m the binary magnitude of
// |x| rounded to the working precision) passes the magnitude limit.
bool FactorialTooLarge(const mpfr_t x) {
  const long P = Bits();
  Mp ax(P), first(P), second(P), e(P);
  mpfr_abs(ax.v, x, MPFR_RNDN);
  mpfr_mul_si(first.v, x, Mag(ax.v), MPFR_RNDN);
  mpfr_mul_d(second.v, ax.v, 1.443, MPFR_RNDN);
  mpfr_sub(e.v, first.v, second.v, MPFR_RNDN);
  return mpfr_cmp_d(e.v, static_cast<double>(kMagnitudeLimit)) > 0;
}

// Whether |x|^y (0 < |x| < 1) stays inside the magnitude limit, judged as
// y * ln|x| * log2(e) at 64 bits, each step rounded to nearest.
bool SmallBasePowerFits(const mpfr_t x, const mpfr_t y) {
  Mp ax(mpfr_get_prec(x)), e(64);
  mpfr_abs(ax.v, x, MPFR_RNDN);
  mpfr_log(e.v, ax.v, MPFR_RNDN);
  mpfr_mul(e.v, e.v, y, MPFR_RNDN);
  mpfr_mul_d(e.v, e.v, 1.4426950408889634, MPFR_RNDN);
  return mpfr_cmpabs_ui(e.v, kMagnitudeLimit) <= 0;
}

// The answer when it is certain: every n below 2^64, where the plug-in's
// answer is a proof and GMP's Baillie-PSW test has no pseudoprime (none
// exists below 2^64); above, a proven prime, or a composite found by the
// test's first steps (a factor up to 13, or 2 a Miller-Rabin witness).
int CertainPrimeAnswer(const mpz_t n) {
  if (mpz_cmp_ui(n, 1) <= 0) return 0;
  const int gmp = mpz_probab_prime_p(n, 30);
  if (mpz_sizeinbase(n, 2) <= 64) return gmp != 0 ? 1 : 0;
  if (gmp == 2) return 1;
  if (gmp != 0) return -1;
  for (unsigned long p : {2ul, 3ul, 5ul, 7ul, 11ul, 13ul})
    if (mpz_divisible_ui_p(n, p)) return 0;
  Z m, z, minus1;
  mpz_sub_ui(minus1.v, n, 1);
  mpz_set(m.v, minus1.v);
  const mp_bitcnt_t k = mpz_scan1(m.v, 0);
  mpz_fdiv_q_2exp(m.v, m.v, k);
  Z two;
  mpz_set_ui(two.v, 2);
  mpz_powm(z.v, two.v, m.v, n);
  if (mpz_cmp_ui(z.v, 1) == 0 || mpz_cmp(z.v, minus1.v) == 0) return -1;
  for (mp_bitcnt_t j = 1; j < k; ++j) {
    mpz_powm_ui(z.v, z.v, 2, n);
    if (mpz_cmp(z.v, minus1.v) == 0) return -1;
  }
  return 0;  // 2 is a witness
}

// --- every method's checks, in their order, and its value --------------------------
// This is the one place where the documented behaviour is held where it is not
// MPFR's plain correctly rounded value (docs/robustness.md lists the rules):
// the error texts and the order of the checks, the size bounds, Arqexp10's 16
// extra bits, the saturation of erf and erfc,
// the integer methods' exact results and text bound, the intake's conversion.

// Reads the arguments in the given order; `code` is kRefused or kUnknown when
// one is refused or unknown (later ones are not read).
Read ReadAll(const std::vector<rbhost::Value>& args, std::initializer_list<size_t> order,
             std::vector<Mp>& out) {
  out.assign(args.size(), Mp());
  for (size_t i : order) {
    Read r = ReadNumber(args[i], out[i]);
    if (r != kNumber) return r;
  }
  return kNumber;
}

Expected IntegerAnswer(const mpz_t z, const std::string& why) {
  char* s = mpz_get_str(nullptr, 10, z);
  std::string text(s);
  free(s);
  if (text.size() > kLongestText) return Text(kOverflow, why + ", a text longer than 31999 characters");
  Mp r(Bits());
  mpfr_set_z(r.v, z, MPFR_RNDN);
  PlainZero(r.v);
  S().pending = r;
  S().effect = State::kStore;
  return Text(text, why);
}

bool TooLargeForInteger(const mpfr_t x) {
  return Mag(x) > static_cast<long>(static_cast<double>(Bits()) * 0.8);
}

Expected Integer(const std::string& name, const std::vector<Mp>& a) {
  const mpfr_t& x = a[0].v;
  Z z;
  if (name == "Arqmod") {
    Mp fa(mpfr_get_prec(a[0].v)), fn(mpfr_get_prec(a[1].v));
    mpfr_floor(fa.v, a[0].v);
    mpfr_floor(fn.v, a[1].v);
    if (TooLargeForInteger(fa.v) || TooLargeForInteger(fn.v))
      return Text(kNeedsPrecision, "an operand beyond four fifths of the bits");
    if (mpfr_zero_p(fn.v)) return Text(kDivisionByZero, "a divisor that floors to 0");
    Z za, zn;
    mpfr_get_z(za.v, fa.v, MPFR_RNDN);
    mpfr_get_z(zn.v, fn.v, MPFR_RNDN);
    mpz_fdiv_r(z.v, za.v, zn.v);
    return IntegerAnswer(z.v, "floor(a) mod floor(N), of the sign of N");
  }
  if (TooLargeForInteger(x)) return Text(kNeedsPrecision, "an operand beyond four fifths of the bits");
  if (name == "Arqfloor") {
    mpfr_get_z(z.v, x, MPFR_RNDD);
  } else if (name == "Arqceil") {
    mpfr_get_z(z.v, x, MPFR_RNDU);
  } else {  // halves away from zero, on every bit of x
    // Rounded down, |x| + 0.5 keeps its floor: every integer up to it is
    // representable at these bits.
    const long m = Mag(x) > 0 ? Mag(x) : 0;
    Mp h((static_cast<long>(mpfr_get_prec(x)) > m ? mpfr_get_prec(x) : m) + 4);
    mpfr_abs(h.v, x, MPFR_RNDN);
    mpfr_add_d(h.v, h.v, 0.5, MPFR_RNDD);
    mpfr_get_z(z.v, h.v, MPFR_RNDD);
    if (mpfr_sgn(x) < 0) mpz_neg(z.v, z.v);
  }
  return IntegerAnswer(z.v, name.substr(3) + " of the whole operand");
}

Expected Compare(const std::string& name, const std::vector<Mp>& a) {
  if (name == "Arqnz") return Boolean(!mpfr_zero_p(a[0].v), "x != 0");
  const int c = mpfr_cmp(a[0].v, a[1].v);
  if (name == "Arqeq") return Boolean(c == 0, "x = y, exactly");
  if (name == "Arqgt") return Boolean(c > 0, "x > y");
  if (name == "Arqlt") return Boolean(c < 0, "x < y");
  if (name == "ArqgtEq") return Boolean(c >= 0, "x >= y");
  return Boolean(c <= 0, "x <= y");
}

Expected Arithmetic(const std::string& name, const std::vector<Mp>& a) {
  const long P = Bits();
  Mp r(P);
  const mpfr_t& x = a[0].v;
  auto refuse = [](long estimate) { return estimate > kMagnitudeLimit || estimate < -kMagnitudeLimit; };
  if (name == "Arqadd" || name == "Arqsub") {
    const mpfr_t& y = a[1].v;
    const int grow = mpfr_sgn(x) * mpfr_sgn(y) * (name == "Arqadd" ? 1 : -1);
    if (grow > 0 && refuse((Mag(x) > Mag(y) ? Mag(x) : Mag(y)) + 1))
      return Text(kOverflow, "a sum past the magnitude limit");
    return PlainPeer(name, a);
  }
  if (name == "Arqmul") {
    if (refuse(Mag(x) + Mag(a[1].v))) return Text(kOverflow, "|mag x + mag y| > 266000000");
    return PlainPeer(name, a);
  }
  if (name == "Arqdiv") {
    if (mpfr_zero_p(a[1].v)) return Text(kDivisionByZero, "y = 0");
    if (refuse(Mag(x) - Mag(a[1].v))) return Text(kOverflow, "|mag x - mag y| > 266000000");
    return PlainPeer(name, a);
  }
  if (name == "Arqsqrt") {
    if (mpfr_sgn(x) < 0) return Text(kNegative, "x < 0");
    return PlainPeer(name, a);
  }
  if (name == "Arqsqr") {
    if (refuse(2 * Mag(x))) return Text(kOverflow, "2 |mag x| > 266000000");
    return PlainPeer(name, a);
  }
  if (name == "Arqrec") {
    if (mpfr_zero_p(x)) return Text(kDivisionByZero, "x = 0");
    mpfr_ui_div(r.v, 1, x, MPFR_RNDN);
    return Stored(r, "1 / x");
  }
  if (name == "Arqabs") return PlainPeer(name, a);
  const int c = mpfr_cmp(x, a[1].v);
  const bool takeX = name == "Arqmax" ? c >= 0 : c <= 0;
  mpfr_set(r.v, takeX ? x : a[1].v, MPFR_RNDN);
  return Stored(r, name == "Arqmax" ? "max(x, y), rounded" : "min(x, y), rounded");
}

Expected ExpLog(const std::string& name, const std::vector<Mp>& a) {
  const long P = Bits();
  const mpfr_t& x = a[0].v;
  if (name == "Arqexp") {
    if (Mag(x) > 27) return Text(kOverflow, "|x| >= 2^27");
    return PlainPeer(name, a);
  }
  if (name == "Arqlog" || name == "Arqlog10") {
    if (mpfr_sgn(x) <= 0) return Text(kNegativeOrZero, "x <= 0");
    return PlainPeer(name, a);
  }
  if (name == "Arqexp10") {
    // 16 bits more than the working precision, kept in "last"; the bound is
    // on t = x ln 10 formed at those bits.
    const long Q = P + 16;
    Mp r(Q);
    if (Mag(x) > 27) return Text(kOverflow, "|x| >= 2^27");
    if (!mpfr_zero_p(x) && Mag(x) < -(Q + 2)) {
      mpfr_set_ui(r.v, 1, MPFR_RNDN);
      return Stored(r, "10^x of a tiny x, 1 at P + 16 bits");
    }
    Mp t(Q);
    mpfr_log_ui(t.v, 10, MPFR_RNDN);
    mpfr_mul(t.v, x, t.v, MPFR_RNDN);
    if (Mag(t.v) > 27) return Text(kOverflow, "|x ln 10| >= 2^27 at P + 16 bits");
    mpfr_exp10(r.v, x, MPFR_RNDN);
    return Stored(r, "10^x at P + 16 bits");
  }
  // Arqpow
  const mpfr_t& y = a[1].v;
  Mp r(P);
  if (mpfr_zero_p(x) && mpfr_sgn(y) > 0) return Stored(r, "0^y for y > 0");
  const long m = Mag(x);
  if (m != 0) {
    if (Mag(y) > 30) return Text(kOverflow, "|y| >= 2^30 with a base of magnitude not 0");
    Mp s(P);
    mpfr_mul_si(s.v, y, m, MPFR_RNDN);
    if (mpfr_cmpabs_ui(s.v, kMagnitudeLimit) > 0) return Text(kOverflow, "|y mag x| > 266000000");
  }
  const bool smallBase = !mpfr_zero_p(x) && m <= 0;
  if (SmallInteger(y)) {
    if (mpfr_zero_p(x)) return Text(kUndefined, "0^n for n <= 0");
  } else {
    if (mpfr_sgn(x) < 0) return Text(kNegativeToNonInteger, "a negative base, y not a 32-bit integer");
    if (mpfr_zero_p(x)) return Text(kUndefined, "0^y for y <= 0");
  }
  if (smallBase && !SmallBasePowerFits(x, y)) return Text(kOverflow, "|y log2|x|| > 266000000 for |x| < 1");
  return PlainPeer(name, a);
}

Expected Circular(const std::string& name, const std::vector<Mp>& a) {
  const long P = Bits();
  const mpfr_t& x = a[0].v;
  Mp radians(mpfr_get_prec(x));
  mpfr_set(radians.v, x, MPFR_RNDN);
  if (!S().radians) {
    if (Mag(x) > kMagnitudeLimit || Mag(x) < -kMagnitudeLimit)
      return Text(kOverflow, "a degree value past the magnitude limit");
    Mp pi(P);
    mpfr_const_pi(pi.v, MPFR_RNDN);
    mpfr_set_prec(radians.v, P);
    mpfr_mul(radians.v, x, pi.v, MPFR_RNDN);
    mpfr_div_ui(radians.v, radians.v, 180, MPFR_RNDN);
  }
  if (AbsAbove(radians.v, Limit("1e300").v)) return Text(kOverflow, "a radian value above 1e300");
  if (S().radians) return PlainPeer(name, a);
  if (name == "Arqsin") return InDegrees(mpfr_sinu, a[0], "sin of x degrees");
  if (name == "Arqcos") return InDegrees(mpfr_cosu, a[0], "cos of x degrees");
  Mp c(53);
  mpfr_cosu(c.v, x, 360, MPFR_RNDN);
  if (mpfr_zero_p(c.v)) return Text(kInfinity, "tan of an odd multiple of 90 degrees");
  return InDegrees(mpfr_tanu, a[0], "tan of x degrees");
}

Expected InverseCircular(const std::string& name, const std::vector<Mp>& a) {
  const long P = Bits();
  const bool radians = S().radians;
  if (name == "Arqatan2") {
    const mpfr_t& y = a[0].v;
    const mpfr_t& x = a[1].v;
    if (mpfr_zero_p(x) && mpfr_zero_p(y)) return Text(kUndefined, "x = y = 0");
    if (!mpfr_zero_p(x) && !mpfr_zero_p(y)) {
      const long apart = Mag(y) - Mag(x);
      if (apart > kMagnitudeLimit || apart < -kMagnitudeLimit)
        return Text(kOverflow, "magnitudes of y and x more than 266000000 apart");
      Mp t(P), ay(mpfr_get_prec(y)), ax(mpfr_get_prec(x));
      mpfr_abs(ay.v, y, MPFR_RNDN);
      mpfr_abs(ax.v, x, MPFR_RNDN);
      mpfr_div(t.v, ay.v, ax.v, MPFR_RNDN);
      if (mpfr_cmp(t.v, Limit("1e10000000").v) > 0) return Text(kOverflow, "|y| / |x| above 1e10000000");
    }
    Mp r(P);
    const long apart = mpfr_zero_p(x) || mpfr_zero_p(y) ? 0 : Mag(y) - Mag(x);
    if (radians) {
      mpfr_atan2(r.v, y, x, MPFR_RNDN);
    } else if (apart > P + 20 || (apart < -(P + 20) && mpfr_sgn(x) < 0)) {
      // MPFR's atan2u takes minutes to round an angle within 2^-(P+13) of
      // +-90 or +-180 (a ratio |y/x| of 2^(P+20) or more, or 2^-(P+20) or
      // less with x < 0); such an angle is below half an ulp from it.
      mpfr_set_si(r.v, (apart > 0 ? 90 : 180) * mpfr_sgn(y), MPFR_RNDN);
    } else {
      mpfr_atan2u(r.v, y, x, 360, MPFR_RNDN);
    }
    return Stored(r, radians ? "atan2(y, x)" : "atan2(y, x) in degrees");
  }
  const mpfr_t& x = a[0].v;
  if (name == "Arqasin") {
    if (mpfr_cmpabs_ui(x, 1) > 0) return Text(kSineAboveOne, "|x| > 1");
    return radians ? PlainPeer(name, a) : InDegrees(mpfr_asinu, a[0], "asin x in degrees");
  }
  if (name == "Arqacos") {
    if (mpfr_cmpabs_ui(x, 1) > 0) return Text(kCosineAboveOne, "|x| > 1");
    return radians ? PlainPeer(name, a) : InDegrees(mpfr_acosu, a[0], "acos x in degrees");
  }
  if (AbsAbove(x, Limit("1e10000000").v)) return Text(kOverflow, "|x| above 1e10000000");
  return radians ? PlainPeer(name, a) : InDegrees(mpfr_atanu, a[0], "atan x in degrees");
}

Expected Hyperbolic(const std::string& name, const std::vector<Mp>& a) {
  const mpfr_t& x = a[0].v;
  if (name == "Arqsinh" || name == "Arqcosh" || name == "Arqtanh") {
    if (Mag(x) > 27) return Text(kOverflow, "|x| >= 2^27");
    return PlainPeer(name, a);
  }
  if (name == "Arqasinh") return PlainPeer(name, a);
  if (name == "Arqacosh") {
    if (mpfr_cmp_ui(x, 1) < 0) return Text(kLessThanOne, "x < 1");
    return PlainPeer(name, a);
  }
  if (mpfr_cmpabs_ui(x, 1) >= 0) return Text(kNotBelowOne, "|x| >= 1");
  return PlainPeer(name, a);
}

// MPFR's gamma at thousands of digits takes minutes (175 s at 50000 bits),
// and erf at the highest precisions seconds: beyond these the oracle checks
// only the errors and leaves the value unchecked.
constexpr int32_t kGammaDigits = 1000;
constexpr int32_t kErfDigits = 10000;

Expected Special(const std::string& name, const std::vector<Mp>& a) {
  const long P = Bits();
  const mpfr_t& x = a[0].v;
  Mp r(P);
  if (name == "Arqfact") {
    if (mpfr_zero_p(x)) {
      mpfr_set_ui(r.v, 1, MPFR_RNDN);
      return Stored(r, "0! = 1");
    }
    if (FactorialTooLarge(x)) return Text(kOverflow, "m x - 1.443 |x| > 266000000");
    if (mpfr_sgn(x) < 0 && mpfr_integer_p(x)) return Text(kNegativeInteger, "a negative integer");
    if (mpfr_integer_p(x) && mpfr_cmp_ui(x, 1000) <= 0) {
      mpfr_fac_ui(r.v, mpfr_get_ui(x, MPFR_RNDN), MPFR_RNDN);
      return Stored(r, "n! for n <= 1000, rounded once");
    }
    if (mpfr_sgn(x) < 0) {
      Mp negated(P);
      mpfr_neg(negated.v, x, MPFR_RNDN);
      if (FactorialTooLarge(negated.v)) return Text(kOverflow, "|x|! past the limit for a negative x");
    }
    // Below 2^-(P+10) Gamma(1 + x) lies within 2^-(P+10) of 1 and rounds to 1.
    if (Mag(x) < -(P + 10)) {
      mpfr_set_ui(r.v, 1, MPFR_RNDN);
      return Stored(r, "Gamma(1 + x) of a tiny x");
    }
    if (S().digits > kGammaDigits) return Unknown();
    Mp x1(mpfr_get_prec(x) + (Mag(x) < 0 ? -Mag(x) : Mag(x)) + 2);
    mpfr_add_ui(x1.v, x, 1, MPFR_RNDN);  // exact
    mpfr_gamma(r.v, x1.v, MPFR_RNDN);
    return Stored(r, "Gamma(x + 1)");
  }
  // Arqerf, Arqerfc: beyond L = 2^13 * 0.6931 the limit values, except erfc
  // of a positive x, which is 0 only past 11585.237074404138 (where erfc
  // falls below e^(-2^27), the infimum of exp's answers).
  const bool complement = name == "Arqerfc";
  const bool positive = mpfr_sgn(x) > 0;
  const double bound = complement && positive ? 11585.237074404138 : 8192.0 * 0.6931;
  if (positive ? mpfr_cmp_d(x, bound) > 0 : mpfr_cmp_d(x, -bound) < 0) {
    mpfr_set_si(r.v, complement ? (positive ? 0 : 2) : (positive ? 1 : -1), MPFR_RNDN);
    return Stored(r, complement && positive ? "erfc 0 beyond x = 11585.237074404138"
                                            : "the limit value beyond |x| = 5677.8752");
  }
  if (S().digits > kErfDigits) return Unknown();
  (complement ? mpfr_erfc : mpfr_erf)(r.v, x, MPFR_RNDN);
  return Stored(r, complement ? "erfc x" : "erf x");
}

// --- the rule of each method -------------------------------------------------------

using Args = std::vector<rbhost::Value>;

Expected NoAnswer() { return Expected{true, rbhost::Value(), false, "no answer"}; }

Expected SetPrecision(const std::string&, const Args& args) {
  int64_t n = args[0].integer;
  if (n < 0) n = -n;
  if (n == 0) n = 16;
  if (n > 30000) n = 30000;
  S().digits = static_cast<int32_t>(n);
  return NoAnswer();
}

Expected GetPrecision(const std::string&, const Args&) {
  return Expected{true, rbhost::Value::Integer(S().digits), false, "the digits set"};
}

Expected SetAngleUnit(const std::string& name, const Args&) {
  S().radians = name == "ArqsetRadianMode";
  return NoAnswer();
}

Expected IsRadians(const std::string&, const Args&) { return Boolean(S().radians, "the angle unit set"); }

Expected Reseed(const std::string&, const Args& args) {
  if (args[0].integer == 0)
    S().randomKnown = false;  // the clock's seconds
  else
    SeedRandom(S(), args[0].integer);
  return NoAnswer();
}

Expected NextRandom(const std::string&, const Args&) {
  State& s = S();
  if (!s.randomKnown) return Unknown();
  uint64_t word = s.lag[s.updatePos] += s.lag[s.lagPos];
  s.lagPos = s.lagPos == 0 ? 54 : s.lagPos - 1;
  s.updatePos = s.updatePos == 0 ? 54 : s.updatePos - 1;
  // The nearest double of word * 2^-64: MPFR rounds the 64-bit word once.
  Mp d(53);
  mpfr_set_uj(d.v, word, MPFR_RNDN);
  mpfr_div_2ui(d.v, d.v, 64, MPFR_RNDN);
  Expected e;
  e.known = true;
  e.value.type = rbhost::Type::Double;
  e.value.real = mpfr_get_d(d.v, MPFR_RNDN);
  e.why = "the lagged Fibonacci generator";
  return e;
}

Expected Pi(const std::string&, const Args&) {
  Mp r(Bits());
  mpfr_const_pi(r.v, MPFR_RNDN);
  return Stored(r, "pi");
}

Expected Prime(const std::string&, const Args& args) {
  State& s = S();
  Z n;
  Read read = ReadInteger(args[0], n);
  if (read == kUnknown) return Unknown();
  if (read == kRefused || args[1].integer <= 0) return Text(kBadEntry, "a refused integer or numTrials <= 0");
  mpz_abs(n.v, n.v);
  s.effect = State::kPrimeAnswer;
  const int certain = CertainPrimeAnswer(n.v);
  if (certain < 0) return Unknown();
  Mp r(Bits());
  mpfr_set_ui(r.v, static_cast<unsigned long>(certain), MPFR_RNDN);
  s.pending = r;
  s.effect = State::kStore;
  return Text(certain ? "1" : "0", certain ? "a proven prime" : "a composite the first rounds expose");
}

Expected Parse(const std::string&, const std::vector<Mp>& a) {
  Mp r = a[0];
  return Stored(r, "the number as read", false);
}

// A method that reads its arguments as numbers (atan2 reads x before y)
// and then applies `rule`; a comparison (`decision`) answers a refused
// argument with a message box.
template <Expected (*rule)(const std::string&, const std::vector<Mp>&), bool decision = false>
Expected OfNumbers(const std::string& name, const Args& args) {
  std::vector<Mp> a;
  Read read = name == "Arqatan2" ? ReadAll(args, {1, 0}, a)
                                 : (args.size() == 2 ? ReadAll(args, {0, 1}, a) : ReadAll(args, {0}, a));
  if (read == kUnknown) return Unknown();
  if (read == kRefused) return decision ? Refusal() : Text(kBadEntry, "an argument the intake refuses");
  return rule(name, a);
}

struct Rule {
  const char* name;
  Expected (*expect)(const std::string& name, const Args& args);
};

// Every method with checks or an answer of its own, and the function that
// decides its answer (a method with neither takes the plain rule below).
const Rule kRules[] = {
    // settings and random numbers
    {"ArqsetPrecision", SetPrecision},
    {"ArqgetPrecision", GetPrecision},
    {"ArqsetRadianMode", SetAngleUnit},
    {"ArqsetDegreeMode", SetAngleUnit},
    {"ArqisItRadianMode", IsRadians},
    {"Arqreseed", Reseed},
    {"Arqrnd", NextRandom},
    {"Arqpi", Pi},
    {"ArqisItPrime", Prime},
    {"Arqparse", OfNumbers<Parse>},
    // comparisons
    {"Arqnz", OfNumbers<Compare, true>},
    {"Arqeq", OfNumbers<Compare, true>},
    {"Arqgt", OfNumbers<Compare, true>},
    {"Arqlt", OfNumbers<Compare, true>},
    {"ArqgtEq", OfNumbers<Compare, true>},
    {"ArqltEq", OfNumbers<Compare, true>},
    // values
    {"Arqfloor", OfNumbers<Integer>},
    {"Arqceil", OfNumbers<Integer>},
    {"Arqround", OfNumbers<Integer>},
    {"Arqmod", OfNumbers<Integer>},
    {"Arqadd", OfNumbers<Arithmetic>},
    {"Arqsub", OfNumbers<Arithmetic>},
    {"Arqmul", OfNumbers<Arithmetic>},
    {"Arqdiv", OfNumbers<Arithmetic>},
    {"Arqsqrt", OfNumbers<Arithmetic>},
    {"Arqsqr", OfNumbers<Arithmetic>},
    {"Arqrec", OfNumbers<Arithmetic>},
    {"Arqabs", OfNumbers<Arithmetic>},
    {"Arqmax", OfNumbers<Arithmetic>},
    {"Arqmin", OfNumbers<Arithmetic>},
    {"Arqexp", OfNumbers<ExpLog>},
    {"Arqlog", OfNumbers<ExpLog>},
    {"Arqlog10", OfNumbers<ExpLog>},
    {"Arqexp10", OfNumbers<ExpLog>},
    {"Arqpow", OfNumbers<ExpLog>},
    {"Arqsin", OfNumbers<Circular>},
    {"Arqcos", OfNumbers<Circular>},
    {"Arqtan", OfNumbers<Circular>},
    {"Arqasin", OfNumbers<InverseCircular>},
    {"Arqacos", OfNumbers<InverseCircular>},
    {"Arqatan", OfNumbers<InverseCircular>},
    {"Arqatan2", OfNumbers<InverseCircular>},
    {"Arqsinh", OfNumbers<Hyperbolic>},
    {"Arqcosh", OfNumbers<Hyperbolic>},
    {"Arqtanh", OfNumbers<Hyperbolic>},
    {"Arqasinh", OfNumbers<Hyperbolic>},
    {"Arqacosh", OfNumbers<Hyperbolic>},
    {"Arqatanh", OfNumbers<Hyperbolic>},
    {"Arqfact", OfNumbers<Special>},
    {"Arqerf", OfNumbers<Special>},
    {"Arqerfc", OfNumbers<Special>},
};

// A method without a rule above whose bench/peers.def row is PLAIN has no
// checks of its own: the peer's value, an unreadable argument refused.
Expected PlainOnly(const std::string& name, const std::vector<Mp>& a) { return PlainPeer(name, a); }
const Rule kPlainRule = {"", OfNumbers<PlainOnly>};

const Rule* RuleFor(const std::string& name) {
  for (const Rule& rule : kRules)
    if (name == rule.name) return &rule;
  for (const PeerCall& p : kPeerCalls)
    if (name == p.method && p.why != nullptr && (p.unary != nullptr || p.binary != nullptr)) return &kPlainRule;
  return nullptr;
}

Expected Compute(const std::string& name, const Args& args) {
  const Rule* rule = RuleFor(name);
  if (rule != nullptr) return rule->expect(name, args);
  Expected e;
  e.noRule = true;
  e.why = "no rule for " + name;
  return e;
}

// A method whose answer, when it is not an error text, becomes "last".
bool ValueMethod(const std::string& name) {
  const arq::method_list::MethodRow* row = arq::method_list::Find(name.c_str());
  return row != nullptr && arq::method_list::StoresLast(row->answer);
}

}  // namespace

bool OracleHasRule(const std::string& name) { return RuleFor(name) != nullptr; }

Expected OracleExpect(const std::string& name, const std::vector<rbhost::Value>& args) {
  S().effect = State::kNoChange;
  Expected e = Compute(name, args);
  if (!e.known && ValueMethod(name) && S().effect != State::kPrimeAnswer) S().effect = State::kUnknownUnlessError;
  return e;
}

void OracleAfter(const rbhost::Value& answer) {
  State& s = S();
  const bool error = answer.type == rbhost::Type::String && answer.text.compare(0, 4, "Err#") == 0;
  switch (s.effect) {
    case State::kStore:
      s.last = s.pending;
      s.lastKnown = true;
      break;
    case State::kUnknownUnlessError:
      if (!error) s.lastKnown = false;
      break;
    case State::kPrimeAnswer:
      if (!error) {
        mpfr_set_prec(s.last.v, Bits());
        mpfr_set_ui(s.last.v, answer.text == "1" ? 1 : 0, MPFR_RNDN);
        s.lastKnown = true;
      }
      break;
    default:
      break;
  }
  s.effect = State::kNoChange;
}

long OracleLastBits() { return S().lastKnown ? MantissaBits(S().last.v) : 0; }

std::string OracleExactLastText(size_t longest) {
  const State& s = S();
  if (!s.lastKnown) return "";
  if (mpfr_zero_p(s.last.v)) return "0";
  if (MantissaBits(s.last.v) > Bits()) return "";
  Z m;
  long e = 0;
  OddMantissa(m, e, s.last.v);
  const bool negative = mpz_sgn(m.v) < 0;
  mpz_abs(m.v, m.v);
  // m 2^e = m 5^-e / 10^-e for e < 0: a plain fraction, which the intake
  // divides exactly once (a text with an exponent part is rounded twice).
  // Estimated length first: 0.302 bits per digit, 0.7 digits per bit of e.
  const double estimate = static_cast<double>(mpz_sizeinbase(m.v, 2) + (e > 0 ? e : 0)) * 0.302 +
                          (e < 0 ? static_cast<double>(-e) * 1.0 : 0.0) + 4;
  if (estimate > static_cast<double>(longest)) return "";
  if (e >= 0) {
    mpz_mul_2exp(m.v, m.v, static_cast<mp_bitcnt_t>(e));
  } else {
    Z five;
    mpz_ui_pow_ui(five.v, 5, static_cast<unsigned long>(-e));
    mpz_mul(m.v, m.v, five.v);
  }
  char* raw = mpz_get_str(nullptr, 10, m.v);
  std::string digits(raw);
  free(raw);
  if (e < 0) {
    const size_t point = static_cast<size_t>(-e);
    if (digits.size() <= point) digits = std::string(point - digits.size() + 1, '0') + digits;
    digits.insert(digits.size() - point, ".");
  }
  std::string text = (negative ? "-" : "") + digits;
  return text.size() <= longest ? text : "";
}

std::string OracleSelfTest() {
  std::string failures;
  const int32_t keep = S().digits;
  // value = text / divisor, read and divided at `digits` digits.
  struct Case {
    int32_t digits;
    const char* text;
    unsigned divisor;
    const char* shown;
  } cases[] = {
      {16, "0", 1, "0"}, {16, "1000", 1, "1000"}, {16, "10000", 1, "1.e4"}, {16, "12345", 1, "12345"},
      {16, "120000", 1, "1.2e5"}, {16, "123456789012345678", 1, "123456789012345700"}, {16, "0.5", 1, "0.5"},
      {16, "0.0005", 1, "0.0005"}, {16, "0.00005", 1, "5.e-5"}, {16, "0.00012", 1, "0.00012"},
      {16, "-2.25", 1, "-2.25"}, {16, "1", 3, "0.3333333333333333"}, {16, "2", 3, "0.6666666666666667"},
      {16, "100", 3, "33.33333333333333"}, {16, "1e20", 1, "1.e20"}, {16, "1.23456e12", 1, "1.23456e12"},
      {16, "-1e-30", 1, "-1.e-30"}, {16, "9.99999999999999999", 1, "10"}, {16, "0.1", 1, "0.1"},
      {16, "e5", 1, "1.e5"}, {16, "-e3", 1, "-1000"}, {1, "2.5", 1, "3"}, {1, "3.5", 1, "4"},
      {1, "1234", 1, "1000"}, {1, "12345", 1, "1.e4"}, {2, "0.125", 1, "0.13"}, {2, "-0.125", 1, "-0.13"},
      {3, "1.0005", 1, "1"}, {20, "1e-67108863", 1, "1.e-67108863"}, {16, "1e67108863", 1, "1.e67108863"},
  };
  for (const Case& c : cases) {
    S().digits = c.digits;
    Mp v;
    ConvertNumber(v, c.text, 0, Bits());
    mpfr_div_ui(v.v, v.v, c.divisor, MPFR_RNDN);
    const std::string got = DecimalText(v.v, c.digits);
    if (got != c.shown)
      failures += std::string(c.text) + " / " + std::to_string(c.divisor) + " at " + std::to_string(c.digits) +
                  " digits: " + got + ", not " + c.shown + "\n";
  }
  S().digits = keep;
  State fresh;
  SeedRandom(fresh, 286464305);
  const uint64_t words[] = {0x8823B540624677C9ull, 0xA57CD36F1635D137ull, 0x692337910B1AE37Dull};
  for (uint64_t want : words) {
    uint64_t word = fresh.lag[fresh.updatePos] += fresh.lag[fresh.lagPos];
    fresh.lagPos = fresh.lagPos == 0 ? 54 : fresh.lagPos - 1;
    fresh.updatePos = fresh.updatePos == 0 ? 54 : fresh.updatePos - 1;
    if (word != want) failures += "the generator's words differ from the documented first three\n";
  }
  return failures;
}

}  // namespace arqfuzz
