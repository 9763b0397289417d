// SPDX-License-Identifier: LGPL-3.0-or-later
// The case-file engine: reading, the digit-agreement check and running cases.
#include <gtest/gtest.h>

#include <NTL/RR.h>

#include <string>

#include "frontend/cases.h"

namespace {

using arqscript::Case;
using arqscript::CaseFile;
using arqscript::ParseCaseText;

// The text puts a comment, a blank line, a \r\n ending and stray spaces among the real lines, so
// the checks show both what is kept and that skipped lines still count in the numbering.
TEST(CaseFiles, ReadsCasesStatementsAndExpectedLines) {
  CaseFile f = ParseCaseText("t.cases",
                             "# about\n"
                             "## first one\r\n"
                             "@withhold RuntimeMsgBox REALBuildString\n"
                             "ArqsetPrecision(20)\n"
                             "\n"
                             "' a statement comment\n"
                             "Arqpi()\n"
                             "=  3.14 \n"
                             "=\n"
                             "~30 -2.5e-3\n"
                             "## second\n"
                             "Arqrnd()\n");
  ASSERT_TRUE(f.problems.empty());
  ASSERT_EQ(f.cases.size(), 2u);
  const Case& c = f.cases[0];
  EXPECT_TRUE(c.problems.empty());
  // The header ends in \r\n; the carriage return must not become part of the name.
  EXPECT_EQ(c.name, "first one");
  EXPECT_EQ(c.line, 2);
  EXPECT_TRUE(c.withhold.msgBox && c.withhold.buildString);
  EXPECT_FALSE(c.withhold.registerMethod || c.withhold.registerVersion);
  // The blank line and the line starting with ' give no statement, which leaves
  // ArqsetPrecision(20) and Arqpi().
  ASSERT_EQ(c.statements.size(), 2u);
  // A statement with no expected lines keeps an empty list, which RunCase takes to mean that it
  // must print nothing.
  EXPECT_TRUE(c.statements[0].expected.empty());
  const auto& e = c.statements[1].expected;
  EXPECT_EQ(c.statements[1].line, 7);
  ASSERT_EQ(e.size(), 3u);
  // Only the one space after '=' is a separator. "=  3.14 " has two, so the second stays, as does
  // the trailing space.
  EXPECT_EQ(e[0].text, " 3.14 ");
  // Zero digits marks a line to be compared as exact text. It cannot be mistaken for a tolerance,
  // since '~0' is refused as malformed.
  EXPECT_EQ(e[0].digits, 0);
  // A bare '=' expects an empty line, which is different from expecting nothing.
  EXPECT_EQ(e[1].text, "");
  EXPECT_EQ(e[2].digits, 30);
  EXPECT_EQ(e[2].text, "-2.5e-3");
  EXPECT_EQ(f.cases[1].statements.at(0).text, "Arqrnd()");
}

TEST(CaseFiles, MalformedLinesAreReportedWithTheirLine) {
  const std::pair<const char*, const char*> rows[] = {
      {"Arqpi()\n", "t.cases:1: expected '## name'"},
      {"= 1\n", "t.cases:1: expected '## name'"},
      {"##\n", "t.cases:1: a case needs a name"},
      {"## c\n= 1\n", "t.cases:2: an expected line needs a statement"},
      {"## c\nArqpi()\n=1\n", "t.cases:3: expected '= TEXT'"},
      {"## c\nArqpi()\n~0 1\n", "t.cases:3: expected '~N TEXT'"},
      {"## c\nArqpi()\n~5  1\n", "is not a decimal number"},
      {"## c\nArqpi()\n~5 abc\n", "'abc' is not a decimal number"},
      {"## c\n@withhold Nothing\n", "t.cases:2: unknown entry point 'Nothing'"},
      {"## c\n@withhold\n", "names no entry point"},
      {"## c\nArqpi()\n@withhold RuntimeMsgBox\n", "t.cases:3: @withhold belongs right after"},
  };
  for (const auto& [text, message] : rows) {
    SCOPED_TRACE(text);
    CaseFile f = ParseCaseText("t.cases", text);
    // A problem can be stored with the file or with the case it belongs to. Both lists are joined,
    // so a row needs to know only the message and not where it is kept.
    std::string all;
    for (const auto& p : f.problems) all += p + "\n";
    for (const Case& c : f.cases)
      for (const auto& p : c.problems) all += p + "\n";
    EXPECT_NE(all.find(message), std::string::npos) << all;
  }
}

// The accepted rows fit a relative bound: |got - want| may be at most |want| * 10^(1 - digits).
// For 99998.9 against 1e5 to 6 digits the bound is 1 and the difference 1.1, so it fails. An
// expected zero leaves no room, so 1e-100 does not agree with it. Text that is not a plain
// decimal, such as "+1" or "1 ", is refused even when its value would match, and so is a request
// for 0 digits.
TEST(CaseFiles, AgreementToNSignificantDigits) {
  struct Row {
    const char* got;
    const char* want;
    int digits;
    bool agrees;
  };
  const Row rows[] = {
      {"3.14159", "3.14159265", 6, true},
      {"3.14159", "3.14159265", 7, true},  // |diff| = 2.65e-6 <= 3.14e-6
      {"3.14159", "3.14159265", 8, false},
      {"-2.71828182845904523536", "-2.718281828459045235360287", 22, true},
      {"2.71828182845904523536", "-2.718281828459045235360287", 1, false},
      {"1.00000000001e-500", "1e-500", 11, true},
      {"1.0000000001e-500", "1e-500", 11, false},
      {"99999.1", "1e5", 6, true},  // |diff| = 0.9 <= 1e5 * 1e-5
      {"99998.9", "1e5", 6, false},
      {"0", "0", 5, true},
      {"1e-100", "0", 5, false},
      {"12", "12.", 40, true},
      {".5", "0.5", 40, true},
      {"Err#00013 - Bad entry number", "1", 3, false},
      {"1 ", "1", 3, false},
      {"+1", "1", 3, false},
      {"1e67108864", "1", 3, false},
      {"1", "1", 0, false},
  };
  // The comparison may need a working precision of its own, but RR precision is a setting that
  // later NTL arithmetic shares, so AgreesTo has to put back what it found.
  const long before = NTL::RR::precision();
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.got) + " vs " + r.want + " to " + std::to_string(r.digits));
    EXPECT_EQ(arqscript::AgreesTo(r.got, r.want, r.digits), r.agrees);
  }
  EXPECT_EQ(NTL::RR::precision(), before);
}

