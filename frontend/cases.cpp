// SPDX-License-Identifier: LGPL-3.0-or-later
#include "frontend/cases.h"

#include <string.h>

#include <NTL/RR.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "frontend/script.h"
#include "numtext/text_limits.h"

namespace arqscript {

namespace {

// Reads case files, runs each case's statements on a newly constructed host, and compares the
// lines they emit with the expected ones. RunCaseFiles drives the work: ReadCaseFile loads the
// bytes, ParseCaseText sorts them into cases, and RunCase answers a report that is empty exactly
// when the case passed. Format problems travel as text inside the case or the file, so a malformed
// line is reported without stopping the rest. Exact expectations are compared byte for byte, and
// approximate ones go through AgreesTo, which hands NTL an explicit precision.
bool StartsWith(const std::string& s, const char* prefix) { return s.compare(0, strlen(prefix), prefix) == 0; }

// Text of blanks and tabs alone becomes empty, which is how a '##' line with no real name is
// noticed.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// Sets the withhold flag for one entry-point name; false for an unknown name.
bool WithholdByName(const std::string& name, rbhost::Withhold& w) {
  // The match is case-sensitive, and a flag is only ever set here, so naming an entry point twice
  // does no harm.
  if (name == "RegisterPluginVersion") w.registerVersion = true;
  else if (name == "PluginRegisterMethod") w.registerMethod = true;
  else if (name == "REALBuildString") w.buildString = true;
  else if (name == "RuntimeMsgBox") w.msgBox = true;
  else return false;
  return true;
}

// "~N TEXT": N from 1 to 100000, one space, a decimal number.
bool ParseApproximate(const std::string& line, Expected& e, std::string& problem) {
  // Starts past the '~', which the caller has already checked.
  size_t i = 1;
  long n = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9' && n <= 100000) n = n * 10 + (line[i++] - '0');
  // The digit loop stops once n passes 100000, so a long run of digits cannot overflow it:
  // "~9999999999 1" stops at n = 999999 and is refused here.
  if (i == 1 || n < 1 || n > 100000 || i >= line.size() || line[i] != ' ') {
    problem = "expected '~N TEXT' with N from 1 to 100000";
    return false;
  }
  e.digits = static_cast<int>(n);
  // Exactly one space is dropped; a second one stays in the text and makes the number check fail.
  e.text = line.substr(i + 1);
  if (!IsDecimalNumber(e.text)) {
    problem = "'" + Cut(e.text) + "' is not a decimal number";
    return false;
  }
  return true;
}

// Counts leading zeros too ("-0.0125e7" gives 5). Overcounting is harmless, since the result only
// raises the working precision.
size_t MantissaDigits(const std::string& text) {
  size_t end = text.find_first_of("eE");
  return static_cast<size_t>(std::count_if(text.begin(), end == std::string::npos ? text.end() : text.begin() + end,
                                           [](char c) { return c >= '0' && c <= '9'; }));
}

std::string Listing(const char* title, const std::vector<std::string>& lines) {
  std::string s = std::string("  ") + title + (lines.empty() ? " nothing\n" : "\n");
  for (const std::string& l : lines) s += "    " + l + "\n";
  return s;
}

// Writes an expectation back in case-file syntax, so a report can be compared with the file
// directly.
std::string Shown(const Expected& e) {
  if (e.digits == 0) return e.text.empty() ? "=" : "= " + e.text;
  return "~" + std::to_string(e.digits) + " " + e.text;
}

// Empty when the output matches, otherwise why not.
std::string Difference(const std::vector<Expected>& want, const std::vector<std::string>& got) {
  for (size_t i = 0; i < want.size() && i < got.size(); ++i) {
    const Expected& e = want[i];
    std::string line = "line " + std::to_string(i + 1);
    if (e.digits == 0 && got[i] != e.text) return line + " differs";
    // Checked apart from AgreesTo, which answers false for bad text and for a wrong value alike.
    if (e.digits > 0 && !IsDecimalNumber(got[i])) return line + " is not a decimal number";
    if (e.digits > 0 && !AgreesTo(got[i], e.text, e.digits))
      return line + " does not agree to " + std::to_string(e.digits) + " digits";
  }
  if (want.size() != got.size())
    return "expected " + std::to_string(want.size()) + " lines, got " + std::to_string(got.size());
  return std::string();
}

}  // namespace

// One scan from left to right that must end at the end of the text: "-.5e+3" passes, while "+1",
// ".", "1e" and "1 " do not.
bool IsDecimalNumber(const std::string& t) {
  size_t i = 0, n = t.size();
  if (i < n && t[i] == '-') ++i;
  size_t digits = 0;
  while (i < n && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < n && t[i] == '.') {
    ++i;
    while (i < n && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    size_t start = i;
    long exponent = 0;
    while (i < n && t[i] >= '0' && t[i] <= '9') {
      exponent = exponent * 10 + (t[i++] - '0');
      if (exponent >= arq::SafeExponentBound) return false;  // as the plug-in's intake
    }
    // An 'e' with no digit after it is refused, with or without a sign.
    if (i == start) return false;
  }
  return i == n;
}

bool AgreesTo(const std::string& got, const std::string& want, int digits) {
  if (digits < 1 || !IsDecimalNumber(got) || !IsDecimalNumber(want)) return false;
  // Explicit-precision routines only: NTL's working precision is the plug-in's.
  const long p = 4L * static_cast<long>(std::max<size_t>(static_cast<size_t>(digits),
                                                          std::max(MantissaDigits(got), MantissaDigits(want)))) +
                 64;
  // The precision p allows 4 bits per decimal digit, more than the 3.33 needed, plus 64 spare
  // bits. With digits = 10 and mantissas of 3 and 12 digits it is 4 * 12 + 64 = 112.
  NTL::RR g, w, diff, bound, tolerance;
  NTL::ConvPrec(g, got.c_str(), p);
  NTL::ConvPrec(w, want.c_str(), p);
  NTL::SubPrec(diff, g, w, p);
  NTL::AbsPrec(diff, diff, p);
  // For digits = 3 this is "1e-2", so a wanted 200 accepts 198 to 202.
  NTL::ConvPrec(tolerance, ("1e" + std::to_string(1 - digits)).c_str(), p);
  NTL::AbsPrec(bound, w, p);
  NTL::MulPrec(bound, bound, tolerance, p);
  // A wanted zero makes the bound zero, and then only a zero agrees.
  return NTL::compare(diff, bound) <= 0;
}

CaseFile ParseCaseText(const std::string& path, const std::string& text) {
  CaseFile file;
  file.path = path;
  std::istringstream in(text);
  std::string line;
  for (int number = 1; ReadTextLine(in, line); ++number) {
    if (number == 1) SkipByteOrderMark(line);
    // Fetched anew for each line, because adding a case can move the vector's elements.
    Case* c = file.cases.empty() ? nullptr : &file.cases.back();
    auto problem = [&](const std::string& message) {
      std::string where = path + ":" + std::to_string(number) + ": " + message;
      (c != nullptr ? c->problems : file.problems).push_back(where);
    };
    // Must be tested before the single '#', which would otherwise swallow case headings as
    // comments.
    if (StartsWith(line, "##")) {
      Case next;
      next.file = path;
      next.line = number;
      next.name = Trim(line.substr(2));
      file.cases.push_back(std::move(next));
      // The lambda holds c by reference, so from here on problems are filed under the new case.
      c = &file.cases.back();
      if (c->name.empty()) problem("a case needs a name after '##'");
    } else if (StartsWith(line, "#") || IsBlankOrComment(line)) {
      continue;
    } else if (c == nullptr) {
      problem("expected '## name' before the first statement");
    } else if (StartsWith(line, "@withhold")) {
      std::istringstream names(line.substr(9));
      std::string name;
      int count = 0;
      // The names below are applied even after this problem; several @withhold lines before the
      // first statement add up.
      if (!c->statements.empty()) problem("@withhold belongs right after the case's '##' line");
      while (names >> name) {
        ++count;
        if (!WithholdByName(name, c->withhold)) problem("unknown entry point '" + Cut(name) + "'");
      }
      if (count == 0) problem("@withhold names no entry point");
    } else if (line[0] == '=' || line[0] == '~') {
      Expected e;
      e.line = number;
      std::string why;
      if (c->statements.empty()) {
        problem("an expected line needs a statement above it");
      } else if (line[0] == '=' && line.size() > 1 && line[1] != ' ') {
        problem("expected '= TEXT' or a lone '='");
      } else if (line[0] == '~' && !ParseApproximate(line, e, why)) {
        problem(why);
      } else {
        // "=" and "= " both expect an empty line; further spaces after the first belong to the
        // text.
        if (line[0] == '=') e.text = line.size() > 2 ? line.substr(2) : std::string();
        c->statements.back().expected.push_back(std::move(e));
      }
    } else {
      // Kept as raw text: names and types can only be checked against a loaded host, in RunCase.
      CaseStatement s;
      s.line = number;
      s.text = line;
      c->statements.push_back(std::move(s));
    }
  }
  return file;
}

CaseFile ReadCaseFile(const std::string& path) {
  std::error_code ec;
  // Asked first because some platforms let a directory be opened as a stream and fail only on
  // reading. The error_code form keeps a missing path from throwing.
  const bool directory = std::filesystem::is_directory(path, ec);
  std::ifstream in;
  if (!directory) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    CaseFile file;
    file.path = path;
    file.problems.push_back(path + (directory ? ": a directory, not a case file" : ": cannot read the file"));
    return file;
  }
  std::ostringstream text;
  // An empty file leaves the text empty and so gives no cases and no problems.
  text << in.rdbuf();
  return ParseCaseText(path, text.str());
}

std::string RunCase(const std::string& pluginPath, const Case& c) {
  std::string report;
  for (const std::string& p : c.problems) report += p + "\n";
  std::unique_ptr<rbhost::Host> host;
  try {
    host = std::make_unique<rbhost::Host>(pluginPath, c.withhold);
  } catch (const std::exception& e) {
    // With no host nothing can run, so the failure is placed at the case's '##' line.
    return report + c.file + ":" + std::to_string(c.line) + ": " + e.what() + "\n";
  }
  for (const CaseStatement& s : c.statements) {
    std::vector<std::string> got;
    std::string error;
    std::string where = c.file + ":" + std::to_string(s.line) + ": ";
    // A failed statement is reported without comparing its lines, and the following ones still run
    // on the same host.
    if (RunLine(*host, s.text, [&got](const std::string& l) { got.push_back(l); }, error) == LineOutcome::Failed) {
      report += where + "cannot run " + Cut(s.text, 60) + ": " + error + "\n";
      continue;
    }
    std::string why = Difference(s.expected, got);
    if (why.empty()) continue;
    std::vector<std::string> want;
    for (const Expected& e : s.expected) want.push_back(Shown(e));
    report += where + s.text + "\n" + Listing("expected:", want) + Listing("got:", got) + "  (" + why + ")\n";
  }
  return report;
}

int RunCaseFiles(const std::string& pluginPath, const std::vector<std::string>& files, std::ostream& out) {
  int total = 0, failed = 0;
  auto indent = [](const std::string& report) {
    std::string s;
    std::istringstream in(report);
    for (std::string l; std::getline(in, l);) s += "    " + l + "\n";
    return s;
  };
  for (const std::string& path : files) {
    CaseFile file = ReadCaseFile(path);
    if (!file.problems.empty()) {
      // Problems outside any case count as one failed entry, and the file's cases still run. A
      // single unreadable file therefore ends in "1 case, 1 failed".
      ++total, ++failed;
      std::string report;
      for (const std::string& p : file.problems) report += p + "\n";
      out << "FAIL " << path << " (file format)\n" << indent(report) << std::flush;
    }
    for (const Case& c : file.cases) {
      ++total;
      std::string report = RunCase(pluginPath, c);
      if (!report.empty()) ++failed;
      out << (report.empty() ? "PASS " : "FAIL ") << path << ": " << c.name << "\n" << indent(report) << std::flush;
    }
  }
  out << total << (total == 1 ? " case, " : " cases, ") << failed << " failed\n" << std::flush;
  // A run that found no case checked nothing: that is a failure too.
  return failed == 0 && total > 0 ? 0 : 1;
}

}  // namespace arqscript
