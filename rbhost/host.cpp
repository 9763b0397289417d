// SPDX-License-Identifier: LGPL-3.0-or-later
#include "rbhost/host.h"
#include "rbhost/alloc_phase.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <cctype>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <tuple>
#include <type_traits>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace rbhost {

// Loads a plug-in from a temporary copy, hands its main function a resolver, and keeps the rows it
// registers so that handlers can be called by name. A call goes from lookup and argument checks
// through a template chain that rebuilds the handler's C signature, and the answer is copied into
// a Value. The callbacks carry no context argument, so they reach their Host through gActive,
// which an Activation sets for one start-up or call. Host strings die with that Activation, and an
// exception raised inside a callback waits until it has ended.
volatile int gAllocPhase = kPhaseOutside;

// ---------------------------------------------------------------------------
// Loading a private copy of the plug-in: the only platform-specific code.
namespace {

namespace fs = std::filesystem;

// On Windows dir stays set until Unload; elsewhere it is cleared as soon as dlopen has returned.
struct Library {
  void* handle = nullptr;
  fs::path dir;  // temporary directory of the copy, while it exists
};

fs::path MakePrivateDir() {
#ifdef _WIN32
  static unsigned counter = 0;
  for (;;) {  // a name left over from an earlier process is skipped
    fs::path dir = fs::temp_directory_path() /
                   ("rbhost-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter));
    // create_directory answers false for a directory that already exists and throws when it cannot
    // make one, so the loop goes round for a taken name and does not spin on a real failure.
    if (fs::create_directory(dir)) return dir;
  }
#else
  // An empty TMPDIR counts as unset; otherwise the pattern would start at the root directory.
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/rbhost-XXXXXX";
  // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a temporary directory: " + std::string(strerror(errno)));
  return pattern;
#endif
}

// Errors are dropped because this also runs on failure paths, where a second exception would hide
// the first. Clearing dir makes a repeated call do nothing.
void RemovePrivateDir(Library& lib) {
  std::error_code ignored;
  if (!lib.dir.empty()) fs::remove_all(lib.dir, ignored);
  lib.dir.clear();
}

// Loads a fresh instance of the library at `path`: the loader shares an
// instance between loads of one file, so each Host loads a copy of its own.
void LoadPrivateCopy(const std::string& path, Library& lib) {
  // Stored in lib before anything else can fail, so that the constructor's Unload still finds the
  // directory if an exception leaves from here.
  lib.dir = MakePrivateDir();
  fs::path copy = lib.dir / fs::path(path).filename();
  std::error_code ec;
  if (!fs::copy_file(path, copy, ec)) {
    RemovePrivateDir(lib);
    throw std::runtime_error("cannot read plug-in " + path + ": " + ec.message());
  }
#ifdef _WIN32
  lib.handle = reinterpret_cast<void*>(LoadLibraryA(copy.string().c_str()));
  // The error code is read before RemovePrivateDir, whose own system calls could replace it.
  std::string error = lib.handle == nullptr ? "error " + std::to_string(GetLastError()) : "";
  // Windows keeps a loaded file locked: the copy goes when the library does.
  if (lib.handle == nullptr) RemovePrivateDir(lib);
#else
  // RTLD_NOW makes an unresolved function fail here instead of in the middle of a later call;
  // RTLD_LOCAL keeps this copy's symbols from satisfying those of other copies.
  lib.handle = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  std::string error = lib.handle == nullptr ? dlerror() : "";
  // A mapped library outlives its directory entry, so the copy can go at once, whether or not the
  // load worked.
  RemovePrivateDir(lib);
  // The loader names the private copy; the user knows the file by its own path.
  for (size_t at = error.find(copy.string()); at != std::string::npos; at = error.find(copy.string(), at + path.size()))
    error.replace(at, copy.string().size(), path);
#endif
  if (lib.handle == nullptr) throw std::runtime_error("cannot load plug-in " + path + ": " + error);
}

void* FindExport(const Library& lib, const char* name) {
#ifdef _WIN32
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(lib.handle), name));
#else
  return dlsym(lib.handle, name);
#endif
}

