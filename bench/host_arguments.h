// SPDX-License-Identifier: LGPL-3.0-or-later
// A case's arguments at a precision as the stand-in host passes them: the
// trial count as an Integer, every other argument as its text.
#ifndef ARQ_BENCH_HOST_ARGUMENTS_H
#define ARQ_BENCH_HOST_ARGUMENTS_H

#include <cstdlib>
#include <vector>

#include "bench/cases.h"
#include "rbhost/host.h"

namespace bench {

inline std::vector<rbhost::Value> HostArguments(const Case& c, int digits) {
  std::vector<rbhost::Value> args;
  for (Arg a : c.args) {
    if (a == Arg::Trials)
      args.push_back(rbhost::Value::Integer(std::atoi(ArgText(a, digits).c_str())));
    else
      args.push_back(rbhost::Value::String(ArgText(a, digits)));
  }
  return args;
}

}  // namespace bench

#endif
