// SPDX-License-Identifier: LGPL-3.0-or-later
// The arq statement language, run in-process on the real plug-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "frontend/script.h"

namespace {

using arqscript::LineOutcome;
using rbhost::Host;
using rbhost::Type;
using rbhost::Value;

// Runs single statement lines through the script runner and compares the outcome, the printed
// lines and the error text with fixed expectations. Tests that need the plug-in load it into a
// Host of their own and expect its start values there, but lines run on the same Host share its
// precision, angle mode, random stream and last value, so their order matters. Statement tests go
// through RunOne, which gathers one line's results in a LineRun; syntax tests stop at the compiled
// expression. The last test leaves the plug-in out and feeds the line reader from a stream buffer
// with adjustable refill sizes.
struct LineRun {
  LineOutcome outcome;
  std::vector<std::string> lines;
  std::string error;
};

// The callback appends to the local r by reference, so lines arrive in the order the runner prints
// them. Any printed before a failure would be kept as well, which is how the error test can tell
// that nothing ran.
LineRun RunOne(Host& h, const std::string& line) {
  LineRun r;
  r.outcome = arqscript::RunLine(h, line, [&r](const std::string& l) { r.lines.push_back(l); }, r.error);
  return r;
}

TEST(ScriptOutput, OneLinePerValueInEachFormat) {
  Host h(ARQ_PLUGIN_PATH);
  // The rows form one session and cannot be reordered. Precision reads 16 until
  // ArqsetPrecision(20), after which Arqpi() prints 20 significant digits. "last" still answers
  // that pi although several Arqparse rows come between. In the join row Chr(50) is the character
  // 2, so the text is "12e1" and the answer 120.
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
      // Names in any case, REALbasic's Chr among them.
      {"arqgetprecision", {"20"}},
      {"ARQPARSE(chr(49) + CHR(53))", {"15"}},
      {"  Arqparse(\"last\")  ' a trailing comment", {"3.1415926535897932385"}},
      {"Arqparse(\"12\" + Chr(0) + \"abc\") // another", {"12"}},
  };
  for (const auto& [line, lines] : rows) {
    SCOPED_TRACE(line);
    LineRun r = RunOne(h, line);
    EXPECT_EQ(r.outcome, LineOutcome::Ran) << r.error;
    EXPECT_EQ(r.lines, lines);
  }
  // The method may be absent from the loaded plug-in, so this check runs only when the lookup
  // finds it. A message box shown during the call is a line of its own, ahead of the returned
  // value.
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
  // A default-constructed Value has no printed form, and FormatValue says so by returning false.
  EXPECT_FALSE(arqscript::FormatValue(Value(), unused));
}

TEST(ScriptSyntax, StringLiteralsChrAndJoins) {
  Host h(ARQ_PLUGIN_PATH);
  arqscript::Expr e;
  std::string error;
  ASSERT_TRUE(arqscript::CompileStatement("Arqparse(\"a\"\"b\" + Chr(0) + Chr(255) + \"\")", h, e, error)) << error;
  ASSERT_EQ(e.parts.size(), 1u);
  // The length 5 is given explicitly because a plain C string would end at the zero byte: a,
  // quote, b, 0 and 255 must all survive the join, and the empty literal adds nothing.
  EXPECT_EQ(arqscript::Evaluate(h, e.parts[0]).text, std::string("a\"b\0\xff", 5));
  for (const char* line : {"", "   ", "' note", "  // note", "\t'"}) EXPECT_TRUE(arqscript::IsBlankOrComment(line));
  // A single slash does not open a comment; it takes two, or an apostrophe.
  for (const char* line : {"Arqpi()", "/ x", "#x"}) EXPECT_FALSE(arqscript::IsBlankOrComment(line));
}

TEST(ScriptSyntax, DoubledQuotesAnywhereInALiteral) {
  Host h(ARQ_PLUGIN_PATH);
  std::string longText, longLiteral = "\"";
  // Each round adds three characters to the text and four to the literal, whose quote is doubled:
  // 2100 characters wanted from 2800 between the outer quotes.
  for (int i = 0; i < 700; ++i) longText += "12\"", longLiteral += "12\"\"";
  longLiteral += "\"";
  const std::pair<std::string, std::string> rows[] = {
      {"\"\"", ""},     {"\"\"\"\"", "\""},  {"\"a\"\"\"", "a\""},
      {"\"\"\"a\"", "\"a"}, {"\" ' // \"", " ' // "}, {longLiteral, longText},
  };
  for (const auto& [literal, text] : rows) {
    SCOPED_TRACE(literal.substr(0, 20));
    arqscript::Expr e;
    std::string error;
    // The real trailing comment follows a literal that may itself contain ' and //, so comment
    // marks inside quotes must not cut the line short.
    ASSERT_TRUE(arqscript::CompileStatement("Arqparse(" + literal + ")  ' done", h, e, error)) << error;
    ASSERT_EQ(e.parts.size(), 1u);
    EXPECT_EQ(e.parts[0].text, text);
  }
}

