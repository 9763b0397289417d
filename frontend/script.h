// SPDX-License-Identifier: LGPL-3.0-or-later
// The arq statement language: one REALbasic-style method call a line, such as
// Arqadd("1.5", "last") or ArqsetPrecision(50), run through the stand-in host.
#ifndef ARQ_FRONTEND_SCRIPT_H
#define ARQ_FRONTEND_SCRIPT_H

#include <stdint.h>

#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "rbhost/host.h"

namespace arqscript {

// One checked expression of a statement.
struct Expr {
  enum class Kind { Text, Integer, Join, Call };
  Kind kind = Kind::Text;
  rbhost::Type type = rbhost::Type::None;  // what it yields
  std::string text;                         // Text: the bytes; Call: the method name;
                                            // Integer: the literal as written
  int32_t integer = 0;                      // Integer
  std::vector<Expr> parts;                  // Join: the joined terms; Call: the arguments
};

// Calls nested deeper than this are refused, so no statement can exhaust
// the stack of the parser, the evaluation or the cleanup.
constexpr int kMaxCallDepth = 200;

// A line without a statement: blank, or a comment starting with ' or //
// after optional blanks.
bool IsBlankOrComment(const std::string& line);

// The registered method `name` stands for, or null. Names are matched
// without regard to case, as REALbasic matches them: arqadd is Arqadd. A
// name registered in exactly that case wins over one differing in case.
const rbhost::Registration* FindMethod(const rbhost::Host& host, const std::string& name);

// Parses one statement and checks it against the methods the host
// registered: names in any case (FindMethod), argument counts and types,
// integer literals within 32 bits, Chr(n) (in any case) within 0..255, calls nested at most
// kMaxCallDepth deep. On failure answers false with the reason in `error`
// (with the column where it helps); nothing has run then.
bool CompileStatement(const std::string& line, const rbhost::Host& host, Expr& out, std::string& error);

// Runs a checked expression: the arguments of a call (and their own nested
// calls) in order from left to right, then the call.
rbhost::Value Evaluate(rbhost::Host& host, const Expr& e);

// The output line of a value: a String as its bytes, True/False, an Integer
// in decimal, a Double as its shortest round-trip text. False for a method
// that answers nothing.
bool FormatValue(const rbhost::Value& v, std::string& line);

using LineSink = std::function<void(const std::string&)>;

enum class LineOutcome { NoStatement, Ran, Failed };

// What a statement that ran showed besides its value.
struct LineReport {
  bool errorText = false;   // it answered a String starting with "Err#"
  size_t messageBoxes = 0;  // message boxes the plug-in showed
};

// Runs one line: each message box the plug-in shows goes to `emit` as
// "MsgBox: TEXT" at the moment it is shown, then the value line, if any. A
// statement that cannot be run answers Failed with the reason in `error`.
LineOutcome RunLine(rbhost::Host& host, const std::string& line, const LineSink& emit, std::string& error,
                    LineReport* report = nullptr);

// The registered method a mistyped name most likely means: the name without
// its "Arq" (in any case), or else the nearest names at most two edits away
// ("Arqsqr or Arqsqrt"). Empty when there is none.
std::string SuggestMethod(const rbhost::Host& host, const std::string& name);

// Text echoed in a message: at most `max` bytes, "..." marking a cut.
std::string Cut(const std::string& text, size_t max = 40);

// Reads one line ended by LF, CR or CR LF (the end is not kept); false at the
// end of the stream when nothing is left.
bool ReadTextLine(std::istream& in, std::string& line);

// Drops a UTF-8 byte-order mark at the start of a text's first line.
void SkipByteOrderMark(std::string& line);

// Drops one trailing carriage return, so files with CR LF line ends read the
// same as with LF.
void StripLineEnd(std::string& line);

}  // namespace arqscript

#endif
