// SPDX-License-Identifier: LGPL-3.0-or-later
// A minimal in-process host for unit tests that call the plug-in's handlers
// directly (linked with arq_core): REALPluginMain is run with a resolver whose
// strings live until the next Reset().
#ifndef ARQ_TESTS_UNIT_FAKE_HOST_H
#define ARQ_TESTS_UNIT_FAKE_HOST_H

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "host/plugin_abi.h"

extern "C" void REALPluginMain(ArqResolver resolver);

namespace fakehost {

struct Store {
  std::vector<std::unique_ptr<HostStringRecord>> records;
  std::vector<std::unique_ptr<char[]>> buffers;
  std::vector<std::string> shown;
};

inline Store& TheStore() {
  static Store store;
  return store;
}

inline HostString Make(const char* contents, int32_t n) {
  auto buffer = std::make_unique<char[]>(static_cast<size_t>(n) + 1);
  if (contents != nullptr) memcpy(buffer.get() + 1, contents, static_cast<size_t>(n));
  auto record = std::make_unique<HostStringRecord>();
  record->buffer = reinterpret_cast<ArqWord>(buffer.get());
  record->length = n;
  HostString s = record.get();
  TheStore().buffers.push_back(std::move(buffer));
  TheStore().records.push_back(std::move(record));
  return s;
}

inline std::string Text(HostString s) {
  if (s == nullptr) return std::string();
  return std::string(reinterpret_cast<const char*>(s->buffer) + 1, static_cast<size_t>(s->length));
}

inline void Shown(HostString s) { TheStore().shown.push_back(Text(s)); }
inline void Ignore(int32_t) {}
inline void IgnoreRow(MethodDefinition*) {}

inline void* Resolve(const char* name) {
  if (strcmp(name, "REALBuildString") == 0) return reinterpret_cast<void*>(&Make);
  if (strcmp(name, "RuntimeMsgBox") == 0) return reinterpret_cast<void*>(&Shown);
  if (strcmp(name, "RegisterPluginVersion") == 0) return reinterpret_cast<void*>(&Ignore);
  if (strcmp(name, "PluginRegisterMethod") == 0) return reinterpret_cast<void*>(&IgnoreRow);
  return nullptr;
}

// Loads the plug-in state afresh (start values, seeded generator).
inline void Reset() {
  TheStore() = Store();
  REALPluginMain(&Resolve);
}

// A host string holding exactly these bytes; "" gives the null handle.
inline HostString Arg(const std::string& s) {
  if (s.empty()) return nullptr;
  return Make(s.data(), static_cast<int32_t>(s.size()));
}

}  // namespace fakehost

#endif
