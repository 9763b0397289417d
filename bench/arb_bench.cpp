// SPDX-License-Identifier: LGPL-3.0-or-later
// The plug-in's benchmark cases computed with Arb at the plug-in's own bits
// (5 bits a digit), text in and text out: every argument read at that
// precision, the Arb function on the balls, the midpoint of the result
// written with the same number of significant digits (integer results in
// full). The text goes through Arb (arb_set_str, arf_get_str) or, with
// --text=mpfr, through MPFR (mpfr_strtofr, mpfr_snprintf "%.*Rg"), which
// reads correctly rounded as the plug-in does.
//
//   arb_bench [--text=arb|mpfr] [--methods=...] [--digits=...] [--results-out=FILE] [benchmark flags]
//   arb_bench [--text=...] --first-call --methods=M --digits=D
//   arb_bench [--text=...] --run --methods=M --digits=D [--count=N]
//   arb_bench --version
//
// --first-call: one untimed call of the case at 10 digits, then one timed
// call at D digits, printed as "label<TAB>digits<TAB>seconds".
#include <arb.h>
#include <arb_hypgeom.h>
#include <benchmark/benchmark.h>
#include <flint/flint.h>
#include <gmp.h>
#include <mpfr.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/cases.h"
#include "bench/peer_driver.h"

namespace {

enum class Render { Decimal, Integer };

using Op = void (*)(arb_t r, arb_t* in, slong prec);

struct Peer {
  Render render;
  Op op;
};

#define UNARY(fn) {Render::Decimal, [](arb_t r, arb_t* in, slong prec) { fn(r, in[0], prec); }}
#define BINARY(fn) {Render::Decimal, [](arb_t r, arb_t* in, slong prec) { fn(r, in[0], in[1], prec); }}

const std::map<std::string, Peer>& Peers() {
  static const std::map<std::string, Peer> peers = {
      {"Arqadd", BINARY(arb_add)},
      {"Arqsub", BINARY(arb_sub)},
      {"Arqmul", BINARY(arb_mul)},
      {"Arqdiv", BINARY(arb_div)},
      {"Arqsqrt", UNARY(arb_sqrt)},
      {"Arqsqr", {Render::Decimal, [](arb_t r, arb_t* in, slong prec) { arb_sqr(r, in[0], prec); }}},
      {"Arqrec", UNARY(arb_inv)},
      {"Arqexp", UNARY(arb_exp)},
      {"Arqlog", UNARY(arb_log)},
      {"Arqsin", UNARY(arb_sin)},
      {"Arqcos", UNARY(arb_cos)},
      {"Arqtan", UNARY(arb_tan)},
      {"Arqasin", UNARY(arb_asin)},
      {"Arqacos", UNARY(arb_acos)},
      {"Arqatan", UNARY(arb_atan)},
      // atan2(y, x): the first argument is y, as in the plug-in.
      {"Arqatan2", BINARY(arb_atan2)},
      {"Arqsinh", UNARY(arb_sinh)},
      {"Arqcosh", UNARY(arb_cosh)},
      {"Arqtanh", UNARY(arb_tanh)},
      {"Arqasinh", UNARY(arb_asinh)},
      {"Arqacosh", UNARY(arb_acosh)},
      {"Arqatanh", UNARY(arb_atanh)},
      {"Arqlog10", {Render::Decimal, [](arb_t r, arb_t* in, slong prec) { arb_log_base_ui(r, in[0], 10, prec); }}},
      // 10^x = e^(x ln 10), ln 10 from Arb's cache.
      {"Arqexp10", {Render::Decimal, [](arb_t r, arb_t* in, slong prec) {
                      arb_const_log10(r, prec);
                      arb_mul(r, r, in[0], prec);
                      arb_exp(r, r, prec);
                    }}},
      {"Arqpow", BINARY(arb_pow)},
      {"Arqfact", {Render::Decimal, [](arb_t r, arb_t* in, slong prec) {
                     arb_add_ui(r, in[0], 1, prec);
                     arb_gamma(r, r, prec);
                   }}},
      {"Arqerf", UNARY(arb_hypgeom_erf)},
      {"Arqerfc", UNARY(arb_hypgeom_erfc)},
      {"Arqpi", {Render::Decimal, [](arb_t r, arb_t*, slong prec) { arb_const_pi(r, prec); }}},
      {"Arqparse", {Render::Decimal, [](arb_t r, arb_t* in, slong) { arb_set(r, in[0]); }}},
      {"Arqfloor", {Render::Integer, [](arb_t r, arb_t* in, slong prec) { arb_floor(r, in[0], prec); }}},
      {"Arqceil", {Render::Integer, [](arb_t r, arb_t* in, slong prec) { arb_ceil(r, in[0], prec); }}},
      // Rounded to the nearest integer when the result is written.
      {"Arqround", {Render::Integer, [](arb_t r, arb_t* in, slong) { arb_set(r, in[0]); }}},
      {"Arqmax", BINARY(arb_max)},
      {"Arqmin", BINARY(arb_min)},
      {"Arqmod", {Render::Integer, [](arb_t r, arb_t* in, slong prec) {
                    arb_floor(in[0], in[0], prec);
                    arb_floor(in[1], in[1], prec);
                    fmpz_t a, n;
                    fmpz_init(a);
                    fmpz_init(n);
                    arf_get_fmpz(a, arb_midref(in[0]), ARF_RND_FLOOR);
                    arf_get_fmpz(n, arb_midref(in[1]), ARF_RND_FLOOR);
                    fmpz_fdiv_r(a, a, n);
                    arb_set_fmpz(r, a);
                    fmpz_clear(a);
                    fmpz_clear(n);
                  }}},
      {"Arqabs", {Render::Decimal, [](arb_t r, arb_t* in, slong) { arb_abs(r, in[0]); }}},
  };
  return peers;
}

// The variables of one case, made once and reused by every call.
struct Workspace {
  int digits;
  slong prec;
  bool mpfrText;
  std::vector<std::string> args;
  arb_t in[2];
  arb_t r;
  mpfr_t m;
  fmpz_t z;
  std::vector<char> out;
  std::string text;

