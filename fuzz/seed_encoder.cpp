// SPDX-License-Identifier: LGPL-3.0-or-later
#include "fuzz/seed_encoder.h"

#include <sstream>
#include <string>
#include <vector>

#include "frontend/script.h"
#include "fuzz/decoder.h"

namespace arqfuzz {

namespace {

// One compiled statement with its 1-based line in the script, kept so that Encode can name the
// line at fault after parsing is over.
struct Statement {
  int line;
  arqscript::Expr call;
};

// The text a literal argument stands for; false for anything else (a nested
// call would make a call of its own).
bool LiteralText(const arqscript::Expr& e, std::string& text) {
  // Appends rather than assigns, so the recursion over a join builds the text left to right: "a" +
  // "b" gives ab. An integer inside a join is refused, and `text` may then hold the parts before
  // it.
  if (e.kind == arqscript::Expr::Kind::Text) {
    text += e.text;
    return true;
  }
  if (e.kind != arqscript::Expr::Kind::Join) return false;
  for (const arqscript::Expr& part : e.parts)
    if (!LiteralText(part, text)) return false;
  return true;
}

// Returns false so that a caller can set the error and leave in one statement.
bool Fail(int line, const std::string& what, std::string& error) {
  error = "line " + std::to_string(line) + ": " + what;
  return false;
}

// Appends to `out` in a fixed order: precision, one angle byte, then for each call its method code
// and its arguments. `block` must not be empty, and a failure leaves the bytes written so far in
// `out`.
bool Encode(const std::vector<Statement>& block, std::vector<uint8_t>& out, std::string& error) {
  const arqscript::Expr& first = block.front().call;
  if (first.text != "ArqsetPrecision" || first.parts[0].kind != arqscript::Expr::Kind::Integer)
    return Fail(block.front().line, "a seed starts with ArqsetPrecision(N), N an integer", error);
  AppendPrecision(first.parts[0].integer, out);
  size_t next = 1;
  const bool angle = next < block.size() &&
                     (block[next].call.text == "ArqsetRadianMode" || block[next].call.text == "ArqsetDegreeMode");
  // The angle byte is written even when the script names no mode: 1 for degrees, else 0. Only a
  // mode statement directly after the precision is absorbed here; a later one is encoded as an
  // ordinary call.
  out.push_back(angle && block[next].call.text == "ArqsetDegreeMode" ? 1 : 0);
  if (angle) ++next;
  for (; next < block.size(); ++next) {
    const Statement& s = block[next];
    if (!AppendMethodCode(s.call.text, out))
      return Fail(s.line, s.call.text + " is not a method of the method list", error);
    for (const arqscript::Expr& arg : s.call.parts) {
      std::string text;
      if (arg.kind == arqscript::Expr::Kind::Integer) {
        AppendInteger(arg.integer, out);
      } else if (!LiteralText(arg, text)) {
        return Fail(s.line, "the arguments of a seed are literals, not calls", error);
      } else if (!AppendText(text, out)) {
        return Fail(s.line, "a text longer than 40000 bytes", error);
      }
    }
  }
  return true;
}

// Reads the statements of `text`; a blank line ends a block when `blocks`.
bool Read(const std::string& text, const rbhost::Host& host, bool blocks,
          std::vector<std::vector<Statement>>& out, std::string& error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  out.assign(1, {});
  while (arqscript::ReadTextLine(in, line)) {
    // Blank and comment lines count too, so reported lines match the script.
    ++number;
    if (number == 1) arqscript::SkipByteOrderMark(line);
    if (line.find_first_not_of(" \t") == std::string::npos) {
      if (blocks && !out.back().empty()) out.emplace_back();
      continue;
    }
    if (arqscript::IsBlankOrComment(line)) continue;
    Statement s{number, {}};
    std::string why;
    if (!arqscript::CompileStatement(line, host, s.call, why)) return Fail(number, why, error);
    out.back().push_back(std::move(s));
  }
  // Drops the block left open by trailing blanks or a script without statements, so callers may
  // use front() on each block.
  if (out.back().empty()) out.pop_back();
  return true;
}

}  // namespace

bool EncodeSeeds(const std::string& text, const rbhost::Host& host, std::vector<Seed>& seeds, std::string& error) {
  std::vector<std::vector<Statement>> blocks;
  if (!Read(text, host, true, blocks, error)) return false;
  seeds.clear();
  for (const auto& block : blocks) {
    Seed seed;
    seed.line = block.front().line;
    // Stops at the first bad block; `seeds` then keeps those encoded before it.
    if (!Encode(block, seed.bytes, error)) return false;
    seeds.push_back(std::move(seed));
  }
  return true;
}

bool EncodeOneSeed(const std::string& text, const rbhost::Host& host, std::vector<uint8_t>& bytes,
                   std::string& error) {
  std::vector<std::vector<Statement>> blocks;
  if (!Read(text, host, false, blocks, error)) return false;
  if (blocks.empty()) {
    error = "no statement";
    return false;
  }
  // Encode only appends, so old bytes would otherwise precede the input.
  bytes.clear();
  return Encode(blocks.front(), bytes, error);
}

}  // namespace arqfuzz
