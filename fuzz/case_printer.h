// SPDX-License-Identifier: LGPL-3.0-or-later
// The fuzz harness's texts of calls and answers: the short forms of the
// trace and the findings, and the case-file lines of `arq_replay --cases`
// (the statements in arq's own syntax and the answers the case files expect).
#ifndef ARQ_FUZZ_CASE_PRINTER_H
#define ARQ_FUZZ_CASE_PRINTER_H

#include <string>
#include <vector>

#include "rbhost/host.h"

namespace arqfuzz {

// A text in quotes with C escapes, cut to its first 40 bytes when it is
// longer than 80 (its length said after it).
std::string Shown(const std::string& text);
// A value for a trace or a finding: a String as above, True/False, the
// number of an Integer or Double, "nothing".
std::string Shown(const rbhost::Value& v);

// Prints one call as case-file lines on standard output: the statement, the
// message boxes it showed ("= MsgBox: ...") and its answer ("= ..."). A
// generator last seeded with 0 (`clockSeeded`: from the clock) draws values
// known only to lie in [0, 1], which "~1 0.5" says.
void PrintCaseLines(const std::string& name, const std::vector<rbhost::Value>& args,
                    const std::vector<std::string>& shown, const rbhost::Value& result, bool clockSeeded);

}  // namespace arqfuzz

#endif
