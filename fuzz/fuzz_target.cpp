// SPDX-License-Identifier: LGPL-3.0-or-later
// libFuzzer entry: every input runs through the shared harness on one host.
// A single call slower than $ARQ_FUZZ_CALL_LIMIT seconds (default 10) is a
// finding; libFuzzer's -timeout bounds a whole input. ARQ_FUZZ_TIER=low runs
// the low-precision tier; ARQ_FUZZ_ORACLE=0 checks the answers' shape only.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "fuzz/harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  arqfuzz::Options options;
  const char* limit = getenv("ARQ_FUZZ_CALL_LIMIT");
  options.callLimit = limit != nullptr && *limit != '\0' ? atof(limit) : 10.0;
  const char* tier = getenv("ARQ_FUZZ_TIER");
  options.low = tier != nullptr && strcmp(tier, "low") == 0;
  const char* oracle = getenv("ARQ_FUZZ_ORACLE");
  options.oracle = oracle == nullptr || strcmp(oracle, "0") != 0;
  arqfuzz::Configure(options);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  arqfuzz::RunInput(data, size);
  return 0;
}
