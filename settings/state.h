// SPDX-License-Identifier: LGPL-3.0-or-later
// ==========================================================================
// PROCESS-WIDE STATE: what the user sees from one call to the next (the
// precision, the angle mode, the value "last" names and the generator's
// state), in PluginState, each written only where its line says. Code names
// them as PluginState::Name, so that a write to shared state never reads
// like a local. Besides these, NTL's working and output precision are
// process-wide (set by ResetPluginState and ApplyPrecisionRequest; raised for
// the length of one routine with NTL::RRPush), the host link keeps the
// TextBuffer and the resolver (host/host_link.h), and every cache and kept
// scratch lives in the file that owns it, registered with
// numeric/release_registry.h, which frees it at a precision switch and at
// unload (docs/internals.md).
// ==========================================================================
#ifndef ARQ_SETTINGS_STATE_H
#define ARQ_SETTINGS_STATE_H

#include <stdint.h>

#include <NTL/RR.h>

namespace arq {

// The argument text that names PluginState::LastValue.
constexpr char Keyword[] = "last";

namespace PluginState {

// Settings and values; ResetPluginState gives each its start value.
extern bool AngleInRadians;    // ArqsetRadianMode, ArqsetDegreeMode
extern int32_t UserPrecision;  // ApplyPrecisionRequest: 1 to MaxDigits
extern NTL::RR LastValue;      // the handler shape, when a value method succeeds

// The random generator: 55 lagged words and the positions of the next
// step's two words (SeedRandom, NextRandomWord).
extern uint64_t RandomLag[55];
extern int RandomLagPos;     // i: the word added in by the next step
extern int RandomUpdatePos;  // j: the word replaced by the next step

}  // namespace PluginState

// Gives every setting and value its start value: 16 digits (80 bits),
// radians, LastValue 0; a precision switch, so every kept cache goes
// (PiCache invalid).
void ResetPluginState();

// Working precision max(53, 5n) bits and output precision n digits for a
// request of n digits: 0 means 16, magnitudes above MaxDigits mean MaxDigits.
// Frees the numerical libraries' caches and every kept cache, which belong
// to the old precision.
void ApplyPrecisionRequest(int32_t userPrec);

}  // namespace arq

#endif
