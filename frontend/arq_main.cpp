// SPDX-License-Identifier: LGPL-3.0-or-later
// arq: a calculator that runs REALbasic-style statements through the
// stand-in host and the Arq plug-in.
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#define isatty _isatty
#define STDIN_FILENO 0
#define STDOUT_FILENO 1
#define STDERR_FILENO 2
#else
#include <sys/time.h>
#include <unistd.h>
#endif

#ifdef ARQ_HAVE_LIBEDIT
#include <editline/readline.h>
#endif
#ifdef __GLIBCXX__
#include <ext/stdio_filebuf.h>
#endif

#include "arq_version.h"
#include "frontend/cases.h"
#include "frontend/script.h"
#include "methods/method_list.h"
#include "rbhost/host.h"

namespace {

namespace fs = std::filesystem;

const char kVersion[] = ARQ_VERSION;

#ifdef _WIN32
#define ARQ_PLUGIN_FILE "ArqPlugin.dll"
#else
#define ARQ_PLUGIN_FILE "ArqPlugin.so"
#endif

const char kUsage[] =
    "usage: arq [OPTION]... [FILE | - | -e STATEMENT]...\n"
    "       arq [--plugin PATH] --list           print the registered declarations\n"
    "       arq [--plugin PATH] --cases FILE...  run case files\n"
    "       arq --help | --version\n"
    "\n"
    "Runs script files (- is standard input) and -e statements in the order given,\n"
    "all on one load of the plug-in; with none of them, reads standard input (a\n"
    "prompt with line editing on a terminal: help, quit).\n"
    "  --plugin PATH  the plug-in file; without it $ARQ_PLUGIN, or else " ARQ_PLUGIN_FILE "\n"
    "                 in arq's own directory\n"
    "  --strict       an Err# answer or a message box makes the exit status 3\n"
    "  --echo         print each statement, after \"> \", before its output\n"
    "\n"
    "One statement a line, a method call: Arqadd(\"1.5\", \"last\"), ArqsetPrecision(50),\n"
    "ArqsetDegreeMode. Arguments: \"text\" (\"\" is one quote), Chr(n), text + text,\n"
    "integers, and nested calls. Names in any case: arqadd is Arqadd. ' or // starts\n"
    "a comment, on a line of its own or after a statement.\n"
    "Exit status: 0 ok, 1 plug-in not loaded (or a case failed), 2 a statement\n"
    "could not be run or the command line or an input is wrong, 3 an error answer\n"
    "under --strict.\n";

const char kPluginFile[] = ARQ_PLUGIN_FILE;

// The names of standard input and of -e statements in messages.
const std::string kStdin = "stdin";
const std::string kStatement = "-e";

// The first bytes of a file are checked for NUL bytes, which no script has.
constexpr size_t kTextProbe = 4096;
// Scripts are read in blocks of this size.
constexpr size_t kReadBlock = 1 << 16;

// The plug-in file in the directory of this executable.
std::string PluginBesideExecutable() {
  std::string self;
#ifdef _WIN32
  char buf[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  self.assign(buf, n);
  size_t slash = self.find_last_of("\\/");
#else
  std::vector<char> buf(4096);
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
  if (n > 0) self.assign(buf.data(), static_cast<size_t>(n));
  size_t slash = self.rfind('/');
#endif
  return (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + kPluginFile;
}

// ---------------------------------------------------------------------------
// The terminal: Ctrl-C and the sign that a long call is working. Only the
// prompt installs these; scripts and piped input keep the default behaviour.
// On Windows the console runs the Ctrl-C handler on a thread of its own.

volatile sig_atomic_t gInCall = 0;         // a statement is running
volatile sig_atomic_t gInterrupted = 0;    // Ctrl-C at the prompt
#ifdef _WIN32
volatile LONG gCallInterrupts = 0;         // Ctrl-C presses during the running statement
HANDLE gInterruptEvent = nullptr;          // set with gInterrupted
#else
volatile sig_atomic_t gCallInterrupts = 0; // Ctrl-C presses during the running statement
#endif
volatile sig_atomic_t gSeconds = 0;        // seconds the running statement has taken
volatile sig_atomic_t gWorkingShown = 0;   // the working line is on the terminal
#ifndef _WIN32
bool gShowWorking = false;                 // the prompt runs on a terminal
#endif

void WriteRaw(const char* text) {
#ifdef _WIN32
  fputs(text, stderr);
#else
  ssize_t ignored = write(STDERR_FILENO, text, strlen(text));
  (void)ignored;
#endif
}

#ifdef _WIN32
// Ctrl-C as SIGINT is handled on Linux. Ctrl-Break and closing the console
// keep the default: the process ends.
BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT) return FALSE;
  if (!gInCall) {
    gInterrupted = 1;
    // A console that drops the line but goes on reading (Wine's) gets an
    // Enter, so that the read ends with the empty line.
    INPUT_RECORD enter[2];
    memset(enter, 0, sizeof enter);
    for (int i = 0; i < 2; ++i) {
      enter[i].EventType = KEY_EVENT;
      enter[i].Event.KeyEvent.bKeyDown = i == 0;
      enter[i].Event.KeyEvent.wRepeatCount = 1;
      enter[i].Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
      enter[i].Event.KeyEvent.uChar.AsciiChar = '\r';
    }
    DWORD written = 0;
    WriteConsoleInputA(GetStdHandle(STD_INPUT_HANDLE), enter, 2, &written);
    SetEvent(gInterruptEvent);
    return TRUE;
  }
  if (InterlockedIncrement(&gCallInterrupts) == 1) {
    WriteRaw("\narq: the call is still running; press Ctrl-C again to quit\n");
  } else {
    WriteRaw("\n");
    // As _exit: the call is left where it is, nothing is run on the way out.
    TerminateProcess(GetCurrentProcess(), 130);
  }
  return TRUE;
}
#else
void OnInterrupt(int) {
  if (!gInCall) {
    gInterrupted = 1;
    return;
  }
  if (gCallInterrupts++ == 0) {
    WriteRaw("\narq: the call is still running; press Ctrl-C again to quit\n");
  } else {
    WriteRaw("\n");
    _exit(130);
  }
}

void OnAlarm(int) {
  char line[64] = "\r(working: ";
  size_t n = strlen(line);
  char digits[16];
  size_t d = 0;
  for (int s = ++gSeconds; s > 0 && d < sizeof digits; s /= 10) digits[d++] = static_cast<char>('0' + s % 10);
  while (d > 0) line[n++] = digits[--d];
  memcpy(line + n, " s)", 4);
  WriteRaw(line);
  gWorkingShown = 1;
}

// SIGINT without SA_RESTART at the prompt, so that the line reader returns.
void HandleInterrupt(bool restart) {
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = restart ? SA_RESTART : 0;
  sigaction(SIGINT, &sa, nullptr);
}

void SetTimer(int seconds) {
  struct itimerval t;
  memset(&t, 0, sizeof t);
  t.it_value.tv_sec = seconds;
  t.it_interval.tv_sec = seconds;
  setitimer(ITIMER_REAL, &t, nullptr);
}

void BlockAlarm(bool block) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGALRM);
  sigprocmask(block ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}
