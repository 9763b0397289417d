// The arq statement language: one REALbasic-style method call a line, such as
// Arqadd("1.5", "last") or ArqsetPrecision(50), run through the stand-in host.
#ifndef ARQ_FRONTEND_SCRIPT_H
#define ARQ_FRONTEND_SCRIPT_H

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "rbhost/host.h"

namespace arqscript {

// One checked expression of a statement.
struct Expr {
  enum class Kind { Text, Integer, Join, Call };
  Kind kind = Kind::Text;
  rbhost::Type type = rbhost::Type::None;  // what it yields
  std::string text;                         // Text: the bytes; Call: the method name
  int32_t integer = 0;                      // Integer
  std::vector<Expr> parts;                  // Join: the joined terms; Call: the arguments
};

// A line without a statement: blank, or a comment starting with ' or //
// after optional blanks.
bool IsBlankOrComment(const std::string& line);

// Parses one statement and checks it against the methods the host
// registered: names matched exactly, argument counts and types, integer
// literals within 32 bits, Chr(n) within 0..255. On failure answers false with
// the reason in `error`; nothing has run then.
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

// Runs one line: each message box the plug-in shows goes to `emit` as
// "MsgBox: TEXT" at the moment it is shown, then the value line, if any. A
// statement that cannot be run answers Failed with the reason in `error`.
LineOutcome RunLine(rbhost::Host& host, const std::string& line, const LineSink& emit, std::string& error);

// Drops one trailing carriage return, so files with CR LF line ends read the
// same as with LF.
void StripLineEnd(std::string& line);

}  // namespace arqscript

#endif