// Nesting is bounded while parsing, so a line of any depth answers an error
// (with the column of the first call too deep) instead of exhausting the stack.
TEST(ScriptSyntax, CallsNestAtMostTheBoundDeep) {
  Host h(ARQ_PLUGIN_PATH);
  // Builds depth calls around "0", each adding 1, so the value equals the depth: nested(2) is
  // Arqadd("1", Arqadd("1", "0")) and answers 2.
  auto nested = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "Arqadd(\"1\", ";
    return s + "\"0\"" + std::string(static_cast<size_t>(depth), ')');
  };
  LineRun deepest = RunOne(h, nested(arqscript::kMaxCallDepth));
  EXPECT_EQ(deepest.outcome, LineOutcome::Ran) << deepest.error;
  // The sum equals the bound only if every nested level was evaluated.
  EXPECT_EQ(deepest.lines, std::vector<std::string>{std::to_string(arqscript::kMaxCallDepth)});
  // Each opening piece, Arqadd("1", with its space, is 12 characters, and the parenthesis is the
  // 7th of the next one. With a bound of 10 the column would be 10 * 12 + 7 = 127.
  const std::string column = std::to_string(arqscript::kMaxCallDepth * 12 + 7);
  // Both depths must report the same column, since parsing stops at the first call beyond the
  // bound however many follow.
  for (int depth : {arqscript::kMaxCallDepth + 1, 100000}) {
    LineRun r = RunOne(h, nested(depth));
    EXPECT_EQ(r.outcome, LineOutcome::Failed);
    EXPECT_EQ(r.error, "calls nested more than " + std::to_string(arqscript::kMaxCallDepth) + " deep at column " + column);
  }
}

TEST(ScriptErrors, BadStatementsAreRefusedAndRunNothing) {
  Host h(ARQ_PLUGIN_PATH);
  const std::pair<const char*, const char*> rows[] = {
      {"Arqnothing()", "unknown method Arqnothing"},
      {"arqpi(1)", "Arqpi takes 0 arguments, not 1"},
      {"pi()", "unknown method pi (did you mean Arqpi?)"},
      {"Arqsqtr(\"2\")", "unknown method Arqsqtr (did you mean Arqsqrt or Arqsqr?)"},
      {"ArqsetPrecison(5)", "(did you mean ArqsetPrecision?)"},
      {"Arqreseed 5", "Arqreseed takes 1 argument, written in parentheses: Arqreseed(seed)"},
      {"Arqadd(1, \"2\")", "argument 1 (xRStr) must be String, found Integer (numbers are passed as text: write \"1\")"},
      {"Arqadd(\"1\", -2.5e3)", "write \"-2.5e3\" (at column 13)"},
      {"2.5", "a statement is a method call, such as Arqparse(\"2.5\")"},
      {"x = Arqpi()", "'x =': only method calls are statements here"},
      {"dim x As String", "dim: only method calls are statements here"},
      {"arqparse(chr(65)", "missing ')' to close arqparse( at column 9"},
      {"Arqparse(Chr(65)", "missing ')' to close Arqparse( at column 9"},
      {"Arqparse(\"1\" \"2\")", "expected ',' or ')' but found '\"2\")' at column 14"},
      {"Arqparse(\"1\", Arqrnd())", "Arqparse takes 1 argument, not 2"},
      {"Arqparse", "Arqparse takes 1 argument, written in parentheses: Arqparse(xRStr)"},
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
      {"Arqparse(\"1\"", "missing ')' to close Arqparse( at column 9"},
      {"Arqparse(- 5)", "expected digits after '-'"},
      {"Arqparse(1.5)", "numbers are passed as text: write \"1.5\" (at column 10)"},
      {"Arqparse(,)", "expected an argument"},
      {"Arqpi() Arqpi()", "unexpected 'Arqpi()' at column 9"},
      {"\"Arqpi\"", "a statement is a method call"},
      {"Chr(65)", "unknown method Chr"},
  };
  for (const auto& [line, message] : rows) {
    SCOPED_TRACE(line);
    LineRun r = RunOne(h, line);
    EXPECT_EQ(r.outcome, LineOutcome::Failed);
    // The expected text is only a part of the message, so a row can pin just the wording or column
    // it is about.
    EXPECT_NE(r.error.find(message), std::string::npos) << r.error;
    EXPECT_TRUE(r.lines.empty());
  }
  // None of the nested calls above ran: the stream is where it started.
  EXPECT_EQ(RunOne(h, "Arqrnd()").lines, std::vector<std::string>{"0.5317948610484339"});
  // The row Arqparse(ArqsetDegreeMode) would have turned this to False had its inner call run
  // before the refusal.
  EXPECT_EQ(RunOne(h, "ArqisItRadianMode").lines, std::vector<std::string>{"True"});
}

