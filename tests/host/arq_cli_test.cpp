// SPDX-License-Identifier: LGPL-3.0-or-later
// The arq command: output on stdout, errors on stderr naming the line, exit
// status, finding the plug-in, --list and --cases.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "arq_version.h"
#include "methods/method_list.h"
#include "rbhost/host.h"

namespace {

namespace fs = std::filesystem;

// Makes one shell word of any text, since arq() passes its command through system(). Inside single
// quotes only the quote itself needs care: each one closes the quoting, adds an escaped quote and
// opens it again, so it's becomes 'it'\''s'.
std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Reads in binary so that carriage returns and NUL bytes reach the comparisons unchanged. A file
// that cannot be opened gives an empty string, the same as an empty file.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// What one run of arq left behind. The status stays -1 unless the shell that ran the command
// exited normally, so no expected status can match by accident.
struct Result {
  int status = -1;
  std::string out, err;
};

class ArqCli : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp() replaces the six X in place, so the pattern has to be a string of its own that may
    // be written to. If it fails, the ASSERT ends SetUp() and googletest skips the test body.
    std::string pattern = (fs::temp_directory_path() / "arq-cli-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path write(const std::string& name, const std::string& text) {
    fs::path p = dir_ / name;
    // The stream is a temporary: it is flushed and closed at the end of this statement, before arq
    // can open the file. Binary mode keeps "\r\n" and lone "\r" as given. The directory part of
    // `name` must exist already; FrontEndCases creates it first.
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }

  // Runs arq with ARQ_PLUGIN unset unless `environment` sets it.
  Result arq(const std::vector<std::string>& args, const std::string& environment = "",
             const std::string& input = "/dev/null", const std::string& binary = ARQ_BINARY) {
    // The cd lets tests pass bare file names, which then appear in messages as "n.arq:2".
    // `environment` is an assignment read by env after -u has dropped the inherited variable. It
    // goes in unquoted, so callers put the value through Quoted().
    std::string command = "cd " + Quoted(dir_.string()) + " && env -u ARQ_PLUGIN " + environment + " " +
                          Quoted(binary);
    for (const std::string& a : args) command += " " + Quoted(a);
    // Both streams go to files in dir_ that each run overwrites, so a Result holds the output of
    // its own run only.
    command += " <" + Quoted(input) + " >out.txt 2>err.txt";
    Result r;
    int raw = system(command.c_str());
    // `raw` is a wait status, not an exit code: exit code 2 has to be taken out with WEXITSTATUS
    // before it can be compared.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(dir_ / "out.txt");
    r.err = Slurp(dir_ / "err.txt");
    return r;
  }

  // Holds a test's scripts, its captured output and any copies it makes, and is the working
  // directory of each run. TearDown() removes it with all its contents.
  fs::path dir_;
};

