// SPDX-License-Identifier: LGPL-3.0-or-later
#include "bench/cases.h"

#include "bench/method_data.h"

#include <gmp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>

namespace bench {

namespace {

using A = Arg;
// bench/peers.def's bench column: a method's arguments, or why it has no
// case (the group is the Python tools').
#define BENCH0(group) 0, {A::U, A::U}, nullptr
// The count tells how many of the two slots are real. BENCH1 pads the second with A::U, which
// Cases() leaves out when it copies `count` arguments; NO_BENCH's -1 keeps the method out of the
// cases altogether.
#define BENCH1(group, a) 1, {A::a, A::U}, nullptr
#define BENCH2(group, a, b) 2, {A::a, A::b}, nullptr
#define NO_BENCH(group, why) -1, {A::U, A::U}, why
// `bench` expands to the count, the two slots and the reason, which complete the row after the
// name. The other columns are dropped unexpanded, so their macros need no definition here.
#define PEER(m, bench, answer, mpfr, arb, mpmath, bc, oracle) {#m, bench},

constexpr MethodCase kMethodCases[] = {
#include "bench/peers.def"
};
BENCH_COVERS_METHOD_LIST(kMethodCases);

#undef PEER
#undef NO_BENCH
#undef BENCH0
#undef BENCH1
#undef BENCH2

}  // namespace

const MethodCase* MethodCaseOf(const char* method) { return RowOf(kMethodCases, method); }

// "last" is not a number a peer could read, so arb_bench's rowOf turns such cases away by this
// test.
bool PluginOnly(const Case& c) {
  for (Arg a : c.args)
    if (a == Arg::Last) return true;
  return false;
}

bool ByLabelOnly(const Case& c) {
  for (Arg a : c.args)
    if (a == Arg::Last || a == Arg::Third || a == Arg::Half || a == Arg::Integer) return true;
  return false;
}

// Built on the first call and constant afterwards: Selection and FindCase hand out pointers into
// this vector, so it must not grow or be reordered later.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = [] {
    // label suffix, method, arguments
    const std::vector<std::tuple<std::string, std::string, std::vector<Arg>>> second = {
        {"1.5", "Arqerf", {A::Erf15}},       {"10", "Arqerf", {A::Ten}},
        {"1.5", "Arqerfc", {A::Erf15}},      {"10", "Arqerfc", {A::Ten}},
        {"1234.5", "Arqfact", {A::Fact1234}}, {"-7.5", "Arqfact", {A::NegFact}},
        {"0.9999999", "Arqatan", {A::NearOne}}, {"0.9999999", "Arqasin", {A::NearOne}},
        {"1e100", "Arqlog", {A::Big}},       {"1e10", "Arqsin", {A::Huge}},
        {"1.0000001^1e6", "Arqpow", {A::PowBase, A::PowExp}},
        // The factorial's kinds of argument, as short texts (the long calls).
        {"0.3", "Arqfact", {A::Third}}, {"2.5", "Arqfact", {A::Half}}, {"12345", "Arqfact", {A::Integer}},
        // The plug-in alone: reading "last" (against Arqadd with two texts).
        {"last", "Arqadd", {A::Last, A::W}}, {"last:last", "Arqadd", {A::Last, A::Last}},
    };
    std::vector<Case> all;
    // A count of 0 still makes a case, one with no arguments.
    for (const MethodCase& m : kMethodCases)
      if (m.count >= 0) all.push_back({m.method, m.method, std::vector<Arg>(m.args, m.args + m.count)});
    for (const auto& s : second) {
      // A misspelt method in the list above stops the program on the first use of Cases(),
      // whatever was selected.
      if (MethodCaseOf(std::get<1>(s).c_str()) == nullptr) std::abort();  // a case of no method
      all.push_back({std::get<1>(s) + "@" + std::get<0>(s), std::get<1>(s), std::get<2>(s)});
    }
    return all;
  }();
  return cases;
}

const Case* FindCase(const std::string& label) {
  for (const Case& c : Cases())
    if (c.label == label) return &c;
  return nullptr;
}

