// SPDX-License-Identifier: LGPL-3.0-or-later
// The call driver of the fuzz harness: one host for the process, and for each
// input a session that reads the input through the decoder (decoder.h), makes
// the calls, checks each answer's shape (answer_checks.h) and value (the
// oracle, oracle.h) and reports the first fault as a finding.
#include "fuzz/harness.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/answer_checks.h"
#include "fuzz/case_printer.h"
#include "fuzz/decoder.h"
#include "fuzz/oracle.h"
#include "methods/method_list.h"
#include "rbhost/host.h"

#ifndef ARQ_PLUGIN_PATH
#define ARQ_PLUGIN_PATH "ArqPlugin.so"
#endif

namespace arqfuzz {

namespace {

Options TheOptions;
RunCounts TheCounts;

// The argument kinds of a method, read off its declaration in the method
// list; false when it has a parameter the harness cannot make (it makes
// Strings and Integers).
bool ArgumentKinds(const arq::method_list::MethodRow& row, std::vector<rbhost::Type>& kinds) {
  rbhost::Declaration declaration;
  if (!rbhost::ParseDeclaration(row.declaration, declaration)) return false;
  kinds.clear();
  for (const auto& parameter : declaration.parameters) {
    if (parameter.second != rbhost::Type::String && parameter.second != rbhost::Type::Integer) return false;
    kinds.push_back(parameter.second);
  }
  return true;
}

// A method of the list as the driver calls it.
struct Method {
  const arq::method_list::MethodRow* row = nullptr;
  std::vector<rbhost::Type> parameters;
};

const Method* FindMethod(const char* name) {
  static const std::vector<Method> methods = [] {
    std::vector<Method> out;
    for (const arq::method_list::MethodRow& row : arq::method_list::kMethods) {
      Method m;
      m.row = &row;
      if (!ArgumentKinds(row, m.parameters)) {
        fprintf(stderr, "arq fuzz: the harness cannot make the arguments of %s (%s)\n", row.name,
                row.declaration);
        exit(2);
      }
      out.push_back(m);
    }
    return out;
  }();
  if (name == nullptr) return nullptr;
  for (const Method& m : methods)
    if (strcmp(m.row->name, name) == 0) return &m;
  return nullptr;
}

// ---------------------------------------------------------------------------
// What the harness keeps away from, because it is slow by the nature of the
// computation and would only make libFuzzer report timeouts. Every method
// runs at every precision up to 30000 digits; only these are held back:
//  - more than one Arqfact an input above 10000 digits: gamma at 30000
//    digits takes 2.2 s (4.8 s on the first call at a precision, which builds
//    the Bernoulli numbers; 6.4 s and 13 s on i386), so such a call also gets
//    three times the call limit;
//  - ArqisItPrime with more than 64 trials, a text above 2000 bytes or a
//    "last" between 10^2000 and 10^31999 (each Miller-Rabin round is a
//    modular power: 3.7 s at 33000 bits, a minute at 106000).
// ---------------------------------------------------------------------------
constexpr int32_t kLongFactorialDigits = 10000;
// The longest exact text of "last" the bit check passes (a plain fraction of about 0.3 digits a bit of the mantissa
// and one a bit of negative exponent).
constexpr size_t kExactTextLength = 20000;

class Session {
 public:
  explicit Session(rbhost::Host& host) : host_(host) {}

  void run(Reader& in) {
    digits_ = DigitsFor(setPrecision(ReadPrecision(in, TheOptions.low)));
    call((in.byte() & 1) ? "ArqsetDegreeMode" : "ArqsetRadianMode", {});
    // LastValue back to 0 and the generator to its start-up seed, so that
    // every input runs alone from the same state.
    call("Arqadd", {rbhost::Value("0"), rbhost::Value("0")}, true);
    call("Arqreseed", {rbhost::Value(286464305)}, true);
    for (int calls = 0; calls < 16 && !in.empty(); ++calls) {
      const Method* method = FindMethod(ReadMethod(in));
      if (method == nullptr) continue;
      const std::string name = method->row->name;
      std::vector<rbhost::Value> args;
      for (rbhost::Type kind : method->parameters) {
        if (kind == rbhost::Type::Integer)
          args.push_back(rbhost::Value::Integer(ReadInteger(in)));
        else
          args.push_back(rbhost::Value::String(readText(in)));
      }
      if (avoided(name, args)) continue;
      if (name == "ArqsetPrecision") {
        int32_t request = args[0].integer;
        if (TheOptions.low) request = LowTierRequest(request);
        digits_ = DigitsFor(setPrecision(request));
      } else {
        call(name, args);
      }
    }
    checkWorkingPrecision();
  }

