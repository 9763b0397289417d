// SPDX-License-Identifier: LGPL-3.0-or-later
#include "numeric/release_registry.h"

#include <stddef.h>

#include <gmp.h>

#include <NTL/RR.h>

namespace arq {

namespace {

// The lists' ends, constant-initialized, so that registrations made by other
// files' static initializers find them ready whatever order the files load
// in. Each list keeps registration order.
const KeptSet* gKeptFirst = nullptr;
const KeptSet** gKeptEnd = &gKeptFirst;
const ReleaseHook* gReleaseFirst = nullptr;
const ReleaseHook** gReleaseEnd = &gReleaseFirst;
const TrimHook* gTrimFirst = nullptr;
const TrimHook** gTrimEnd = &gTrimFirst;

void RunHooks(ReleaseAt when) {
  for (const ReleaseHook* h = gReleaseFirst; h != nullptr; h = h->next)
    if (h->when == when) h->fn();
}

}  // namespace

ReleaseHook::ReleaseHook(ReleaseFn f, ReleaseAt w) : fn(f), when(w), next(nullptr) {
  *gReleaseEnd = this;
  gReleaseEnd = &next;
}

TrimHook::TrimHook(TrimFn f) : fn(f), next(nullptr) {
  *gTrimEnd = this;
  gTrimEnd = &next;
}

void RegisterKeptNumbers(const KeptSet& set) {
  *gKeptEnd = &set;
  gKeptEnd = &set.next;
}

long KeptLimbLimit() {
  return (16 * NTL::RR::precision() + 16384) / static_cast<long>(8 * sizeof(mp_limb_t));
}

void TrimAfterCall() {
  const long limit = KeptLimbLimit();
  for (const KeptSet* k = gKeptFirst; k != nullptr; k = k->next) k->Trim(limit);
  for (const TrimHook* t = gTrimFirst; t != nullptr; t = t->next) t->fn(limit);
}

void ReleaseAtPrecisionSwitch() {
  for (const KeptSet* k = gKeptFirst; k != nullptr; k = k->next) k->Free();
  RunHooks(ReleaseAt::PrecisionSwitch);
}

void ReleaseAtUnload() {
  ReleaseAtPrecisionSwitch();
  RunHooks(ReleaseAt::UnloadOnly);
}

}  // namespace arq
