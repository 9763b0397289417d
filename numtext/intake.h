// SPDX-License-Identifier: LGPL-3.0-or-later
// Argument intake: decimal text (or the keyword "last") into an RR.
#ifndef ARQ_NUMTEXT_INTAKE_H
#define ARQ_NUMTEXT_INTAKE_H

#include <NTL/RR.h>
#include <NTL/ZZ.h>

#include "host/plugin_abi.h"

namespace arq {

// The grammar check: true when `text` starts with a number NTL can convert
// without failing. On success *number points past the leading blanks.
bool IsNumberText(const char* text, const char** number = nullptr);

// Converts a text that passed the grammar check (from the point IsNumberText
// gave) to an RR at the working precision: bit for bit the RR NTL's own
// conversion from text gives, in a time that grows about linearly with the
// digits. Characters after the number are ignored.
void ReadNumberText(NTL::RR& target, const char* text);

// Reads one numeric argument. On success the target holds the number (or an
// exact copy of LastValue for "last") and the TextBuffer the argument text;
// on failure the target is unchanged and the TextBuffer is empty.
bool ReadArgument(NTL::RR& target, HostString s);

// The same without the copy: the argument's value, which is
// PluginState::LastValue itself for "last" and otherwise the scratch,
// converted into it; null when the text is not a number. The answer is
// read-only and valid until LastValue or the scratch is next written.
const NTL::RR* ReadArgumentValue(NTL::RR& scratch, HostString s);

// Reads an integer argument (the prime test's). "last" is the floor of
// LastValue, refused when it has more digits than a text argument can carry;
// otherwise blanks, an optional minus sign and at least one digit, whatever
// follows the digits ignored.
bool ReadIntegerArgument(NTL::ZZ& target, HostString s);

}  // namespace arq

#endif
