// SPDX-License-Identifier: LGPL-3.0-or-later
// ==========================================================================
// PROCESS-WIDE STATE. Every setting and value the plug-in keeps from one
// call to the next is declared here, in PluginState, and written only where
// its line says. Code names them as PluginState::Name, so that a write to
// shared state never reads like a local. Besides these, NTL's working and
// output precision are process-wide (set by ResetPluginState and
// ApplyPrecisionRequest; raised for the length of one routine with
// NTL::RRPush), the numerical libraries keep caches of their own, and the
// methods keep warm scratch that carries nothing from one call to the next
// (docs/internals.md); caches and scratch are freed through
// numeric/release_registry.h.
// ==========================================================================
#ifndef ARQ_SETTINGS_STATE_H
#define ARQ_SETTINGS_STATE_H

#include <stddef.h>
#include <stdint.h>

#include <NTL/RR.h>

namespace arq {

// The TextBuffer's size: one NUL-terminated text of at most 31999
// characters.
constexpr size_t kTextBufferSize = 32000;

namespace PluginState {

// Settings and values; ResetPluginState gives each its start value.
extern bool AngleInRadians;    // ArqsetRadianMode, ArqsetDegreeMode
extern int32_t UserPrecision;  // ApplyPrecisionRequest: 1 to MaxDigits
extern NTL::RR LastValue;      // the handler shape, when a value method succeeds
extern NTL::RR PiCache;        // ValidPi (methods/pi_cache.h)
extern bool PiCacheValid;      // set by ValidPi, cleared by ApplyPrecisionRequest
extern const char* Keyword;    // the argument text that names LastValue: "last"

// The one text every argument comes in and every result goes out through:
// written by CopyArgument and SetText, and by the writers through the shape.
extern char TextBuffer[kTextBufferSize];

// The random generator: 55 lagged words and the positions of the next
// step's two words (SeedRandom, NextRandomWord).
extern uint64_t RandomLag[55];
extern int RandomLagPos;     // i: the word added in by the next step
extern int RandomUpdatePos;  // j: the word replaced by the next step

// The size limits written as texts ("1e300", ...), each converted at the
// precision beside it (LimitAt, methods/guards.h; 0: not yet converted, as
// after a precision switch, which frees them).
extern NTL::RR LimitValue[2];
extern long LimitPrecision[2];

// Whether the unload hook that frees the libraries' caches is registered
// (REALPluginMain, once per load).
extern bool UnloadHookRegistered;

}  // namespace PluginState

// Gives every setting and value its start value: 16 digits (80 bits),
// radians, LastValue 0, PiCache invalid, TextBuffer "0", keyword "last".
void ResetPluginState();

// Working precision max(53, 5n) bits and output precision n digits for a
// request of n digits: 0 means 16, magnitudes above MaxDigits mean MaxDigits.
// Frees the numerical libraries' caches, which belong to the old precision.
void ApplyPrecisionRequest(int32_t userPrec);

}  // namespace arq

#endif