#endif

void ClearWorking() {
  if (gWorkingShown) {
    WriteRaw("\r\033[K");
    gWorkingShown = 0;
  }
}

// Each answer line goes out at once to a terminal or a pipe (a program may
// read the answers as they come); into a regular file, standard output is
// written a block at a time, flushed before every message on standard error
// and at the end, so the two still come out in order.
bool gFlushEachLine = true;

void FlushOutput() { fflush(stdout); }

void PrintLine(const std::string& line) {
#ifndef _WIN32
  if (gShowWorking) BlockAlarm(true);
#endif
  ClearWorking();
  fwrite(line.data(), 1, line.size(), stdout);
  fputc('\n', stdout);
  if (gFlushEachLine) fflush(stdout);
#ifndef _WIN32
  if (gShowWorking) BlockAlarm(false);
#endif
}

// Marks the start and the end of a statement at the prompt.
void CallStarts(bool prompt) {
  if (!prompt) return;
  gCallInterrupts = 0;
  gSeconds = 0;
  gInCall = 1;
#ifndef _WIN32
  HandleInterrupt(true);
  if (gShowWorking) SetTimer(1);
#endif
}

void CallEnds(bool prompt) {
  if (!prompt) return;
#ifndef _WIN32
  if (gShowWorking) {
    SetTimer(0);
    BlockAlarm(true);
    ClearWorking();
    BlockAlarm(false);
  }
  HandleInterrupt(false);
#endif
  gInCall = 0;
}

