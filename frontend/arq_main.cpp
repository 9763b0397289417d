// arq: a calculator that runs REALbasic-style statements through the
// stand-in host and the Arq plug-in.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <exception>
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
#else
#include <unistd.h>
#endif

#ifdef ARQ_HAVE_LIBEDIT
#include <editline/readline.h>
#endif

#include "frontend/cases.h"
#include "frontend/script.h"
#include "rbhost/host.h"

namespace {

const char kUsage[] =
    "usage: arq [--plugin PATH] FILE          run a script\n"
    "       arq [--plugin PATH] -e STATEMENT  run statements (-e may be repeated)\n"
    "       arq [--plugin PATH]               read statements from standard input\n"
    "                                         (a prompt with line editing on a terminal)\n"
    "       arq [--plugin PATH] --list        print the registered declarations\n"
    "       arq [--plugin PATH] --cases FILE...  run case files\n"
    "       arq --help\n"
    "\n"
    "One statement a line, a method call: Arqadd(\"1.5\", \"last\"), ArqsetPrecision(50),\n"
    "ArqsetDegreeMode. Arguments: \"text\" (\"\" is one quote), Chr(n), text + text,\n"
    "integers, and nested calls. Lines starting with ' or // are comments.\n"
    "The plug-in is ArqPlugin beside arq, or $ARQ_PLUGIN, or --plugin PATH.\n"
    "Exit status: 0 ok, 1 plug-in not loaded (or a case failed), 2 a statement\n"
    "could not be run or the command line is wrong.\n";

#ifdef _WIN32
const char kPluginFile[] = "ArqPlugin.dll";
#else
const char kPluginFile[] = "ArqPlugin.so";
#endif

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

void PrintLine(const std::string& line) {
  fwrite(line.data(), 1, line.size(), stdout);
  fputc('\n', stdout);
  fflush(stdout);
}

// Runs statements one by one on one host; answers false when any could not run.
class Runner {
 public:
  explicit Runner(rbhost::Host& host) : host_(host) {}
  void run(const std::string& where, const std::string& line) {
    std::string error;
    if (arqscript::RunLine(host_, line, PrintLine, error) == arqscript::LineOutcome::Failed) {
      fflush(stdout);
      fprintf(stderr, "arq: %s: %s\n", where.c_str(), error.c_str());
      ok_ = false;
    }
  }
  bool ok() const { return ok_; }

 private:
  rbhost::Host& host_;
  bool ok_ = true;
};

// Reads lines from a stream, from a prompt when it is a terminal.
bool ReadLine(std::istream& in, bool prompt, std::string& line) {
#ifdef ARQ_HAVE_LIBEDIT
  if (prompt) {
    char* text = readline("arq> ");
    if (text == nullptr) return false;
    line = text;
    free(text);
    if (!arqscript::IsBlankOrComment(line)) add_history(line.c_str());
    return true;
  }
#endif
  if (prompt) {
    fputs("arq> ", stdout);
    fflush(stdout);
  }
  if (!std::getline(in, line)) return false;
  arqscript::StripLineEnd(line);
  return true;
}

void RunStream(Runner& runner, std::istream& in, const std::string& name, bool prompt) {
  std::string line;
  for (int number = 1; ReadLine(in, prompt, line); ++number) runner.run(name + ":" + std::to_string(number), line);
  if (prompt) PrintLine("");
}

int Fail(const std::string& message, int status) {
  fprintf(stderr, "arq: %s\n", message.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::string plugin;
  const char* fromEnvironment = getenv("ARQ_PLUGIN");
  if (fromEnvironment != nullptr && *fromEnvironment != '\0') plugin = fromEnvironment;
  std::vector<std::string> statements, files;
  bool list = false, cases = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      fputs(kUsage, stdout);
      return 0;
    } else if (a == "--plugin" || a == "-e") {
      if (i + 1 == argc) return Fail(a + " needs a value\n" + kUsage, 2);
      if (a == "-e")
        statements.push_back(argv[++i]);
      else
        plugin = argv[++i];
    } else if (a.compare(0, 9, "--plugin=") == 0) {
      plugin = a.substr(9);
    } else if (a == "--list") {
      list = true;
    } else if (a == "--cases") {
      cases = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return Fail("unknown option " + a + "\n" + kUsage, 2);
    } else {
      files.push_back(a);
    }
  }
  if (plugin.empty()) plugin = PluginBesideExecutable();

  if (cases) {
    if (files.empty() || list || !statements.empty()) return Fail("--cases takes one or more case files", 2);
    return arqscript::RunCaseFiles(plugin, files, std::cout);
  }
  if (files.size() > 1 || (list && !files.empty()) || (!statements.empty() && (list || !files.empty())))
    return Fail(std::string("give one of FILE, -e STATEMENT or --list\n") + kUsage, 2);

  std::ifstream script;
  if (!files.empty()) {
    script.open(files[0], std::ios::binary);
    if (!script) return Fail("cannot read " + files[0] + ": " + strerror(errno), 2);
  }
  std::unique_ptr<rbhost::Host> host;
  try {
    host = std::make_unique<rbhost::Host>(plugin);
  } catch (const std::exception& e) {
    return Fail(e.what(), 1);
  }

  if (list) {
    for (const rbhost::Registration& r : host->registrations()) PrintLine(r.declarationText);
    return 0;
  }
  Runner runner(*host);
  if (!statements.empty()) {
    for (size_t i = 0; i < statements.size(); ++i) runner.run("-e #" + std::to_string(i + 1), statements[i]);
  } else if (!files.empty()) {
    RunStream(runner, script, files[0], false);
  } else {
    RunStream(runner, std::cin, "stdin", isatty(STDIN_FILENO) != 0);
  }
  return runner.ok() ? 0 : 2;
}
