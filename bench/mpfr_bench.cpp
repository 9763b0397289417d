// SPDX-License-Identifier: LGPL-3.0-or-later
// The plug-in's benchmark cases computed with MPFR, text in and text out:
// mpfr_strtofr for every argument, the function, mpfr_snprintf to the same
// number of significant digits ("%.*Rg"; integers "%.0Rf"), as a user of MPFR
// would write it. The precision is ceil(digits * log2 10) + 8 bits, enough
// for the digits shown, or with --plugin-bits the plug-in's own 5 bits a
// digit (the same work as the plug-in). --text=lean writes with mpfr_get_str
// instead (the digits and the exponent, put together by hand; integers
// through mpfr_get_z and mpz_get_str): MPFR's lean pipeline, the least text
// work MPFR allows.
//
//   mpfr_bench [--plugin-bits] [--text=snprintf|lean] [bench/driver.h's modes and flags]
//   mpfr_bench --powm --number=2^86243-1 [--min-time=S]
//   mpfr_bench --version
//
// --powm times the unit of the prime test's measurement, one modular power:
// GMP's mpz_powm of a random base (fixed seed) to the exponent n - 1 modulo
// n, n in bench::NumberText's form. Calls, each on a new base (timed in
// batches when one is short), repeat until they took --min-time (one call by
// default); prints "seconds-per-call<TAB>calls".
#include <gmp.h>
#include <mpfr.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/cases.h"
#include "bench/driver.h"
#include "bench/method_data.h"

namespace {

enum class Render { Decimal, Integer, Boolean, Text, Nothing };

// Computes r from the arguments; a Boolean method answers its truth value,
// a Text one writes `text`.
using Op = int (*)(mpfr_ptr r, mpfr_t* in, const std::vector<std::string>& args, std::string& text);

struct Peer {
  const char* method;
  Render render;
  Op op;             // null: MPFR has no such work
  const char* none;  // why not
};

using Args = const std::vector<std::string>&;
// bench/peers.def's MPFR column, each form a function of one signature.
#define MPFR_OP(body)                                                                             \
  [](mpfr_ptr r, mpfr_t* in, [[maybe_unused]] Args args, [[maybe_unused]] std::string& text) -> int { \
    (void)r;                                                                                      \
    (void)in;                                                                                     \
    body;                                                                                         \
  },                                                                                              \
      nullptr
#define MPFR1(f) MPFR_OP(f(r, in[0], MPFR_RNDN); return 0)
#define MPFR2(f) MPFR_OP(f(r, in[0], in[1], MPFR_RNDN); return 0)
#define MPFR_INT(f) MPFR_OP(f(r, in[0]); return 0)
#define MPFR_TEST(e) MPFR_OP(return (e))
#define MPFR_CODE(s) MPFR_OP(s; return 0)
#define NONE(why) nullptr, why
#define PEER(m, bench, answer, mpfr, arb, mpmath, bc, oracle) {#m, Render::answer, mpfr},

constexpr Peer kPeers[] = {
#include "bench/peers.def"
};
#undef PEER
#undef NONE
BENCH_COVERS_METHOD_LIST(kPeers);

struct Options {
  bool pluginBits;
  bool lean;
};

// Appends the decimal digits of v (at least one) at p; answers the end.
char* WriteInteger(char* p, long v) {
  char digits[24];
  int n = 0;
  unsigned long u = v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (v < 0) *p++ = '-';
  while (n > 0) *p++ = digits[--n];
  return p;
}

// The variables of one case, made once at its precision and reused by every
// call, as a program using MPFR would.
struct Workspace {
  int digits;
  bool lean;
  std::vector<std::string> args;
  mpfr_t in[2];
  mpfr_t r;
  mpz_t z;
  std::vector<char> out;
  std::vector<char> got;
  std::string text;

  Workspace(const bench::Case& c, int d, Options o) : digits(d), lean(o.lean), out(d + 64), got(d + 8) {
    mpfr_prec_t prec = o.pluginBits ? bench::PluginBits(d) : bench::UserBits(d);
    for (bench::Arg a : c.args) args.push_back(bench::ArgText(a, d));
    mpfr_inits2(prec, in[0], in[1], r, static_cast<mpfr_ptr>(nullptr));
    mpz_init(z);
  }
  ~Workspace() {
    mpfr_clears(in[0], in[1], r, static_cast<mpfr_ptr>(nullptr));
    mpz_clear(z);
  }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;
  void Prepare() {}
  std::string Extra(double) { return ""; }