 private:
  rbhost::Host& host_;
  int32_t digits_ = 16;
  bool clockSeeded_ = false;
  bool longFactorial_ = false;  // this input has had its one gamma above 10000 digits
  std::vector<std::string> log_;
  std::string checking_;        // what an internal call checks, for the finding's text

  // A String argument; a wide "last" is made on the spot, by calls that the
  // trace and the case lines show like every other.
  std::string readText(Reader& in) {
    WideLast wide;
    std::string text = ReadText(in, digits_, wide);
    if (wide.digits > 0) {
      const int32_t working = digits_;
      digits_ = DigitsFor(setPrecision(wide.digits));
      if (wide.offset.empty())
        call("Arqmul", {rbhost::Value(wide.base), rbhost::Value(wide.factor)});
      else
        call("Arqadd", {rbhost::Value(wide.base), rbhost::Value(wide.offset)});
      digits_ = DigitsFor(setPrecision(working));
    }
    return text;
  }

  [[noreturn]] void finding(const std::string& what) {
    fprintf(stderr, "\n== arq fuzz finding: %s\n== calls of this input, in order:\n", what.c_str());
    for (const auto& line : log_) fprintf(stderr, "   %s\n", line.c_str());
    fflush(stderr);
    abort();
  }

  int32_t setPrecision(int32_t request, bool internal = false) {
    call("ArqsetPrecision", {rbhost::Value::Integer(request)}, internal);
    rbhost::Value got = call("ArqgetPrecision", {}, true);
    if (got.integer != DigitsFor(request))
      finding("ArqgetPrecision answers " + std::to_string(got.integer) + " after a request of " +
              std::to_string(request));
    return request;
  }

  // Every method leaves the working precision at max(53, 5 D) bits. 1 + d
  // rounds to 1 at P bits when d is below half an ulp (2^-P) and up when it
  // is above, so with d between 2^-(P+1) and 2^-P the sum differs from 1 only
  // at more than P bits, and with d between 2^-P and 2^-(P-1) only at P bits
  // or more. NTL's additions are correctly rounded.
  void checkWorkingPrecision() {
    long bits = digits_ * 5L < 53 ? 53 : digits_ * 5L;
    struct Probe {
      long e;        // d lies between 2^-e and 2^-(e-1)
      bool differs;  // 1 + d - 1 is not 0 at `bits` bits
    } probes[] = {{bits + 1, false}, {bits, true}};
    for (const Probe& probe : probes) {
      call("Arqadd", {rbhost::Value("1"), rbhost::Value(Between(probe.e))}, true);
      rbhost::Value d = call("Arqsub", {rbhost::Value("last"), rbhost::Value("1")}, true);
      if ((d.text != "0") != probe.differs)
        finding("the working precision is no longer " + std::to_string(bits) + " bits: 1 + " +
                Between(probe.e) + " - 1 = " + d.text);
    }
  }

  // A short decimal text of about 1.5 * 2^-e, well inside (2^-e, 2^-(e-1)).
  static std::string Between(long e) {
    double l = log10(1.5) - static_cast<double>(e) * 0.30102999566398120;
    double k = floor(l);
    char text[40];
    snprintf(text, sizeof text, "%.1fe%.0f", pow(10.0, l - k), k);
    return text;
  }

  bool avoided(const std::string& name, const std::vector<rbhost::Value>& args) {
    if (name == "Arqfact" && digits_ > kLongFactorialDigits) {
      if (longFactorial_) return true;
      longFactorial_ = true;
    }
    if (name == "ArqisItPrime") {
      if (args[1].integer > 64 || args[0].text.size() > 2000) return true;
      // A "last" of 10^31999 or more is refused at once.
      if (args[0].text == "last") {
        long e = lastExponent();
        if (e > 2000 && e < 31999) return true;
      }
    }
    return false;
  }

  // The decimal exponent of LastValue, read through Arqparse.
  long lastExponent() {
    rbhost::Value v = call("Arqparse", {rbhost::Value("last")}, true);
    long significant = 0, exponent = 0;
    if (!ParseResultText(v.text, significant, exponent)) return 0;
    return exponent;
  }

