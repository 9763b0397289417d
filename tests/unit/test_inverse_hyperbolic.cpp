// SPDX-License-Identifier: LGPL-3.0-or-later
// Where the inverse circular and hyperbolic methods fill PiCache: an
// arctangent of an argument of magnitude one or more, asin of ±1, acos of
// zero or a negative argument, and in degree mode every converted result.
// Other angles come whole from the kernels and leave it alone; the
// hyperbolic methods never touch it.
#include <string>

#include <gtest/gtest.h>

#include "fake_host.h"
#include "methods/handlers.h"
#include "methods/pi_cache.h"
#include "settings/state.h"

namespace {

using Method1 = HostString (*)(HostString);

struct Row {
  bool degrees;
  Method1 method;
  const char* name;
  const char* x;
  bool fills;
};

TEST(PiCacheUse, OneArgumentMethodsFillItOnlyWhenTheyNeedPi) {
  const Row rows[] = {
      {false, arq::Arqasin, "asin", "0.5", false},
      {false, arq::Arqasin, "asin", "0", false},
      {false, arq::Arqasin, "asin", "0.8", false},
      {false, arq::Arqasin, "asin", "-1", true},
      {false, arq::Arqasin, "asin", "1e-67108863", false},
      {false, arq::Arqacos, "acos", "0.9", false},
      {false, arq::Arqacos, "acos", "1", false},
      {false, arq::Arqacos, "acos", "0.5", false},
      {false, arq::Arqacos, "acos", "-0.5", true},
      {false, arq::Arqacos, "acos", "0", true},
      {false, arq::Arqacos, "acos", "1e-67108863", true},
      {false, arq::Arqatan, "atan", "0.5", false},
      {false, arq::Arqatan, "atan", "0", false},
      {false, arq::Arqatan, "atan", "1", true},
      {false, arq::Arqatan, "atan", "-3", true},
      {false, arq::Arqatan, "atan", "-1e-67108863", false},
      {true, arq::Arqasin, "asin", "0.5", true},
      {true, arq::Arqatan, "atan", "0", true},
      {true, arq::Arqasin, "asin", "2", false},
      {true, arq::Arqatan, "atan", "1e10000001", false},
      {true, arq::Arqsinh, "sinh", "1", false},
      {true, arq::Arqcosh, "cosh", "1", false},
      {true, arq::Arqtanh, "tanh", "1", false},
      {true, arq::Arqasinh, "asinh", "1e30001", false},
      {true, arq::Arqacosh, "acosh", "2", false},
      {true, arq::Arqatanh, "atanh", "0.5", false},
  };
  for (const Row& row : rows) {
    fakehost::Reset();
    if (row.degrees) arq::ArqsetDegreeMode();
    std::string answer = fakehost::Text(row.method(fakehost::Arg(row.x)));
    EXPECT_EQ(arq::PiCacheValid(), row.fills)
        << (row.degrees ? "degrees " : "radians ") << row.name << "(" << row.x << ") = " << answer;
  }
}

TEST(PiCacheUse, Atan2FillsItOnEveryCallPastTheOriginTest) {
  struct Pair { const char* y; const char* x; bool fills; };
  const Pair pairs[] = {
      {"0", "0", false},  {"abc", "1", false},   {"1", "2", true},  {"0", "2", true},
      {"1e-40000000", "2e40073979", true},  // refused by the magnitude test afterwards
      {"1e10000001", "1", true},             // refused by the ratio limit afterwards
  };
  for (const Pair& p : pairs) {
    fakehost::Reset();
    std::string answer = fakehost::Text(arq::Arqatan2(fakehost::Arg(p.y), fakehost::Arg(p.x)));
    EXPECT_EQ(arq::PiCacheValid(), p.fills) << "atan2(" << p.y << ", " << p.x << ") = " << answer;
  }
}

}  // namespace
