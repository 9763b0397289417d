// SPDX-License-Identifier: LGPL-3.0-or-later
// A small plug-in that exercises the stand-in host beyond the real method
// table: three parameters of mixed types, every result type, strings left
// unfilled, message boxes of argument and null strings, a string the host did
// not make, and rows the host cannot parse or call.
#include <stdint.h>
#include <string.h>

#include <string>

#include "host/plugin_abi.h"

namespace {

ArqResolver gResolver = nullptr;

template <typename F>
F Entry(const char* name) {
  return reinterpret_cast<F>(gResolver(name));
}

HostString Build(const std::string& text) {
  return Entry<REALBuildStringFn>("REALBuildString")(text.data(), static_cast<int32_t>(text.size()));
}

std::string Text(HostString s) {
  return s == nullptr ? "<null>" : std::string(reinterpret_cast<const char*>(s->buffer) + 1, s->length);
}

HostString Join3(HostString a, int32_t n, HostString b) { return Build(Text(a) + "|" + std::to_string(n) + "|" + Text(b)); }
int32_t Sum3(int32_t a, int32_t b, int32_t c) { return a * 100 + b * 10 + c; }
bool IsOdd(int32_t n) { return n % 2 != 0; }
double Half(int32_t n) { return n / 2.0; }
HostString Unfilled(int32_t n) { return Entry<REALBuildStringFn>("REALBuildString")(nullptr, n); }
void Show(HostString s) {
  auto box = Entry<RuntimeMsgBoxFn>("RuntimeMsgBox");
  box(s);        // the argument itself
  box(nullptr);  // the empty text
}
HostStringRecord gStatic = {0, 0, 0, 0};
HostString Foreign() { return &gStatic; }
void Four(int32_t, int32_t, int32_t, int32_t) {}

#define ROW(handler, declaration) {reinterpret_cast<void*>(&handler), nullptr, declaration}
MethodDefinition gRows[] = {
    ROW(Join3, "Join3(a As String, n As Integer, b As String) As String"),
    ROW(Sum3, "Sum3(a as integer, b as integer, c as integer) as integer"),
    ROW(IsOdd, "IsOdd(n As Integer) As Boolean"),
    ROW(Half, "Half(n As Integer) As Double"),
    ROW(Unfilled, "Unfilled(n As Integer) As String"),
    ROW(Show, "Show(s As String)"),
    ROW(Foreign, "Foreign() As String"),
    ROW(Four, "Four(a As Integer, b As Integer, c As Integer, d As Integer)"),
    ROW(Half, "Broken(n As Double"),
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void REALPluginMain(ArqResolver resolver) {
  gResolver = resolver;
  auto add = Entry<PluginRegisterMethodFn>("PluginRegisterMethod");
  add(&gRows[0]);
  Entry<RegisterPluginVersionFn>("RegisterPluginVersion")(7);  // after the first row
  for (size_t i = 1; i < sizeof gRows / sizeof gRows[0]; ++i) add(&gRows[i]);
}
