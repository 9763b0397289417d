// SPDX-License-Identifier: LGPL-3.0-or-later
// The stand-in host: record layout, declarations, start-up registration,
// withheld entry points, argument bytes, string ownership and calls.
#include <gtest/gtest.h>
#include <stddef.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "rbhost/host.h"

namespace {

using rbhost::Declaration;
using rbhost::Host;
using rbhost::Type;
using rbhost::Value;

// The text the plug-in gives for input it cannot read. It arrives in two ways: as the result of a
// call that returns a String, such as Arqparse, and in a message box when the result is Boolean,
// as with Arqnz.
const char kBadEntry[] = "Err#00013 - Bad entry number";

// Sets the type along with the payload, so the result can stand as the expected side of a
// whole-Value comparison.
Value Boolean(bool b) {
  Value v;
  v.type = Type::Boolean;
  v.boolean = b;
  return v;
}

TEST(HostRecords, PluginReadsTheSecondAndFourthWord) {
  // Offsets are counted in pointer-sized words so one set of checks serves both widths: the length
  // field sits at byte 12 with 4-byte pointers and at byte 24 with 8-byte ones.
  const size_t word = sizeof(void*);
  EXPECT_EQ(offsetof(HostStringRecord, buffer), 1 * word);
  EXPECT_EQ(offsetof(HostStringRecord, length), 3 * word);
  // Three words in all, with the setter in the second and the declaration in the third, leaves
  // exactly the first word for the handler and no room for another field.
  EXPECT_EQ(sizeof(MethodDefinition), 3 * word);
  EXPECT_EQ(offsetof(MethodDefinition, setter), 1 * word);
  EXPECT_EQ(offsetof(MethodDefinition, declaration), 2 * word);
#if defined(__i386__) || defined(_M_IX86)
  EXPECT_EQ(word, 4u);  // the 32-bit words of the real platform
#endif
}

// One parser case. When ok is false only the refusal is checked, and the remaining fields are
// placeholders.
struct DeclarationRow {
  const char* text;
  bool ok;
  const char* name;
  std::vector<std::pair<std::string, Type>> parameters;
  Type result;
};

TEST(HostDeclarations, ParsesTheShapesThePluginRegisters) {
  const Type S = Type::String, I = Type::Integer;
  const DeclarationRow rows[] = {
      {"Arqadd(xRStr As String, yRStr As String) As String", true, "Arqadd", {{"xRStr", S}, {"yRStr", S}}, S},
      {"ArqsetRadianMode", true, "ArqsetRadianMode", {}, Type::None},
      {"ArqsetPrecision(userPrec as integer)", true, "ArqsetPrecision", {{"userPrec", I}}, Type::None},
      {"ArqgetPrecision() as integer", true, "ArqgetPrecision", {}, I},
      {"ArqisItRadianMode() As Boolean", true, "ArqisItRadianMode", {}, Type::Boolean},
      {"Arqrnd() As Double", true, "Arqrnd", {}, Type::Double},
      {"Arqreseed(seed As Integer)", true, "Arqreseed", {{"seed", I}}, Type::None},
      {"ArqisItPrime(inputString As String, numTrials As Integer) As String", true, "ArqisItPrime",
       {{"inputString", S}, {"numTrials", I}}, S},
      {"  Arq_2 ( a AS string )\tas DOUBLE ", true, "Arq_2", {{"a", S}}, Type::Double},
      {"", false, "", {}, Type::None},
      {"2Arq", false, "", {}, Type::None},
      {"Arq(", false, "", {}, Type::None},
      {"Arq(x)", false, "", {}, Type::None},
      {"Arq(x As)", false, "", {}, Type::None},
      {"Arq(x As Double)", false, "", {}, Type::None},  // parameters are String or Integer
      {"Arq(x As String,)", false, "", {}, Type::None},
      {"Arq() As", false, "", {}, Type::None},
      {"Arq() As Float", false, "", {}, Type::None},
      {"Arq() String", false, "", {}, Type::None},
      {"Arq() As String x", false, "", {}, Type::None},
  };
  for (const DeclarationRow& row : rows) {
    SCOPED_TRACE(row.text);
    Declaration d;
    // Fatal on purpose: after a wrong verdict the fields of d say nothing useful, so comparing
    // them would only add noise.
    ASSERT_EQ(rbhost::ParseDeclaration(row.text, d), row.ok);
    if (!row.ok) continue;
    EXPECT_EQ(d.name, row.name);
    // Compares parameter names as well as types, in order, so a swapped pair fails even when both
    // are Strings.
    EXPECT_EQ(d.parameters, row.parameters);
    EXPECT_EQ(d.result, row.result);
  }
}

// The rows the plug-in has published, in registration order, with their
// exact texts: a program built against them finds them there in every later
// release, so they stay first and unchanged.
const char* const kPublishedRows[] = {
    "Arqadd(xRStr As String, yRStr As String) As String",
    "Arqsub(xRStr As String, yRStr As String) As String",
    "Arqmul(xRStr As String, yRStr As String) As String",
    "Arqdiv(xRStr As String, yRStr As String) As String",
    "Arqsqrt(xRStr As String) As String",
    "Arqsqr(xRStr As String) As String",
    "Arqrec(xRStr As String) As String",
    "Arqexp(xRStr As String) As String",
    "Arqlog(xRStr As String) As String",
    "Arqsin(xRStr As String) As String",
    "Arqcos(xRStr As String) As String",
    "Arqtan(xRStr As String) As String",
    "Arqasin(xRStr As String) As String",
    "Arqacos(xRStr As String) As String",
    "Arqatan(xRStr As String) As String",
    "Arqatan2(yRStr As String, xRStr As String) As String",
    "ArqsetRadianMode",
    "ArqsetDegreeMode",
    "ArqsetPrecision(userPrec as integer)",
    "ArqgetPrecision() as integer",
    "ArqisItRadianMode() As Boolean",
    "Arqsinh(xRStr As String) As String",
    "Arqcosh(xRStr As String) As String",
    "Arqtanh(xRStr As String) As String",
    "Arqasinh(xRStr As String) As String",
    "Arqacosh(xRStr As String) As String",
    "Arqatanh(xRStr As String) As String",
    "Arqlog10(xRStr As String) As String",
    "Arqexp10(xRStr As String) As String",
    "Arqpow(xRStr As String, yRStr As String) As String",
    "Arqfact(xRStr As String) As String",
    "Arqerf(xRStr As String) As String",
    "Arqerfc(xRStr As String) As String",
    "Arqpi() As String",
    "Arqparse(xRStr As String) As String",
    "Arqfloor(xRStr As String) As String",
    "Arqceil(xRStr As String) As String",
    "Arqround(xRStr As String) As String",
    "Arqnz(xRStr As String) As Boolean",
    "Arqeq(xRStr As String, yRStr As String) As Boolean",
    "Arqgt(xRStr As String, yRStr As String) As Boolean",
    "Arqlt(xRStr As String, yRStr As String) As Boolean",
    "ArqgtEq(xRStr As String, yRStr As String) As Boolean",
    "ArqltEq(xRStr As String, yRStr As String) As Boolean",
    "Arqmax(xRStr As String, yRStr As String) As String",
    "Arqmin(xRStr As String, yRStr As String) As String",
    "Arqmod(aRStr As String, NRStr As String) As String",
    "Arqabs(xRStr As String) As String",
    "Arqreseed(seed As Integer)",
    "Arqrnd() As Double",
    "ArqisItPrime(inputString As String, numTrials As Integer) As String",
};

// The declaration texts of the method list's rows, in its order, read off
// the file's text (the last string of each ARQ_METHOD row), not through the
// macros the plug-in's table is built with.
std::vector<std::string> ListedDeclarations() {
  // A file that cannot be opened yields no lines and so an empty list, which the caller's
  // minimum-size assertion reports.
  std::ifstream in(ARQ_METHOD_LIST);
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    // Only rows that start in the first column count. An indented row, or one whose declaration
    // continues on another line, would not be read correctly here.
    if (line.rfind("ARQ_METHOD(", 0) != 0) continue;
    const size_t end = line.rfind('"');
    // Searches backwards from the closing quote for the opening one. The test for end == 0 matters
    // because end - 1 would wrap around to npos and make rfind search the whole line again.
    const size_t start = end == std::string::npos || end == 0 ? std::string::npos : line.rfind('"', end - 1);
    // Reached with no quote at all or with just one. The failure is recorded without stopping, so
    // the remaining rows are still collected.
    if (start == std::string::npos) {
      ADD_FAILURE() << "a row without a declaration: " << line;
      continue;
    }
    // Leaves out both quotes: with quotes at 20 and 29 it takes the 8 characters from 21 to 28.
    out.push_back(line.substr(start + 1, end - start - 1));
  }
  return out;
}

