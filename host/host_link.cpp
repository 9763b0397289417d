// SPDX-License-Identifier: LGPL-3.0-or-later
#include "host/host_link.h"

#include <string.h>

namespace arq {

char TextBuffer[kTextBufferSize] = "0";

namespace {

// Looks up host entry points by name and moves text between host strings and the one TextBuffer in
// PluginState. Argument text comes in through CopyArgument and an answer goes out through
// DeliverText, both over that same buffer, so each new copy or SetText overwrites the text before
// it. The names stand in the order of HostEntry, whose values index them.
const char* const kEntryName[kHostEntryCount] = {
    "PluginRegisterMethod", "REALBuildString", "RuntimeMsgBox"};
const char kEmptyText[1] = "";

// The host's entry-point resolver (from REALPluginMain) and the entry points
// asked of it, each kept once answered; a new resolver starts them afresh.
ArqResolver gResolver = nullptr;
void* gHostEntrySlot[kHostEntryCount] = {};

// A new host string of n bytes filled from text, or null when the host has
// no "REALBuildString".
HostString BuildString(const char* text, size_t n) {
  auto build = reinterpret_cast<REALBuildStringFn>(FetchHostEntry(kBuildString));
  if (build == nullptr) return nullptr;
  HostString s = build(nullptr, static_cast<int32_t>(n));
  // The record's text address is written through directly, and exactly n bytes are filled, without
  // a NUL.
  if (s != nullptr && n > 0) memcpy(const_cast<char*>(HostStringText(s)), text, n);
  return s;
}

}  // namespace

void KeepResolver(ArqResolver resolver) {
  gResolver = resolver;
  for (void*& slot : gHostEntrySlot) slot = nullptr;
}

void* AskResolver(const char* name) {
  return gResolver == nullptr ? nullptr : gResolver(name);
}

void* FetchHostEntry(HostEntry entry) {
  void*& slot = gHostEntrySlot[entry];
  if (slot == nullptr) slot = AskResolver(kEntryName[entry]);
  return slot;
}

int32_t HostStringLength(HostString s) {
  return s == nullptr ? 0 : static_cast<int32_t>(s->length);
}

const char* HostStringText(HostString s) {
  if (s == nullptr) return kEmptyText;
  return reinterpret_cast<const char*>(s->buffer) + 1;
}

bool CopyArgument(HostString s) {
  int32_t n = HostStringLength(s);
  if (n < 0 || static_cast<size_t>(n) >= kTextBufferSize) {
    TextBuffer[0] = '\0';
    return false;
  }
  memcpy(TextBuffer, HostStringText(s), static_cast<size_t>(n));
  TextBuffer[n] = '\0';
  return true;
}

void SetText(const char* text) {
  size_t n = strlen(text);
  memcpy(TextBuffer, text, n + 1);
}

HostString DeliverText() {
  const char* text = TextBuffer;
  return BuildString(text, strlen(text));
}

void ShowErrorBox(const char* text) {
  HostString s = BuildString(text, strlen(text));
  auto show = reinterpret_cast<RuntimeMsgBoxFn>(FetchHostEntry(kMsgBox));
  if (show != nullptr) show(s);
}

}  // namespace arq
