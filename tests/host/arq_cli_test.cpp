// The arq command: output on stdout, errors on stderr naming the line, exit
// status, finding the plug-in, --list and --cases.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rbhost/host.h"

namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Result {
  int status = -1;
  std::string out, err;
};

class ArqCli : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "arq-cli-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path write(const std::string& name, const std::string& text) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }

  // Runs arq with ARQ_PLUGIN unset unless `environment` sets it.
  Result arq(const std::vector<std::string>& args, const std::string& environment = "",
             const std::string& input = "/dev/null", const std::string& binary = ARQ_BINARY) {
    std::string command = "cd " + Quoted(dir_.string()) + " && env -u ARQ_PLUGIN " + environment + " " +
                          Quoted(binary);
    for (const std::string& a : args) command += " " + Quoted(a);
    command += " <" + Quoted(input) + " >out.txt 2>err.txt";
    Result r;
    int raw = system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(dir_ / "out.txt");
    r.err = Slurp(dir_ / "err.txt");
    return r;
  }

  fs::path dir_;
};

TEST_F(ArqCli, RepeatedStatementsRunOnOneLoad) {
  Result r = arq({"-e", "ArqsetPrecision(20)", "-e", "Arqpi()"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "3.1415926535897932385\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(ArqCli, ListPrintsTheRegisteredDeclarationsInOrder) {
  rbhost::Host h(ARQ_PLUGIN_PATH);
  std::string want;
  for (const rbhost::Registration& row : h.registrations()) want += row.declarationText + "\n";
  Result r = arq({"--list"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, want);
}

TEST_F(ArqCli, ScriptRunsEveryGoodLineAndNamesEachBadOne) {
  rbhost::Host h(ARQ_PLUGIN_PATH);
  bool haveBoolean = h.find("Arqnz") != nullptr;
  fs::path script = write("tour.arq",
                          "' a comment\n"
                          "   // another\n"
                          "\n"
                          "ArqgetPrecision()\r\n"
                          "Arqparse(5)\n"
                          "ArqsetPrecision(20)\n"
                          "Arqnope(Arqrnd())\n"
                          "Arqrnd()\n" +
                              std::string(haveBoolean ? "Arqnz(\"abc\")\n" : ""));
  Result r = arq({script.string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "16\n0.5317948610484339\n" +
                       std::string(haveBoolean ? "MsgBox: Err#00013 - Bad entry number\nFalse\n" : ""));
  EXPECT_EQ(r.err, "arq: " + script.string() + ":5: Arqparse: argument 1 (xRStr) must be String, found Integer\n" +
                       "arq: " + script.string() + ":7: unknown method Arqnope\n");

  Result e = arq({"-e", "Arqpi()", "-e", "Arqpi(", "-e", "ArqgetPrecision"});
  EXPECT_EQ(e.status, 2);
  EXPECT_EQ(e.out, "3.141592653589793\n16\n");
  EXPECT_EQ(e.err, "arq: -e #2: expected an argument but found end of line\n");

  Result in = arq({}, "", write("in.txt", "Arqpi()\nArqpi(1)\n").string());
  EXPECT_EQ(in.status, 2);
  EXPECT_EQ(in.out, "3.141592653589793\n");
  EXPECT_EQ(in.err, "arq: stdin:2: Arqpi takes 0 arguments, not 1\n");
}

TEST_F(ArqCli, PluginBesideTheBinaryUnlessTheVariableOrTheOptionSaysOtherwise) {
  const std::string real = ARQ_PLUGIN_PATH, missing = (dir_ / "missing.so").string();
  const std::vector<std::string> pi = {"-e", "Arqpi()"};
  EXPECT_EQ(arq(pi).status, 0);
  Result gone = arq(pi, "ARQ_PLUGIN=" + Quoted(missing));
  EXPECT_EQ(gone.status, 1);
  EXPECT_NE(gone.err.find(missing), std::string::npos) << gone.err;
  EXPECT_EQ(gone.out, "");
  EXPECT_EQ(arq({"--plugin", real, "-e", "Arqpi()"}, "ARQ_PLUGIN=" + Quoted(missing)).status, 0);
  EXPECT_EQ(arq({"--plugin=" + missing, "-e", "Arqpi()"}, "ARQ_PLUGIN=" + Quoted(real)).status, 1);

  // A copy of arq in a directory of its own looks beside itself, not in the working directory.
  fs::create_directory(dir_ / "bin");
  fs::path copy = dir_ / "bin" / "arq";
  fs::copy_file(ARQ_BINARY, copy);
  fs::copy_file(real, dir_ / fs::path(real).filename());
  EXPECT_EQ(arq(pi, "", "/dev/null", copy.string()).status, 1);
  fs::copy_file(real, dir_ / "bin" / fs::path(real).filename());
  Result beside = arq(pi, "", "/dev/null", copy.string());
  EXPECT_EQ(beside.status, 0);
  EXPECT_EQ(beside.out, "3.141592653589793\n");
}

TEST_F(ArqCli, CasesReportEachCaseAndASummary) {
  fs::path pass = write("pass.cases",
                        "# passing\n"
                        "## start-up\n"
                        "ArqgetPrecision()\n"
                        "= 16\n"
                        "ArqsetPrecision(30)\n"
                        "Arqpi()\n"
                        "~25 3.14159265358979323846264338\n"
                        "## no message box\n"
                        "@withhold RuntimeMsgBox\n"
                        "Arqparse(\"abc\")\n"
                        "= Err#00013 - Bad entry number\n");
  fs::path fail = write("fail.cases",
                        "## broken\n"
                        "Arqrnd()\n"
                        "= 0.5\n");
  Result ok = arq({"--cases", pass.string()});
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out, "PASS " + pass.string() + ": start-up\nPASS " + pass.string() +
                        ": no message box\n2 cases, 0 failed\n");
  Result bad = arq({"--cases", pass.string(), fail.string()});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("FAIL " + fail.string() + ": broken\n    " + fail.string() +
                         ":2: Arqrnd()\n      expected:\n        = 0.5\n      got:\n        0.5317948610484339\n"),
            std::string::npos)
      << bad.out;
  EXPECT_NE(bad.out.find("\n3 cases, 1 failed\n"), std::string::npos) << bad.out;
}

TEST_F(ArqCli, HelpAndBadCommandLines) {
  Result help = arq({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: arq"), std::string::npos);
  EXPECT_EQ(arq({"--bogus"}).status, 2);
  EXPECT_EQ(arq({"-e"}).status, 2);
  EXPECT_EQ(arq({"--cases"}).status, 2);
  EXPECT_EQ(arq({"missing.arq"}).status, 2);
}

}  // namespace
