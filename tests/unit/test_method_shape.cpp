// SPDX-License-Identifier: LGPL-3.0-or-later
// The handler shape's reading of arguments through the host: the argument's
// text copied into the TextBuffer, and "last" taken as LastValue itself, with
// all its bits.
#include <string>

#include <NTL/RR.h>
#include <gtest/gtest.h>

#include "fake_host.h"
#include "host/host_link.h"
#include "methods/handlers.h"
#include "settings/state.h"

namespace {

using fakehost::Arg;

TEST(MethodShape, LastEntersWithAllItsBits) {
  fakehost::Reset();
  NTL::RR wide;  // 1 + 2^-200: 1 once rounded to the 80 bits of 16 digits
  {
    NTL::RRPush keep;
    NTL::RR::SetPrecision(300);
    NTL::add(wide, NTL::to_RR(1), NTL::power2_RR(-200));
  }
  arq::PluginState::LastValue = wide;
  EXPECT_TRUE(arq::Arqgt(Arg("last"), Arg("1")));
  EXPECT_FALSE(arq::Arqeq(Arg("1"), Arg("last")));
  EXPECT_FALSE(arq::Arqgt(Arg("last "), Arg("1")));  // not the keyword: refused
  fakehost::Reset();
}

TEST(MethodShape, TheTextBufferHoldsTheArgumentRead) {
  fakehost::Reset();
  const std::string text = " \t\n-1234.5678e-9trailing";
  EXPECT_TRUE(arq::Arqnz(Arg(text)));  // a decision writes no result text
  EXPECT_EQ(std::string(arq::TextBuffer), text);
  fakehost::Reset();
}

}  // namespace