// ---------------------------------------------------------------------------
// Running statements.

struct Session {
  rbhost::Host* host = nullptr;
  bool strict = false, echo = false;
  bool failed = false;     // a statement could not be run
  bool errorShown = false; // an Err# answer or a message box, under --strict
};

// Where a statement comes from, named only when a message needs it: the
// input's name, a separator and the line or statement number.
struct Where {
  const std::string& name;
  const char* separator;
  int number;
  std::string text() const { return name + separator + std::to_string(number); }
};

void RunStatement(Session& s, const Where& where, const std::string& line, bool prompt) {
  if (arqscript::IsBlankOrComment(line)) return;
  if (s.echo) PrintLine("> " + line);
  std::string error;
  arqscript::LineReport report;
  CallStarts(prompt);
  arqscript::LineOutcome outcome = arqscript::RunLine(*s.host, line, PrintLine, error, &report);
  CallEnds(prompt);
  if (outcome == arqscript::LineOutcome::Failed) {
    fflush(stdout);
    fprintf(stderr, "arq: %s: %s\n", where.text().c_str(), error.c_str());
    s.failed = true;
  } else if (s.strict && (report.errorText || report.messageBoxes > 0)) {
    fflush(stdout);
    fprintf(stderr, "arq: %s: %s\n", where.text().c_str(),
            report.errorText ? "the answer is an error text" : "the plug-in showed a message box");
    s.errorShown = true;
  }
}

// A script file or piped input: every line, the first without a byte-order
// mark. A NUL byte in the first block means the input is not a script; it
// stops that input with one error.
void RunStream(Session& s, std::istream& in, const std::string& name) {
  std::string line;
  size_t offset = 0;
  for (int number = 1; arqscript::ReadTextLine(in, line); ++number) {
    if (number == 1) arqscript::SkipByteOrderMark(line);
    if (offset < kTextProbe && line.find('\0') != std::string::npos) {
      FlushOutput();
      fprintf(stderr, "arq: %s: not a text file (a NUL byte on line %d)\n", name.c_str(), number);
      s.failed = true;
      return;
    }
    offset += line.size() + 1;
    RunStatement(s, Where{name, ":", number}, line, false);
  }
}

// Standard input as a script (piped or redirected), read a block at a time
// as it arrives: std::cin goes through the C library a character at a time.
// One for the process, so that a second "-" goes on where the first stopped.
std::istream& ScriptInput() {
#ifdef __GLIBCXX__
  static __gnu_cxx::stdio_filebuf<char> buffer(stdin, std::ios::in, kReadBlock);
  static std::istream in(&buffer);
  return in;
#else
  return std::cin;
#endif
}

