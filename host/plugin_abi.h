// SPDX-License-Identifier: LGPL-3.0-or-later
// The records and entry points shared by the plug-in and a host that loads it.
// Both sides include this one header, so their layouts cannot drift apart.
//
// A "word" is pointer-sized: 32 bits on the i386/Win32 platforms the plug-in is
// made for, 64 bits on a 64-bit build. Handlers use the compiler's default C
// calling convention.
#ifndef ARQ_HOST_PLUGIN_ABI_H
#define ARQ_HOST_PLUGIN_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef intptr_t ArqWord;

// The host's string record as the plug-in reads it. Only `buffer` and `length`
// are used: the text starts at the second byte of the private buffer, and the
// length is a signed 32-bit byte count held in a word. The other words are the
// host's own.
typedef struct HostStringRecord {
  ArqWord hostWord0;
  ArqWord buffer;   // address of the private buffer; text at buffer + 1
  ArqWord hostWord2;
  ArqWord length;   // byte length of the text (signed 32-bit value)
} HostStringRecord;

// A host string travels as a handle; a null handle is the empty string.
typedef HostStringRecord* HostString;

// One row of the method table, handed to "PluginRegisterMethod" by address.
typedef struct MethodDefinition {
  void* handler;            // the function the host calls
  void* setter;             // always null
  const char* declaration;  // e.g. "Arqadd(xRStr As String, yRStr As String) As String"
} MethodDefinition;

// The host's entry-point resolver: the address of the named entry, or null.
typedef void* (*ArqResolver)(const char* entryName);

// Host entry points, as the plug-in calls them.
typedef void (*RegisterPluginVersionFn)(int32_t version);
typedef void (*PluginRegisterMethodFn)(MethodDefinition* row);
// Makes a new host string of `byteCount` bytes; with null contents the text is
// left for the caller to fill.
typedef HostString (*REALBuildStringFn)(const char* contents, int32_t byteCount);
typedef void (*RuntimeMsgBoxFn)(HostString message);

typedef void (*PluginMainFn)(ArqResolver resolver);

#ifdef __cplusplus
}
#endif

#endif
