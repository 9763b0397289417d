// SPDX-License-Identifier: LGPL-3.0-or-later
// The benchmark cases shared by the plug-in, MPFR and Arb programs: which
// methods are measured, on which argument texts, at which precisions. The
// method set is the one list's (methods/methods.def); bench/peers.def's bench
// column gives every method's arguments, or why it has no case. The Python
// and bc runners take the same texts from `arq_timer --list-cases`.
#ifndef ARQ_BENCH_CASES_H
#define ARQ_BENCH_CASES_H

#include <string>
#include <vector>

namespace bench {

// Argument kinds. Every decimal kind is written with exactly `digits`
// significant digits, so the input is full precision at every precision.
enum class Arg {
  U,       // 0.7123456789012345678...  (|x| < 1: asin, acos, atanh, erf, ...)
  V,       // 1.2345678901234567890...  (x > 1: log, acosh, sqrt, ...)
  W,       // 2.9876543210987654321...  (second operand)
  NegV,    // -1.2345678901234567890...
  A,       // 1234567890.1234567890...  (integer methods, dividend)
  N,       // 97.531975319753197531...  (modulus; floors to 97)
  Prime,   // the largest Mersenne prime of at most `digits` decimal digits
  Trials,  // the Integer 10 (Miller-Rabin rounds)
  // Second arguments, in the ranges where a function works hardest:
  Erf15,     // 1.5123456789...
  Ten,       // 10.123456789...
  Fact1234,  // 1234.5123456789...
  NegFact,   // -7.5123456789...
  NearOne,   // 0.99999991234567890...  (1 - x about 1e-7)
  Big,       // 1.2345678901...e100
  Huge,      // 10000000000.123456789...  (1e10)
  PowBase,   // 1.00000011234567890...
  PowExp,    // 1000000.1234567890...  (1e6; not an integer)
  Last,      // the keyword "last" (the plug-in alone; a case of it is
             // selected only by its label)
  // Short exact texts, the factorial's kinds of argument for the long calls
  // (a case of them is selected only by its label):
  Third,     // 0.3: a non-integer, not a half-integer
  Half,      // 2.5: a half-integer
  Integer,   // 12345: an integer above 1000
};

struct Case {
  std::string label;       // unique name: the method, or method@argument
  std::string method;      // Arq... name as registered
  std::vector<Arg> args;   // in the method's parameter order
};

// Every method of the list that has a case, in the list's order, each with
// its first arguments; then the second arguments of some of them, and the
// plug-in's own cases of "last".
const std::vector<Case>& Cases();
const Case* FindCase(const std::string& label);

// A method's row: its case, or why it has none (a setting, the generator).
// Null for a name that is not in the list.
struct MethodCase {
  const char* method;
  int count;    // arguments; -1: no case
  Arg args[2];
  const char* none;  // why there is no case
};
const MethodCase* MethodCaseOf(const char* method);

// True when the case's arguments are for the plug-in alone ("last").
bool PluginOnly(const Case& c);
// True for a case that a method's name does not select, only its label
// ("last", and the short exact texts).
bool ByLabelOnly(const Case& c);

// The text of an argument at a precision; Trials gives "10".
std::string ArgText(Arg arg, int digits);
// Exponent p of the Mersenne prime 2^p - 1 used as Prime at `digits`, and
// the decimal digits of 2^p - 1.
int MersenneExponent(int digits);
int MersenneDigits(int p);

// The decimal text of a number written as a product of terms "2^P", "2^P-C",
// "2^P+C" or decimal integers joined by '*' (e.g. "2^86243-1",
// "2^21701-1*2^23209-1"), for the prime test's measurement. False when the
// text is not of that form.
bool NumberText(const std::string& formula, std::string& text);

// Precisions measured by default.
const std::vector<int>& DefaultDigits();

// The plug-in's working bits at a precision (5 bits a digit), and the least
// bits that show `digits` correctly rounded (ceil(digits log2 10) + 8).
long PluginBits(int digits);
long UserBits(int digits);

// "16,100" -> {16, 100}; "a,b" -> {"a", "b"}.
std::vector<int> ParseIntList(const std::string& text);
std::vector<std::string> ParseNameList(const std::string& text);

// Value of "--name=value" in argv (removed from argv), or fallback.
std::string TakeFlag(int& argc, char** argv, const std::string& name, const std::string& fallback);
bool TakeSwitch(int& argc, char** argv, const std::string& name);

// The cases and precisions selected by --methods=, --cases= and --digits=:
// in --methods a method name selects all its cases but those selected by
// label only, a label that case alone; --cases takes exact labels only, so
// "Arqsin" there is the one case of that label.
struct Selection {
  std::vector<const Case*> cases;
  std::vector<int> digits;
  bool ok = true;
  std::string error;
};
Selection Select(int& argc, char** argv);

// Prints "label<TAB>method<TAB>digits<TAB>arg1[<TAB>arg2]" for every
// selected case.
void ListCases(const Selection& selection);

}  // namespace bench

#endif
