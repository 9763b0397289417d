// SPDX-License-Identifier: LGPL-3.0-or-later
// The plug-in's benchmark cases computed with Arb at the plug-in's own bits
// (5 bits a digit), text in and text out: every argument read at that
// precision, the Arb function on the balls, the midpoint of the result
// written with the same number of significant digits (integer results in
// full). The text goes through Arb (arb_set_str, arf_get_str) or, with
// --text=mpfr, through MPFR (mpfr_strtofr, mpfr_snprintf "%.*Rg"), which
// reads correctly rounded as the plug-in does.
//
//   arb_bench [--text=arb|mpfr] [bench/driver.h's modes and flags]
//   arb_bench --version
#include <arb.h>
#include <arb_hypgeom.h>
#include <flint/flint.h>
#include <gmp.h>
#include <mpfr.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/cases.h"
#include "bench/driver.h"
#include "bench/method_data.h"

namespace {

enum class Render { Decimal, Integer, Boolean };

// Computes r from the arguments; a Boolean method answers its truth value.
using Op = int (*)(arb_ptr r, arb_t* in, slong prec);

struct Peer {
  const char* method;
  Render render;
  Op op;             // null: Arb has no such work
  const char* none;  // why not
};

#define PEER(m, render, body) {#m, Render::render, [](arb_ptr r, arb_t* in, slong prec) -> int { body; }, nullptr}
#define NO_PEER(m, why) {#m, Render::Decimal, nullptr, why}
#define UNARY(m, fn) PEER(m, Decimal, fn(r, in[0], prec); return 0)
#define BINARY(m, fn) PEER(m, Decimal, fn(r, in[0], in[1], prec); return 0)
#define COMPARE(m, expr) PEER(m, Boolean, (void)r; (void)prec; return expr)

constexpr const char* kSetting = "a setting of the plug-in";

constexpr Peer kPeers[] = {
    BINARY(Arqadd, arb_add),
    BINARY(Arqsub, arb_sub),
    BINARY(Arqmul, arb_mul),
    BINARY(Arqdiv, arb_div),
    UNARY(Arqsqrt, arb_sqrt),
    UNARY(Arqsqr, arb_sqr),
    UNARY(Arqrec, arb_inv),
    UNARY(Arqexp, arb_exp),
    UNARY(Arqlog, arb_log),
    UNARY(Arqsin, arb_sin),
    UNARY(Arqcos, arb_cos),
    UNARY(Arqtan, arb_tan),
    UNARY(Arqasin, arb_asin),
    UNARY(Arqacos, arb_acos),
    UNARY(Arqatan, arb_atan),
    // atan2(y, x): the first argument is y, as in the plug-in.
    BINARY(Arqatan2, arb_atan2),
    NO_PEER(ArqsetRadianMode, kSetting),
    NO_PEER(ArqsetDegreeMode, kSetting),
    NO_PEER(ArqsetPrecision, kSetting),
    NO_PEER(ArqgetPrecision, kSetting),
    NO_PEER(ArqisItRadianMode, kSetting),
    UNARY(Arqsinh, arb_sinh),
    UNARY(Arqcosh, arb_cosh),
    UNARY(Arqtanh, arb_tanh),
    UNARY(Arqasinh, arb_asinh),
    UNARY(Arqacosh, arb_acosh),
    UNARY(Arqatanh, arb_atanh),
    PEER(Arqlog10, Decimal, arb_log_base_ui(r, in[0], 10, prec); return 0),
    // 10^x = e^(x ln 10), ln 10 from Arb's cache.
    PEER(Arqexp10, Decimal, arb_const_log10(r, prec); arb_mul(r, r, in[0], prec); arb_exp(r, r, prec); return 0),
    BINARY(Arqpow, arb_pow),
    PEER(Arqfact, Decimal, arb_add_ui(r, in[0], 1, prec); arb_gamma(r, r, prec); return 0),
    UNARY(Arqerf, arb_hypgeom_erf),
    UNARY(Arqerfc, arb_hypgeom_erfc),
    PEER(Arqpi, Decimal, (void)in; arb_const_pi(r, prec); return 0),
    PEER(Arqparse, Decimal, (void)prec; arb_set(r, in[0]); return 0),
    PEER(Arqfloor, Integer, arb_floor(r, in[0], prec); return 0),
    PEER(Arqceil, Integer, arb_ceil(r, in[0], prec); return 0),
    // Rounded to the nearest integer when the result is written.
    PEER(Arqround, Integer, (void)prec; arb_set(r, in[0]); return 0),
    COMPARE(Arqnz, arb_is_nonzero(in[0])),
    COMPARE(Arqeq, arb_eq(in[0], in[1])),
    COMPARE(Arqgt, arb_gt(in[0], in[1])),
    COMPARE(Arqlt, arb_lt(in[0], in[1])),
    COMPARE(ArqgtEq, arb_ge(in[0], in[1])),
    COMPARE(ArqltEq, arb_le(in[0], in[1])),
    BINARY(Arqmax, arb_max),
    BINARY(Arqmin, arb_min),
    PEER(Arqmod, Integer, arb_floor(in[0], in[0], prec); arb_floor(in[1], in[1], prec); fmpz_t a; fmpz_t n;
         fmpz_init(a); fmpz_init(n); arf_get_fmpz(a, arb_midref(in[0]), ARF_RND_FLOOR);
         arf_get_fmpz(n, arb_midref(in[1]), ARF_RND_FLOOR); fmpz_fdiv_r(a, a, n); arb_set_fmpz(r, a);
         fmpz_clear(a); fmpz_clear(n); return 0),
    PEER(Arqabs, Decimal, (void)prec; arb_abs(r, in[0]); return 0),
    NO_PEER(Arqreseed, kSetting),
    NO_PEER(Arqrnd, "the plug-in's own generator"),
    NO_PEER(ArqisItPrime, "Arb has no primality test (MPFR's row uses GMP's)"),
};
BENCH_COVERS_METHOD_LIST(kPeers);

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
  void Prepare() {}
  std::string Extra(double) { return ""; }