TEST(CaseFiles, FailureReportNamesTheLineTheExpectedAndTheActualLines) {
  CaseFile f = ParseCaseText("t.cases",
                             "## good\n"
                             "ArqsetPrecision(20)\n"
                             "Arqpi()\n"
                             "~20 3.14159265358979323846\n"
                             "Arqrnd()\n"
                             "= 0.5317948610484339\n"
                             "## bad\n"
                             "Arqpi()\n"
                             "= 3.14\n"
                             "ArqgetPrecision()\n"
                             "Arqparse(\"1\")\n"
                             "~3 1.02\n"
                             "~3 1\n"
                             "Arqnope()\n"
                             "## withheld\n"
                             "@withhold REALBuildString\n"
                             "Arqpi()\n"
                             "=\n");
  ASSERT_EQ(f.cases.size(), 3u);
  // An empty report means that the case passed.
  EXPECT_EQ(arqscript::RunCase(ARQ_PLUGIN_PATH, f.cases[0]), "");
  // Without REALBuildString the plug-in cannot make its answer, so Arqpi yields an empty line and
  // the bare '=' matches it.
  EXPECT_EQ(arqscript::RunCase(ARQ_PLUGIN_PATH, f.cases[2]), "");
  // The passing case set the precision to 20, yet this one sees 16 digits again: plug-in state
  // does not carry over from one RunCase to the next.
  std::string report = arqscript::RunCase(ARQ_PLUGIN_PATH, f.cases[1]);
  EXPECT_NE(report.find("t.cases:8: Arqpi()\n  expected:\n    = 3.14\n  got:\n    3.141592653589793\n"
                        "  (line 1 differs)\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("t.cases:10: ArqgetPrecision()\n  expected: nothing\n  got:\n    16\n"), std::string::npos)
      << report;
  // For 1 against 1.02 to 3 digits the difference 0.02 exceeds 0.0102. The report names the first
  // line that fails, although a second expected line has no output at all.
  EXPECT_NE(report.find("t.cases:11: Arqparse(\"1\")\n  expected:\n    ~3 1.02\n    ~3 1\n  got:\n    1\n"
                        "  (line 1 does not agree to 3 digits)\n"),
            std::string::npos)
      << report;
  // Three statements have failed by now and this one is still tried, so one report covers the
  // whole case.
  EXPECT_NE(report.find("t.cases:14: cannot run Arqnope(): unknown method Arqnope"), std::string::npos) << report;
}

}  // namespace
