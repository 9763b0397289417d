// SPDX-License-Identifier: LGPL-3.0-or-later
// The plug-in's benchmark cases computed with MPFR, text in and text out:
// mpfr_strtofr for every argument, the function, mpfr_snprintf to the same
// number of significant digits ("%.*Rg"; integers "%.0Rf"). The precision is
// ceil(digits * log2 10) + 8 bits, enough for the digits shown, or with
// --plugin-bits the plug-in's own 5 bits a digit (the same work as the
// plug-in).
//
//   mpfr_bench [--plugin-bits] [--methods=...] [--digits=...] [--results-out=FILE] [benchmark flags]
//   mpfr_bench [--plugin-bits] --first-call --methods=M --digits=D
//   mpfr_bench [--plugin-bits] --run --methods=M --digits=D [--count=N]
//   mpfr_bench --powm --number=2^86243-1 [--min-time=S]
//   mpfr_bench --version
//
// --first-call: one untimed call of the case at 10 digits, then one timed
// call at D digits, printed as "label<TAB>digits<TAB>seconds".
//
// --powm times the unit of the prime test's measurement, one modular power:
// GMP's mpz_powm of a random base (fixed seed) to the exponent n - 1 modulo
// n, n in bench::NumberText's form. Calls, each on a new base (timed in
// batches when one is short), repeat until they took --min-time (one call by
// default); prints "seconds-per-call<TAB>calls".
#include <benchmark/benchmark.h>
#include <gmp.h>
#include <mpfr.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/cases.h"
#include "bench/peer_driver.h"

namespace {

enum class Render { Decimal, Integer, Text };

// Computes r from the arguments; Render::Text methods write `text` instead.
using Op = std::function<void(mpfr_t r, mpfr_t* in, const std::vector<std::string>& args, std::string& text)>;

struct Peer {
  Render render;
  Op op;
};

#define UNARY(fn) {Render::Decimal, [](mpfr_t r, mpfr_t* in, const auto&, auto&) { fn(r, in[0], MPFR_RNDN); }}
#define BINARY(fn) {Render::Decimal, [](mpfr_t r, mpfr_t* in, const auto&, auto&) { fn(r, in[0], in[1], MPFR_RNDN); }}
#define ROUNDING(fn) {Render::Integer, [](mpfr_t r, mpfr_t* in, const auto&, auto&) { fn(r, in[0]); }}

const std::map<std::string, Peer>& Peers() {
  static const std::map<std::string, Peer> peers = {
      {"Arqadd", BINARY(mpfr_add)},
      {"Arqsub", BINARY(mpfr_sub)},
      {"Arqmul", BINARY(mpfr_mul)},
      {"Arqdiv", BINARY(mpfr_div)},
      {"Arqsqrt", UNARY(mpfr_sqrt)},
      {"Arqsqr", UNARY(mpfr_sqr)},
      {"Arqrec", {Render::Decimal, [](mpfr_t r, mpfr_t* in, const auto&, auto&) { mpfr_ui_div(r, 1, in[0], MPFR_RNDN); }}},
      {"Arqexp", UNARY(mpfr_exp)},
      {"Arqlog", UNARY(mpfr_log)},
      {"Arqsin", UNARY(mpfr_sin)},
      {"Arqcos", UNARY(mpfr_cos)},
      {"Arqtan", UNARY(mpfr_tan)},
      {"Arqasin", UNARY(mpfr_asin)},
      {"Arqacos", UNARY(mpfr_acos)},
      {"Arqatan", UNARY(mpfr_atan)},
      {"Arqatan2", BINARY(mpfr_atan2)},
      {"Arqsinh", UNARY(mpfr_sinh)},
      {"Arqcosh", UNARY(mpfr_cosh)},
      {"Arqtanh", UNARY(mpfr_tanh)},
      {"Arqasinh", UNARY(mpfr_asinh)},
      {"Arqacosh", UNARY(mpfr_acosh)},
      {"Arqatanh", UNARY(mpfr_atanh)},
      {"Arqlog10", UNARY(mpfr_log10)},
      {"Arqexp10", UNARY(mpfr_exp10)},
      {"Arqpow", BINARY(mpfr_pow)},
      {"Arqfact", {Render::Decimal, [](mpfr_t r, mpfr_t* in, const auto&, auto&) {
                     mpfr_add_ui(r, in[0], 1, MPFR_RNDN);
                     mpfr_gamma(r, r, MPFR_RNDN);
                   }}},
      {"Arqerf", UNARY(mpfr_erf)},
      {"Arqerfc", UNARY(mpfr_erfc)},
      {"Arqpi", {Render::Decimal, [](mpfr_t r, mpfr_t*, const auto&, auto&) { mpfr_const_pi(r, MPFR_RNDN); }}},
      {"Arqparse", {Render::Decimal, [](mpfr_t r, mpfr_t* in, const auto&, auto&) { mpfr_set(r, in[0], MPFR_RNDN); }}},
      {"Arqfloor", ROUNDING(mpfr_floor)},
      {"Arqceil", ROUNDING(mpfr_ceil)},
      {"Arqround", ROUNDING(mpfr_round)},
      {"Arqmax", BINARY(mpfr_max)},
      {"Arqmin", BINARY(mpfr_min)},
      {"Arqmod", {Render::Integer, [](mpfr_t r, mpfr_t* in, const auto&, auto&) {
                    mpfr_floor(in[0], in[0]);
                    mpfr_floor(in[1], in[1]);
                    mpfr_fmod(r, in[0], in[1], MPFR_RNDN);
                  }}},
      {"Arqabs", UNARY(mpfr_abs)},
      // No primality test in MPFR: GMP's, which MPFR is built on.
      {"ArqisItPrime", {Render::Text, [](mpfr_t, mpfr_t*, const auto& args, auto& text) {
                          mpz_t n;
                          mpz_init_set_str(n, args[0].c_str(), 10);
                          text = mpz_probab_prime_p(n, std::atoi(args[1].c_str())) ? "1" : "0";
                          mpz_clear(n);
                        }}},
  };
  return peers;
}

// The variables of one case, made once at its precision and reused by every
// call, as a program using MPFR would.
struct Workspace {
  int digits;
  std::vector<std::string> args;
  mpfr_t in[2];
  mpfr_t r;
  std::vector<char> out;
  std::string text;

