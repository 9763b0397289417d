// SPDX-License-Identifier: LGPL-3.0-or-later
#include "fuzz/harness.h"

#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/oracle.h"
#include "numtext/text_limits.h"
#include "rbhost/host.h"

#ifndef ARQ_PLUGIN_PATH
#define ARQ_PLUGIN_PATH "ArqPlugin.so"
#endif

namespace arqfuzz {

namespace {

rbhost::Host& TheHost();

// The methods in the order the plug-in registered them; a method byte picks
// one (byte % count). Taken from the registrations, so a new method is
// fuzzed without a list to keep in step.
const std::vector<std::string>& MethodNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const rbhost::Registration& row : TheHost().registrations()) {
      if (row.parsed) out.push_back(row.declaration.name);
    }
    if (out.empty()) {
      fprintf(stderr, "arq fuzz: the plug-in registered no method\n");
      exit(2);
    }
    return out;
  }();
  return names;
}

// The low tier's precisions: 1 to kLowDigits digits.
constexpr int32_t kLowDigits = 100;

// Precision requests beside the common small ones.
const int32_t kPrecisions[] = {0,          -20,   1,      2,     10,    11,         16,
                               17,         25,    50,     100,   200,   1000,       2000,
                               2001,       5000,  10000,  20000, 26573, 26574,      26575,
                               30000,      30001, -30000, -1,    -16,   2147483647, -2147483647 - 1,
                               -2147483647};

// Integer arguments: precisions, seeds, trial counts.
const int32_t kIntegers[] = {0,           1,     -1,    2,     3,         5,          10,
                             16,          20,    -20,   -3,    40,        100,        1000,
                             2000,        30000, 30001, 26574, 286464305, 2147483647, -2147483647 - 1,
                             -2147483647, 64,    7};

// Texts at the edges of the grammar and next to every guard.
struct Text {
  const char* bytes;
  size_t size;
};
#define T(literal) \
  { literal, sizeof(literal) - 1 }