// Takes a Library in any state, including one whose load failed half-way. The library is released
// before the directory because Windows will not delete a file that is still loaded.
void Unload(Library& lib) {
  if (lib.handle != nullptr) {
#ifdef _WIN32
    FreeLibrary(static_cast<HMODULE>(lib.handle));
#else
    dlclose(lib.handle);
#endif
  }
  lib.handle = nullptr;
  RemovePrivateDir(lib);
}

// Host strings are never used by the host itself beyond these two words.
constexpr ArqWord kRecordMark = 0x52427374;   // "RBst" in the first word
constexpr unsigned char kUnfilledByte = '?';  // bytes the plug-in left unfilled

}  // namespace

// ---------------------------------------------------------------------------
// Values and declarations.

const char* TypeName(Type type) {
  // These spellings are also the type keywords that asType accepts, so changing one changes the
  // declaration syntax.
  switch (type) {
    case Type::String: return "String";
    case Type::Integer: return "Integer";
    case Type::Boolean: return "Boolean";
    case Type::Double: return "Double";
    case Type::None: break;
  }
  return "nothing";
}

Value Value::String(std::string s) {
  Value v;
  v.type = Type::String;
  v.text = std::move(s);
  return v;
}

Value Value::Integer(int32_t i) {
  Value v;
  v.type = Type::Integer;
  v.integer = i;
  return v;
}

// No recursion here: String and Integer start from the default constructor, and the result is then
// moved in. s must not be null, since it becomes a std::string.
Value::Value(const char* s) : Value(String(s)) {}
Value::Value(std::string s) : Value(String(std::move(s))) {}
Value::Value(int i) : Value(Integer(i)) {}

// Compares the one field that type selects; the others are ignored. Two values of type None are
// equal, and a Double holding NaN differs even from itself.
bool Value::operator==(const Value& other) const {
  if (type != other.type) return false;
  switch (type) {
    case Type::String: return text == other.text;
    case Type::Integer: return integer == other.integer;
    case Type::Boolean: return boolean == other.boolean;
    case Type::Double: return real == other.real;
    case Type::None: break;
  }
  return true;
}

