// SPDX-License-Identifier: LGPL-3.0-or-later
// The one registry of what the plug-in keeps from call to call beyond
// PluginState: the files' kept numbers (numeric/kept.h), the libraries'
// caches and the kernels' warm scratch. Whoever keeps such memory registers
// it once, with a file-level constant; after every call the handler shape
// trims it, and the precision switch and the unload hook free it, through
// here, so the layers above need not know who keeps what.
//
// Every registration is a node in the registering file's own storage, linked
// into a list: the registry holds any number of them and drops none.
#ifndef ARQ_NUMERIC_RELEASE_REGISTRY_H
#define ARQ_NUMERIC_RELEASE_REGISTRY_H

namespace arq {

using ReleaseFn = void (*)();
using TrimFn = void (*)(long limbLimit);

enum class ReleaseAt {
  PrecisionSwitch,  // sized by the precision: freed at a switch and at unload
  UnloadOnly,       // independent of the precision: freed at unload alone
};

// A function that frees what a file keeps, run at `when`:
//   const ReleaseHook kLn10Release{ReleaseLn10, ReleaseAt::PrecisionSwitch};
struct ReleaseHook {
  ReleaseHook(ReleaseFn fn, ReleaseAt when);
  const ReleaseFn fn;
  const ReleaseAt when;
  mutable const ReleaseHook* next;  // the registry's list
};

// A function run after every call with the trim limit (KeptLimbLimit), for
// kept memory that is not a plain number (the kernels' balls).
struct TrimHook {
  explicit TrimHook(TrimFn fn);
  const TrimFn fn;
  mutable const TrimHook* next;  // the registry's list
};

// A set of kept numbers (numeric/kept.h's KeptNumbers), trimmed and freed
// through the registry.
class KeptSet {
 public:
  virtual void Trim(long limbLimit) const = 0;
  virtual void Free() const = 0;
  mutable const KeptSet* next = nullptr;  // the registry's list

 protected:
  ~KeptSet() = default;
};
void RegisterKeptNumbers(const KeptSet& set);

// The trim limit in limbs at the working precision: 16 times its bits and
// 16384 bits more.
long KeptLimbLimit();

// After a call: every kept number, and every TrimHook's memory, wider than
// the trim limit is freed. The limit is read once.
void TrimAfterCall();

// Frees every kept number and runs every PrecisionSwitch hook, in
// registration order.
void ReleaseAtPrecisionSwitch();

// The same, then every UnloadOnly hook (a cache sized by the precision may
// live in memory that an UnloadOnly hook frees).
void ReleaseAtUnload();

}  // namespace arq

#endif