  Workspace(const bench::Case& c, int d, bool viaMpfr)
      : digits(d), prec(bench::PluginBits(d)), mpfrText(viaMpfr), out(d + 64) {
    for (bench::Arg a : c.args) args.push_back(bench::ArgText(a, d));
    arb_init(in[0]);
    arb_init(in[1]);
    arb_init(r);
    mpfr_init2(m, prec);
    fmpz_init(z);
  }
  ~Workspace() {
    arb_clear(in[0]);
    arb_clear(in[1]);
    arb_clear(r);
    mpfr_clear(m);
    fmpz_clear(z);
  }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  // One call: text in, computation, text out. Returns the text.
  const char* Call(const Peer& peer) {
    for (size_t i = 0; i < args.size(); ++i) {
      if (mpfrText) {
        mpfr_strtofr(m, args[i].c_str(), nullptr, 10, MPFR_RNDN);
        arf_set_mpfr(arb_midref(in[i]), m);
        mag_zero(arb_radref(in[i]));
      } else {
        arb_set_str(in[i], args[i].c_str(), prec);
      }
    }
    peer.op(r, in, prec);
    if (peer.render == Render::Integer) {
      arf_get_fmpz(z, arb_midref(r), ARF_RND_NEAR);
      char* s = fmpz_get_str(nullptr, 10, z);
      text = s;
      flint_free(s);
      return text.c_str();
    }
    if (mpfrText) {
      arf_get_mpfr(m, arb_midref(r), MPFR_RNDN);
      mpfr_snprintf(out.data(), out.size(), "%.*Rg", digits, m);
      return out.data();
    }
    char* s = arf_get_str(arb_midref(r), digits);
    text = s;
    flint_free(s);
    return text.c_str();
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::string resultsPath = bench::TakeFlag(argc, argv, "results-out", "");
  long count = std::atol(bench::TakeFlag(argc, argv, "count", "1").c_str());
  bool viaMpfr = bench::TakeFlag(argc, argv, "text", "arb") == "mpfr";
  bool run = bench::TakeSwitch(argc, argv, "run");
  bool first = bench::TakeSwitch(argc, argv, "first-call");
  bool version = bench::TakeSwitch(argc, argv, "version");
  bench::Selection sel = bench::Select(argc, argv);
  if (!sel.ok) {
    std::fprintf(stderr, "arb_bench: %s\n", sel.error.c_str());
    return 2;
  }
  if (version) {
    std::printf("Arb %s, FLINT %s, MPFR %s, GMP %s, 5 bits a digit, text through %s\n", arb_version,
                FLINT_VERSION, mpfr_get_version(), gmp_version, viaMpfr ? "MPFR" : "Arb");
    return 0;
  }
  auto peerOf = [](const bench::Case* c) -> const Peer* {
    auto p = Peers().find(c->method);
    return p == Peers().end() ? nullptr : &p->second;
  };
  const bench::PeerMode mode = run     ? bench::PeerMode::kRun
                               : first ? bench::PeerMode::kFirstCall
                                       : bench::PeerMode::kBenchmark;
  const int status = bench::RunPeer<Workspace>(sel, mode, count, viaMpfr, peerOf, resultsPath, argc, argv);
  flint_cleanup();
  return status;
}