  // mpfr_get_str's digits and exponent as "0.DIGITSeEXP" (sign first).
  const char* Lean() {
    mpfr_exp_t e = 0;
    mpfr_get_str(got.data(), &e, 10, static_cast<size_t>(digits), r, MPFR_RNDN);
    const char* g = got.data();
    char* p = out.data();
    if (*g == '-') *p++ = *g++;
    if (!mpfr_regular_p(r)) {
      while (*g != '\0') *p++ = *g++;
      *p = '\0';
      return out.data();
    }
    *p++ = '0';
    *p++ = '.';
    while (*g != '\0') *p++ = *g++;
    *p++ = 'e';
    p = WriteInteger(p, static_cast<long>(e));
    *p = '\0';
    return out.data();
  }

  // One call: text in, computation, text out. Returns the text.
  __attribute__((noinline)) const char* Call(const Peer& peer) {
    if (peer.render == Render::Text) {
      peer.op(r, in, args, text);
      return text.c_str();
    }
    for (size_t i = 0; i < args.size(); ++i) mpfr_strtofr(in[i], args[i].c_str(), nullptr, 10, MPFR_RNDN);
    const int truth = peer.op(r, in, args, text);
    if (peer.render == Render::Boolean) return truth ? "True" : "False";
    if (peer.render == Render::Integer) {
      if (!lean) {
        mpfr_snprintf(out.data(), out.size(), "%.0Rf", r);
        return out.data();
      }
      mpfr_get_z(z, r, MPFR_RNDN);
      if (mpz_sizeinbase(z, 10) + 2 > out.size()) out.resize(mpz_sizeinbase(z, 10) + 2);
      return mpz_get_str(out.data(), 10, z);
    }
    if (lean) return Lean();
    mpfr_snprintf(out.data(), out.size(), "%.*Rg", digits, r);
    return out.data();
  }
};

int ModularPowers(const std::string& formula, double minTime) {
  std::string text;
  if (!bench::NumberText(formula, text)) {
    std::fprintf(stderr, "mpfr_bench: --number=%s is not a product of 2^P[-C] or integer terms\n", formula.c_str());
    return 2;
  }
  mpz_t n, e, r;
  mpz_inits(n, e, r, nullptr);
  mpz_set_str(n, text.c_str(), 10);
  mpz_sub_ui(e, n, 1);
  gmp_randstate_t random;
  gmp_randinit_default(random);
  gmp_randseed_ui(random, 20261223);
  // Calls are timed in batches of bases drawn beforehand, so that a modular
  // power of a small number is not dwarfed by reading the clock: a batch
  // holds one call while a call takes over 10 microseconds, else 256.
  constexpr size_t kBatch = 256;
  mpz_t bases[kBatch];
  for (mpz_t& b : bases) mpz_init(b);
  size_t batch = 1;
  double total = 0;
  long calls = 0;
  do {
    for (size_t i = 0; i < batch; ++i) {
      mpz_urandomm(bases[i], random, e);
      mpz_add_ui(bases[i], bases[i], 1);
    }
    auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < batch; ++i) mpz_powm(r, bases[i], e, n);
    double took = bench::SecondsSince(start);
    total += took;
    calls += static_cast<long>(batch);
    if (batch == 1 && took < 1e-5) batch = kBatch;
  } while (total < minTime);
  std::printf("%.9g\t%ld\n", total / calls, calls);
  for (mpz_t& b : bases) mpz_clear(b);
  gmp_randclear(random);
  mpz_clears(n, e, r, nullptr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool pluginBits = bench::TakeSwitch(argc, argv, "plugin-bits");
  bool version = bench::TakeSwitch(argc, argv, "version");
  if (bench::TakeSwitch(argc, argv, "powm"))
    return ModularPowers(bench::TakeFlag(argc, argv, "number", ""),
                         std::atof(bench::TakeFlag(argc, argv, "min-time", "0").c_str()));
  const std::string textWay = bench::TakeFlag(argc, argv, "text", "snprintf");
  bench::DriverOptions o = bench::TakeDriverOptions(argc, argv);
  bench::Selection sel = bench::Select(argc, argv);
  if (!sel.ok || argc > 1 || (textWay != "snprintf" && textWay != "lean")) {
    std::fprintf(stderr, "mpfr_bench: %s\n",
                 !sel.ok ? sel.error.c_str() : argc > 1 ? argv[1] : "--text is snprintf or lean");
    return 2;
  }
  const Options options{pluginBits, textWay == "lean"};
  if (version) {
    std::printf("MPFR %s, GMP %s, %s, text through %s\n", mpfr_get_version(), gmp_version,
                pluginBits ? "5 bits a digit" : "ceil(digits log2 10) + 8 bits",
                options.lean ? "mpfr_get_str" : "mpfr_snprintf");
    return 0;
  }
  auto rowOf = [](const bench::Case* c) -> const Peer* {
    const Peer* p = bench::RowOf(kPeers, c->method.c_str());
    return p != nullptr && p->op != nullptr && !bench::PluginOnly(*c) ? p : nullptr;
  };
  return bench::RunDriver<Workspace>("mpfr_bench", sel, o, options, rowOf);
}