  Workspace(const bench::Case& c, int d, bool pluginBits) : digits(d), out(d + 64) {
    mpfr_prec_t prec = pluginBits ? bench::PluginBits(d) : bench::UserBits(d);
    for (bench::Arg a : c.args) args.push_back(bench::ArgText(a, d));
    mpfr_inits2(prec, in[0], in[1], r, static_cast<mpfr_ptr>(nullptr));
  }
  ~Workspace() { mpfr_clears(in[0], in[1], r, static_cast<mpfr_ptr>(nullptr)); }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  // One call: text in, computation, text out. Returns the text.
  const char* Call(const Peer& peer) {
    if (peer.render == Render::Text) {
      peer.op(r, in, args, text);
      return text.c_str();
    }
    for (size_t i = 0; i < args.size(); ++i) mpfr_strtofr(in[i], args[i].c_str(), nullptr, 10, MPFR_RNDN);
    peer.op(r, in, args, text);
    if (peer.render == Render::Integer)
      mpfr_snprintf(out.data(), out.size(), "%.0Rf", r);
    else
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
  std::string resultsPath = bench::TakeFlag(argc, argv, "results-out", "");
  long count = std::atol(bench::TakeFlag(argc, argv, "count", "1").c_str());
  bool run = bench::TakeSwitch(argc, argv, "run");
  bool first = bench::TakeSwitch(argc, argv, "first-call");
  bool pluginBits = bench::TakeSwitch(argc, argv, "plugin-bits");
  bool version = bench::TakeSwitch(argc, argv, "version");
  if (bench::TakeSwitch(argc, argv, "powm"))
    return ModularPowers(bench::TakeFlag(argc, argv, "number", ""),
                         std::atof(bench::TakeFlag(argc, argv, "min-time", "0").c_str()));
  bench::Selection sel = bench::Select(argc, argv);
  if (!sel.ok) {
    std::fprintf(stderr, "mpfr_bench: %s\n", sel.error.c_str());
    return 2;
  }
  if (version) {
    std::printf("MPFR %s, GMP %s, %s\n", mpfr_get_version(), gmp_version,
                pluginBits ? "5 bits a digit" : "ceil(digits log2 10) + 8 bits");
    return 0;
  }
  auto peerOf = [](const bench::Case* c) -> const Peer* {
    auto p = Peers().find(c->method);
    return p == Peers().end() ? nullptr : &p->second;
  };
  const bench::PeerMode mode = run     ? bench::PeerMode::kRun
                               : first ? bench::PeerMode::kFirstCall
                                       : bench::PeerMode::kBenchmark;
  return bench::RunPeer<Workspace>(sel, mode, count, pluginBits, peerOf, resultsPath, argc, argv);
}