// Why a script file cannot be run, or empty: it must be a readable file
// whose first block holds no NUL byte.
std::string ScriptProblem(const std::string& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return path + " is a directory, not a script";
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read " + path + ": " + strerror(errno);
  std::string head(kTextProbe, '\0');
  in.read(&head[0], static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  if (head.find('\0') != std::string::npos) return path + " is not a text file (it holds NUL bytes)";
  return std::string();
}

// ---------------------------------------------------------------------------
// The prompt.

bool SameIgnoringCase(const std::string& a, const char* b) {
  size_t n = strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// "precision 16 digits, radians", from the plug-in's own settings methods.
std::string Settings(rbhost::Host& host) {
  std::string s;
  try {
    if (host.find("ArqgetPrecision") != nullptr)
      s = "precision " + std::to_string(host.call("ArqgetPrecision").integer) + " digits";
    if (host.find("ArqisItRadianMode") != nullptr)
      s += std::string(s.empty() ? "" : ", ") + (host.call("ArqisItRadianMode").boolean ? "radians" : "degrees");
  } catch (const std::exception&) {
    // a stand-in plug-in without these methods: no settings in the banner
  }
  return s;
}

void AddWrapped(std::string& out, const std::string& title, const std::vector<std::string>& names) {
  if (names.empty()) return;
  out += "  " + title + ":\n   ";
  size_t width = 3;
  for (const std::string& n : names) {
    if (width + n.size() + 1 > 78) out += "\n   ", width = 3;
    out += " " + n;
    width += n.size() + 1;
  }
  out += "\n";
}

std::string HelpText(const rbhost::Host& host) {
  std::string out =
      "Statements: one method call a line.\n"
      "  Arqadd(\"1.5\", \"last\")   numbers are text in quotes; \"last\" is the last value\n"
      "  ArqsetPrecision(50)     settings take integers\n"
      "  ArqsetDegreeMode        a call without arguments needs no parentheses\n"
      "  Arguments: \"text\" (\"\" is one quote), Chr(n), text + text, integers, nested\n"
      "  calls. ' or // starts a comment.\n"
      "Methods:\n";
  std::vector<std::string> listed;
  for (const arq::method_list::FamilyRow& f : arq::method_list::kFamilies) {
    std::vector<std::string> names;
    for (const arq::method_list::MethodRow& m : arq::method_list::kMethods)
      if (m.family == f.id && host.find(m.name) != nullptr) names.push_back(m.name), listed.push_back(m.name);
    AddWrapped(out, f.title, names);
  }
  std::vector<std::string> others;
  for (const rbhost::Registration& r : host.registrations())
    if (r.parsed && std::find(listed.begin(), listed.end(), r.declaration.name) == listed.end())
      others.push_back(r.declaration.name);
  AddWrapped(out, "Other", others);
  out += "Names in any case: arqadd is Arqadd. help NAME shows a method's declaration.\n"
         "Tab completes a name. quit, exit or Ctrl-D leaves. Ctrl-C drops the line being\n"
         "typed; a call cannot be stopped: Ctrl-C twice during a call ends arq (status\n"
         "130), and the precision and \"last\" are lost with it.";
  return out;
}

std::string HelpFor(const rbhost::Host& host, const std::string& name) {
  const rbhost::Registration* r = arqscript::FindMethod(host, name);
  if (r != nullptr) return r->declarationText;
  std::string better = arqscript::SuggestMethod(host, name);
  return "no method " + arqscript::Cut(name) + (better.empty() ? "" : " (did you mean " + better + "?)");
}

#ifdef ARQ_HAVE_LIBEDIT
std::vector<std::string> gCompletions;

char* NextCompletion(const char* text, int state) {
  static size_t next = 0;
  if (state == 0) next = 0;
  const size_t length = strlen(text);
  while (next < gCompletions.size()) {
    const std::string& candidate = gCompletions[next++];
    if (candidate.compare(0, length, text) == 0) return strdup(candidate.c_str());
  }
  return nullptr;
}

char** Complete(const char* text, int, int) {
  rl_attempted_completion_over = 1;
  return rl_completion_matches(text, NextCompletion);
}

// ~/.arq_history, or empty without a home directory.
std::string HistoryFile() {
  const char* home = getenv("HOME");
  return home != nullptr && *home != '\0' ? std::string(home) + "/.arq_history" : std::string();
}
#endif

void SetUpPrompt(const rbhost::Host& host, std::string& history) {
#ifdef _WIN32
  gInterruptEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
#else
  HandleInterrupt(false);
  gShowWorking = isatty(STDOUT_FILENO) && isatty(STDERR_FILENO);
  if (gShowWorking) {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnAlarm;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGALRM, &sa, nullptr);
  }
#endif
#ifdef ARQ_HAVE_LIBEDIT
  for (const rbhost::Registration& r : host.registrations())
    if (r.parsed) gCompletions.push_back(r.declaration.name);
  for (const char* word : {"Chr", "help", "quit", "exit"}) gCompletions.push_back(word);
  rl_readline_name = "arq";
  rl_attempted_completion_function = Complete;
  rl_basic_word_break_characters = " \t(,+)";
  rl_completion_append_character = '\0';
  using_history();
  stifle_history(1000);
  history = HistoryFile();
  if (!history.empty()) read_history(history.c_str());
#else
  (void)host;
  (void)history;
#endif
}

// One line typed at the prompt; false at the end of input. A Ctrl-C drops
// the line and answers an empty one.
bool ReadPromptLine(const std::string& history, std::string& line) {
  gInterrupted = 0;
#ifdef ARQ_HAVE_LIBEDIT
  char* text = readline("arq> ");
  if (text == nullptr) {
    if (!gInterrupted) return false;
    fputs("\n", stdout);
    line.clear();
    return true;
  }
  line = text;
  free(text);
  if (!arqscript::IsBlankOrComment(line)) {
    add_history(line.c_str());
    if (!history.empty()) write_history(history.c_str());
  }
  return true;
#else
  (void)history;
#ifdef _WIN32
  ResetEvent(gInterruptEvent);
#endif
  fputs("arq> ", stdout);
  fflush(stdout);
  if (arqscript::ReadTextLine(std::cin, line)) return true;
#ifdef _WIN32
  // A Ctrl-C ends the console read at once, and its handler may run a moment
  // later: wait for it briefly before taking the end of the read as the end
  // of input.
  if (!gInterrupted) WaitForSingleObject(gInterruptEvent, 250);
  // The read was ended by the Ctrl-C itself: the Enter is not needed.
  if (gInterrupted) FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
#endif
  if (!gInterrupted) return false;
  std::cin.clear();
  clearerr(stdin);
  fputs("\n", stdout);
  line.clear();
  return true;
#endif
}

void RunPrompt(Session& s) {
  std::string history;
  SetUpPrompt(*s.host, history);
  std::string settings = Settings(*s.host);
  PrintLine("arq " + std::string(kVersion) + (settings.empty() ? "" : " - " + settings) +
            ". Type help for help, quit to leave.");
  std::string line;
  for (int number = 1; ReadPromptLine(history, line); ++number) {
    std::string word = Trim(line);
    if (SameIgnoringCase(word, "quit") || SameIgnoringCase(word, "exit")) return;
    if (SameIgnoringCase(word, "help")) {
      PrintLine(HelpText(*s.host));
    } else if (SameIgnoringCase(word.substr(0, 5), "help ")) {
      PrintLine(HelpFor(*s.host, Trim(word.substr(5))));
    } else {
      RunStatement(s, Where{kStdin, ":", number}, line, true);
    }
  }
  PrintLine("");
}

int Fail(const std::string& message, int status) {
  FlushOutput();
  fprintf(stderr, "arq: %s\n", message.c_str());
  return status;
}

struct Input {
  enum class Kind { Statement, File, Stdin } kind;
  std::string text;
};

}  // namespace