TEST_F(ArqCli, RepeatedStatementsRunOnOneLoad) {
  // The precision set by the first -e must still hold in the second, which a load per statement
  // would lose. Pi comes out with 20 significant digits, one before the point and 19 after, and
  // the setter itself prints nothing.
  Result r = arq({"-e", "ArqsetPrecision(20)", "-e", "Arqpi()"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "3.1415926535897932385\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(ArqCli, ListPrintsTheRegisteredDeclarationsInOrder) {
  // The expected list is read from the plug-in itself, loaded into the test process, so a newly
  // registered method needs no change here. Order counts, as the whole text is compared.
  rbhost::Host h(ARQ_PLUGIN_PATH);
  std::string want;
  for (const rbhost::Registration& row : h.registrations()) want += row.declarationText + "\n";
  Result r = arq({"--list"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, want);
}

TEST_F(ArqCli, ScriptRunsEveryGoodLineAndNamesEachBadOne) {
  rbhost::Host h(ARQ_PLUGIN_PATH);
  // The last script line and its expected output are both added only when the plug-in registers
  // Arqnz, so the test holds for a plug-in with or without it.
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
  EXPECT_EQ(r.err, "arq: " + script.string() +
                       ":5: Arqparse: argument 1 (xRStr) must be String, found Integer (numbers are passed as text: "
                       "write \"5\")\n" +
                       "arq: " + script.string() + ":7: unknown method Arqnope\n");

  // The unclosed second statement does not stop the third, which also shows that a method without
  // parameters may be written without parentheses. The column is that of the open parenthesis:
  // Arqpi takes columns 1 to 5, so it is 6.
  Result e = arq({"-e", "Arqpi()", "-e", "Arqpi(", "-e", "ArqgetPrecision"});
  EXPECT_EQ(e.status, 2);
  EXPECT_EQ(e.out, "3.141592653589793\n16\n");
  EXPECT_EQ(e.err, "arq: -e #2: missing ')' to close Arqpi( at column 6\n");

  // With no arguments arq reads its script from standard input and calls it "stdin" in messages.
  Result in = arq({}, "", write("in.txt", "Arqpi()\nArqpi(1)\n").string());
  EXPECT_EQ(in.status, 2);
  EXPECT_EQ(in.out, "3.141592653589793\n");
  EXPECT_EQ(in.err, "arq: stdin:2: Arqpi takes 0 arguments, not 1\n");
}

TEST_F(ArqCli, PluginBesideTheBinaryUnlessTheVariableOrTheOptionSaysOtherwise) {
  // Each comparison below sets one good path against one bad one, so the exit status alone tells
  // which of the two arq used: 0 for the real plug-in, 1 for the missing one.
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
  // The plug-in is first put in the working directory, where it must not be found, and only then
  // beside the copied binary. Without the first step, a search of the working directory would go
  // unnoticed.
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
  // One failed case makes the status 1 although the cases of the other file pass, and the summary
  // adds up both files: 2 + 1 = 3.
  Result bad = arq({"--cases", pass.string(), fail.string()});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("FAIL " + fail.string() + ": broken\n    " + fail.string() +
                         ":2: Arqrnd()\n      expected:\n        = 0.5\n      got:\n        0.5317948610484339\n"),
            std::string::npos)
      << bad.out;
  // The leading line break ties the match to the start of a line; without it "13 cases, 1 failed"
  // would pass as well.
  EXPECT_NE(bad.out.find("\n3 cases, 1 failed\n"), std::string::npos) << bad.out;
}

// The front end's handling of odd inputs, messages and options: each row is
// run in a fresh directory holding its files; stdout must match exactly, stderr
// must hold `err` (empty: nothing) in exactly `errLines` lines.
TEST_F(ArqCli, FrontEndCases) {
  // Rows fill these fields by position, so a new field or another order means changing every row.
  // A name in `files` may hold a directory, as "d/x.arq" does; an empty `input` means /dev/null.
  struct Row {
    std::string what;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> files;
    std::string input, out, err;
    int errLines, status;
  };
  // nested(2) gives Arqadd("1", Arqadd("1", "1")). The sum is one more than the depth, hence the
  // 10001 written as the answer in the "deep case" row.
  auto nested = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "Arqadd(\"1\", ";
    return s + "\"1\"" + std::string(static_cast<size_t>(depth), ')');
  };
  // Each level adds the 12 characters of Arqadd("1", and a space, so 200 levels fill 2400 columns.
  // Call 201 starts at column 2401 and its parenthesis, where the limit is reported, stands at
  // 2407.
  const std::string deep = nested(10000), tooDeep = "calls nested more than 200 deep at column 2407";
  const std::string pi = "3.141592653589793\n", pi20 = "3.1415926535897932385\n";
  // The length is given because the NUL bytes would otherwise end the string early. The literal is
  // split after \x7f because E is a hex digit and would be read as part of the escape.
  const std::string elf("\x7f" "ELF\x02\x01\x01\0\0\0", 10);
  const std::string longName(1000000, 'x');
  // Across the rows, status 1 stands for a failed or empty case run or a plug-in that does not
  // load, 2 for input or a statement arq refuses, and 3 for an error answer or message box under
  // --strict. When both 2 and 3 apply, 2 wins.
  const Row rows[] = {
      // Deep nesting is an error with line and column wherever the line comes from.
      {"deep file", {"n.arq"}, {{"n.arq", "Arqpi()\n" + deep + "\n"}}, "", pi, "n.arq:2: " + tooDeep, 1, 2},
      {"deep -e", {"-e", deep}, {}, "", "", "-e #1: " + tooDeep, 1, 2},
      {"deep stdin", {}, {}, deep + "\n", "", "stdin:1: " + tooDeep, 1, 2},
      {"deep case", {"--cases", "n.cases"}, {{"n.cases", "## deep\n" + deep + "\n= 10001\n"}}, "",
       "FAIL n.cases: deep\n    n.cases:2: cannot run Arqadd(\"1\", Arqadd(\"1\", Arqadd(\"1\", Arqadd(\"1\", Arqadd(\"1\", ...: " +
           tooDeep + "\n1 case, 1 failed\n",
       "", 0, 1},
      // Directories and files that are not text.
      {"directory", {"d"}, {{"d/x.arq", "Arqpi()\n"}}, "", "", "arq: d is a directory, not a script\n", 1, 2},
      {"directory of cases", {"--cases", "d"}, {{"d/x.cases", "## x\n"}}, "",
       "FAIL d (file format)\n    d: a directory, not a case file\n1 case, 1 failed\n", "", 0, 1},
      {"no cases", {"--cases", "e.cases"}, {{"e.cases", "# nothing\n"}}, "",
       "0 cases, 0 failed\n", "", 0, 1},
      {"binary file", {"b.arq"}, {{"b.arq", elf + "Arqpi()\n"}}, "", "",
       "arq: b.arq is not a text file (it holds NUL bytes)\n", 1, 2},
      {"binary stdin", {}, {}, elf + "\nArqpi()\n", "", "arq: stdin: not a text file (a NUL byte on line 1)\n", 1, 2},
      {"binary second file runs nothing", {"p.arq", "b.arq"}, {{"p.arq", "Arqpi()\n"}, {"b.arq", elf}}, "", "",
       "b.arq is not a text file", 1, 2},
      {"long name cut", {"l.arq"}, {{"l.arq", longName + "()\n"}}, "", "",
       "arq: l.arq:1: unknown method " + longName.substr(0, 40) + "...\n", 1, 2},
      // Byte-order mark and every line end.
      {"BOM and line ends", {"m.arq"},
       {{"m.arq", "\xEF\xBB\xBF" "ArqsetPrecision(20)\rArqpi()\r\nArqparse(\"last\")\nArqparse(\"2\")"}}, "",
       pi20 + pi20 + "2\n", "", 0, 0},
      {"BOM on stdin", {}, {}, "\xEF\xBB\xBF" "Arqpi()\r", pi, "", 0, 0},
      // Messages that point the right way.
      {"parentheses", {"-e", "Arqreseed 5"}, {}, "", "",
       "-e #1: Arqreseed takes 1 argument, written in parentheses: Arqreseed(seed)\n", 1, 2},
      // Names in any case, as REALbasic reads them; a trailing comment.
      {"any case", {"-e", "arqadd(\"1\", \"2\")", "-e", "ARQSETPRECISION(20)", "-e", "ArQpI  // pi", "-e",
                    "arqsqrt(chr(50) + Chr(53)) ' 25"},
       {}, "", "3\n" + pi20 + "5\n", "", 0, 0},
      {"any case, wrong arguments", {"-e", "arqsqrt()"}, {}, "", "", "-e #1: Arqsqrt takes 1 argument, not 0\n", 1, 2},
      {"unknown in any case", {"-e", "SQRT(\"2\")"}, {}, "", "", "unknown method SQRT (did you mean Arqsqrt?)\n", 1, 2},
      {"assignment", {"-e", "x = Arqpi()"}, {}, "", "", "'x =': only method calls are statements here", 1, 2},
      {"Dim", {"-e", "Dim x As String"}, {}, "", "", "Dim: only method calls are statements here", 1, 2},
      {"unquoted", {"-e", "Arqadd(1, 2)"}, {}, "", "", "(numbers are passed as text: write \"1\")\n", 1, 2},
      {"missing parenthesis", {"-e", "Arqsqrt(Arqadd(\"1\", \"2\")"}, {}, "", "",
       "missing ')' to close Arqsqrt( at column 8\n", 1, 2},
      // Several inputs in the order given, on one load of the plug-in.
      {"several files and stdin", {"a.arq", "-", "-e", "Arqparse(\"last\")", "c.arq"},
       {{"a.arq", "ArqsetPrecision(20)\n"}, {"c.arq", "ArqgetPrecision()\n"}}, "Arqpi()\n", pi20 + pi20 + "20\n", "",
       0, 0},
      {"a missing second file runs nothing", {"a.arq", "nope.arq"}, {{"a.arq", "Arqpi()\n"}}, "", "",
       "arq: cannot read nope.arq: No such file or directory\n", 1, 2},
      {"-- ends the options", {"--", "-e"}, {{"-e", "Arqpi()\n"}}, "", pi, "", 0, 0},
      {"version", {"--version"}, {}, "",
       "arq " ARQ_VERSION "; plug-in " + std::string(ARQ_PLUGIN_PATH) + ", interface version 5, " +
           std::to_string(arq::method_list::kMethodCount) + " methods\n",
       "", 0, 0},
      // The plug-in is named by the path given.
      {"plug-in directory", {"--plugin", "d", "-e", "Arqpi()"}, {{"d/x", ""}}, "", "",
       "arq: cannot load plug-in d: a directory\n", 1, 1},
      {"plug-in not a library", {"--plugin", "x.so", "-e", "Arqpi()"}, {{"x.so", "text"}}, "", "",
       "arq: cannot load plug-in x.so: x.so: ", 1, 1},
      // --strict and --echo.
      {"error answer", {"-e", "Arqdiv(\"1\", \"0\")", "-e", "Arqpi()"}, {}, "", "Err#00001 - Division by zero\n" + pi,
       "", 0, 0},
      {"strict error answer", {"--strict", "-e", "Arqdiv(\"1\", \"0\")", "-e", "Arqpi()"}, {}, "",
       "Err#00001 - Division by zero\n" + pi, "arq: -e #1: the answer is an error text\n", 1, 3},
      {"strict message box", {"--strict", "s.arq"}, {{"s.arq", "' boxes\nArqeq(\"x\", \"1\")\n"}}, "",
       "MsgBox: Err#00013 - Bad entry number\nFalse\n", "arq: s.arq:2: the plug-in showed a message box\n", 1, 3},
      {"strict keeps status 2 for a bad statement", {"--strict", "-e", "Arqdiv(\"1\", \"0\")", "-e", "Arqnope()"}, {},
       "", "Err#00001 - Division by zero\n", "unknown method Arqnope", 2, 2},
      {"echo", {"--echo", "e.arq"}, {{"e.arq", "' a tour\nArqsetPrecision(20)\n\nArqpi()\n"}}, "",
       "> ArqsetPrecision(20)\n> Arqpi()\n" + pi20, "", 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (const auto& [name, text] : row.files) {
      fs::create_directories((dir_ / name).parent_path());
      write(name, text);
    }
    std::string input = "/dev/null";
    if (!row.input.empty()) input = write("stdin.txt", row.input).string();
    Result r = arq(row.args, "", input);
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.out, row.out);
    // An empty `err` needs a branch of its own: find("") matches at the start of any text, so the
    // search below would accept every message.
    if (row.err.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_NE(r.err.find(row.err), std::string::npos) << r.err.substr(0, 300);
    }
    // The search above accepts extra text around the match; the line count catches a second
    // message or one that breaks over several lines.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), row.errLines) << r.err.substr(0, 300);
    EXPECT_EQ(r.err.find("rbhost-"), std::string::npos) << r.err;
    // Removes the first part of the path, so "d/x.arq" takes the whole directory d with it. Later
    // rows use d again with other contents. stdin.txt stays, but a row that has input writes it
    // anew.
    for (const auto& [name, text] : row.files) fs::remove_all(dir_ / fs::path(name).begin()->string());
  }
}

// Scripts are read in blocks: a long one, its lines ending in every way and
// falling across the blocks, reads the same from a file and from standard
// input, and a second "-" goes on where the first stopped.
TEST_F(ArqCli, LongScriptsReadTheSameFromAFileAndFromStandardInput) {
  // Indents of 0 to 36 spaces vary the line lengths and so move the line ends against the block
  // borders. As 37 and 3 share no factor, each indent meets each line end. A lone "\r" is followed
  // by a space or a letter, never by "\n", so it cannot pass for half of a "\r\n".
  std::string script, want;
  const char* ends[] = {"\n", "\r\n", "\r"};
  for (int i = 1; i <= 6000; ++i) {
    script += std::string(static_cast<size_t>(i % 37), ' ') + "Arqparse(\"" + std::to_string(i) + "\")" + ends[i % 3];
    want += std::to_string(i) + "\n";
  }
  write("long.arq", script);
  const fs::path input = write("stdin.txt", script);
  Result file = arq({"long.arq"});
  EXPECT_EQ(file.status, 0);
  EXPECT_EQ(file.out, want);
  // The first "-" uses up the whole input, so the second must add nothing: the answers are
  // expected once, not twice.
  Result piped = arq({"-", "-"}, "", input.string());
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out, want);
  // A NUL byte stops the first "-"; the second reads on from the next line.
  Result stopped = arq({"-", "-"}, "", write("nul.txt", std::string("Arqpi(\0)\nArqparse(\"7\")\n", 23)).string());
  // The explicit length of 23 keeps the NUL in the text: 9 bytes for the first line and 14 for the
  // second. The line with the NUL is not run, and its failure still sets the status although the
  // second "-" succeeds.
  EXPECT_EQ(stopped.status, 2);
  EXPECT_EQ(stopped.out, "7\n");
  EXPECT_EQ(stopped.err, "arq: stdin: not a text file (a NUL byte on line 1)\n");
}

TEST_F(ArqCli, HelpAndBadCommandLines) {
  Result help = arq({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: arq"), std::string::npos);
  // The help says what the tests above find: --plugin before $ARQ_PLUGIN
  // before the file beside arq, comments after a statement too, names in any
  // case.
  for (const char* said : {"--plugin PATH  the plug-in file; without it $ARQ_PLUGIN, or else ArqPlugin.so\n"
                           "                 in arq's own directory\n",
                           "' or // starts\na comment, on a line of its own or after a statement.\n",
                           "Names in any case: arqadd is Arqadd."})
    EXPECT_NE(help.out.find(said), std::string::npos) << said;
  // An unknown option, an option without its value and a script that cannot be read all end with
  // 2, apart from the 1 of a failed case or plug-in load.
  EXPECT_EQ(arq({"--bogus"}).status, 2);
  EXPECT_EQ(arq({"-e"}).status, 2);
  EXPECT_EQ(arq({"--cases"}).status, 2);
  EXPECT_EQ(arq({"missing.arq"}).status, 2);
}

}  // namespace
