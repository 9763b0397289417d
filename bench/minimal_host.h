// SPDX-License-Identifier: LGPL-3.0-or-later
// The least host a plug-in call needs, for timing the plug-in alone in each
// build (arq_timer --minimal-host): the plug-in loaded once, its handlers
// called through their function pointers with argument strings made once per
// case, and the answer strings the plug-in builds taken from one buffer that
// each call reuses. No parsing, no checks, no heap in the call, so that the
// figure is the handler's work (with the answer's text copied out); the
// stand-in host (rbhost::Host) adds its own cost on top, measured apart.
#ifndef ARQ_BENCH_MINIMAL_HOST_H
#define ARQ_BENCH_MINIMAL_HOST_H

#include <stdint.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "host/plugin_abi.h"

namespace bench {

class MinimalHost {
 public:
  // The shapes of the handlers the benchmark calls.
  enum class Shape { Unknown, None, S_S, SS_S, S_B, SS_B, SI_S, I_V, V_I };

  // Loads the plug-in and runs its REALPluginMain; false with `error` set.
  bool Load(const std::string& path, std::string& error) {
#ifdef _WIN32
    void* lib = reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
    void* main = lib ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(lib), "REALPluginMain")) : nullptr;
#else
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* main = lib ? dlsym(lib, "REALPluginMain") : nullptr;
#endif
    if (main == nullptr) {
      error = lib ? "no REALPluginMain" : "cannot load the library";
      return false;
    }
    Active() = this;
    reinterpret_cast<PluginMainFn>(main)(&Resolve);
    return true;
  }

  struct Method {
    std::string name;
    void* handler;
    Shape shape;
  };
  const Method* Find(const std::string& name) const {
    for (const Method& m : methods_)
      if (m.name == name) return &m;
    return nullptr;
  }

  // A host string that lives as long as the host (arguments, made once).
  HostString Argument(const std::string& text) {
    if (text.empty()) return nullptr;
    kept_.emplace_back(new Kept(text));
    return &kept_.back()->record;
  }

  // Starts a call: the answer buffer is reused from its start.
  void BeginCall() {
    used_ = 0;
    if (!spill_.empty()) spill_.clear();
  }

  static std::string TextOf(HostString s) {
    if (s == nullptr) return std::string();
    return std::string(reinterpret_cast<const char*>(s->buffer) + 1, static_cast<size_t>(s->length));
  }

 private:
  struct Kept {
    explicit Kept(const std::string& text) : bytes(text.size() + 1) {
      memcpy(bytes.data() + 1, text.data(), text.size());
      record = {0, reinterpret_cast<ArqWord>(bytes.data()), 0, static_cast<ArqWord>(text.size())};
    }
    std::vector<unsigned char> bytes;
    HostStringRecord record;
  };

  static MinimalHost*& Active() {
    static MinimalHost* active = nullptr;
    return active;
  }

  // "Name(a As String, n As Integer) As String" -> its shape.
  static Shape ShapeOf(const char* declaration) {
    const char* open = strchr(declaration, '(');
    const char* close = open ? strchr(open, ')') : nullptr;
    std::string params, result;
    if (open != nullptr && close != nullptr) {
      for (const char* p = open; p < close; ++p)
        if (strncmp(p, "As String", 9) == 0 || strncmp(p, "as String", 9) == 0) params += 'S';
        else if (strncmp(p, "As Integer", 10) == 0 || strncmp(p, "as Integer", 10) == 0) params += 'I';
      const char* as = strstr(close, "As ");
      result = as ? as + 3 : "";
    }
    const char r = result.empty() ? 'V' : result[0];
    if (params.empty()) return r == 'S' ? Shape::None : r == 'I' ? Shape::V_I : Shape::Unknown;
    if (params == "S" && r == 'S') return Shape::S_S;
    if (params == "SS" && r == 'S') return Shape::SS_S;
    if (params == "S" && r == 'B') return Shape::S_B;
    if (params == "SS" && r == 'B') return Shape::SS_B;
    if (params == "SI" && r == 'S') return Shape::SI_S;
    if (params == "I" && r == 'V') return Shape::I_V;
    return Shape::Unknown;
  }

  static void RegisterVersion(int32_t) {}
  static void RegisterMethod(MethodDefinition* row) {
    if (row == nullptr || row->declaration == nullptr) return;
    const char* d = row->declaration;
    const char* end = d;
    while (*end != '\0' && *end != '(' && *end != ' ') ++end;
    Active()->methods_.push_back({std::string(d, end), row->handler, ShapeOf(d)});
  }
  // Answers from one buffer a call reuses: records and texts side by side.
  static HostString BuildString(const char* contents, int32_t n) {
    MinimalHost& h = *Active();
    if (n < 0) return nullptr;
    const size_t need = sizeof(HostStringRecord) + static_cast<size_t>(n) + 1 + alignof(HostStringRecord);
    if (h.used_ + need > h.buffer_.size()) {
      h.spill_.emplace_back(need);  // beyond the buffer: a block of its own, kept
      return Place(h.spill_.back().data(), contents, n);
    }
    HostString s = Place(h.buffer_.data() + h.used_, contents, n);
    h.used_ += need;
    return s;
  }
  static HostString Place(unsigned char* at, const char* contents, int32_t n) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(at);
    const uintptr_t aligned = (a + alignof(HostStringRecord) - 1) & ~(uintptr_t(alignof(HostStringRecord)) - 1);
    HostStringRecord* record = reinterpret_cast<HostStringRecord*>(aligned);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(record + 1);
    bytes[0] = 0;
    if (contents != nullptr) memcpy(bytes + 1, contents, static_cast<size_t>(n));
    *record = {0, reinterpret_cast<ArqWord>(bytes), 0, n};
    return record;
  }
  static void MsgBox(HostString) {}
  static void* Resolve(const char* name) {
    if (strcmp(name, "RegisterPluginVersion") == 0) return reinterpret_cast<void*>(&RegisterVersion);
    if (strcmp(name, "PluginRegisterMethod") == 0) return reinterpret_cast<void*>(&RegisterMethod);
    if (strcmp(name, "REALBuildString") == 0) return reinterpret_cast<void*>(&BuildString);
    if (strcmp(name, "RuntimeMsgBox") == 0) return reinterpret_cast<void*>(&MsgBox);
    return nullptr;
  }

  std::vector<Method> methods_;
  std::vector<std::unique_ptr<Kept>> kept_;
  std::vector<unsigned char> buffer_ = std::vector<unsigned char>(1 << 20);
  std::vector<std::vector<unsigned char>> spill_;
  size_t used_ = 0;
};

}  // namespace bench

#endif