// A text served `chunk` bytes a refill, so that line ends, CR LF pairs and
// long lines fall across the reader's buffer boundaries; chunk 0 keeps no
// buffer at all and answers a byte at a time (as the C library's standard
// input does).
class ChunkedText : public std::streambuf {
 public:
  ChunkedText(std::string text, size_t chunk) : text_(std::move(text)), chunk_(chunk) {}

 protected:
  int_type underflow() override {
    // Peeks without moving next_, because underflow must leave the character unread; uflow does
    // the consuming.
    if (chunk_ == 0) return next_ < text_.size() ? traits_type::to_int_type(text_[next_]) : traits_type::eof();
    if (gptr() != nullptr && gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (next_ >= text_.size()) return traits_type::eof();
    size_t n = std::min(chunk_, text_.size() - next_);
    // The get area points straight into text_, so the string must not change while the buffer is
    // being read.
    char* start = &text_[next_];
    setg(start, start, start + n);
    // Moves past the whole chunk at once: in buffered mode next_ marks where the next refill
    // starts, not how far the reader has come.
    next_ += n;
    return traits_type::to_int_type(*start);
  }
  // The base version steps the get pointer after underflow, which cannot work at chunk 0 where no
  // get area exists, so this one takes the byte and advances next_ itself.
  int_type uflow() override {
    if (chunk_ != 0) return std::streambuf::uflow();
    return next_ < text_.size() ? traits_type::to_int_type(text_[next_++]) : traits_type::eof();
  }

 private:
  std::string text_;
  size_t chunk_;
  size_t next_ = 0;
};

TEST(ScriptInput, LinesEndAtLfCrOrCrLfWhereverTheBufferEnds) {
  const std::string longLine(5000, '7');
  // A CR LF pair counts as one end, so "\n\r\n\r\r" is LF, CR LF, CR, CR: four empty lines. An end
  // at the very end of the text does not open another line, and a zero byte is ordinary content.
  const std::pair<std::string, std::vector<std::string>> rows[] = {
      {"a\nb\r\nc\rd", {"a", "b", "c", "d"}},
      {"\n\r\n\r\r", {"", "", "", ""}},
      {"x\r\n", {"x"}},
      {"x\r", {"x"}},
      {"\r\nx", {"", "x"}},
      {"Arqparse(\"1\")\n\nArqpi()", {"Arqparse(\"1\")", "", "Arqpi()"}},
      {std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
      {longLine + "\r\n" + longLine, {longLine, longLine}},
      {"", {}},
  };
  for (const auto& [text, want] : rows) {
    // Chunk 2 splits the first text as "a\n", "b\r", "\nc", "\rd", leaving a CR LF pair across two
    // refills; 100000 exceeds the longest text, so that one arrives whole.
    for (size_t chunk : {0, 1, 2, 3, 7, 100000}) {
      SCOPED_TRACE(testing::Message() << "chunk " << chunk << ", text of " << text.size() << " bytes");
      ChunkedText buffer(text, chunk);
      std::istream in(&buffer);
      std::vector<std::string> got;
      std::string line;
      while (arqscript::ReadTextLine(in, line)) got.push_back(line);
      EXPECT_EQ(got, want);
      // The failed read at the end must also clear the line, not leave the previous one in it.
      EXPECT_TRUE(line.empty());
    }
  }
  // A stream of the standard library reads the same.
  std::istringstream in("1\r\n2\r3\n");
  std::vector<std::string> got;
  for (std::string line; arqscript::ReadTextLine(in, line);) got.push_back(line);
  EXPECT_EQ(got, (std::vector<std::string>{"1", "2", "3"}));
}

}  // namespace
