// SPDX-License-Identifier: LGPL-3.0-or-later
// The allocation counter itself: it sees allocations, and it tells the
// plug-in's from the host's.
#include <gtest/gtest.h>

#include "rbhost/alloc_count.h"
#include "rbhost/host.h"

namespace {

TEST(AllocationCounter, SeesTheHostsStringsApartFromThePlugins) {
  rbhost::Host host(ARQ_PLUGIN_PATH);
  ASSERT_TRUE(rbhost::AllocationCountingActive());
  host.call("Arqadd", {"1.5", "2.25"});
  const rbhost::AllocationCounts before = rbhost::CurrentAllocations();
  rbhost::Value v = host.call("Arqadd", {"1.5", "2.25"});
  const rbhost::AllocationCounts d = rbhost::AllocationsBetween(before, rbhost::CurrentAllocations());
  EXPECT_EQ(v.text, "3.75");
  // The answer is a string REALBuildString makes: the host's, however few the
  // plug-in's own are.
  EXPECT_GE(d.host, 1u);
  EXPECT_GE(d.outside, 1u);  // the host's argument strings
}

}  // namespace
