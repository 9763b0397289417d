// SPDX-License-Identifier: LGPL-3.0-or-later
// The plug-in's benchmark cases computed with Arb at the plug-in's own bits
// (5 bits a digit), text in and text out: every argument read at that
// precision, the Arb function on the balls, the midpoint of the result
// written with the same number of significant digits (integer results in
// full). The text goes through Arb (arb_set_str, arf_get_str).
//
//   arb_bench [bench/driver.h's modes and flags]
//   arb_bench --version
#include <arb.h>
#include <arb_hypgeom.h>
#include <flint/flint.h>
#include <gmp.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/cases.h"
#include "bench/driver.h"
#include "bench/method_data.h"

namespace {

enum class Render { Decimal, Integer, Boolean, Text, Nothing };

// Computes r from the arguments; a Boolean method answers its truth value.
using Op = int (*)(arb_ptr r, arb_t* in, slong prec);

struct Peer {
  const char* method;
  Render render;
  Op op;             // null: Arb has no such work
  const char* none;  // why not
};

// bench/peers.def's Arb column, each form a function of one signature.
#define ARB_OP(body) [](arb_ptr r, arb_t* in, slong prec) -> int { (void)r; (void)in; (void)prec; body; }, nullptr
#define ARB1(f) ARB_OP(f(r, in[0], prec); return 0)
#define ARB2(f) ARB_OP(f(r, in[0], in[1], prec); return 0)
#define ARB_TEST(e) ARB_OP(return (e))
#define ARB_CODE(s) ARB_OP(s; return 0)
#define NONE(why) nullptr, why
#define PEER(m, bench, answer, mpfr, arb, mpmath, bc, oracle) {#m, Render::answer, arb},

constexpr Peer kPeers[] = {
#include "bench/peers.def"
};
#undef PEER
#undef NONE
BENCH_COVERS_METHOD_LIST(kPeers);

// The variables of one case, made once and reused by every call.
struct Workspace {
  int digits;
  slong prec;
  std::vector<std::string> args;
  arb_t in[2];
  arb_t r;
  fmpz_t z;
  std::string text;

  Workspace(const bench::Case& c, int d, int)
      : digits(d), prec(bench::PluginBits(d)) {
    for (bench::Arg a : c.args) args.push_back(bench::ArgText(a, d));
    arb_init(in[0]);
    arb_init(in[1]);
    arb_init(r);
    fmpz_init(z);
  }
  ~Workspace() {
    arb_clear(in[0]);
    arb_clear(in[1]);
    arb_clear(r);
    fmpz_clear(z);
  }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;
  void Prepare() {}
  std::string Extra(double) { return ""; }

  // One call: text in, computation, text out. Returns the text.
  __attribute__((noinline)) const char* Call(const Peer& peer) {
    for (size_t i = 0; i < args.size(); ++i) arb_set_str(in[i], args[i].c_str(), prec);
    const int truth = peer.op(r, in, prec);
    if (peer.render == Render::Boolean) return truth ? "True" : "False";
    if (peer.render == Render::Integer) {
      arf_get_fmpz(z, arb_midref(r), ARF_RND_NEAR);
      char* s = fmpz_get_str(nullptr, 10, z);
      text = s;
      flint_free(s);
      return text.c_str();
    }
    char* s = arf_get_str(arb_midref(r), digits);
    text = s;
    flint_free(s);
    return text.c_str();
  }
};

}  // namespace

int main(int argc, char** argv) {
  bool version = bench::TakeSwitch(argc, argv, "version");
  bench::DriverOptions o = bench::TakeDriverOptions(argc, argv);
  bench::Selection sel = bench::Select(argc, argv);
  if (!sel.ok || argc > 1) {
    std::fprintf(stderr, "arb_bench: %s\n", sel.ok ? argv[1] : sel.error.c_str());
    return 2;
  }
  if (version) {
    std::printf("Arb %s, FLINT %s, GMP %s, 5 bits a digit, text through Arb\n", arb_version, FLINT_VERSION,
                gmp_version);
    return 0;
  }
  auto rowOf = [](const bench::Case* c) -> const Peer* {
    const Peer* p = bench::RowOf(kPeers, c->method.c_str());
    return p != nullptr && p->op != nullptr && !bench::PluginOnly(*c) ? p : nullptr;
  };
  const int status = bench::RunDriver<Workspace>("arb_bench", sel, o, 0, rowOf);
  flint_cleanup();
  return status;
}
