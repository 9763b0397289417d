// SPDX-License-Identifier: LGPL-3.0-or-later
#include "frontend/script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

namespace arqscript {

using rbhost::Declaration;
using rbhost::Host;
using rbhost::Type;
using rbhost::TypeName;
using rbhost::Value;

namespace {

// Compiles one line of the statement language into a tree of Expr nodes and runs it on a plug-in
// host. RunLine joins the steps: it passes over blank and comment lines, lets Parser check names,
// argument counts and types against the host's registrations, then evaluates arguments before the
// call that takes them and sends output to the caller's sink. Checking is complete before
// evaluation begins, so a line that fails to compile calls no method. Parse errors come back as
// text, and a std::exception thrown while evaluating is turned into text too. Helpers for reading
// lines and suggesting method names complete the file.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// The cast is needed because isalpha is undefined for negative values, which bytes above 127 have
// where char is signed.
bool IsWordStart(char c) { return isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsWordChar(char c) { return IsWordStart(c) || isdigit(static_cast<unsigned char>(c)); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The edit distance of two names (insertions, deletions, changes and swaps
// of two neighbours), letters compared without regard to case; anything past
// `limit` counts as limit + 1.
size_t Distance(const std::string& a, const std::string& b, size_t limit) {
  // The difference in length is the least number of edits possible, so a hopeless pair is settled
  // without building the table.
  if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit) return limit + 1;
  auto same = [](char x, char y) {
    return tolower(static_cast<unsigned char>(x)) == tolower(static_cast<unsigned char>(y));
  };
  // d[i][j] is the distance between the first i letters of a and the first j of b. The first row
  // and column are pure insertions and deletions.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
      // Two neighbours in swapped order cost one edit: "Arqip" against "Arqpi" gives 1, where two
      // changes would give 2.
      if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return std::min(d[a.size()][b.size()], limit + 1);
}

// "Name(p1, p2)", to show how a call is written.
std::string CallShape(const Declaration& d) {
  std::string s = d.name + "(";
  for (size_t i = 0; i < d.parameters.size(); ++i) s += (i == 0 ? "" : ", ") + d.parameters[i].first;
  return s + ")";
}

// Recursive descent over one line, at most kMaxCallDepth calls deep; the
// first error found wins.
//   statement  := call [comment]
//   call       := NAME [ "(" [ expression { "," expression } ] ")" ]
//   expression := term { "+" term }
//   term       := STRING | INTEGER | "Chr" "(" INTEGER ")" | call
class Parser {
 public:
  // Keeps references to the line and the host, so both must outlive the parser.
  Parser(const std::string& line, const Host& host) : s_(line), host_(host) {}

  bool statement(Expr& out, std::string& error) {
    skipBlanks();
    // notAssignment goes first, so that "x = 3" is told there are no variables instead of being
    // called an unknown method.
    bool ok = IsWordStart(peek()) ? notAssignment() && call(out) : fail(notACall());
    if (ok) {
      skipBlanks();
      if (pos_ < s_.size() && !startsComment()) ok = fail("unexpected " + quoted() + " after the statement");
    }
    error = error_;
    return ok;
  }

 private:
  const std::string& s_;
  const Host& host_;
  size_t pos_ = 0;
  int depth_ = 0;
  std::string error_;

  // Answers NUL past the end, so callers can test for a token without checking bounds.
  char peek(size_t ahead = 0) const { return pos_ + ahead < s_.size() ? s_[pos_ + ahead] : '\0'; }
  bool atEnd() const { return pos_ >= s_.size(); }
  void skipBlanks() {
    while (pos_ < s_.size() && IsBlank(s_[pos_])) ++pos_;
  }
  // Reads s_[pos_] directly: call it only while pos_ is inside the line.
  bool startsComment() const { return s_[pos_] == '\'' || s_.compare(pos_, 2, "//") == 0; }
  // Consumes c only on a match, but the blanks before it are skipped either way.
  bool at(char c) {
    skipBlanks();
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  static std::string column(size_t pos) { return "column " + std::to_string(pos + 1); }
  std::string column() const { return column(pos_); }
  // The text at the current position, for messages.
  std::string quoted() const {
    if (pos_ >= s_.size()) return "end of line";
    // Takes one character more than Cut keeps, just enough for Cut to see that the text goes on.
    return "'" + Cut(s_.substr(pos_, 13), 12) + "' at " + column();
  }
  bool fail(const std::string& message) {
    // Later messages are dropped, so the innermost and earliest cause is the one shown. Returning
    // false lets callers write "return fail(...)".
    if (error_.empty()) error_ = message;
    return false;
  }

  std::string word() {
    size_t start = pos_;
    while (pos_ < s_.size() && IsWordChar(s_[pos_])) ++pos_;
    return s_.substr(start, pos_ - start);
  }

  // The length of a decimal number written at the current position (digits
  // with an optional point and exponent), 0 when there is none.
  size_t numberLength() const {
    // Only measures and leaves pos_ alone. For "-1.5e3)" the answer is 6.
    size_t i = pos_, digits = 0;
    if (i < s_.size() && s_[i] == '-') ++i;
    while (i < s_.size() && IsDigit(s_[i])) ++i, ++digits;
    if (i < s_.size() && s_[i] == '.') {
      ++i;
      while (i < s_.size() && IsDigit(s_[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < s_.size() && (s_[i] == 'e' || s_[i] == 'E')) {
      // The exponent is tried with a separate index and counts only if a digit follows, so "2e"
      // has length 1.
      size_t j = i + 1;
      if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
      if (j < s_.size() && IsDigit(s_[j])) {
        while (j < s_.size() && IsDigit(s_[j])) ++j;
        i = j;
      }
    }
    return i - pos_;
  }

  static std::string quoteHint(const std::string& number) {
    return "numbers are passed as text: write \"" + Cut(number) + "\"";
  }

  // A line that starts with something other than a name.
  std::string notACall() {
    size_t n = numberLength();
    if (n > 0) return "a statement is a method call, such as Arqparse(\"" + Cut(s_.substr(pos_, n)) + "\")";
    return "a statement is a method call, such as Arqpi()";
  }

  // Refuses declarations and assignments, which this language has not.
  bool notAssignment() {
    size_t start = pos_;
    std::string name = word();
    skipBlanks();
    bool assigns = peek() == '=' || (peek() == ':' && peek(1) == '=');
    // This is look-ahead only: the position goes back so that call can read the name again.
    pos_ = start;
    const char* calls = "only method calls are statements here; there are no variables, but \"last\" "
                        "names the last value a method answered";
    if (SameIgnoringCase(name, "Dim") || SameIgnoringCase(name, "Var")) return fail(name + ": " + calls);
    // A known method followed by '=' is let through, and call or statement then reports what is
    // wrong with it.
    if (assigns && FindMethod(host_, name) == nullptr) return fail("'" + Cut(name) + " =': " + calls);
    return true;
  }

  bool expression(Expr& out) {
    Expr first;
    if (!term(first)) return false;
    skipBlanks();
    // A lone term is passed on unwrapped, so an Integer argument keeps its type; a Join is always
    // a String.
    if (peek() != '+') {
      out = std::move(first);
      return true;
    }
    out = Expr();
    out.kind = Expr::Kind::Join;
    out.type = Type::String;
    out.parts.push_back(std::move(first));
    while (at('+')) {
      Expr next;
      if (!term(next)) return false;
      out.parts.push_back(std::move(next));
    }
    // Types are checked after the whole chain is read, so a syntax error in a later part is
    // reported before a type error in an earlier one.
    for (const Expr& part : out.parts)
      if (part.type != Type::String) return fail(std::string("'+' joins Strings only, not ") + TypeName(part.type));
    return true;
  }

  bool term(Expr& out) {
    skipBlanks();
    char c = peek();
    if (c == '"') return stringLiteral(out);
    if (c == '-' || c == '.' || IsDigit(c)) {
      size_t n = numberLength();
      // A point or exponent inside this number means it has to be passed as text. One found
      // further along the line lies past pos_ + n and does not count. Plain integers, and a lone
      // '-' or '.', go on to integerLiteral.
      if (n > 0 && s_.find_first_of(".eE", pos_) < pos_ + n)
        return fail(quoteHint(s_.substr(pos_, n)) + " (at " + column() + ")");
      return integerLiteral(out);
    }
    if (IsWordStart(c)) {
      size_t start = pos_;
      std::string name = word();
      // Chr is REALbasic's own function, and its names are not case-sensitive.
      if (SameIgnoringCase(name, "Chr") && at('(')) return chr(out);
      // Anything but "Chr(" is rewound to the start of the word, because call reads the name
      // itself.
      pos_ = start;
      return call(out);
    }
    return fail("expected an argument but found " + quoted());
  }

  // "..." with "" standing for one quote; the text between quotes is copied
  // a stretch at a time.
  bool stringLiteral(Expr& out) {
    const size_t start = pos_++;
    out = Expr();
    out.kind = Expr::Kind::Text;
    out.type = Type::String;
    for (;;) {
      const void* quote = pos_ < s_.size() ? memchr(s_.data() + pos_, '"', s_.size() - pos_) : nullptr;
      if (quote == nullptr) {
        // Goes back to the opening quote, so the message names the column where the literal began.
        pos_ = start;
        out.text.clear();
        return fail("unterminated string literal at " + column());
      }
      const size_t at = static_cast<size_t>(static_cast<const char*>(quote) - s_.data());
      out.text.append(s_, pos_, at - pos_);
      pos_ = at + 1;
      // A second quote right after this one is an escaped quote, and the loop goes on; otherwise
      // the literal is closed. "a""b" is copied as a, then one quote, then b.
      if (peek() != '"') return true;
      out.text += '"';
      ++pos_;
    }
  }

  bool integerLiteral(Expr& out) {
    size_t start = pos_;
    // Blanks are not skipped after the sign, so "- 5" is refused by the next check.
    bool negative = at('-');
    if (!IsDigit(peek())) return fail("expected digits after '-' at " + column());
    int64_t value = 0;
    bool tooLarge = false;
    while (IsDigit(peek())) {
      value = value * 10 + (s_[pos_++] - '0');
      // The limit is one above INT32_MAX so that "-2147483648" still passes. Beyond it the value
      // is held at the limit, which keeps the 64-bit sum from overflowing while the remaining
      // digits are read for the message.
      if (value > 2147483648LL) {
        tooLarge = true;
        value = 2147483648LL;
      }
    }
    if (negative) value = -value;
    const std::string written = s_.substr(start, pos_ - start);
    if (tooLarge || value > INT32_MAX || value < INT32_MIN)
      return fail("integer " + Cut(written) + " is outside 32 bits");
    out = Expr();
    out.kind = Expr::Kind::Integer;
    out.type = Type::Integer;
    out.text = written;
    out.integer = static_cast<int32_t>(value);
    return true;
  }

  // Chr(n): the one byte n; the opening parenthesis is read.
  bool chr(Expr& out) {
    Expr n;
    skipBlanks();
    if (peek() != '-' && !IsDigit(peek())) return fail("Chr takes an integer literal, found " + quoted());
    if (!integerLiteral(n)) return false;
    if (!at(')')) return fail(atEnd() ? "missing ')' to close Chr(" : "expected ')' but found " + quoted());
    // Tested after the closing parenthesis, so a missing ')' is reported before a bad range.
    if (n.integer < 0 || n.integer > 255)
      return fail("Chr(" + std::to_string(n.integer) + ") is outside 0 to 255");
    out = Expr();
    out.kind = Expr::Kind::Text;
    out.type = Type::String;
    // The length is given explicitly, so Chr(0) yields a string holding one NUL byte, not an empty
    // one.
    out.text = std::string(1, static_cast<char>(n.integer));
    return true;
  }

  // Looks the name up first, since the registered declaration decides how many arguments there
  // must be and of which types. A method without parameters may be written with or without
  // parentheses.
  bool call(Expr& out) {
    size_t start = pos_;
    const std::string written = word();
    const rbhost::Registration* row = FindMethod(host_, written);
    if (row == nullptr) {
      pos_ = start;
      std::string better = SuggestMethod(host_, written);
      return fail("unknown method " + Cut(written) + (better.empty() ? "" : " (did you mean " + better + "?)"));
    }
    const Declaration& d = row->declaration;
    const std::string& name = d.name;  // the registered spelling, which the host calls
    const size_t n = d.parameters.size();
    out = Expr();
    out.kind = Expr::Kind::Call;
    out.type = d.result;
    out.text = name;
    if (at('(')) {
      const size_t open = pos_ - 1;
      auto missing = [&] { return fail("missing ')' to close " + written + "( at " + column(open)); };
      // Parsing and evaluation both recurse once per nested call, so this limit also bounds the
      // stack they use.
      if (++depth_ > kMaxCallDepth)
        return fail("calls nested more than " + std::to_string(kMaxCallDepth) + " deep at " + column(open));
      if (!at(')')) {
        out.parts.reserve(n);
        for (;;) {
          skipBlanks();
          if (atEnd()) return missing();
          out.parts.emplace_back();
          // The argument is parsed in place. The reference stays valid because nested calls grow
          // their own parts, not this vector.
          if (!expression(out.parts.back())) return false;
          // After a comma an argument must follow, so "F(1,)" fails in term with "expected an
          // argument".
          if (at(',')) continue;
          if (at(')')) break;
          return atEnd() ? missing() : fail("expected ',' or ')' but found " + quoted());
        }
      }
      // Undone only on success; every failure ends the whole parse, so the count no longer matters
      // then.
      --depth_;
    } else if (n > 0) {
      return fail(name + " takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s") +
                  ", written in parentheses: " + CallShape(d));
    }
    if (out.parts.size() != n)
      return fail(name + " takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s") + ", not " +
                  std::to_string(out.parts.size()));
    for (size_t i = 0; i < n; ++i) {
      const Expr& arg = out.parts[i];
      Type want = d.parameters[i].second;
      // Types must be equal, as nothing is converted. An integer literal given for a String
      // parameter gets a hint to put it in quotes.
      if (arg.type == want) continue;
      std::string got = arg.kind == Expr::Kind::Call && arg.type == Type::None
                            ? arg.text + " answers nothing"
                            : std::string("found ") + TypeName(arg.type);
      if (arg.kind == Expr::Kind::Integer && want == Type::String) got += " (" + quoteHint(arg.text) + ")";
      return fail(name + ": argument " + std::to_string(i + 1) + " (" + d.parameters[i].first + ") must be " +
                  TypeName(want) + ", " + got);
    }
    return true;
  }
};

}  // namespace

const rbhost::Registration* FindMethod(const Host& host, const std::string& name) {
  // An exact spelling wins over one that differs only in case. Without it, the first registration
  // that matches is taken.
  if (const rbhost::Registration* exact = host.find(name)) return exact;
  for (const rbhost::Registration& r : host.registrations())
    if (r.parsed && SameIgnoringCase(r.declaration.name, name)) return &r;
  return nullptr;
}

bool IsBlankOrComment(const std::string& line) {
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  // compare stops at the end of the line, so a single '/' in last place is not taken for a
  // comment.
  return i == line.size() || line[i] == '\'' || line.compare(i, 2, "//") == 0;
}

// Uses the host only to look up methods. After a failure, out may hold part of a tree, so use it
// only when the answer is true.
bool CompileStatement(const std::string& line, const Host& host, Expr& out, std::string& error) {
  Parser parser(line, host);
  return parser.statement(out, error);
}

// Leaves the tree unchanged, so one compiled statement can be evaluated many times. Exceptions
// from the host pass through to the caller.
Value Evaluate(Host& host, const Expr& e) {
  switch (e.kind) {
    case Expr::Kind::Text: return Value::String(e.text);
    case Expr::Kind::Integer: return Value::Integer(e.integer);
    case Expr::Kind::Join: {
      std::string joined;
      // Reading .text alone is enough, because the parser admits only String parts in a Join.
      for (const Expr& part : e.parts) joined += Evaluate(host, part).text;
      return Value::String(std::move(joined));
    }
    case Expr::Kind::Call: break;
  }
  std::vector<Value> args;
  args.reserve(e.parts.size());
  for (const Expr& arg : e.parts) args.push_back(Evaluate(host, arg));
  return host.call(e.text, args);
}

namespace {

// Evaluate for an expression run once: its texts are moved into the
// arguments instead of copied.
Value EvaluateOnce(Host& host, Expr& e) {
  // Uses up the tree: its Text nodes are left moved-from, so it must not be evaluated again. The
  // two functions have to give the same results, so a change to the rules here belongs in Evaluate
  // as well.
  switch (e.kind) {
    case Expr::Kind::Text: return Value::String(std::move(e.text));
    case Expr::Kind::Integer: return Value::Integer(e.integer);
    case Expr::Kind::Join: {
      std::string joined;
      for (Expr& part : e.parts) joined += EvaluateOnce(host, part).text;
      return Value::String(std::move(joined));
    }
    case Expr::Kind::Call: break;
  }
  std::vector<Value> args;
  args.reserve(e.parts.size());
  for (Expr& arg : e.parts) args.push_back(EvaluateOnce(host, arg));
  return host.call(e.text, args);
}

}  // namespace

// Answers false for Type::None and leaves line as it was, so a method without a result prints
// nothing.
bool FormatValue(const Value& v, std::string& line) {
  switch (v.type) {
    case Type::String: line = v.text; return true;
    case Type::Integer: line = std::to_string(v.integer); return true;
    case Type::Boolean: line = v.boolean ? "True" : "False"; return true;
    case Type::Double: {
      char buf[64];
      // Without a format, to_chars writes the shortest text that reads back as the same double,
      // whatever the locale. That takes at most 24 characters, so 64 are plenty.
      auto r = std::to_chars(buf, buf + sizeof buf, v.real);
      line.assign(buf, r.ptr);
      return true;
    }
    case Type::None: break;
  }
  return false;
}

LineOutcome RunLine(Host& host, const std::string& line, const LineSink& emit, std::string& error,
                    LineReport* report) {
  if (IsBlankOrComment(line)) return LineOutcome::NoStatement;
  Expr statement;
  // Compiled before the message handler is replaced, so returning here leaves nothing to restore.
  if (!CompileStatement(line, host, statement, error)) return LineOutcome::Failed;
  LineReport seen;
  auto saved = std::move(host.onMessage);
  // The handler refers to locals of this call and must be gone before it returns. Messages are
  // emitted while the statement runs, so their lines come before the line of its result.
  host.onMessage = [&emit, &seen](const std::string& text) {
    ++seen.messageBoxes;
    emit("MsgBox: " + text);
  };
  LineOutcome outcome = LineOutcome::Ran;
  try {
    Value v = EvaluateOnce(host, statement);
    // A text starting with "Err#" is only noted in the report: it is still printed and the outcome
    // stays Ran.
    seen.errorText = v.type == Type::String && v.text.compare(0, 4, "Err#") == 0;
    std::string text;
    if (v.type == Type::String)
      emit(v.text);  // a String's line is its bytes: no copy
    else if (FormatValue(v, text))
      emit(text);
  } catch (const std::exception& e) {
    error = e.what();
    outcome = LineOutcome::Failed;
  }
  // Reached after a normal run and after a caught std::exception alike, so the caller's handler is
  // back in both cases.
  host.onMessage = std::move(saved);
  // Filled even when the host threw, but left untouched for a blank line or one that did not
  // compile.
  if (report != nullptr) *report = seen;
  return outcome;
}

std::string SuggestMethod(const Host& host, const std::string& name) {
  // Names far longer than any method name are not worth the comparison.
  if (name.size() > 64) return std::string();
  std::vector<std::string> best;
  size_t bestDistance = 3;
  for (const rbhost::Registration& r : host.registrations()) {
    if (!r.parsed) continue;
    const std::string& candidate = r.declaration.name;
    // A name lacking only the "Arq" prefix is answered at once, before the length test below, so
    // even "pi" can lead to "Arqpi".
    if (SameIgnoringCase(candidate, "Arq" + name)) return candidate;
    size_t d = Distance(candidate, name, 2);
    // A closer name discards those gathered so far, while equally close ones are collected side by
    // side.
    if (d < bestDistance) best.clear(), bestDistance = d;
    if (d == bestDistance) best.push_back(candidate);
  }
  // Within two edits a name under four letters resembles too many others, and more than three
  // equal candidates would be no help.
  if (name.size() < 4 || best.empty() || best.size() > 3) return std::string();
  std::string s = best[0];
  // Three candidates read "A, B or C", and two read "A or B".
  for (size_t i = 1; i < best.size(); ++i) s += (i + 1 == best.size() ? " or " : ", ") + best[i];
  return s;
}

std::string Cut(const std::string& text, size_t max) {
  // The dots come on top of max: Cut("abcdef", 4) gives "abcd...", seven characters.
  return text.size() <= max ? text : text.substr(0, max) + "...";
}

namespace {

// The get area of a stream buffer, which std::streambuf keeps protected: a
// member pointer taken through a derived class reaches it on any buffer, so
// a line is scanned and copied where it lies instead of a character at a time.
struct GetArea : std::streambuf {
  static char* Next(std::streambuf* b) { return (b->*&GetArea::gptr)(); }
  static char* End(std::streambuf* b) { return (b->*&GetArea::egptr)(); }
  // Moves the read position without refilling the buffer, so n must not exceed what lies between
  // Next and End.
  static void Skip(std::streambuf* b, size_t n) { (b->*&GetArea::gbump)(static_cast<int>(n)); }
};

}  // namespace

// LF, CR and CR LF each end a line, and none of them is kept in it. A last line without an ending
// is still delivered: "a\nb" gives "a", "b", then false, while "a\n" gives only "a".
bool ReadTextLine(std::istream& in, std::string& line) {
  line.clear();
  std::streambuf* buf = in.rdbuf();
  // Once the end has been met, eofbit makes good() false, so further calls stop here.
  if (buf == nullptr || !in.good()) return false;
  using Traits = std::char_traits<char>;
  for (;;) {
    const char* next = GetArea::Next(buf);
    const char* end = GetArea::End(buf);
    if (next != nullptr && next < end) {
      // The line's end in what the buffer holds: the first LF or CR.
      const char* stop = static_cast<const char*>(memchr(next, '\n', static_cast<size_t>(end - next)));
      // CR is sought only in front of the LF already found, so whichever comes first ends the
      // line.
      const char* cr = static_cast<const char*>(memchr(next, '\r', static_cast<size_t>((stop ? stop : end) - next)));
      if (cr != nullptr) stop = cr;
      const char* until = stop != nullptr ? stop : end;
      line.append(next, until);
      GetArea::Skip(buf, static_cast<size_t>(until - next));
      // The buffered part is now used up, so the next round falls through to sbumpc, which makes
      // the buffer refill.
      if (stop == nullptr) continue;  // the line goes on past what is buffered
    }
    // One character at a time where the buffer keeps no get area (the C
    // library's standard input) and at each line end.
    Traits::int_type c = buf->sbumpc();
    if (Traits::eq_int_type(c, Traits::eof())) {
      // Working on the buffer directly bypasses the stream's own state, so the end has to be
      // recorded by hand.
      in.setstate(std::ios::eofbit);
      return !line.empty();
    }
    if (c == '\n') return true;
    if (c == '\r') {
      // sgetc looks at the next character without taking it, refilling if needed, so a CR LF split
      // between two buffers is still one line end.
      if (Traits::eq_int_type(buf->sgetc(), '\n')) buf->sbumpc();
      return true;
    }
    line += Traits::to_char_type(c);
  }
}

void SkipByteOrderMark(std::string& line) {
  // Meant for the first line of a text only, as ParseCaseText uses it; elsewhere these bytes are
  // ordinary content.
  if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
}

void StripLineEnd(std::string& line) {
  // Removes at most one CR. Lines from ReadTextLine never need this, because a CR already ends
  // them.
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

}  // namespace arqscript
