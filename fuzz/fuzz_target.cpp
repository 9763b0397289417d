// SPDX-License-Identifier: LGPL-3.0-or-later
// libFuzzer entry: every input runs through the shared harness on one host.
// A single call slower than $ARQ_FUZZ_CALL_LIMIT seconds (default 10) is a
// finding; libFuzzer's -timeout bounds a whole input. ARQ_FUZZ_TIER=low runs
// the low-precision tier; ARQ_FUZZ_ORACLE=0 checks the answers' shape only.
// The process says at its start whether the oracle is on, and at its end how
// many answers it checked; with $ARQ_FUZZ_COUNTS set it also appends that
// count to the file named, as one line "JOB inputs=N calls=N oracle=on|off
// answers=N last=N" (JOB: $ARQ_FUZZ_JOB, or "-"), so that scripts/fuzz can
// sum the processes of a run.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "fuzz/harness.h"

namespace {
bool OracleOn = true;  // for the count line at exit
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  arqfuzz::Options options;
  const char* limit = getenv("ARQ_FUZZ_CALL_LIMIT");
  options.callLimit = limit != nullptr && *limit != '\0' ? atof(limit) : 10.0;
  const char* tier = getenv("ARQ_FUZZ_TIER");
  options.low = tier != nullptr && strcmp(tier, "low") == 0;
  const char* oracle = getenv("ARQ_FUZZ_ORACLE");
  options.oracle = oracle == nullptr || strcmp(oracle, "0") != 0;
  arqfuzz::Configure(options);
  OracleOn = options.oracle;
  fprintf(stderr, "arq fuzz: %s tier, the value oracle is %s\n", options.low ? "low" : "wide",
          options.oracle ? "on" : "off");
  // libFuzzer ends a run that reached its time or run limit with exit().
  atexit([] {
    const arqfuzz::RunCounts& n = arqfuzz::Counts();
    if (n.inputs == 0) return;  // the parent of -fork's workers runs no input
    fprintf(stderr, "%s\n", arqfuzz::CountsLine().c_str());
    const char* path = getenv("ARQ_FUZZ_COUNTS");
    if (path == nullptr || *path == '\0') return;
    if (FILE* f = fopen(path, "a")) {
      const char* job = getenv("ARQ_FUZZ_JOB");
      fprintf(f, "%s inputs=%llu calls=%llu oracle=%s answers=%llu last=%llu\n",
              job != nullptr && *job != '\0' ? job : "-", static_cast<unsigned long long>(n.inputs),
              static_cast<unsigned long long>(n.calls), OracleOn ? "on" : "off",
              static_cast<unsigned long long>(n.answersChecked), static_cast<unsigned long long>(n.lastChecked));
      fclose(f);
    }
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  arqfuzz::RunInput(data, size);
  return 0;
}