TEST(HostStartUp, VersionFiveBeforeRowsInTableOrderWithNullSetters) {
  Host h(ARQ_PLUGIN_PATH);
  EXPECT_EQ(h.reportedVersion(), 5);
  EXPECT_TRUE(h.versionBeforeRows());
  const std::vector<std::string> listed = ListedDeclarations();
  // Must be fatal, since the loop below indexes listed by the published count. Using at least
  // rather than equal lets new rows be appended after the published ones.
  ASSERT_GE(listed.size(), std::size(kPublishedRows)) << "rows of " << ARQ_METHOD_LIST;
  for (size_t i = 0; i < std::size(kPublishedRows); ++i)
    EXPECT_EQ(listed[i], kPublishedRows[i]) << "row " << i + 1 << " of the list: a published row changed or moved";
  // Equal sizes are required before the loop indexes both lists with the same i; this also catches
  // a listed row that was never registered.
  ASSERT_EQ(h.registrations().size(), listed.size());
  for (size_t i = 0; i < listed.size(); ++i) {
    const rbhost::Registration& r = h.registrations()[i];
    SCOPED_TRACE(r.declarationText);
    EXPECT_EQ(r.declarationText, listed[i]) << "row " << i + 1;
    EXPECT_TRUE(r.parsed);
    EXPECT_NE(r.handler, nullptr);
    EXPECT_EQ(r.setter, nullptr);
  }
  // The state of a freshly loaded plug-in: 16 digits, radians, and "last" reading as 0 before any
  // calculation.
  EXPECT_EQ(h.call("ArqgetPrecision"), Value(16));
  EXPECT_EQ(h.call("ArqisItRadianMode"), Boolean(true));
  EXPECT_EQ(h.call("Arqparse", {"last"}), Value("0"));
  // The first draw of a fresh copy is fixed, so it is compared exactly. An earlier Arqrnd call on
  // this host would break the check.
  EXPECT_EQ(h.call("Arqrnd").real, 0.5317948610484339);
}