  // The call limit, longer for a factorial above 10000 digits.
  static double limitFor(const std::string& name, int32_t digits) {
    return name == "Arqfact" && digits > kLongFactorialDigits ? 3 * TheOptions.callLimit
                                                                : TheOptions.callLimit;
  }

  // A call of the harness's own (state reset, a check, a look at an
  // argument's value) is `internal`: it is left out of the case-file lines.
  rbhost::Value call(const std::string& name, const std::vector<rbhost::Value>& args, bool internal = false) {
    const Method* method = FindMethod(name.c_str());
    std::string line = name + "(";
    for (size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + Shown(args[i]);
    line += ")";
    log_.push_back(line + "  [" + std::to_string(digits_) + " digits]");
    rbhost::Value result;
    Expected expected;
    if (TheOptions.trace && TheOptions.oracle) fprintf(stderr, "  (oracle) %s\n", log_.back().c_str());
    if (TheOptions.oracle) {
      expected = OracleExpect(name, args);
      if (expected.noRule) finding("value oracle: it has no rule for " + name + ", a method of the list");
    }
    ++TheCounts.calls;
    auto start = std::chrono::steady_clock::now();
    try {
      result = host_.call(name, args);
    } catch (const std::exception& e) {
      finding(name + " made the host throw: " + e.what());
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    log_.back() += " -> " + Shown(result);
    if (TheOptions.trace) fprintf(stderr, "%8.3f s  %s\n", seconds, log_.back().c_str());
    if (name == "Arqreseed") clockSeeded_ = args[0].integer == 0;
    if (TheOptions.cases && !internal) PrintCaseLines(name, args, host_.messages(), result, clockSeeded_);
    if (TheOptions.callLimit > 0 && seconds > limitFor(name, digits_))
      finding(name + " ran for " + std::to_string(seconds) + " s");
    check(*method, result);
    if (TheOptions.oracle) {
      if (expected.known) {
        compare(name, expected, result);
        ++TheCounts.answersChecked;
      }
      OracleAfter(result);
      if (expected.known && !internal && result.type == rbhost::Type::String && name != "Arqparse" &&
          !IsErrorText(result.text))
        checkLastBits(name);
    }
    return result;
  }

  // The answer against the oracle's: texts character for character, doubles
  // bit for bit, a Boolean method's message box.
  void compare(const std::string& name, const Expected& expected, const rbhost::Value& result) {
    const rbhost::Value& want = expected.value;
    bool same = want.type == result.type;
    if (same) {
      switch (want.type) {
        case rbhost::Type::String:
          same = want.text == result.text;
          break;
        case rbhost::Type::Boolean:
          same = want.boolean == result.boolean;
          break;
        case rbhost::Type::Integer:
          same = want.integer == result.integer;
          break;
        case rbhost::Type::Double:
          same = memcmp(&want.real, &result.real, sizeof want.real) == 0;
          break;
        default:
          break;
      }
    }
    const bool shown = !host_.messages().empty();
    if (same && shown == expected.messageBox) return;
    std::string what = name + " answered " + ShownAnswer(result) + (shown ? " (with a message box)" : "") +
                       ", the oracle " + ShownAnswer(want) + (expected.messageBox ? " (with a message box)" : "") +
                       " [" + expected.why + "]";
    if (!checking_.empty()) what += " " + checking_;
    finding("value oracle: " + what);
  }

  static std::string ShownAnswer(const rbhost::Value& v) {
    if (v.type == rbhost::Type::None) return "nothing";
    if (v.type == rbhost::Type::String && v.text.size() > 80) return "\"" + v.text + "\"";
    return Shown(v);
  }

  // Whether "last" holds every bit the oracle says it must: Arqeq of "last"
  // and the value's exact decimal fraction, which the intake reads without
  // rounding. A value wider than the working precision (Arqexp10's 16 more
  // bits) is compared at a precision that holds it, up to 2000 digits.
  void checkLastBits(const std::string& after) {
    const long bits = OracleLastBits();
    const long working = digits_ * 5L < 53 ? 53 : digits_ * 5L;
    checking_ = "(the bits of last after " + after + ")";
    if (bits <= working) {
      sameAsLast(OracleExactLastText(kExactTextLength), after);
    } else if (digits_ <= 2000) {
      const int32_t was = digits_;
      digits_ = DigitsFor(setPrecision(static_cast<int32_t>((bits + 4) / 5), true));
      sameAsLast(OracleExactLastText(kExactTextLength), after);
      digits_ = DigitsFor(setPrecision(was, true));
    }
    checking_.clear();
  }

  // Arqeq("last", text) must answer True. Called on the host directly: the
  // oracle knows the answer, and reading the long text once more would cost
  // it more than the plug-in.
  void sameAsLast(const std::string& text, const std::string& after) {
    if (text.empty()) return;
    log_.push_back("Arqeq(\"last\", " + Shown(text) + ")  [" + std::to_string(digits_) + " digits]");
    rbhost::Value result;
    try {
      result = host_.call("Arqeq", {rbhost::Value("last"), rbhost::Value(text)});
    } catch (const std::exception& e) {
      finding(std::string("Arqeq made the host throw: ") + e.what());
    }
    log_.back() += " -> " + Shown(result);
    if (TheOptions.trace) fprintf(stderr, "          %s\n", log_.back().c_str());
    check(*FindMethod("Arqeq"), result);
    ++TheCounts.lastChecked;
    if (!result.boolean || !host_.messages().empty())
      finding("value oracle: last does not hold the value the oracle computed for " + after +
              " (Arqeq of last and its exact text answered " + Shown(result) + ")");
  }

  void check(const Method& method, const rbhost::Value& result) {
    const std::string fault = ShapeFault(*method.row, result, host_.messages(), host_.liveStrings(), digits_);
    if (!fault.empty()) finding(fault);
  }
};

// The process's one host. Every method of the list must be registered: the
// harness calls them by name.
rbhost::Host& TheHost() {
  static std::unique_ptr<rbhost::Host> host;
  if (!host) {
    const char* path = getenv("ARQ_PLUGIN");
    try {
      host.reset(new rbhost::Host(path != nullptr && *path != '\0' ? path : ARQ_PLUGIN_PATH));
    } catch (const std::exception& e) {
      fprintf(stderr, "arq fuzz: cannot load the plug-in: %s\n", e.what());
      exit(2);
    }
    for (const arq::method_list::MethodRow& row : arq::method_list::kMethods) {
      const rbhost::Registration* registered = host->find(row.name);
      if (registered == nullptr || !registered->parsed) {
        fprintf(stderr, "arq fuzz: the plug-in does not register %s, a method of the list\n", row.name);
        exit(2);
      }
    }
  }
  return *host;
}

}  // namespace

void Configure(const Options& options) { TheOptions = options; }

void RunInput(const uint8_t* data, size_t size) {
  Reader in(data, size);
  Session session(TheHost());
  ++TheCounts.inputs;
  session.run(in);
}

rbhost::Host& FuzzHost() { return TheHost(); }

const RunCounts& Counts() { return TheCounts; }

std::string CountsLine() {
  std::string line = "arq fuzz: " + std::to_string(TheCounts.inputs) + " inputs, " +
                     std::to_string(TheCounts.calls) + " calls; the value oracle ";
  if (!TheOptions.oracle) return line + "is off: no value checked";
  return line + "is on: " + std::to_string(TheCounts.answersChecked) + " answers checked against it, " +
         std::to_string(TheCounts.lastChecked) + " of them also the bits of last";
}

std::vector<std::string> FuzzedMethods() {
  std::vector<std::string> names;
  for (const arq::method_list::MethodRow& row : arq::method_list::kMethods) {
    std::vector<rbhost::Type> kinds;
    if (ArgumentKinds(row, kinds) && OracleHasRule(row.name)) names.push_back(row.name);
  }
  return names;
}

std::string MethodListFaults() {
  std::string faults;
  for (const arq::method_list::MethodRow& row : arq::method_list::kMethods) {
    std::vector<rbhost::Type> kinds;
    if (!ArgumentKinds(row, kinds))
      faults += std::string(row.name) + ": the fuzz harness cannot make its arguments (" + row.declaration + ")\n";
    if (!OracleHasRule(row.name)) faults += std::string(row.name) + ": the value oracle has no rule for it\n";
    std::vector<uint8_t> code;
    if (!AppendMethodCode(row.name, code)) faults += std::string(row.name) + ": no method code\n";
  }
  return faults + DecoderSelfTest();
}

}  // namespace arqfuzz
