// The arq statement language, run in-process on the real plug-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/script.h"

namespace {

using arqscript::LineOutcome;
using rbhost::Host;
using rbhost::Type;
using rbhost::Value;

struct LineRun {
  LineOutcome outcome;
  std::vector<std::string> lines;
  std::string error;
};

LineRun RunOne(Host& h, const std::string& line) {
  LineRun r;
  r.outcome = arqscript::RunLine(h, line, [&r](const std::string& l) { r.lines.push_back(l); }, r.error);
  return r;
}

TEST(ScriptOutput, OneLinePerValueInEachFormat) {
  Host h(ARQ_PLUGIN_PATH);
  const std::pair<const char*, std::vector<std::string>> rows[] = {
      {"Arqrnd()", {"0.5317948610484339"}},
      {"ArqisItRadianMode", {"True"}},
      {"ArqsetDegreeMode", {}},
      {"ArqisItRadianMode()", {"False"}},
      {"ArqgetPrecision ( )", {"16"}},
      {"ArqsetPrecision(20)", {}},
      {"Arqpi()", {"3.1415926535897932385"}},
      {"Arqparse(Arqparse(\"12abc\"))", {"12"}},
      {"Arqparse(\"1\" + Chr(50) + \"e1\")", {"120"}},
      {"ArqsetPrecision(ArqgetPrecision())", {}},
      {"  Arqparse(\"last\")  ' a trailing comment", {"3.1415926535897932385"}},
      {"Arqparse(\"12\" + Chr(0) + \"abc\") // another", {"12"}},
  };
  for (const auto& [line, lines] : rows) {
    SCOPED_TRACE(line);
    LineRun r = RunOne(h, line);
    EXPECT_EQ(r.outcome, LineOutcome::Ran) << r.error;
    EXPECT_EQ(r.lines, lines);
  }
  if (h.find("Arqnz") != nullptr) {
    EXPECT_EQ(RunOne(h, "Arqnz(\"abc\")").lines,
              (std::vector<std::string>{"MsgBox: Err#00013 - Bad entry number", "False"}));
  }
}

TEST(ScriptOutput, DoublesPrintAsTheShortestRoundTripText) {
  const std::pair<double, const char*> rows[] = {
      {0.0, "0"}, {0.1, "0.1"}, {0.5317948610484339, "0.5317948610484339"}, {1e300, "1e+300"}, {5.0, "5"}};
  for (const auto& [d, text] : rows) {
    Value v;
    v.type = Type::Double;
    v.real = d;
    std::string line;
    ASSERT_TRUE(arqscript::FormatValue(v, line));
    EXPECT_EQ(line, text);
  }
  std::string unused;
  EXPECT_FALSE(arqscript::FormatValue(Value(), unused));
}

TEST(ScriptSyntax, StringLiteralsChrAndJoins) {
  Host h(ARQ_PLUGIN_PATH);
  arqscript::Expr e;
  std::string error;
  ASSERT_TRUE(arqscript::CompileStatement("Arqparse(\"a\"\"b\" + Chr(0) + Chr(255) + \"\")", h, e, error)) << error;
  ASSERT_EQ(e.parts.size(), 1u);
  EXPECT_EQ(arqscript::Evaluate(h, e.parts[0]).text, std::string("a\"b\0\xff", 5));
  for (const char* line : {"", "   ", "' note", "  // note", "\t'"}) EXPECT_TRUE(arqscript::IsBlankOrComment(line));
  for (const char* line : {"Arqpi()", "/ x", "#x"}) EXPECT_FALSE(arqscript::IsBlankOrComment(line));
}

TEST(ScriptErrors, BadStatementsAreRefusedAndRunNothing) {
  Host h(ARQ_PLUGIN_PATH);
  const std::pair<const char*, const char*> rows[] = {
      {"Arqnothing()", "unknown method Arqnothing"},
      {"arqpi()", "unknown method arqpi (did you mean Arqpi?)"},
      {"Arqparse(\"1\", Arqrnd())", "Arqparse takes 1 argument, not 2"},
      {"Arqparse", "Arqparse takes 1 argument, not 0"},
      {"Arqparse(5)", "argument 1 (xRStr) must be String, found Integer"},
      {"Arqparse(Arqrnd())", "must be String, found Double"},
      {"ArqsetPrecision(\"20\")", "argument 1 (userPrec) must be Integer, found String"},
      {"Arqparse(ArqsetDegreeMode)", "ArqsetDegreeMode answers nothing"},
      {"ArqsetPrecision(2147483648)", "integer 2147483648 is outside 32 bits"},
      {"ArqsetPrecision(-2147483649)", "outside 32 bits"},
      {"ArqsetPrecision(99999999999999999999)", "outside 32 bits"},
      {"Arqparse(Chr(256))", "Chr(256) is outside 0 to 255"},
      {"Arqparse(Chr(-1))", "Chr(-1) is outside 0 to 255"},
      {"Arqparse(Chr(ArqgetPrecision()))", "Chr takes an integer literal"},
      {"Arqparse(\"1\" + 2)", "'+' joins Strings only"},
      {"Arqparse(\"1)", "unterminated string literal"},
      {"Arqparse(\"1\"", "expected ')'"},
      {"Arqparse(- 5)", "expected digits after '-'"},
      {"Arqparse(1.5)", "expected ')'"},
      {"Arqparse(,)", "expected an argument"},
      {"Arqpi() Arqpi()", "unexpected 'Arqpi()' at column 9"},
      {"\"Arqpi\"", "a statement is a method call"},
      {"Chr(65)", "unknown method Chr"},
  };
  for (const auto& [line, message] : rows) {
    SCOPED_TRACE(line);
    LineRun r = RunOne(h, line);
    EXPECT_EQ(r.outcome, LineOutcome::Failed);
    EXPECT_NE(r.error.find(message), std::string::npos) << r.error;
    EXPECT_TRUE(r.lines.empty());
  }
  // None of the nested calls above ran: the stream is where it started.
  EXPECT_EQ(RunOne(h, "Arqrnd()").lines, std::vector<std::string>{"0.5317948610484339"});
  EXPECT_EQ(RunOne(h, "ArqisItRadianMode").lines, std::vector<std::string>{"True"});
}

}  // namespace
