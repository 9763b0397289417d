// SPDX-License-Identifier: LGPL-3.0-or-later
// One list of everything the plug-in keeps from call to call beyond
// PluginState: the libraries' caches and the kernels' warm scratch. Whoever
// keeps such memory registers the function that frees it, once; the
// precision switch and the unload hook free it all through here, so the
// settings and host floors need not know who keeps what.
#ifndef ARQ_NUMERIC_RELEASE_REGISTRY_H
#define ARQ_NUMERIC_RELEASE_REGISTRY_H

namespace arq {

using ReleaseFn = void (*)();

enum class ReleaseAt {
  PrecisionSwitch,  // sized by the precision: freed at a switch and at unload
  UnloadOnly,       // independent of the precision: freed at unload alone
};

// Adds fn to the list (at most kMaxReleases entries; registering the same
// function twice keeps one). Answers true, so that a file can register at
// load time with `static const bool kKept = RegisterRelease(...)`. The list
// is a plain zero-initialized array, filled before any call can reach it.
bool RegisterRelease(ReleaseFn fn, ReleaseAt when);

// Runs every PrecisionSwitch function, in registration order.
void ReleaseAtPrecisionSwitch();

// Runs every function, the PrecisionSwitch ones first (a cache sized by the
// precision may live in memory that an UnloadOnly function frees).
void ReleaseAtUnload();

}  // namespace arq

#endif
