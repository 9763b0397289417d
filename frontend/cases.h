// SPDX-License-Identifier: LGPL-3.0-or-later
// Case files: tables of statements and the output lines each must print,
// run on a freshly loaded plug-in per case. Shared by `arq --cases` and the
// GoogleTest runner. docs/cases.md describes the format for users.
//
//   # comment                     (a line starting with '#', except '##')
//   ## name                       starts a case
//   @withhold RuntimeMsgBox ...   right after '##': entry points withheld
//   Arqpi()                       a statement, as arq runs it
//   = TEXT                        the next output line is exactly TEXT ('=' alone: empty)
//   ~N TEXT                       the next output line is a number agreeing
//                                 with TEXT to N significant digits
#ifndef ARQ_FRONTEND_CASES_H
#define ARQ_FRONTEND_CASES_H

#include <ostream>
#include <string>
#include <vector>

#include "rbhost/host.h"

namespace arqscript {

struct Expected {
  int line = 0;
  int digits = 0;  // 0: the line must equal `text`; N: agree to N digits
  std::string text;
};

struct CaseStatement {
  int line = 0;
  std::string text;
  std::vector<Expected> expected;
};

struct Case {
  std::string file;  // the path the case was read from
  std::string name;
  int line = 0;  // the line of its '##'
  rbhost::Withhold withhold;
  std::vector<CaseStatement> statements;
  std::vector<std::string> problems;  // malformed lines, as "FILE:LINE: message"
};

struct CaseFile {
  std::string path;
  std::vector<Case> cases;
  std::vector<std::string> problems;  // unreadable file, lines before the first case
};

CaseFile ParseCaseText(const std::string& path, const std::string& text);
CaseFile ReadCaseFile(const std::string& path);

// Runs one case on a fresh load of the plug-in. Empty when it passes,
// otherwise the failure report: file, statement line, expected and actual
// lines.
std::string RunCase(const std::string& pluginPath, const Case& c);

// A decimal number text: optional '-', digits with an optional point (a digit
// on at least one side), an optional exponent below SafeExponentBound in magnitude.
bool IsDecimalNumber(const std::string& text);

// |got - want| <= |want| * 10^(1-digits), computed at a precision that fits
// both texts, without changing NTL's working precision. False when either
// text is not a decimal number.
bool AgreesTo(const std::string& got, const std::string& want, int digits);

// `arq --cases`: one PASS/FAIL line per case (with the report of a failure),
// then "N cases, F failed". Answers 0 when every case passed, otherwise 1
// (also when the files hold no case at all).
int RunCaseFiles(const std::string& pluginPath, const std::vector<std::string>& files, std::ostream& out);

}  // namespace arqscript

#endif