int main(int argc, char** argv) {
  struct stat out;
  if (fstat(fileno(stdout), &out) == 0 && S_ISREG(out.st_mode)) gFlushEachLine = false;
  std::string plugin;
  const char* fromEnvironment = getenv("ARQ_PLUGIN");
  if (fromEnvironment != nullptr && *fromEnvironment != '\0') plugin = fromEnvironment;
  std::vector<Input> inputs;
  std::vector<std::string> caseFiles;
  bool list = false, cases = false, version = false, optionsEnd = false;
  Session session;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (optionsEnd || a.empty() || a[0] != '-') {
      inputs.push_back({Input::Kind::File, a});
    } else if (a == "-") {
      inputs.push_back({Input::Kind::Stdin, a});
    } else if (a == "--") {
      optionsEnd = true;
    } else if (a == "--help" || a == "-h") {
      fputs(kUsage, stdout);
      return 0;
    } else if (a == "--plugin" || a == "-e") {
      if (i + 1 == argc) return Fail(a + " needs a value\n" + kUsage, 2);
      if (a == "-e")
        inputs.push_back({Input::Kind::Statement, argv[++i]});
      else
        plugin = argv[++i];
    } else if (a.compare(0, 9, "--plugin=") == 0) {
      plugin = a.substr(9);
    } else if (a == "--list") {
      list = true;
    } else if (a == "--cases") {
      cases = true;
    } else if (a == "--strict") {
      session.strict = true;
    } else if (a == "--echo") {
      session.echo = true;
    } else if (a == "--version") {
      version = true;
    } else {
      return Fail("unknown option " + arqscript::Cut(a) + "\n" + kUsage, 2);
    }
  }
  if (plugin.empty()) plugin = PluginBesideExecutable();

  if (cases) {
    for (const Input& in : inputs)
      if (in.kind != Input::Kind::File || list) return Fail("--cases takes one or more case files", 2);
    for (const Input& in : inputs) caseFiles.push_back(in.text);
    if (caseFiles.empty()) return Fail("--cases takes one or more case files", 2);
  } else if (list && !inputs.empty()) {
    return Fail(std::string("--list takes no script or statement\n") + kUsage, 2);
  }
  for (const Input& in : inputs) {
    if (cases || in.kind != Input::Kind::File) continue;
    std::string problem = ScriptProblem(in.text);
    if (!problem.empty()) return Fail(problem, 2);
  }

  std::error_code ec;
  const bool pluginIsDirectory = fs::is_directory(plugin, ec);
  std::unique_ptr<rbhost::Host> host;
  std::string loadError = "cannot load plug-in " + plugin + ": a directory";
  if (!pluginIsDirectory && (version || !cases)) {
    try {
      host = std::make_unique<rbhost::Host>(plugin);
    } catch (const std::exception& e) {
      loadError = e.what();
    }
  }
  if (version) {
    std::string line = "arq " + std::string(kVersion) + "; ";
    if (host)
      line += "plug-in " + plugin + ", interface version " + std::to_string(host->reportedVersion()) + ", " +
              std::to_string(host->registrations().size()) + " methods";
    else
      line += "plug-in not loaded: " + loadError;
    PrintLine(line);
    return 0;
  }
  if (!host && (!cases || pluginIsDirectory)) return Fail(loadError, 1);
  if (cases) return arqscript::RunCaseFiles(plugin, caseFiles, std::cout);

  if (list) {
    for (const rbhost::Registration& r : host->registrations()) PrintLine(r.declarationText);
    return 0;
  }
  session.host = host.get();
  if (inputs.empty()) inputs.push_back({Input::Kind::Stdin, "-"});
  int statementNumber = 0;
  for (const Input& in : inputs) {
    switch (in.kind) {
      case Input::Kind::Statement:
        RunStatement(session, Where{kStatement, " #", ++statementNumber}, in.text, false);
        break;
      case Input::Kind::File: {
        std::vector<char> block(kReadBlock);
        std::ifstream script;
        script.rdbuf()->pubsetbuf(block.data(), static_cast<std::streamsize>(block.size()));
        script.open(in.text, std::ios::binary);
        if (!script) {
          FlushOutput();
          fprintf(stderr, "arq: cannot read %s: %s\n", in.text.c_str(), strerror(errno));
          session.failed = true;
          break;
        }
        RunStream(session, script, in.text);
        break;
      }
      case Input::Kind::Stdin:
        if (isatty(STDIN_FILENO))
          RunPrompt(session);
        else
          RunStream(session, ScriptInput(), "stdin");
        break;
    }
  }
  if (session.failed) return 2;
  return session.errorShown ? 3 : 0;
}