namespace {

bool SameWord(const std::string& a, const char* b) {
  size_t n = strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// A left-to-right reader of one declaration text.
struct DeclarationReader {
  // A reference, so the text must outlive the reader.
  const std::string& text;
  size_t pos = 0;

  void skipBlanks() {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  }
  // Consumes c on a match and otherwise passes over blanks alone, so a caller can probe for an
  // optional character and go on.
  bool at(char c) {
    skipBlanks();
    if (pos < text.size() && text[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }
  bool atEnd() {
    skipBlanks();
    return pos == text.size();
  }
  // Reads a letter or underscore followed by letters, underscores or digits. On failure out is
  // left as it was.
  bool word(std::string& out) {
    skipBlanks();
    size_t start = pos;
    auto isStart = [](char c) { return isalpha(static_cast<unsigned char>(c)) || c == '_'; };
    if (pos == text.size() || !isStart(text[pos])) return false;
    while (pos < text.size() && (isStart(text[pos]) || isdigit(static_cast<unsigned char>(text[pos])))) ++pos;
    out = text.substr(start, pos - start);
    return true;
  }
  // "As Type" with a type allowed in this place.
  bool asType(Type& out, bool resultPlace) {
    std::string as, name;
    if (!word(as) || !SameWord(as, "As") || !word(name)) return false;
    const Type types[] = {Type::String, Type::Integer, Type::Boolean, Type::Double};
    for (Type t : types) {
      if (SameWord(name, TypeName(t))) {
        out = t;
        // Double and Boolean are recognised in a parameter but refused: "x As Double" sets out and
        // still answers false.
        return resultPlace || t == Type::String || t == Type::Integer;
      }
    }
    return false;
  }
};

}  // namespace

// Works on a local Declaration and moves it to out at the very end, so a text that fails half-way
// leaves out untouched.
bool ParseDeclaration(const std::string& text, Declaration& out) {
  DeclarationReader r{text};
  Declaration d;
  if (!r.word(d.name)) return false;
  // "Name" fails the first test and "Name()" the second, so both skip the loop with no parameters.
  // "Name(" enters it and fails at the missing word.
  if (r.at('(') && !r.at(')')) {
    do {
      std::pair<std::string, Type> p;
      if (!r.word(p.first) || !r.asType(p.second, false)) return false;
      d.parameters.push_back(p);
    } while (r.at(','));
    if (!r.at(')')) return false;
  }
  // Text that ends here has no result and keeps Type::None; anything else must be one complete "As
  // Type".
  if (!r.atEnd() && !r.asType(d.result, true)) return false;
  if (!r.atEnd()) return false;
  out = std::move(d);
  return true;
}

// ---------------------------------------------------------------------------
// The host's state and the entry points the plug-in calls.

namespace {

// The record and the bytes sit on the heap, so their addresses, which the plug-in holds, stay put
// when the vector of blocks grows. length is the host's own copy, against which textOf checks the
// record.
struct StringBlock {
  std::unique_ptr<HostStringRecord> record;  // allocated apart, so reads past it are caught
  std::unique_ptr<unsigned char[]> bytes;    // 1 + length bytes, no terminating NUL
  int32_t length = 0;
};

}  // namespace

struct Host::Impl {
  Withhold withhold;
  Library library;
  // -1 until the plug-in reports a version.
  int version = -1;
  bool versionBeforeRows = false;
  std::vector<Registration> rows;
  std::vector<std::string> messages;
  std::vector<StringBlock> strings;  // alive: freed when the current call ends
  // Points at the owning Host's public member, so a function assigned after construction is the
  // one called.
  std::function<void(const std::string&)>* onMessage = nullptr;
  std::exception_ptr pending;  // thrown inside a callback, rethrown after the call

  HostString makeString(const char* contents, int32_t n) {
    StringBlock b;
    b.length = n;
    b.bytes.reset(new unsigned char[static_cast<size_t>(n) + 1]);
    b.bytes[0] = 0;
    if (contents != nullptr)
      memcpy(b.bytes.get() + 1, contents, static_cast<size_t>(n));
    else
      memset(b.bytes.get() + 1, kUnfilledByte, static_cast<size_t>(n));
    b.record.reset(new HostStringRecord{kRecordMark, reinterpret_cast<ArqWord>(b.bytes.get()), 0, n});
    // Taken before the move, which leaves b.record null.
    HostString handle = b.record.get();
    strings.push_back(std::move(b));
    return handle;
  }

  HostString makeArgument(const std::string& text) {
    // Mirrors textOf, which reads a null handle as the empty text.
    if (text.empty()) return nullptr;
    if (text.size() > INT32_MAX) throw std::invalid_argument("a String argument longer than 2^31-1 bytes");
    return makeString(text.data(), static_cast<int32_t>(text.size()));
  }

  // The text of a string handed back by the plug-in; null is the empty text.
  std::string textOf(HostString s) const {
    if (s == nullptr) return std::string();
    // The handle is matched by address before it is dereferenced, so a foreign pointer ends in the
    // exception below and is not read.
    for (const StringBlock& b : strings) {
      if (b.record.get() != s) continue;
      // A changed length or buffer would make the copy read the wrong memory, so the record must
      // still hold what makeString wrote.
      if (s->length != b.length || s->buffer != reinterpret_cast<ArqWord>(b.bytes.get()))
        throw std::runtime_error("the plug-in changed the record of a host string");
      return std::string(reinterpret_cast<const char*>(b.bytes.get()) + 1, static_cast<size_t>(b.length));
    }
    throw std::runtime_error("the plug-in handed back a string the host did not make");
  }
};

namespace {

// The Host whose plug-in is being started or called; calls are one at a time.
Host::Impl* gActive = nullptr;

// Marks a Host active for one start-up or call and frees the strings made
// during it when it ends.
class Activation {
 public:
  // The test comes before any change. When it throws, the destructor does not run, so the outer
  // call keeps its strings, its messages and its place in gActive.
  explicit Activation(Host::Impl& h) : h_(h) {
    if (gActive != nullptr) throw std::logic_error("a plug-in call is already running");
    gActive = &h;
    h.messages.clear();
    h.pending = nullptr;
  }
  // Messages and a pending exception are left in place: messages() reads the first after the call,
  // RethrowPending the second.
  ~Activation() {
    h_.strings.clear();
    gActive = nullptr;
  }
  Activation(const Activation&) = delete;
  Activation& operator=(const Activation&) = delete;

 private:
  Host::Impl& h_;
};

// Runs a callback body for the active Host; an exception is kept for the
// host side instead of unwinding through the plug-in's frames.
template <typename F>
void Guarded(F body) {
  // A callback made while no Host is active does nothing.
  if (gActive == nullptr) return;
  // Saved and put back, so a callback made by a handler returns to the Plugin phase and one made
  // during start-up to Outside.
  const int phase = gAllocPhase;
  gAllocPhase = kPhaseHost;
  try {
    body(*gActive);
  } catch (...) {
    // The first exception wins. The plug-in sees an ordinary return and runs on, so later
    // callbacks may fail as a consequence of the first.
    if (!gActive->pending) gActive->pending = std::current_exception();
  }
  gAllocPhase = phase;
}

extern "C" {

static void HostRegisterPluginVersion(int32_t version) {
  Guarded([&](Host::Impl& h) {
    // The order is judged while the stored version is still negative; a later report replaces the
    // number but not this answer.
    if (h.version < 0) h.versionBeforeRows = h.rows.empty();
    h.version = version;
  });
}

static void HostPluginRegisterMethod(MethodDefinition* row) {
  Guarded([&](Host::Impl& h) {
    if (row == nullptr) return;
    Registration r;
    r.handler = row->handler;
    r.setter = row->setter;
    // The text is copied, so the plug-in need not keep it. A null declaration becomes an empty
    // text, which does not parse.
    r.declarationText = row->declaration == nullptr ? "" : row->declaration;
    // A row that does not parse is still stored and shows in registrations(), but find passes over
    // it.
    r.parsed = ParseDeclaration(r.declarationText, r.declaration);
    h.rows.push_back(std::move(r));
  });
}

static HostString HostREALBuildString(const char* contents, int32_t byteCount) {
  // Stays null for a negative byteCount, without an active Host, or when making the string throws.
  HostString made = nullptr;
  Guarded([&](Host::Impl& h) {
    if (byteCount >= 0) made = h.makeString(contents, byteCount);
  });
  return made;
}

static void HostRuntimeMsgBox(HostString message) {
  Guarded([&](Host::Impl& h) {
    // textOf may throw for a handle the host did not make; then nothing is recorded and onMessage
    // is not called.
    h.messages.push_back(h.textOf(message));
    if (h.onMessage != nullptr && *h.onMessage) (*h.onMessage)(h.messages.back());
  });
}

// A withheld name gets the same null answer as an unknown one, and so does a request made outside
// start-up or a call.
static void* HostResolve(const char* name) {
  if (gActive == nullptr || name == nullptr) return nullptr;
  const Withhold& w = gActive->withhold;
  if (strcmp(name, "RegisterPluginVersion") == 0 && !w.registerVersion)
    return reinterpret_cast<void*>(&HostRegisterPluginVersion);
  if (strcmp(name, "PluginRegisterMethod") == 0 && !w.registerMethod)
    return reinterpret_cast<void*>(&HostPluginRegisterMethod);
  if (strcmp(name, "REALBuildString") == 0 && !w.buildString)
    return reinterpret_cast<void*>(&HostREALBuildString);
  if (strcmp(name, "RuntimeMsgBox") == 0 && !w.msgBox)
    return reinterpret_cast<void*>(&HostRuntimeMsgBox);
  return nullptr;
}

}  // extern "C"

// ---------------------------------------------------------------------------
// Calling a handler with the C signature its declaration gives.

constexpr size_t kMaxParameters = 3;
using Parameters = std::vector<std::pair<std::string, Type>>;

// Defined for HostString and int32_t alone, the native forms of the two parameter types
// ParseDeclaration lets through.
template <typename P>
P ToNative(Host::Impl& h, const Value& v);
template <>
HostString ToNative<HostString>(Host::Impl& h, const Value& v) { return h.makeArgument(v.text); }
template <>
int32_t ToNative<int32_t>(Host::Impl&, const Value& v) { return v.integer; }

// The overload follows the handler's C return type. This one copies the text, because the block
// behind s is freed when the Activation ends.
Value FromNative(Host::Impl& h, HostString s) { return Value::String(h.textOf(s)); }
Value FromNative(Host::Impl&, int32_t i) { return Value::Integer(i); }
// Filled in by hand: Value(b) would pick the int constructor and yield an Integer.
Value FromNative(Host::Impl&, bool b) {
  Value v;
  v.type = Type::Boolean;
  v.boolean = b;
  return v;
}
Value FromNative(Host::Impl&, double d) {
  Value v;
  v.type = Type::Double;
  v.real = d;
  return v;
}

template <typename R, typename... P, size_t... I>
Value Invoke(Host::Impl& h, void* handler, const std::vector<Value>& args, std::index_sequence<I...>) {
  // The declaration text is the sole source of this signature; a handler whose real C type differs
  // is called with undefined behaviour.
  auto fn = reinterpret_cast<R (*)(P...)>(handler);
  // Built before the phase changes, so the argument strings count as Outside and not as the
  // plug-in's.
  std::tuple<P...> native{ToNative<P>(h, args[I])...};  // made in argument order
  // The handler's own work, for an allocation counter (alloc_phase.h).
  gAllocPhase = kPhasePlugin;
  if constexpr (std::is_void_v<R>) {
    std::apply(fn, native);
    gAllocPhase = kPhaseOutside;
    return Value();
  } else {
    R answer = std::apply(fn, native);
    // Reset before FromNative, whose copy of the answer is the host's work.
    gAllocPhase = kPhaseOutside;
    return FromNative(h, answer);
  }
}

// Picks the native type of each parameter in turn, then calls.
template <typename R, typename... P>
Value Dispatch(Host::Impl& h, void* handler, const Parameters& params, const std::vector<Value>& args) {
  // Each level adds one type to P. For (Integer, String) with an Integer result, P grows from
  // empty to int32_t, then to int32_t, HostString; k is now 2 and Invoke runs.
  constexpr size_t k = sizeof...(P);
  if (k == params.size()) return Invoke<R, P...>(h, handler, args, std::index_sequence_for<P...>{});
  // Must be decided at compile time, or the templates would instantiate without end. With three
  // parameters at most there are 1 + 2 + 4 + 8 = 15 signatures for each result type.
  if constexpr (k < kMaxParameters) {
    if (params[k].second == Type::String) return Dispatch<R, P..., HostString>(h, handler, params, args);
    return Dispatch<R, P..., int32_t>(h, handler, params, args);
  } else {
    throw std::invalid_argument("methods with more than 3 parameters cannot be called");
  }
}

Value DispatchResult(Host::Impl& h, const Registration& row, const std::vector<Value>& args) {
  const Parameters& params = row.declaration.parameters;
  switch (row.declaration.result) {
    case Type::String: return Dispatch<HostString>(h, row.handler, params, args);
    case Type::Integer: return Dispatch<int32_t>(h, row.handler, params, args);
    case Type::Boolean: return Dispatch<bool>(h, row.handler, params, args);
    case Type::Double: return Dispatch<double>(h, row.handler, params, args);
    case Type::None: break;
  }
  return Dispatch<void>(h, row.handler, params, args);
}

// Runs before the Activation, so a refused call leaves the previous call's messages in place.
// Types must match exactly; nothing is converted.
void CheckArguments(const Declaration& d, const std::vector<Value>& args) {
  const size_t n = d.parameters.size();
  if (n > kMaxParameters)
    throw std::invalid_argument(d.name + ": methods with more than 3 parameters cannot be called");
  if (args.size() != n)
    throw std::invalid_argument(d.name + " takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s") +
                                ", not " + std::to_string(args.size()));
  for (size_t i = 0; i < n; ++i) {
    Type want = d.parameters[i].second;
    if (args[i].type != want)
      throw std::invalid_argument(d.name + ": argument " + std::to_string(i + 1) + " (" + d.parameters[i].first +
                                  ") must be " + TypeName(want) + ", not " + TypeName(args[i].type));
  }
}

void RethrowPending(Host::Impl& h) {
  if (h.pending) {
    std::exception_ptr e = h.pending;
    // Cleared first, so the exception is delivered once.
    h.pending = nullptr;
    std::rethrow_exception(e);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Host.

Host::Host(const std::string& pluginPath, Withhold withhold) : impl_(new Impl) {
  impl_->withhold = withhold;
  impl_->onMessage = &onMessage;
  try {
    LoadPrivateCopy(pluginPath, impl_->library);
    auto pluginMain = reinterpret_cast<PluginMainFn>(FindExport(impl_->library, "REALPluginMain"));
    if (pluginMain == nullptr) throw std::runtime_error(pluginPath + " exports no REALPluginMain");
    {
      // The inner block ends the Activation before RethrowPending, so the strings are freed and
      // gActive is null by the time anything is thrown.
      Activation active(*impl_);
      pluginMain(&HostResolve);
    }
    RethrowPending(*impl_);
  } catch (...) {
    // The destructor does not run for a constructor that throws, so everything it would release is
    // released here.
    Unload(impl_->library);
    delete impl_;
    throw;
  }
}

Host::~Host() {
  Unload(impl_->library);
  delete impl_;
}

int Host::reportedVersion() const { return impl_->version; }
const std::vector<Registration>& Host::registrations() const { return impl_->rows; }
bool Host::versionBeforeRows() const { return impl_->versionBeforeRows; }
const std::vector<std::string>& Host::messages() const { return impl_->messages; }
// Zero between calls; a larger number can be seen from inside onMessage.
size_t Host::liveStrings() const { return impl_->strings.size(); }

// The first parsed row wins when a name is registered twice. The pointer leads into rows and goes
// stale if a later registration makes the vector grow.
const Registration* Host::find(const std::string& methodName) const {
  for (const Registration& r : impl_->rows)
    if (r.parsed && r.declaration.name == methodName) return &r;
  return nullptr;
}

Value Host::call(const std::string& methodName, const std::vector<Value>& args) {
  const Registration* row = find(methodName);
  if (row == nullptr) throw std::invalid_argument("unknown method " + methodName);
  CheckArguments(row->declaration, args);
  if (row->handler == nullptr) throw std::invalid_argument(methodName + " was registered without a handler");
  Value result;
  {
    Activation active(*impl_);
    // The answer is a full copy by the time the block ends and the call's strings are freed.
    result = DispatchResult(*impl_, *row, args);
  }
  RethrowPending(*impl_);
  return result;
}

}  // namespace rbhost
