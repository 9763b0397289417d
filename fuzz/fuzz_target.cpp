// SPDX-License-Identifier: LGPL-3.0-or-later
// libFuzzer entry: every input runs through the shared harness on one host.
// A single call slower than $ARQ_FUZZ_CALL_LIMIT seconds (default 10) is a
// finding; libFuzzer's -timeout bounds a whole input.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "fuzz/harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  arqfuzz::Options options;
  const char* limit = getenv("ARQ_FUZZ_CALL_LIMIT");
  options.callLimit = limit != nullptr && *limit != '\0' ? atof(limit) : 10.0;
  arqfuzz::Configure(options);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  arqfuzz::RunInput(data, size);
  return 0;
}
