// SPDX-License-Identifier: LGPL-3.0-or-later
// The plug-in's side of the host: the kept resolver, the entry-point cache,
// the shared TextBuffer, argument copy, result delivery and the error box.
#ifndef ARQ_HOST_HOST_LINK_H
#define ARQ_HOST_HOST_LINK_H

#include <stddef.h>

#include "host/plugin_abi.h"
#include "numtext/text_limits.h"

namespace arq {

// The one text every argument comes in and every result goes out through:
// written by CopyArgument and SetText, and by the writers through the handler
// shape; "0" at start.
extern char TextBuffer[kTextBufferSize];

// Host entry points used more than once; each is asked of the resolver on
// first use and kept once the resolver has answered it.
enum HostEntry { kRegisterMethod, kBuildString, kMsgBox, kHostEntryCount };
void KeepResolver(ArqResolver resolver);
void* AskResolver(const char* name);  // uncached, null without a resolver
void* FetchHostEntry(HostEntry entry);

// Byte length and text of a host string; a null handle is the empty string.
int32_t HostStringLength(HostString s);
const char* HostStringText(HostString s);

// Copies the argument's bytes into the TextBuffer and terminates them with a
// NUL. An argument that does not fit (32000 bytes or more, or a negative
// length) is not copied: the TextBuffer is left empty and the answer is false.
bool CopyArgument(HostString s);

// Puts a fixed text into the TextBuffer.
void SetText(const char* text);

// Result delivery: a new host string holding the TextBuffer's text.
HostString DeliverText();

// Shows a fixed text in the host's message box.
void ShowErrorBox(const char* text);

}  // namespace arq

#endif
