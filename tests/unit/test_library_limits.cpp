// SPDX-License-Identifier: LGPL-3.0-or-later
// The limits of the libraries that the size guards are written against: if a
// new NTL, Arb or MPFR moved them, these fail before any guard can let a value
// through to a fatal error.
#include <arb.h>
#include <mpfr.h>

#include <gtest/gtest.h>

#include <NTL/RR.h>
#include <NTL/version.h>

#include "methods/guards.h"
#include "methods/kernels/bridge.h"

namespace {

TEST(LibraryLimits, NtlVersionAndItsExponentBound) {
  // Guards and tests were checked against NTL 11.5.
  EXPECT_GE(NTL_MAJOR_VERSION * 100 + NTL_MINOR_VERSION, 1105) << NTL_VERSION;
  // NTL stops the process once a binary exponent reaches NTL_OVFBND: 2^28 on
  // 32-bit targets, far more on 64-bit ones. The bound every build keeps to
  // is the 32-bit one, and the magnitude limit of the size checks lies below it.
  EXPECT_LE(arq::RRExponentBound, NTL_OVFBND);
  if (NTL_BITS_PER_LONG == 32) {
    EXPECT_EQ(NTL_OVFBND, 1L << 28);
  }
  EXPECT_LT(arq::MagnitudeLimit, arq::RRExponentBound);
}

TEST(LibraryLimits, NtlRaisesAnyPrecisionBelow53Bits) {
  NTL::RRPush keep;
  NTL::RR::SetPrecision(5);
  EXPECT_EQ(NTL::RR::precision(), 53);
  NTL::RR::SetPrecision(150000);
  EXPECT_EQ(NTL::RR::precision(), 150000);
}

TEST(LibraryLimits, KernelLibrariesHoldEveryAdmittedExponent) {
  // MPFR's default exponent range and Arb's (unbounded) hold every value an RR
  // can carry, so no kernel meets a library overflow before RR's own bound.
  EXPECT_GE(-static_cast<double>(mpfr_get_emin()), static_cast<double>(arq::RRExponentBound));
  EXPECT_GE(static_cast<double>(mpfr_get_emax()), static_cast<double>(arq::RRExponentBound));
  EXPECT_EQ(sizeof(mp_limb_t), sizeof(ulong));  // FLINT's word is GMP's limb
}

}  // namespace
