// SPDX-License-Identifier: LGPL-3.0-or-later
#include "fuzz/case_printer.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace arqfuzz {

namespace {

// An argument as the arq statement language writes it: "..." with "" for a
// quote, and Chr(n) joined with + for bytes outside printable ASCII.
std::string Literal(const rbhost::Value& v) {
  if (v.type == rbhost::Type::Integer) return std::to_string(v.integer);
  std::string out;
  // True while a quoted run still lacks its closing quote. The bytes a, 10, b become "a" + Chr(10)
  // + "b": the run closes before the Chr and a new one opens after it.
  bool open = false;
  for (unsigned char c : v.text) {
    if (c >= 32 && c <= 126) {
      if (!open) out += out.empty() ? "\"" : " + \"";
      open = true;
      out += c == '"' ? "\"\"" : std::string(1, static_cast<char>(c));
    } else {
      if (open) out += '"';
      open = false;
      out += (out.empty() ? "Chr(" : " + Chr(") + std::to_string(c) + ")";
    }
  }
  if (open) out += '"';
  // The loop adds nothing for an empty text, which must still appear as an argument, so a pair of
  // quotes stands for it.
  return out.empty() ? "\"\"" : out;
}

// The shortest text that reads back as the same double.
std::string ShortestDouble(double d) {
  char buf[40];
  for (int digits = 1; digits <= 17; ++digits) {
    // Seventeen significant digits bring back any finite double, so the loop ends with a fitting
    // text; 0.1 stops at one digit. A NaN equals nothing and keeps the 17-digit form.
    snprintf(buf, sizeof buf, "%.*g", digits, d);
    if (strtod(buf, nullptr) == d) break;
  }
  return buf;
}

}  // namespace

std::string Shown(const std::string& text) {
  std::string out = "\"";
  // A text of 80 bytes is shown whole, one of 81 is cut to 40.
  size_t n = text.size() > 80 ? 40 : text.size();
  for (size_t i = 0; i < n; ++i) {
    // Unsigned, so a byte of 128 or more prints as two hex digits and not as a sign-extended int.
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 32 || c > 126) {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  // The count is the full length in bytes before escaping, not the number of bytes left out.
  if (n < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

std::string Shown(const rbhost::Value& v) {
  switch (v.type) {
    case rbhost::Type::String:
      return Shown(v.text);
    case rbhost::Type::Integer:
      return std::to_string(v.integer);
    case rbhost::Type::Boolean:
      return v.boolean ? "True" : "False";
    case rbhost::Type::Double: {
      char buf[40];
      snprintf(buf, sizeof buf, "%.17g", v.real);
      return buf;
    }
    default:
      return "nothing";
  }
}

void PrintCaseLines(const std::string& name, const std::vector<rbhost::Value>& args,
                    const std::vector<std::string>& shown, const rbhost::Value& result, bool clockSeeded) {
  std::string line = name + "(";
  for (size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + Literal(args[i]);
  printf("%s)\n", line.c_str());
  for (const auto& text : shown) printf("= MsgBox: %s\n", text.c_str());
  switch (result.type) {
    case rbhost::Type::String:
      // An empty answer prints a bare = with no trailing blank.
      printf("=%s%s\n", result.text.empty() ? "" : " ", result.text.c_str());
      break;
    case rbhost::Type::Boolean:
      printf("= %s\n", result.boolean ? "True" : "False");
      break;
    case rbhost::Type::Integer:
      printf("= %d\n", static_cast<int>(result.integer));
      break;
    case rbhost::Type::Double:
      if (clockSeeded)
        printf("~1 0.5\n");
      else
        printf("= %s\n", ShortestDouble(result.real).c_str());
      break;
    // A result of no type leaves just the statement and any message boxes.
    default:
      break;
  }
}

}  // namespace arqfuzz
