#include "frontend/script.h"

#include <charconv>
#include <cctype>
#include <exception>
#include <utility>

namespace arqscript {

using rbhost::Declaration;
using rbhost::Host;
using rbhost::Type;
using rbhost::TypeName;
using rbhost::Value;

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsWordStart(char c) { return isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsWordChar(char c) { return IsWordStart(c) || isdigit(static_cast<unsigned char>(c)); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Recursive descent over one line; the first error found wins.
//   statement  := call [comment]
//   call       := NAME [ "(" [ expression { "," expression } ] ")" ]
//   expression := term { "+" term }
//   term       := STRING | INTEGER | "Chr" "(" INTEGER ")" | call
class Parser {
 public:
  Parser(const std::string& line, const Host& host) : s_(line), host_(host) {}

  bool statement(Expr& out, std::string& error) {
    skipBlanks();
    bool ok = IsWordStart(peek()) ? call(out) : fail("a statement is a method call, such as Arqpi()");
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
  std::string error_;

  char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
  void skipBlanks() {
    while (pos_ < s_.size() && IsBlank(s_[pos_])) ++pos_;
  }
  bool startsComment() const { return s_[pos_] == '\'' || s_.compare(pos_, 2, "//") == 0; }
  bool at(char c) {
    skipBlanks();
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  std::string column() const { return "column " + std::to_string(pos_ + 1); }
  // The text at the current position, for messages.
  std::string quoted() const {
    if (pos_ >= s_.size()) return "end of line";
    return "'" + s_.substr(pos_, 12) + (s_.size() - pos_ > 12 ? "...'" : "'") + " at " + column();
  }
  bool fail(const std::string& message) {
    if (error_.empty()) error_ = message;
    return false;
  }
  bool expect(char c) { return at(c) || fail(std::string("expected '") + c + "' but found " + quoted()); }

  std::string word() {
    size_t start = pos_;
    while (pos_ < s_.size() && IsWordChar(s_[pos_])) ++pos_;
    return s_.substr(start, pos_ - start);
  }

  bool expression(Expr& out) {
    Expr first;
    if (!term(first)) return false;
    skipBlanks();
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
    for (const Expr& part : out.parts)
      if (part.type != Type::String) return fail(std::string("'+' joins Strings only, not ") + TypeName(part.type));
    return true;
  }

  bool term(Expr& out) {
    skipBlanks();
    char c = peek();
    if (c == '"') return stringLiteral(out);
    if (c == '-' || IsDigit(c)) return integerLiteral(out);
    if (IsWordStart(c)) {
      size_t start = pos_;
      std::string name = word();
      if (name == "Chr" && at('(')) return chr(out);
      pos_ = start;
      return call(out);
    }
    return fail("expected an argument but found " + quoted());
  }

  // "..." with "" standing for one quote.
  bool stringLiteral(Expr& out) {
    size_t start = pos_++;
    out = Expr();
    out.kind = Expr::Kind::Text;
    out.type = Type::String;
    for (;;) {
      if (pos_ >= s_.size()) {
        pos_ = start;
        return fail("unterminated string literal at " + column());
      }
      char c = s_[pos_++];
      if (c == '"') {
        if (peek() != '"') return true;
        ++pos_;
      }
      out.text += c;
    }
  }

  bool integerLiteral(Expr& out) {
    size_t start = pos_;
    bool negative = at('-');
    if (!IsDigit(peek())) return fail("expected digits after '-' at " + column());
    int64_t value = 0;
    bool tooLarge = false;
    while (IsDigit(peek())) {
      value = value * 10 + (s_[pos_++] - '0');
      if (value > 2147483648LL) {
        tooLarge = true;
        value = 2147483648LL;
      }
    }
    if (negative) value = -value;
    if (tooLarge || value > INT32_MAX || value < INT32_MIN)
      return fail("integer " + s_.substr(start, pos_ - start) + " is outside 32 bits");
    out = Expr();
    out.kind = Expr::Kind::Integer;
    out.type = Type::Integer;
    out.integer = static_cast<int32_t>(value);
    return true;
  }

  // Chr(n): the one byte n; the opening parenthesis is read.
  bool chr(Expr& out) {
    Expr n;
    skipBlanks();
    if (peek() != '-' && !IsDigit(peek())) return fail("Chr takes an integer literal, found " + quoted());
    if (!integerLiteral(n) || !expect(')')) return false;
    if (n.integer < 0 || n.integer > 255)
      return fail("Chr(" + std::to_string(n.integer) + ") is outside 0 to 255");
    out = Expr();
    out.kind = Expr::Kind::Text;
    out.type = Type::String;
    out.text = std::string(1, static_cast<char>(n.integer));
    return true;
  }

  bool call(Expr& out) {
    size_t start = pos_;
    std::string name = word();
    const rbhost::Registration* row = host_.find(name);
    if (row == nullptr) {
      pos_ = start;
      return fail("unknown method " + name + suggestion(name));
    }
    const Declaration& d = row->declaration;
    out = Expr();
    out.kind = Expr::Kind::Call;
    out.type = d.result;
    out.text = name;
    if (at('(') && !at(')')) {
      do {
        Expr arg;
        if (!expression(arg)) return false;
        out.parts.push_back(std::move(arg));
      } while (at(','));
      if (!expect(')')) return false;
    }
    const size_t n = d.parameters.size();
    if (out.parts.size() != n)
      return fail(name + " takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s") + ", not " +
                  std::to_string(out.parts.size()));
    for (size_t i = 0; i < n; ++i) {
      const Expr& arg = out.parts[i];
      Type want = d.parameters[i].second;
      if (arg.type == want) continue;
      std::string got = arg.kind == Expr::Kind::Call && arg.type == Type::None
                            ? arg.text + " answers nothing"
                            : std::string("found ") + TypeName(arg.type);
      return fail(name + ": argument " + std::to_string(i + 1) + " (" + d.parameters[i].first + ") must be " +
                  TypeName(want) + ", " + got);
    }
    return true;
  }

  // " (did you mean X?)" when a registered name differs only in case.
  std::string suggestion(const std::string& name) const {
    for (const rbhost::Registration& r : host_.registrations())
      if (r.parsed && SameIgnoringCase(r.declaration.name, name))
        return " (did you mean " + r.declaration.name + "?)";
    return std::string();
  }
};

}  // namespace

bool IsBlankOrComment(const std::string& line) {
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  return i == line.size() || line[i] == '\'' || line.compare(i, 2, "//") == 0;
}

bool CompileStatement(const std::string& line, const Host& host, Expr& out, std::string& error) {
  Parser parser(line, host);
  return parser.statement(out, error);
}

Value Evaluate(Host& host, const Expr& e) {
  switch (e.kind) {
    case Expr::Kind::Text: return Value::String(e.text);
    case Expr::Kind::Integer: return Value::Integer(e.integer);
    case Expr::Kind::Join: {
      std::string joined;
      for (const Expr& part : e.parts) joined += Evaluate(host, part).text;
      return Value::String(std::move(joined));
    }
    case Expr::Kind::Call: break;
  }
  std::vector<Value> args;
  for (const Expr& arg : e.parts) args.push_back(Evaluate(host, arg));
  return host.call(e.text, args);
}

bool FormatValue(const Value& v, std::string& line) {
  switch (v.type) {
    case Type::String: line = v.text; return true;
    case Type::Integer: line = std::to_string(v.integer); return true;
    case Type::Boolean: line = v.boolean ? "True" : "False"; return true;
    case Type::Double: {
      char buf[64];
      auto r = std::to_chars(buf, buf + sizeof buf, v.real);
      line.assign(buf, r.ptr);
      return true;
    }
    case Type::None: break;
  }
  return false;
}

LineOutcome RunLine(Host& host, const std::string& line, const LineSink& emit, std::string& error) {
  if (IsBlankOrComment(line)) return LineOutcome::NoStatement;
  Expr statement;
  if (!CompileStatement(line, host, statement, error)) return LineOutcome::Failed;
  auto saved = std::move(host.onMessage);
  host.onMessage = [&emit](const std::string& text) { emit("MsgBox: " + text); };
  LineOutcome outcome = LineOutcome::Ran;
  try {
    std::string text;
    if (FormatValue(Evaluate(host, statement), text)) emit(text);
  } catch (const std::exception& e) {
    error = e.what();
    outcome = LineOutcome::Failed;
  }
  host.onMessage = std::move(saved);
  return outcome;
}

void StripLineEnd(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

}  // namespace arqscript
