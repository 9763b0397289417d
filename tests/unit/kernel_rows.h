// SPDX-License-Identifier: LGPL-3.0-or-later
// The elementary kernels of one argument, a row each, in one table
// (test_kernels_elementary.cpp): held there to MPFR's correctly rounded
// function, and by test_kernels_scratch.cpp to the rules of the kept scratch
// sets. A new kernel of one argument needs its row there and nowhere else.
#ifndef ARQ_TESTS_UNIT_KERNEL_ROWS_H
#define ARQ_TESTS_UNIT_KERNEL_ROWS_H

#include <mpfr.h>

#include <vector>

#include <NTL/RR.h>

namespace arqtest {

struct UnaryKernel {
  const char* name;
  bool (*kernel)(NTL::RR&, const NTL::RR&);
  int (*reference)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);  // MPFR's function
  double lo, hi;              // random arguments
  std::vector<double> edges;  // and these
  const char* typical;        // the scratch tests' argument, read at their precision
};

const std::vector<UnaryKernel>& UnaryKernels();

}  // namespace arqtest

#endif
