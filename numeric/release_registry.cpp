// SPDX-License-Identifier: LGPL-3.0-or-later
#include "numeric/release_registry.h"

#include <stddef.h>

namespace arq {
namespace {

constexpr size_t kMaxReleases = 32;

struct Entry {
  ReleaseFn fn;
  ReleaseAt when;
};

// Constant-initialized, so registrations made by other files' static
// initializers find it ready whatever order the files load in.
Entry gReleases[kMaxReleases];
size_t gReleaseCount = 0;

void RunAll(ReleaseAt when) {
  for (size_t i = 0; i < gReleaseCount; ++i)
    if (gReleases[i].when == when) gReleases[i].fn();
}

}  // namespace

bool RegisterRelease(ReleaseFn fn, ReleaseAt when) {
  for (size_t i = 0; i < gReleaseCount; ++i)
    if (gReleases[i].fn == fn) return true;
  // The list is fixed at build time; a full list is a build fault, and the
  // extra entry's memory then lives until the process ends.
  if (fn != nullptr && gReleaseCount < kMaxReleases) gReleases[gReleaseCount++] = Entry{fn, when};
  return true;
}

void ReleaseAtPrecisionSwitch() { RunAll(ReleaseAt::PrecisionSwitch); }

void ReleaseAtUnload() {
  RunAll(ReleaseAt::PrecisionSwitch);
  RunAll(ReleaseAt::UnloadOnly);
}

}  // namespace arq