// clang-format off
const Text kEdgeTexts[] = {
    // grammar
    T(""), T(" "), T("\t"), T("\n"), T("\r5"), T("\f5"), T("\v5"), T("-"), T("."), T("-."), T("e"),
    T("E"), T("1e"), T("1e+"), T("1e-"), T("+1"),
    T("- 5"), T("--5"), T("5."), T(".5"), T("-.5"), T("00012"), T("-0"), T("1e5"), T("1E5"),
    T("1e+5"), T("e5"), T("-e3"), T("e-3"),
    T("12abc"), T("1.5.3"), T("3e5x"), T("0x1A"), T("1,000"), T(" \t\n7"), T("Last"), T("LAST"),
    T(" last"), T("last "),
    T("lastx"), T("las"), T("1.e4"), T("1.e"), T(".e1"), T("-.e1"), T("0e0"), T("0."), T("-0.0e-0"),
    T("1e+-5"), T("1e--5"),
    T("inf"), T("nan"), T("-inf"), T("\xff\xfe"), T("7.9"), T("13abc"), T("\t13"), T("+7"), T("-7"),
    T("1e3"),
    // the exponent bound of the grammar
    T("1e67108863"), T("1e-67108863"), T("-1e67108863"), T("-1e-67108863"), T("1e67108864"),
    T("1e-67108864"),
    T("e67108863"), T("-e-67108863"), T("9.99999999e67108862"), T("1e067108863"),
    T("1e0000000000000000000067108863"), T("1e99999999999999999999"), T("1e4294967296"),
    T("1e4294967295"), T("1e18446744073709551616"), T("1e-2147483648"), T("0e67108864"),
    T("0e-67108863"),
    // binary magnitude limits: 2^27, 2^28, 2^31, 2^64
    T("134217727"), T("134217728"), T("-134217728"), T("134217727.9"), T("-134217727.9"),
    T("268435455"),
    T("268435456"), T("2147483647"), T("2147483648"), T("-2147483648"), T("-2147483649"),
    T("4294967296"),
    T("9007199254740993"), T("18446744073709551615"), T("18446744073709551616"), T("1e19"),
    T("1267650600228229401496703205376"),
    // 2^-28, 2^-27: the tiny side of the exp / cosh size tests
    T("3.7252902984619140625e-9"), T("3.725290298e-9"), T("3.725290299e-9"),
    T("7.450580596923828125e-9"),
    T("-3.7252902984619140625e-9"), T("1e-30"), T("1e-50"), T("-1e-50"), T("1e-300"),
    // 2^-134217728 and its neighbourhood: squares that leave the range
    T("1e-40403562"), T("1e-40403563"), T("5e-40403563"), T("2e-40403562"), T("1e-40403561"),
    T("-1e-40403562"),
    T("1e-40000000"), T("1e-20201781"), T("1e-20201782"), T("1e-67108860"),
    // products, quotients and squares next to MagnitudeLimit = 266000000
    T("1e40000000"), T("1e40100000"), T("1e-40100000"), T("1e40050000"), T("-1e40000000"),
    T("1e-40000000"),
    T("1e80000000"), T("1e-80000000"), T("1e80073740"), T("1e80073741"),
    // sine, cosine: 1e300; arctangent: 1e10000000; inverse hyperbolic: 1e30000
    T("1e300"), T("2e300"), T("-1e300"), T("5e301"), T("6e301"), T("1e10000000"),
    T("1.0000001e10000000"),
    T("-1e10000000"), T("1e30000"), T("1e30001"), T("-1e30001"),
    // exp10, pow, factorial, erf
    T("58290018"), T("58290019"), T("-58290018"), T("-58290019"), T("133000000"), T("133000001"),
    T("2000000000"),
    T("1e9"), T("11792348"), T("11792349"), T("-11792348.5"), T("-11792349.5"), T("-5000000.5"),
    T("-1000000.5"),
    T("1000"), T("1000.5"), T("1001"), T("999.5"), T("-1000.5"), T("124.5"), T("123.5"), T("125.5"),
    T("126"), T("-1"), T("-7"),
    T("5677.875"), T("5677.8752"), T("5677.9"), T("-5677.875"), T("-5677.9"), T("1500"),
    T("16777215.875"),
    T("0.75"), T("-0.75"), T("0.999999999999999"), T("1.000000000000001"),
    // circular and inverse circular
    T("90"), T("180"), T("270"), T("360"), T("-90"), T("3.141592653589793238462643383279"),
    T("1.5707963267948966192313216916398"), T("1"), T("-1"), T("0"), T("0.5"), T("-0.5"), T("-2.5"),
    T("2.5"), T("0.49"),
    T("1.0000000000000000000001"), T("-1.0000000000000000000001"), T("0.99999999999999999999"),
    // the series thresholds of the hyperbolic functions: the double nearest 0.1
    T("0.1"), T("-0.1"), T("0.1000000000000000055511151231257827"),
    T("0.1000000000000000055511151231257828"),
    T("0.0999999999999999"), T("-0.9999999999"), T("0.9999999999"),
    // the saturation bound of erf exactly; the prime test's bound on "last"
    T("5677.875200000000404543243348598480224609375"), T("-5677.875200000000404543243348598480224609375"),
    T("1e31999"), T("-1e31998"), T("9.99e31998"),
    // "last" variants
    T("last"), T("last\0x"), T("12\0abc"),
};
// clang-format on
#undef T

const char* const kMantissas[] = {"1",
                                  "2",
                                  "3",
                                  "5",
                                  "7",
                                  "9",
                                  "1.5",
                                  "2.5",
                                  "0.5",
                                  "0.75",
                                  "0.1",
                                  "9.999999999999999999",
                                  "4.5",
                                  "6.02214076",
                                  "1.0000000000000000001",
                                  "1.7976931348623157"};

const long kExponents[] = {0,        1,        2,        3,        4,        5,        16,
                           19,       20,       53,       100,      300,      301,      308,
                           1000,     10000,    30000,    30001,    1000000,  10000000, 20201781,
                           40000000, 40050000, 40100000, 40403562, 40403563, 58290018, 58290019,
                           67108862, 67108863, 67108864, 80073740, 80807124, 100000000};

const size_t kLongLengths[] = {1000, 5000, 20000, 31998, 31999, 32000, 32001, 40000};

Options TheOptions;

