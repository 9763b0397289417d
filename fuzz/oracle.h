// SPDX-License-Identifier: LGPL-3.0-or-later
// The value oracle of the fuzz harness: for every call it works out, with
// MPFR and GMP alone (never Arb, which computes the plug-in's answers), what
// the plug-in must answer: the error text of the first failing check, or the
// value rounded to nearest at the working precision and its text character
// for character, the Boolean of a comparison, the next random double. It
// keeps its own copy of the state the answers depend on: the digits, the
// angle unit, the generator and the exact value behind "last".
#ifndef ARQ_FUZZ_ORACLE_H
#define ARQ_FUZZ_ORACLE_H

#include <stdint.h>

#include <string>
#include <vector>

#include "rbhost/host.h"

namespace arqfuzz {

// What one call must answer. `known` false: the oracle makes no claim (the
// value behind "last" is not known, a clock seed, a prime test whose answer
// is not certain, a computation beyond the oracle's budget).
struct Expected {
  bool known = false;
  rbhost::Value value;     // the answer
  bool messageBox = false;  // a Boolean method shows Err#00013 and answers False
  std::string why;          // the rule that decided, for the finding's text
  bool noRule = false;      // the oracle has no rule for the method at all: a finding
};

// Whether the oracle has a rule for the method (every method of the list
// must have one).
bool OracleHasRule(const std::string& name);

// The answer `name` must give for `args` in the oracle's state. Call
// OracleAfter with the plug-in's answer before the next OracleExpect.
Expected OracleExpect(const std::string& name, const std::vector<rbhost::Value>& args);
// Takes the call's effect on the state (a new "last", digits, angle unit,
// generator). `answer` decides only for a call whose answer was not known.
void OracleAfter(const rbhost::Value& answer);

// A text that the plug-in reads as exactly the value it must hold in "last"
// (a plain decimal fraction, read without rounding), or "" when the oracle
// does not know that value, it has more bits than the working precision or
// its text would not fit an argument. Arqeq("last", text) then answers True
// exactly when the plug-in holds every bit of it.
std::string OracleExactLastText(size_t longest);
// The bits of the value the plug-in must hold in "last" (0 when unknown).
long OracleLastBits();

// Checks the oracle's own reference pieces (the writer's digits, tie rule and
// forms, the intake's conversion, the generator's first words) against fixed
// answers; "" when all hold, else what failed.
std::string OracleSelfTest();

}  // namespace arqfuzz

#endif