  // One call: text in, computation, text out. Returns the text.
  __attribute__((noinline)) const char* Call(const Peer& peer) {
    for (size_t i = 0; i < args.size(); ++i) {
      if (mpfrText) {
        mpfr_strtofr(m, args[i].c_str(), nullptr, 10, MPFR_RNDN);
        arf_set_mpfr(arb_midref(in[i]), m);
        mag_zero(arb_radref(in[i]));
      } else {
        arb_set_str(in[i], args[i].c_str(), prec);
      }
    }
    const int truth = peer.op(r, in, prec);
    if (peer.render == Render::Boolean) return truth ? "True" : "False";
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
  bool viaMpfr = bench::TakeFlag(argc, argv, "text", "arb") == "mpfr";
  bool version = bench::TakeSwitch(argc, argv, "version");
  bench::DriverOptions o = bench::TakeDriverOptions(argc, argv);
  bench::Selection sel = bench::Select(argc, argv);
  if (!sel.ok || argc > 1) {
    std::fprintf(stderr, "arb_bench: %s\n", sel.ok ? argv[1] : sel.error.c_str());
    return 2;
  }
  if (version) {
    std::printf("Arb %s, FLINT %s, MPFR %s, GMP %s, 5 bits a digit, text through %s\n", arb_version,
                FLINT_VERSION, mpfr_get_version(), gmp_version, viaMpfr ? "MPFR" : "Arb");
    return 0;
  }
  auto rowOf = [](const bench::Case* c) -> const Peer* {
    const Peer* p = bench::RowOf(kPeers, c->method.c_str());
    return p != nullptr && p->op != nullptr && !bench::PluginOnly(*c) ? p : nullptr;
  };
  const int status = bench::RunDriver<Workspace>("arb_bench", sel, o, viaMpfr, rowOf);
  flint_cleanup();
  return status;
}