// Reads the input a byte at a time; past the end every byte is 0.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint32_t word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w |= static_cast<uint32_t>(byte()) << (8 * i);
    return w;
  }
  std::string bytes(size_t n) {
    size_t left = pos_ < size_ ? size_ - pos_ : 0;
    size_t take = n < left ? n : left;
    std::string s(reinterpret_cast<const char*>(data_) + (size_ - left), take);
    pos_ += take;
    return s;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

template <typename T, size_t N>
const T& Pick(const T (&table)[N], uint8_t b) {
  return table[b % N];
}

// The digit count a precision request gives.
int32_t DigitsFor(int32_t request) {
  int64_t n = request < 0 ? -static_cast<int64_t>(request) : request;
  if (n == 0) n = 16;
  if (n > arq::MaxDigits) n = arq::MaxDigits;
  return static_cast<int32_t>(n);
}

int32_t ReadPrecision(Reader& in) {
  uint8_t p = in.byte();
  if (TheOptions.low) {
    // The same forms as below (the seed scripts' 4-byte word included), every
    // request above kLowDigits taken modulo kLowDigits.
    int32_t request = p < 240 ? 1 + p % kLowDigits
                              : p < 248 ? Pick(kPrecisions, in.byte()) : static_cast<int32_t>(in.word());
    return DigitsFor(request) > kLowDigits ? 1 + DigitsFor(request) % kLowDigits : request;
  }
  if (p < 160) return 1 + p % 24;
  if (p < 224) return 25 + 8 * in.byte();
  if (p < 248) return Pick(kPrecisions, in.byte());
  return static_cast<int32_t>(in.word());
}

int32_t ReadInteger(Reader& in) {
  uint8_t s = in.byte();
  if (s < 200) return Pick(kIntegers, in.byte());
  return static_cast<int32_t>(in.word());
}

std::string ComposedNumber(Reader& in) {
  uint8_t flags = in.byte();
  const char* mantissa = Pick(kMantissas, in.byte());
  long exponent = Pick(kExponents, in.byte()) + (flags >> 4) % 5 - 2;
  if (exponent < 0) exponent = 0;
  std::string text = (flags & 1) ? "-" : "";
  text += mantissa;
  text += (flags & 2) ? 'E' : 'e';
  if (flags & 4)
    text += '-';
  else if (flags & 8)
    text += '+';
  return text + std::to_string(exponent);
}

// Numbers whose size depends on the working precision: integers at the bound
// of the integer methods (four fifths of the bits), at the precision itself,
// and texts of D digits that round up into D + 1.
std::string PrecisionRelativeNumber(Reader& in, int32_t digits) {
  uint8_t flags = in.byte();
  uint8_t kind = in.byte();
  const char* mantissa = Pick(kMantissas, in.byte());
  long bits = digits * 5L < 53 ? 53 : digits * 5L;
  long delta = (flags >> 2) % 7 - 3;
  std::string sign = (flags & 1) ? "-" : "";
  long exponent = 0;
  switch (kind % 4) {
    case 0:
      exponent = static_cast<long>(static_cast<long>(bits * 0.8) * 0.30102999566398120);
      break;
    case 1:
      exponent = static_cast<long>(bits * 0.30102999566398120);
      break;
    case 2:
      exponent = digits;
      break;
    default:
      return sign + std::string(static_cast<size_t>(digits + (flags & 2 ? 1 : 0)), '9');
  }
  exponent += delta;
  if (exponent < 0) exponent = 0;
  return sign + mantissa + ((flags & 2) ? "e-" : "e") + std::to_string(exponent);
}

std::string LongText(Reader& in) {
  size_t length = Pick(kLongLengths, in.byte());
  uint8_t pattern = in.byte();
  char digit = static_cast<char>('1' + pattern % 9);
  std::string prefix, suffix;
  switch ((pattern >> 4) % 4) {
    case 1:
      prefix = "0.";
      break;
    case 2:
      prefix = "-";
      break;
    case 3:
      suffix = "e-40403562";
      break;
    default:
      break;
  }
  return prefix + std::string(length - prefix.size() - suffix.size(), digit) + suffix;
}

// A "last" value wider than the working precision: computed at `digits`
// digits (2 to 6 times the working ones, and at least 20 more), then the
// precision goes back. `base` is a text from the edge table, moved by
// `offset`: added to it, or (relative) multiplied into it as 1 + offset.
struct WideLast {
  int32_t digits = 0;
  std::string base;
  std::string factor;  // "1.00...01" / "0.99...9" for the relative kind, or
  std::string offset;  // "1e-E" / "-1e-E" for the absolute kind
};

// The decimal digits an RR of max(53, 5 d) bits resolves.
long ResolvedDigits(int32_t digits) {
  long bits = digits * 5L < 53 ? 53 : digits * 5L;
  return static_cast<long>(static_cast<double>(bits) * 0.30102999566398120);
}

void ReadWideLast(Reader& in, int32_t digits, WideLast& wide) {
  uint8_t how = in.byte();
  const Text& base = Pick(kEdgeTexts, in.byte());
  uint8_t where = in.byte();
  int64_t higher = static_cast<int64_t>(digits) * (2 + how % 5);
  if (higher < digits + 20) higher = digits + 20;
  if (higher > arq::MaxDigits) higher = arq::MaxDigits;
  // An offset of 10^-e lies below the working precision and inside the wider one.
  long low = ResolvedDigits(digits) + 1, high = ResolvedDigits(static_cast<int32_t>(higher)) - 1;
  if (high < low) return;  // no room: the top precision
  long e = low + where % (high - low + 1);
  wide.digits = static_cast<int32_t>(higher);
  wide.base.assign(base.bytes, base.size);
  const bool down = how & 0x20;
  if (how & 0x40) {
    wide.offset = std::string(down ? "-" : "") + "1e-" + std::to_string(e);
  } else {
    wide.factor = down ? "0." + std::string(static_cast<size_t>(e), '9')
                       : "1." + std::string(static_cast<size_t>(e - 1), '0') + "1";
  }
}

std::string ReadText(Reader& in, int32_t digits, WideLast& wide) {
  uint8_t s = in.byte();
  if (s < 16) return "last";
  if (s < 24) {
    ReadWideLast(in, digits, wide);
    return "last";
  }
  if (s < 120) {
    const Text& text = Pick(kEdgeTexts, in.byte());
    return std::string(text.bytes, text.size);
  }
  if (s < 200) return ComposedNumber(in);
  if (s < 220) return in.bytes(in.byte());
  if (s < 230) {
    size_t n = in.byte();
    n |= static_cast<size_t>(in.byte()) << 8;
    return in.bytes(n > 40000 ? 40000 : n);
  }
  if (s < 240) return LongText(in);
  return PrecisionRelativeNumber(in, digits);
}

std::string Shown(const std::string& text) {
  std::string out = "\"";
  size_t n = text.size() > 80 ? 40 : text.size();
  for (size_t i = 0; i < n; ++i) {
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

const char* const kErrorTexts[] = {"Err#00001 - Division by zero",
                                   "Err#00002 - Negative number",
                                   "Err#00003 - Negative or zero number",
                                   "Err#00004 - Infinity",
                                   "Err#00005 - sine>1",
                                   "Err#00006 - cosine>1",
                                   "Err#00007 - Less than one",
                                   "Err#00008 - Greater than or equals one",
                                   "Err#00009 - Negative to non-integer power",
                                   "Err#00010 - Undefined",
                                   "Err#00012 - Negative integer",
                                   "Err#00013 - Bad entry number",
                                   "Err#00015 - No Convergence",
                                   "Err#00016 - Overflow or underflow",
                                   "Err#00017 - Needs higher precision"};

bool IsErrorText(const std::string& text) {
  for (const char* e : kErrorTexts)
    if (text == e) return true;
  return false;
}

// A decimal or integer writer text: -?digits[.digits][e-?digits]. Sets the
// count of significant digits and the decimal exponent of the first one.
bool ParseResultText(const std::string& t, long& significant, long& exponent) {
  size_t i = 0;
  if (i < t.size() && t[i] == '-') ++i;
  std::string digits;
  long pointAt = -1;
  for (; i < t.size() && (isdigit(static_cast<unsigned char>(t[i])) || t[i] == '.'); ++i) {
    if (t[i] == '.') {
      if (pointAt >= 0) return false;
      pointAt = static_cast<long>(digits.size());
    } else {
      digits += t[i];
    }
  }
  if (digits.empty()) return false;
  if (pointAt < 0) pointAt = static_cast<long>(digits.size());
  long written = 0;
  if (i < t.size()) {
    if (t[i] != 'e') return false;
    ++i;
    bool negative = i < t.size() && t[i] == '-';
    if (negative) ++i;
    if (i == t.size() || t.size() - i > 10) return false;
    for (; i < t.size(); ++i) {
      if (!isdigit(static_cast<unsigned char>(t[i]))) return false;
      written = written * 10 + (t[i] - '0');
    }
    if (negative) written = -written;
  }
  size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) {
    significant = 0;
    exponent = 0;
    return true;
  }
  size_t last = digits.find_last_not_of('0');
  significant = static_cast<long>(last - first + 1);
  exponent = written + pointAt - static_cast<long>(first) - 1;
  return true;
}

bool IsIntegerMethod(const std::string& name) {
  return name == "Arqfloor" || name == "Arqceil" || name == "Arqround" || name == "Arqmod" ||
         name == "ArqisItPrime";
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
// The low tier's precisions, and the longest exact text of "last" the bit
// check passes (a plain fraction of about 0.3 digits a bit of the mantissa
// and one a bit of negative exponent).
constexpr size_t kExactTextLength = 20000;

// An argument as the arq statement language writes it: "..." with "" for a
// quote, and Chr(n) joined with + for bytes outside printable ASCII.
std::string Literal(const rbhost::Value& v) {
  if (v.type == rbhost::Type::Integer) return std::to_string(v.integer);
  std::string out;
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
  return out.empty() ? "\"\"" : out;
}

// The shortest text that reads back as the same double.
std::string ShortestDouble(double d) {
  char buf[40];
  for (int digits = 1; digits <= 17; ++digits) {
    snprintf(buf, sizeof buf, "%.*g", digits, d);
    if (strtod(buf, nullptr) == d) break;
  }
  return buf;
}

// `clockSeeded`: the generator was last seeded with 0, from the clock; its
// draws are then only known to lie in [0, 1], which "~1 0.5" says.
void PrintCaseLines(const std::string& name, const std::vector<rbhost::Value>& args,
                    const std::vector<std::string>& shown, const rbhost::Value& result, bool clockSeeded) {
  std::string line = name + "(";
  for (size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + Literal(args[i]);
  printf("%s)\n", line.c_str());
  for (const auto& text : shown) printf("= MsgBox: %s\n", text.c_str());
  switch (result.type) {
    case rbhost::Type::String:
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
    default:
      break;
  }
}

class Session {
 public:
  explicit Session(rbhost::Host& host) : host_(host) {}

  void run(Reader& in) {
    digits_ = DigitsFor(setPrecision(ReadPrecision(in)));
    call((in.byte() & 1) ? "ArqsetDegreeMode" : "ArqsetRadianMode", {});
    // LastValue back to 0 and the generator to its start-up seed, so that
    // every input runs alone from the same state.
    if (host_.find("Arqadd") != nullptr) call("Arqadd", {rbhost::Value("0"), rbhost::Value("0")}, true);
    if (host_.find("Arqreseed") != nullptr) call("Arqreseed", {rbhost::Value(286464305)}, true);
    for (int calls = 0; calls < 16 && !in.empty(); ++calls) {
      const std::vector<std::string>& methods = MethodNames();
      std::string name = methods[in.byte() % methods.size()];
      const rbhost::Registration* row = host_.find(name);
      std::vector<rbhost::Value> args;
      if (row != nullptr && row->parsed) {
        for (const auto& parameter : row->declaration.parameters) {
          if (parameter.second == rbhost::Type::Integer)
            args.push_back(rbhost::Value::Integer(ReadInteger(in)));
          else
            args.push_back(rbhost::Value::String(readText(in)));
        }
      }
      if (row == nullptr || !row->parsed || avoided(name, args)) continue;
      if (name == "ArqsetPrecision") {
        int32_t request = args[0].integer;
        if (TheOptions.low && DigitsFor(request) > kLowDigits) request = 1 + DigitsFor(request) % kLowDigits;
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
    if (host_.find("ArqsetPrecision") == nullptr) return 16;
    call("ArqsetPrecision", {rbhost::Value::Integer(request)}, internal);
    if (host_.find("ArqgetPrecision") != nullptr) {
      rbhost::Value got = call("ArqgetPrecision", {}, true);
      if (got.integer != DigitsFor(request))
        finding("ArqgetPrecision answers " + std::to_string(got.integer) + " after a request of " +
                std::to_string(request));
    }
    return request;
  }

  // Every method leaves the working precision at max(53, 5 D) bits. 1 + d
  // rounds to 1 at P bits when d is below half an ulp (2^-P) and up when it
  // is above, so with d between 2^-(P+1) and 2^-P the sum differs from 1 only
  // at more than P bits, and with d between 2^-P and 2^-(P-1) only at P bits
  // or more. NTL's additions are correctly rounded.
  void checkWorkingPrecision() {
    if (host_.find("Arqadd") == nullptr || host_.find("Arqsub") == nullptr) return;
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

  // Rough value of an argument, read back through Arqparse; NaN when it is
  // refused or cannot be read.
  double approx(const rbhost::Value& arg) {
    if (host_.find("Arqparse") == nullptr) return NAN;
    rbhost::Value v = call("Arqparse", {arg}, true);
    if (IsErrorText(v.text)) return NAN;
    return strtod(v.text.c_str(), nullptr);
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
    if (host_.find("Arqparse") == nullptr) return 0;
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
    std::string line = name + "(";
    for (size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + Shown(args[i]);
    line += ")";
    log_.push_back(line + "  [" + std::to_string(digits_) + " digits]");
    rbhost::Value result;
    Expected expected;
    if (TheOptions.trace && TheOptions.oracle) fprintf(stderr, "  (oracle) %s\n", log_.back().c_str());
    if (TheOptions.oracle) expected = OracleExpect(name, args);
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
    check(name, result);
    if (TheOptions.oracle) {
      if (expected.known) compare(name, expected, result);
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
    if (host_.find("Arqeq") == nullptr) return;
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
    check("Arqeq", result);
    if (!result.boolean || !host_.messages().empty())
      finding("value oracle: last does not hold the value the oracle computed for " + after +
              " (Arqeq of last and its exact text answered " + Shown(result) + ")");
  }

  void check(const std::string& name, const rbhost::Value& result) {
    const rbhost::Registration* row = host_.find(name);
    const auto& shown = host_.messages();
    if (row->declaration.result == rbhost::Type::Boolean && !row->declaration.parameters.empty()) {
      if (shown.size() > 1) finding(name + " showed more than one message box");
      if (shown.size() == 1 && (shown[0] != "Err#00013 - Bad entry number" || result.boolean))
        finding(name + " showed " + Shown(shown[0]) + " and answered " + Shown(result));
    } else if (!shown.empty()) {
      finding(name + " showed a message box: " + Shown(shown[0]));
    }
    if (host_.liveStrings() != 0) finding("host strings left alive after " + name);
    switch (result.type) {
      case rbhost::Type::String:
        checkText(name, result.text);
        break;
      case rbhost::Type::Double:
        if (!(result.real >= 0.0 && result.real <= 1.0)) finding(name + " answered outside [0, 1]");
        break;
      case rbhost::Type::Integer:
        if (result.integer < 1 || result.integer > arq::MaxDigits) finding(name + " answered a bad precision");
        break;
      default:
        break;
    }
  }

  void checkText(const std::string& name, const std::string& text) {
    if (IsErrorText(text)) return;
    if (text.size() > 31999 || text.find('\0') != std::string::npos)
      finding(name + " answered a text the TextBuffer cannot have held");
    long significant = 0, exponent = 0;
    if (!ParseResultText(text, significant, exponent))
      finding(name + " answered neither a number nor an error text: " + Shown(text));
    // 2^(2^28) is 10^80807124: a result beyond it cannot exist on a 32-bit
    // build, where NTL stops at binary exponents of 2^28.
    if (exponent > 80807124 || exponent < -80807124)
      finding(name + " answered a value outside the 32-bit exponent range: " + Shown(text));
    if (!IsIntegerMethod(name) && significant > digits_)
      finding(name + " answered more than " + std::to_string(digits_) + " significant digits");
    if (name == "ArqisItPrime" && text != "0" && text != "1") finding(name + " answered " + Shown(text));
  }
};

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
  }
  return *host;
}

// --- script encoding --------------------------------------------------------

struct Token {
  enum Kind { Word, Number, Text, Separator } kind;
  std::string text;
  long number = 0;
};

bool Tokenize(const std::string& s, std::vector<Token>& out, std::string& error) {
  size_t i = 0;
  bool joinNext = false;  // a '+' after the last text: the next text joins it
  while (i < s.size()) {
    char c = s[i];
    if (joinNext && c != '"' && c != ' ' && c != '\t') {
      error = "'+' joins texts only";
      return false;
    }
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++i;
    } else if (c == ';') {
      out.push_back({Token::Separator, ";"});
      ++i;
    } else if (c == '"') {
      std::string text;
      for (++i; i < s.size() && s[i] != '"'; ++i) {
        if (s[i] != '\\') {
          text += s[i];
          continue;
        }
        if (++i == s.size()) break;
        switch (s[i]) {
          case 't':
            text += '\t';
            break;
          case 'n':
            text += '\n';
            break;
          case 'r':
            text += '\r';
            break;
          case '0':
            text += '\0';
            break;
          case 'f':
            text += '\f';
            break;
          case 'v':
            text += '\v';
            break;
          case 'x':
            if (i + 2 >= s.size()) {
              error = "short \\x escape";
              return false;
            }
            text += static_cast<char>(strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
            break;
          default:
            text += s[i];
            break;
        }
      }
      if (i == s.size()) {
        error = "unterminated text";
        return false;
      }
      ++i;
      if (i < s.size() && s[i] == '*') {
        char* end = nullptr;
        long n = strtol(s.c_str() + i + 1, &end, 10);
        if (n < 0 || n > 40000 || end == s.c_str() + i + 1) {
          error = "bad repeat count";
          return false;
        }
        std::string repeated;
        for (long k = 0; k < n; ++k) repeated += text;
        text = repeated;
        i = static_cast<size_t>(end - s.c_str());
      }
      // "a" + "b" joins two texts into one argument.
      if (joinNext) {
        out.back().text += text;
      } else {
        out.push_back({Token::Text, text});
      }
      size_t next = s.find_first_not_of(" \t", i);
      joinNext = next != std::string::npos && s[next] == '+';
      if (joinNext) i = next + 1;
      continue;
    } else if (c == '-' || isdigit(static_cast<unsigned char>(c))) {
      char* end = nullptr;
      long n = strtol(s.c_str() + i, &end, 10);
      out.push_back({Token::Number, s.substr(i, static_cast<size_t>(end - (s.c_str() + i))), n});
      i = static_cast<size_t>(end - s.c_str());
    } else if (isalpha(static_cast<unsigned char>(c))) {
      size_t j = i;
      while (j < s.size() && isalnum(static_cast<unsigned char>(s[j]))) ++j;
      out.push_back({Token::Word, s.substr(i, j - i)});
      i = j;
    } else {
      error = std::string("unexpected character '") + c + "'";
      return false;
    }
  }
  if (joinNext) error = "'+' at the end";
  return !joinNext;
}

void PutWord(std::vector<uint8_t>& out, uint32_t w) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
}

}  // namespace

void Configure(const Options& options) { TheOptions = options; }

void RunInput(const uint8_t* data, size_t size) {
  Reader in(data, size);
  Session session(TheHost());
  session.run(in);
}

bool EncodeScript(const std::string& script, std::vector<uint8_t>& out, std::string& error) {
  std::vector<Token> tokens;
  if (!Tokenize(script, tokens, error)) return false;
  size_t t = 0;
  if (t == tokens.size() || tokens[t].kind != Token::Number) {
    error = "a script starts with the precision";
    return false;
  }
  out.push_back(255);
  PutWord(out, static_cast<uint32_t>(tokens[t++].number));
  bool degrees = false;
  if (t < tokens.size() && tokens[t].kind == Token::Word &&
      (tokens[t].text == "deg" || tokens[t].text == "rad"))
    degrees = tokens[t++].text == "deg";
  out.push_back(degrees ? 1 : 0);
  while (t < tokens.size()) {
    if (tokens[t].kind == Token::Separator) {
      ++t;
      continue;
    }
    if (tokens[t].kind != Token::Word) {
      error = "expected a method name at '" + tokens[t].text + "'";
      return false;
    }
    const std::vector<std::string>& methods = MethodNames();
    size_t m = 0;
    while (m < methods.size() && tokens[t].text != methods[m]) ++m;
    if (m == methods.size()) {
      error = "unknown method " + tokens[t].text;
      return false;
    }
    out.push_back(static_cast<uint8_t>(m));
    for (++t; t < tokens.size() && tokens[t].kind != Token::Separator; ++t) {
      if (tokens[t].kind == Token::Number) {
        out.push_back(255);
        PutWord(out, static_cast<uint32_t>(tokens[t].number));
      } else if (tokens[t].kind == Token::Text) {
        const std::string& text = tokens[t].text;
        if (text.size() <= 255) {
          out.push_back(200);
          out.push_back(static_cast<uint8_t>(text.size()));
        } else {
          out.push_back(220);
          out.push_back(static_cast<uint8_t>(text.size()));
          out.push_back(static_cast<uint8_t>(text.size() >> 8));
        }
        out.insert(out.end(), text.begin(), text.end());
      } else {
        error = "expected an argument at '" + tokens[t].text + "'";
        return false;
      }
    }
  }
  return true;
}

}  // namespace arqfuzz
