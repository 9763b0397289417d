// SPDX-License-Identifier: LGPL-3.0-or-later
// A stand-in for the REALbasic host: loads a plug-in library, answers its
// resolver, owns the host strings, records what the plug-in registered and
// shows, and calls the registered handlers by method name.
#ifndef ARQ_RBHOST_HOST_H
#define ARQ_RBHOST_HOST_H

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "host/plugin_abi.h"

namespace rbhost {

enum class Type { None, String, Integer, Boolean, Double };

// A parameter or result value of a method call.
struct Value {
  Type type = Type::None;
  std::string text;     // Type::String (any bytes)
  int32_t integer = 0;  // Type::Integer
  bool boolean = false; // Type::Boolean
  double real = 0.0;    // Type::Double

  static Value String(std::string s);
  static Value Integer(int32_t i);
  Value() = default;
  Value(const char* s);          // NOLINT: a string literal is a String argument
  Value(std::string s);          // NOLINT
  Value(int i);                  // NOLINT: an int literal is an Integer argument
  bool operator==(const Value& other) const;
};

// "String", "Integer", "Boolean", "Double" or "nothing".
const char* TypeName(Type type);

// What a declaration text says.
struct Declaration {
  std::string name;
  std::vector<std::pair<std::string, Type>> parameters;
  Type result = Type::None;
};

// Parses "Name(p As String, n as integer) As Boolean", "Name" and
// "Name() as integer"; false when the text is not of that shape. Keywords and
// type names are matched without regard to case, as the host language does;
// parameters are String or Integer, results String, Integer, Boolean, Double
// or none.
bool ParseDeclaration(const std::string& text, Declaration& out);

struct Registration {
  void* handler = nullptr;
  void* setter = nullptr;
  std::string declarationText;
  Declaration declaration;
  bool parsed = false;  // false: the text is not a declaration; never callable
};

// Host entry points the resolver can be told to withhold.
struct Withhold {
  bool registerVersion = false;
  bool registerMethod = false;
  bool buildString = false;
  bool msgBox = false;
};

class Host {
 public:
  // Loads a private copy of the plug-in file (so every Host starts from a
  // freshly loaded library) and calls its REALPluginMain. Throws
  // std::runtime_error when the file cannot be loaded or has no export.
  explicit Host(const std::string& pluginPath, Withhold withhold = {});
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // The version reported through "RegisterPluginVersion", or -1.
  int reportedVersion() const;
  // Every row registered, in order.
  const std::vector<Registration>& registrations() const;
  // True when the version was reported before the first row was registered.
  bool versionBeforeRows() const;
  // The row registered for a method name (matched exactly), or null.
  const Registration* find(const std::string& methodName) const;

  // Calls a registered method. Throws std::invalid_argument for an unknown
  // method or arguments that do not match its declaration (nothing is called
  // then), std::logic_error for a call made while another is running, and
  // std::runtime_error when the handler answers a string the host did not
  // make. A String argument that is empty is passed as a null handle. Every
  // string of the call is freed before it returns.
  Value call(const std::string& methodName, const std::vector<Value>& args = {});

  // Texts shown through "RuntimeMsgBox" during the last call.
  const std::vector<std::string>& messages() const;
  // Called at the moment a message box is shown (after it is recorded). An
  // exception it throws is held back until the handler has returned, then
  // rethrown by call().
  std::function<void(const std::string&)> onMessage;

  // Number of host strings alive (made by the host or by REALBuildString and
  // not yet freed); every call frees its own before it returns.
  size_t liveStrings() const;

  struct Impl;

 private:
  Impl* impl_;
};

}  // namespace rbhost

#endif