namespace {

// `lead` followed by digits of `cycle` repeated, `digits` significant digits
// in all, with the point after `intDigits` of them (0: "0." first).
std::string Pattern(const char* lead, const char* cycle, int intDigits, int digits) {
  // Pattern("15", "1234567890", 1, 4) appends "1" and "2" to the lead, giving "1512", then
  // "1.512".
  std::string mantissa = lead;
  for (size_t i = 0; mantissa.size() < static_cast<size_t>(digits); ++i)
    mantissa += cycle[i % std::strlen(cycle)];
  // The integer part stays whole even when fewer digits are asked for, so the magnitude holds: a
  // lead of ten digits with intDigits 10 gives "1234567890." at 3 digits. The lead must have at
  // least intDigits digits, or resize would pad with null characters.
  mantissa.resize(std::max(digits, intDigits));
  if (intDigits == 0) return "0." + mantissa;
  return mantissa.substr(0, intDigits) + "." + mantissa.substr(intDigits);
}

// The exponents p of every Mersenne prime 2^p - 1 of at most 30000 digits.
const int kMersenne[] = {2,    3,    5,    7,    13,   17,    19,    31,    61,    89,
                         107,  127,  521,  607,  1279, 2203,  2281,  3217,  4253,  4423,
                         9689, 9941, 11213, 19937, 21701, 23209, 44497, 86243};

// 2^p + offset.
void PowerOfTwo(mpz_t z, unsigned long p, long offset) {
  // GMP's _ui calls take unsigned operands, hence the split by sign.
  mpz_ui_pow_ui(z, 2, p);
  if (offset < 0)
    mpz_sub_ui(z, z, static_cast<unsigned long>(-offset));
  else
    mpz_add_ui(z, z, static_cast<unsigned long>(offset));
}

std::string DecimalText(const mpz_t z) {
  // mpz_sizeinbase counts neither the sign nor the terminating null, hence the 2. It may also be
  // one too high in base 10; the string built from the pointer ends at the null, so spare bytes
  // drop out.
  std::vector<char> buf(mpz_sizeinbase(z, 10) + 2);
  mpz_get_str(buf.data(), 10, z);
  return buf.data();
}

}  // namespace

// 2^p - 1 has as many digits as 2^p, since no power of two from 2 up is a power of ten. For p = 7:
// floor(2.107) + 1 = 3, the length of 127.
int MersenneDigits(int p) { return static_cast<int>(std::floor(p * std::log10(2.0))) + 1; }

int MersenneExponent(int digits) {
  int best = kMersenne[0];
  // The table ascends, so the last match is the largest: 16 digits give 31, as 2^61 - 1 already
  // has 19.
  for (int p : kMersenne)
    if (MersenneDigits(p) <= digits) best = p;
  return best;
}

// Multiplies the terms between the '*' signs; an offset belongs to its own power, so "2^5-1*3" is
// 31 * 3 = 93. `text` is written only on success, and a bad term just ends the loop so that both
// numbers are still cleared.
bool NumberText(const std::string& formula, std::string& text) {
  mpz_t product, factor;
  mpz_init_set_ui(product, 1);
  mpz_init(factor);
  bool ok = !formula.empty();
  size_t start = 0;
  // `<=` lets a trailing '*' yield one more, empty term, which is refused. After the last term
  // start is size + 1.
  while (ok && start <= formula.size()) {
    size_t end = formula.find('*', start);
    if (end == std::string::npos) end = formula.size();
    const std::string term = formula.substr(start, end - start);
    start = end + 1;
    char* rest = nullptr;
    if (term.compare(0, 2, "2^") == 0) {
      unsigned long p = std::strtoul(term.c_str() + 2, &rest, 10);
      long offset = 0;
      // strtol reads the sign with the number: "2^89-1" gives p = 89 and offset = -1. A sign
      // without digits leaves `rest` on it, and the end test below fails.
      if (*rest == '-' || *rest == '+') offset = std::strtol(rest, &rest, 10);
      ok = rest != term.c_str() + 2 && *rest == '\0' && p > 0 && p < 200000;
      if (ok) PowerOfTwo(factor, p, offset);
    } else {
      // The digits are checked first because mpz_set_str by itself also accepts a minus sign and
      // white space.
      ok = !term.empty() && term.find_first_not_of("0123456789") == std::string::npos &&
           mpz_set_str(factor, term.c_str(), 10) == 0;
    }
    if (ok) mpz_mul(product, product, factor);
  }
  if (ok) text = DecimalText(product);
  mpz_clear(product);
  mpz_clear(factor);
  return ok;
}

// `digits` sets the length of the Pattern texts; the short fixed ones ignore it, and Prime takes
// it as an upper limit.
std::string ArgText(Arg arg, int digits) {
  switch (arg) {
    case Arg::U: return Pattern("7", "1234567890", 0, digits);
    case Arg::V: return Pattern("1", "2345678901", 1, digits);
    case Arg::W: return Pattern("2", "9876543210", 1, digits);
    case Arg::NegV: return "-" + Pattern("1", "2345678901", 1, digits);
    case Arg::A: return Pattern("1234567890", "1234567890", 10, digits);
    case Arg::N: return Pattern("97", "53197", 2, digits);
    case Arg::Trials: return "10";
    case Arg::Last: return "last";
    case Arg::Third: return "0.3";
    case Arg::Half: return "2.5";
    case Arg::Integer: return "12345";
    case Arg::Erf15: return Pattern("15", "1234567890", 1, digits);
    case Arg::Ten: return Pattern("10", "1234567890", 2, digits);
    case Arg::Fact1234: return Pattern("12345", "1234567890", 4, digits);
    case Arg::NegFact: return "-" + Pattern("75", "1234567890", 1, digits);
    case Arg::NearOne: return Pattern("9999999", "1234567890", 0, digits);
    case Arg::Big: return Pattern("1", "2345678901", 1, digits) + "e100";
    case Arg::Huge: return Pattern("10000000000", "1234567890", 11, digits);
    case Arg::PowBase: return Pattern("10000001", "1234567890", 1, digits);
    case Arg::PowExp: return Pattern("1000000", "1234567890", 7, digits);
    case Arg::Prime: {
      // Keyed by exponent, so precisions that share a prime share its text. The map is filled
      // without a lock, so calls belong on one thread.
      static std::map<int, std::string> made;
      int p = MersenneExponent(digits);
      std::string& text = made[p];
      if (text.empty()) {
        mpz_t z;
        mpz_init(z);
        PowerOfTwo(z, p, -1);
        text = DecimalText(z);
        mpz_clear(z);
      }
      return text;
    }
  }
  return "";
}

