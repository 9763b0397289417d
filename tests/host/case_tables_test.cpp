// SPDX-License-Identifier: LGPL-3.0-or-later
// One test per case of every tests/cases/*.cases file, named
// <file>.<case name>, each run on a freshly loaded plug-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "frontend/cases.h"

namespace {

// Letters, digits and single underscores: a name ctest and gtest filters take.
std::string Sanitized(const std::string& name) {
  // Other characters become one underscore per run, and none is left at either end: "exp(1) = e!"
  // gives "exp_1_e".
  std::string out;
  for (char c : name) {
    // isalnum is undefined for negative values, which a plain char can hold for bytes above 127.
    bool keep = isalnum(static_cast<unsigned char>(c)) != 0;
    if (keep) out += c;
    else if (!out.empty() && out.back() != '_') out += '_';
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  // A name without letters or digits would end up empty, so it gets a fixed one.
  return out.empty() ? "case" : out;
}

// Built by a factory at run time instead of the TEST macro, so it holds its own copy of the case.
class CaseTest : public testing::Test {
 public:
  explicit CaseTest(arqscript::Case c) : case_(std::move(c)) {}
  void TestBody() override {
    std::string report = arqscript::RunCase(ARQ_PLUGIN_PATH, case_);
    EXPECT_TRUE(report.empty()) << case_.file << ":" << case_.line << ": case \"" << case_.name << "\"\n" << report;
  }

 private:
  arqscript::Case case_;
};

// ADD_FAILURE does not end the test, so one run lists all the format problems of a file.
class FileProblems : public testing::Test {
 public:
  explicit FileProblems(std::vector<std::string> problems) : problems_(std::move(problems)) {}
  void TestBody() override {
    for (const std::string& p : problems_) ADD_FAILURE() << p;
  }

 private:
  std::vector<std::string> problems_;
};

bool RegisterCaseFiles() {
  namespace fs = std::filesystem;
  std::vector<fs::path> paths;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(ARQ_CASES_DIR, ec))
    if (entry.path().extension() == ".cases") paths.push_back(entry.path());
  // Directory order is unspecified; sorting keeps the order of registration stable.
  std::sort(paths.begin(), paths.end());
  for (const fs::path& path : paths) {
    arqscript::CaseFile file = arqscript::ReadCaseFile(path.string());
    std::string suite = Sanitized(path.stem().string());
    // Format problems become a test of their own, beside the cases that could still be read.
    if (!file.problems.empty()) {
      std::vector<std::string> problems = file.problems;
      testing::RegisterTest(suite.c_str(), "file_format", nullptr, nullptr, __FILE__, __LINE__,
                            [problems]() -> testing::Test* { return new FileProblems(problems); });
    }
    std::set<std::string> taken;
    for (const arqscript::Case& c : file.cases) {
      std::string name = Sanitized(c.name);
      // Different names can sanitize to the same text, and repeats get a number: "a b", "a-b" and
      // "a+b" become a_b, a_b_2 and a_b_3.
      for (int n = 2; !taken.insert(name).second; ++n) name = Sanitized(c.name) + "_" + std::to_string(n);
      // The factory runs long after this loop, hence the capture by value. It returns
      // testing::Test* because gtest wants one fixture type per suite, and FileProblems may share
      // this one.
      testing::RegisterTest(suite.c_str(), name.c_str(), nullptr, nullptr, file.path.c_str(), c.line,
                            [c]() -> testing::Test* { return new CaseTest(c); });
    }
  }
  return true;
}

// Initializing this constant registers the tests before main starts, in time for gtest to run
// them.
const bool kRegistered = RegisterCaseFiles();

}  // namespace
