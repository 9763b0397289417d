// SPDX-License-Identifier: LGPL-3.0-or-later
// REALPluginMain: the library's one export.
#include <stdlib.h>

#include "host/host_link.h"
#include "host/method_table.h"
#include "numeric/release_registry.h"
#include "settings/random.h"
#include "settings/state.h"

#if defined(_WIN32)
#define ARQ_EXPORT __declspec(dllexport)
#else
#define ARQ_EXPORT __attribute__((visibility("default")))
#endif

namespace {

// Whether the unload hook that frees the libraries' caches is registered
// (once per load).
bool gUnloadHookRegistered = false;

}  // namespace

extern "C" ARQ_EXPORT void REALPluginMain(ArqResolver resolver) {
  arq::KeepResolver(resolver);
  auto version = reinterpret_cast<RegisterPluginVersionFn>(arq::AskResolver("RegisterPluginVersion"));
  if (version != nullptr) version(5);
  for (size_t i = 0; i < arq::MethodTableSize; ++i) {
    auto registerRow = reinterpret_cast<PluginRegisterMethodFn>(arq::FetchHostEntry(arq::kRegisterMethod));
    if (registerRow != nullptr) registerRow(&arq::MethodTable[i]);
  }
  arq::ResetPluginState();
  arq::SetText("0");
  arq::SeedRandom(286464305);
  // There is no stop call: the numerical libraries' caches are freed when
  // the host unloads the library (an atexit handler registered from a
  // shared library or DLL runs when that library is unloaded).
  if (!gUnloadHookRegistered) {
    atexit(arq::ReleaseAtUnload);
    gUnloadHookRegistered = true;
  }
}