long PluginBits(int digits) { return 5L * digits; }

// The bits the digits themselves need, rounded up, plus 8: 16 digits give 54 + 8 = 62, against
// PluginBits' 80.
long UserBits(int digits) { return static_cast<long>(std::ceil(digits * std::log2(10.0))) + 8; }

const std::vector<int>& DefaultDigits() {
  static const std::vector<int> digits = {16, 100, 1000, 10000, 30000};
  return digits;
}

std::vector<std::string> ParseNameList(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    // Empty items are skipped, so "a,,b" gives two names and an empty text none.
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::vector<int> ParseIntList(const std::string& text) {
  std::vector<int> out;
  // atoi turns a word into 0, which Select() then refuses as out of range.
  for (const std::string& item : ParseNameList(text)) out.push_back(std::atoi(item.c_str()));
  return out;
}

// Removes each match from argv and closes the gap, so what remains after all the Take calls is
// what the caller did not recognise. The last of several matches wins, and "--name=" gives an
// empty value, not the fallback.
std::string TakeFlag(int& argc, char** argv, const std::string& name, const std::string& fallback) {
  const std::string prefix = "--" + name + "=";
  std::string value = fallback;
  int out = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0)
      value = argv[i] + prefix.size();
    else
      argv[out++] = argv[i];
  }
  argc = out;
  // argv stays null-terminated at its new, perhaps shorter, length.
  argv[argc] = nullptr;
  return value;
}

// Only the whole word matches: "--run=1" stays in argv.
bool TakeSwitch(int& argc, char** argv, const std::string& name) {
  const std::string flag = "--" + name;
  bool found = false;
  int out = 1;
  for (int i = 1; i < argc; ++i) {
    if (flag == argv[i])
      found = true;
    else
      argv[out++] = argv[i];
  }
  argc = out;
  argv[argc] = nullptr;
  return found;
}

// On failure `ok` is false and `error` says why, but `cases` may be partly filled, so callers test
// `ok` first.
Selection Select(int& argc, char** argv) {
  Selection s;
  std::string methods = TakeFlag(argc, argv, "methods", "");
  std::string labels = TakeFlag(argc, argv, "cases", "");
  std::string digits = TakeFlag(argc, argv, "digits", "");
  if (methods.empty() && labels.empty()) {
    for (const Case& c : Cases())
      if (!ByLabelOnly(c)) s.cases.push_back(&c);
  }
  for (const std::string& name : ParseNameList(methods)) {
    size_t before = s.cases.size();
    for (const Case& c : Cases())
      if (c.label == name || (c.method == name && !ByLabelOnly(c))) s.cases.push_back(&c);
    // A listed method that has no case counts as unknown too.
    if (s.cases.size() == before) {
      s.ok = false;
      s.error = "unknown method " + name;
      return s;
    }
  }
  for (const std::string& label : ParseNameList(labels)) {
    const Case* c = FindCase(label);
    if (c == nullptr) {
      s.ok = false;
      s.error = "unknown case " + label;
      return s;
    }
    // Nothing removes duplicates: a case named in both lists is selected twice.
    s.cases.push_back(c);
  }
  s.digits = digits.empty() ? DefaultDigits() : ParseIntList(digits);
  for (int d : s.digits) {
    if (d < 1 || d > 30000) {
      s.ok = false;
      s.error = "digits must be 1 to 30000";
    }
  }
  return s;
}

// One tab-separated line per case and precision, with the arguments written out in full.
void ListCases(const Selection& selection) {
  for (const Case* c : selection.cases) {
    for (int d : selection.digits) {
      std::printf("%s\t%s\t%d", c->label.c_str(), c->method.c_str(), d);
      for (Arg a : c->args) std::printf("\t%s", ArgText(a, d).c_str());
      std::printf("\n");
    }
  }
}

}  // namespace bench