TEST(HostStartUp, EveryHostLoadsAFreshPrivateCopy) {
  // The process id keeps test processes running at the same time out of each other's directory.
  std::filesystem::path tmp = std::filesystem::temp_directory_path() / ("rbhost-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(tmp);
  const char* old = getenv("TMPDIR");
  // Copied because setenv below may invalidate the memory getenv returned. The pointer itself is
  // used afterwards only to tell an unset variable from an empty one.
  std::string saved = old != nullptr ? old : "";
  // Pointing TMPDIR at a new, empty directory means anything found there later was left by the
  // hosts.
  setenv("TMPDIR", tmp.c_str(), 1);
  {
    Host a(ARQ_PLUGIN_PATH);
    // Changes a's settings before b is loaded and while a stays alive. If the two shared one
    // library image, b would report 20 digits and degrees.
    a.call("ArqsetPrecision", {20});
    a.call("ArqsetDegreeMode");
    Host b(ARQ_PLUGIN_PATH);
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "the copies are removed once loaded";
    EXPECT_EQ(b.call("ArqgetPrecision"), Value(16));
    EXPECT_EQ(b.call("ArqisItRadianMode"), Boolean(true));
    EXPECT_EQ(a.call("ArqgetPrecision"), Value(20));
    EXPECT_EQ(a.call("ArqisItRadianMode"), Boolean(false));
  }
  if (old != nullptr) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
  std::filesystem::remove_all(tmp);
}

TEST(HostStartUp, UnloadableFilesAreRefused) {
  EXPECT_THROW(Host("/nonexistent/ArqPlugin.so"), std::runtime_error);
  std::filesystem::path text = std::filesystem::temp_directory_path() / ("rbhost-text-" + std::to_string(getpid()));
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // host tries to load it.
  std::ofstream(text) << "not a library\n";
  EXPECT_THROW(Host(text.string()), std::runtime_error);
  std::filesystem::remove(text);
}

TEST(HostWithhold, EachEntryPointCanBeWithheld) {
  {
    rbhost::Withhold w;
    w.registerVersion = true;
    Host h(ARQ_PLUGIN_PATH, w);
    // -1 stands for no version reported; the rows are still registered and callable.
    EXPECT_EQ(h.reportedVersion(), -1);
    EXPECT_FALSE(h.versionBeforeRows());
    EXPECT_FALSE(h.registrations().empty());
    EXPECT_EQ(h.call("Arqparse", {"1.5"}), Value("1.5"));
  }
  {
    rbhost::Withhold w;
    w.registerMethod = true;
    Host h(ARQ_PLUGIN_PATH, w);
    EXPECT_EQ(h.reportedVersion(), 5);
    EXPECT_TRUE(h.registrations().empty());
    // With no rows registered the name cannot be found, so this fails like any unknown method.
    EXPECT_THROW(h.call("Arqpi"), std::invalid_argument);
  }
  {
    rbhost::Withhold w;
    w.buildString = true;
    Host h(ARQ_PLUGIN_PATH, w);
    // Without a string builder the plug-in has no text to return, so good and bad input alike read
    // as the empty text.
    EXPECT_EQ(h.call("Arqpi"), Value(""));
    EXPECT_EQ(h.call("Arqparse", {"abc"}), Value(""));
    if (h.find("Arqnz") != nullptr) {  // the error box shows a null string
      EXPECT_EQ(h.call("Arqnz", {"abc"}), Boolean(false));
      // One empty entry, not an empty list: the box was still called, only without text.
      EXPECT_EQ(h.messages(), std::vector<std::string>{""});
    }
  }
  {
    rbhost::Withhold w;
    w.msgBox = true;
    Host h(ARQ_PLUGIN_PATH, w);
    ASSERT_NE(h.find("Arqnz"), nullptr);
    // Losing the box costs only the message: the answer is still false and no string is left
    // behind.
    EXPECT_EQ(h.call("Arqnz", {"abc"}), Boolean(false));
    EXPECT_TRUE(h.messages().empty());
    EXPECT_EQ(h.liveStrings(), 0u);
  }
}

TEST(HostStrings, ArgumentBytes) {
  Host h(ARQ_PLUGIN_PATH);
  // Pins the length limit from both sides: 31998 zeros and a digit make 31999 characters, which
  // are accepted, while one more makes 32000, which are refused.
  EXPECT_EQ(h.call("Arqparse", {std::string(31998, '0') + "7"}), Value("7"));
  EXPECT_EQ(h.call("Arqparse", {std::string(31999, '0') + "7"}), Value(kBadEntry));
  // The explicit length 6 keeps the zero byte and "abc" in the argument; the plug-in reads only up
  // to that byte.
  EXPECT_EQ(h.call("Arqparse", {std::string("12\0abc", 6)}), Value("12"));
  EXPECT_EQ(h.call("Arqparse", {""}), Value(kBadEntry));  // a null handle
  EXPECT_EQ(h.liveStrings(), 0u);
}

TEST(HostStrings, MessagesAreShownDuringTheCallAndEveryStringIsFreedAfterIt) {
  Host h(ARQ_PLUGIN_PATH);
  ASSERT_NE(h.find("Arqnz"), nullptr);
  std::vector<size_t> aliveWhenShown;
  // Runs while the call is still in progress, the only time the live strings can be counted before
  // the host frees them.
  h.onMessage = [&](const std::string& text) {
    EXPECT_EQ(text, kBadEntry);
    aliveWhenShown.push_back(h.liveStrings());
  };
  EXPECT_EQ(h.call("Arqnz", {"abc"}), Boolean(false));
  EXPECT_EQ(h.messages(), std::vector<std::string>{kBadEntry});
  // A single element also proves the box was shown exactly once.
  EXPECT_EQ(aliveWhenShown, std::vector<size_t>{2}) << "the argument and the box's string";
  EXPECT_EQ(h.liveStrings(), 0u);
  EXPECT_EQ(h.call("Arqpi"), Value("3.141592653589793"));
  EXPECT_TRUE(h.messages().empty()) << "messages belong to one call";
  EXPECT_EQ(h.liveStrings(), 0u);
}

TEST(HostCalls, MismatchedCallsAreRefusedBeforeAnythingRuns) {
  Host h(ARQ_PLUGIN_PATH);
  // In order: an unknown name, a name in the wrong case, too few arguments, too many, an Integer
  // for a String, a String for an Integer, and an argument where none is declared.
  const std::pair<const char*, std::vector<Value>> bad[] = {
      {"Arqnothing", {}},
      {"arqpi", {}},
      {"Arqparse", {}},
      {"Arqparse", {"1", "2"}},
      {"Arqparse", {5}},
      {"ArqsetPrecision", {"20"}},
      {"Arqrnd", {Value()}},
  };
  for (const auto& [name, args] : bad) {
    SCOPED_TRACE(name);
    EXPECT_THROW(h.call(name, args), std::invalid_argument);
  }
  // Had the refused call reached the plug-in, it would have used up the first draw and this call
  // would return the second.
  EXPECT_EQ(h.call("Arqrnd").real, 0.5317948610484339) << "the refused Arqrnd call did not run";
}

// Calls through the test plug-in: every parameter combination and result type.
TEST(HostCalls, SignaturesFromTheDeclaration) {
  Host h(ARQ_FAKE_PLUGIN_PATH);
  EXPECT_EQ(h.reportedVersion(), 7);
  EXPECT_FALSE(h.versionBeforeRows()) << "reported after the first row";
  EXPECT_EQ(h.call("Join3", {"ab", -5, "c\"d"}), Value("ab|-5|c\"d"));
  EXPECT_EQ(h.call("Join3", {"", 0, "x"}), Value("<null>|0|x")) << "an empty String is a null handle";
  // Sum3 weights its arguments by 100, 10 and 1, so 123 appears only if they arrive in order.
  EXPECT_EQ(h.call("Sum3", {1, 2, 3}), Value(123));
  EXPECT_EQ(h.call("IsOdd", {3}), Boolean(true));
  EXPECT_EQ(h.call("IsOdd", {4}), Boolean(false));
  Value half = h.call("Half", {3});
  EXPECT_EQ(half.type, Type::Double);
  EXPECT_EQ(half.real, 1.5);
  // The plug-in asks for a 3-byte string with no data, and the host marks each byte nobody wrote
  // with a question mark.
  EXPECT_EQ(h.call("Unfilled", {3}), Value("???")) << "unfilled bytes show";
  EXPECT_EQ(h.call("Show", {"hi"}), Value());
  EXPECT_EQ(h.messages(), (std::vector<std::string>{"hi", ""}));
  // Foreign returns the address of its own static record, which the host recognises as not one of
  // its strings.
  EXPECT_THROW(h.call("Foreign"), std::runtime_error);
  // The arguments fit the declaration in number and type, yet a method with four parameters is
  // still refused.
  EXPECT_THROW(h.call("Four", {1, 2, 3, 4}), std::invalid_argument);
  ASSERT_EQ(h.registrations().size(), 9u);
  // The last row lacks its closing parenthesis: it stays on record as unparsed but cannot be found
  // by name.
  EXPECT_FALSE(h.registrations().back().parsed);
  EXPECT_EQ(h.find("Broken"), nullptr);
  EXPECT_EQ(h.liveStrings(), 0u);
}

}  // namespace
