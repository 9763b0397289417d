// SPDX-License-Identifier: LGPL-3.0-or-later
#include "fuzz/decoder.h"

#include <string.h>

#include <string>
#include <vector>

#include "methods/method_list.h"

namespace arqfuzz {

namespace {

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
  // Kept beside the pointer because some entries contain a zero byte, where a C string would end
  // early.
  size_t size;
};
// sizeof counts the terminating zero, hence the - 1. It works for string literals only; a pointer
// would yield the size of the pointer.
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

// Unsigned on purpose: both users of this table put the sign in front themselves.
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

// Sizes without a sign; ComposedNumber shifts the chosen one by -2 to 2 and takes the sign of the
// exponent from its flags, so both sides of each bound are reached.
const long kExponents[] = {0,        1,        2,        3,        4,        5,        16,
                           19,       20,       53,       100,      300,      301,      308,
                           1000,     10000,    30000,    30001,    1000000,  10000000, 20201781,
                           40000000, 40050000, 40100000, 40403562, 40403563, 58290018, 58290019,
                           67108862, 67108863, 67108864, 80073740, 80807124, 100000000};

// Lengths of the whole text, with any prefix and suffix included.
const size_t kLongLengths[] = {1000, 5000, 20000, 31998, 31999, 32000, 32001, 40000};

template <typename T, size_t N>
const T& Pick(const T (&table)[N], uint8_t b) {
  // The modulo makes every byte valid. One byte reaches at most 256 entries, so a longer table
  // would have a tail that is never picked. Changing the size of a table changes what existing
  // inputs decode to.
  return table[b % N];
}

std::string ComposedNumber(Reader& in) {
  uint8_t flags = in.byte();
  const char* mantissa = Pick(kMantissas, in.byte());
  // The high four bits of the flags give a shift of -2 to 2: with flags 0x40 it is 4 % 5 - 2 = 2,
  // which turns 40403562 into 40403564.
  long exponent = Pick(kExponents, in.byte()) + (flags >> 4) % 5 - 2;
  // The entries 0 and 1 can be shifted below zero. A negative value would bring a second sign into
  // the text, since the sign is written separately below.
  if (exponent < 0) exponent = 0;
  std::string text = (flags & 1) ? "-" : "";
  text += mantissa;
  text += (flags & 2) ? 'E' : 'e';
  // Bit 2 wins over bit 3, so a plus appears only when no minus is asked for.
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
  // All three bytes are read before the kind is looked at, so the arguments that follow start at
  // the same place for every kind, even the one that needs no mantissa.
  const char* mantissa = Pick(kMantissas, in.byte());
  // Five bits a digit with a floor of 53: 10 digits would give 50 and get 53, 11 digits get 55.
  long bits = digits * 5L < 53 ? 53 : digits * 5L;
  // The bits of the flags above the lowest two shift the exponent by -3 to 3, to land on either
  // side of the bound.
  long delta = (flags >> 2) % 7 - 3;
  std::string sign = (flags & 1) ? "-" : "";
  long exponent = 0;
  switch (kind % 4) {
    case 0:
      // The constant is log10(2), which turns bits into decimal digits. At 100 digits there are
      // 500 bits: this case gives 400 bits and exponent 120, the next one 150, and the third one
      // 100.
      exponent = static_cast<long>(static_cast<long>(bits * 0.8) * 0.30102999566398120);
      break;
    case 1:
      exponent = static_cast<long>(bits * 0.30102999566398120);
      break;
    case 2:
      exponent = digits;
      break;
    default:
      // With flag bit 1 set there is one nine more than the precision has digits, so rounding to
      // that precision carries through the whole number into the next power of ten.
      return sign + std::string(static_cast<size_t>(digits + (flags & 2 ? 1 : 0)), '9');
  }
  exponent += delta;
  if (exponent < 0) exponent = 0;
  return sign + mantissa + ((flags & 2) ? "e-" : "e") + std::to_string(exponent);
}

std::string LongText(Reader& in) {
  size_t length = Pick(kLongLengths, in.byte());
  uint8_t pattern = in.byte();
  // Runs from 1 to 9 and never 0, so the text has no leading or trailing zeros that could shorten
  // the number.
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
  // The affixes are taken off the count so that the result has exactly the chosen length. The
  // shortest length, 1000, is far above the ten bytes of the longest affix, so the unsigned
  // subtraction cannot wrap.
  return prefix + std::string(length - prefix.size() - suffix.size(), digit) + suffix;
}

// The decimal digits an RR of max(53, 5 d) bits resolves.
long ResolvedDigits(int32_t digits) {
  // 16 digits mean 80 bits and 24 decimal digits; 10 digits fall to the floor of 53 bits and give
  // 15.
  long bits = digits * 5L < 53 ? 53 : digits * 5L;
  return static_cast<long>(static_cast<double>(bits) * 0.30102999566398120);
}

// Chooses a base text, a higher precision and a tiny change to the base, and leaves them in
// `wide`. The three bytes are consumed even when `wide` is then left untouched.
void ReadWideLast(Reader& in, int32_t digits, WideLast& wide) {
  uint8_t how = in.byte();
  const Text& base = Pick(kEdgeTexts, in.byte());
  uint8_t where = in.byte();
  // Two to six times the working digits, but at least 20 more and never above kMaxDigits. The
  // product is formed in 64 bits before the cap applies.
  int64_t higher = static_cast<int64_t>(digits) * (2 + how % 5);
  if (higher < digits + 20) higher = digits + 20;
  if (higher > kMaxDigits) higher = kMaxDigits;
  // An offset of 10^-e lies below the working precision and inside the wider one.
  long low = ResolvedDigits(digits) + 1, high = ResolvedDigits(static_cast<int32_t>(higher)) - 1;
  if (high < low) return;  // no room: the top precision
  // From 16 digits to 36, low is 24 + 1 = 25 and high is 54 - 1 = 53, so e is one of 29 values.
  long e = low + where % (high - low + 1);
  wide.digits = static_cast<int32_t>(higher);
  wide.base.assign(base.bytes, base.size);
  const bool down = how & 0x20;
  // Bit 6 chooses between adding and multiplying, bit 5 the direction. An offset is 1e-e with its
  // sign; a factor is 1 plus or minus that amount, written out in full: for e = 3 it would be
  // 1.001 or 0.999.
  if (how & 0x40) {
    wide.offset = std::string(down ? "-" : "") + "1e-" + std::to_string(e);
  } else {
    wide.factor = down ? "0." + std::string(static_cast<size_t>(e), '9')
                       : "1." + std::string(static_cast<size_t>(e - 1), '0') + "1";
  }
}

}  // namespace

uint32_t Reader::word() {
  uint32_t w = 0;
  // Low byte first, the order AppendWord writes: the bytes 1, 2, 0, 0 give 513.
  for (int i = 0; i < 4; ++i) w |= static_cast<uint32_t>(byte()) << (8 * i);
  return w;
}

std::string Reader::bytes(size_t n) {
  // Counts as nothing left when the position is already past the end, which keeps the unsigned
  // subtraction from wrapping.
  size_t left = pos_ < size_ ? size_ - pos_ : 0;
  size_t take = n < left ? n : left;
  // size_ - left is the current position, or the end when the position lies beyond it, so the
  // pointer never leaves the buffer. A request for more than is left gets a shorter string.
  std::string s(reinterpret_cast<const char*>(data_) + (size_ - left), take);
  pos_ += take;
  return s;
}

int32_t DigitsFor(int32_t request) {
  // Widened before negating, because the negative of -2147483648 does not fit in 32 bits. The sign
  // is dropped: -20 and 20 both mean 20 digits, and 0 means 16.
  int64_t n = request < 0 ? -static_cast<int64_t>(request) : request;
  if (n == 0) n = 16;
  if (n > kMaxDigits) n = kMaxDigits;
  return static_cast<int32_t>(n);
}

int32_t LowTierRequest(int32_t request) {
  // A request that already fits keeps its sign and its zero; a larger one is folded into 1 to
  // kLowDigits.
  return DigitsFor(request) > kLowDigits ? 1 + DigitsFor(request) % kLowDigits : request;
}

int32_t ReadPrecision(Reader& in, bool low) {
  uint8_t p = in.byte();
  if (low) {
    // The same forms as below (the seeds' 4-byte word included), every
    // request above kLowDigits taken modulo kLowDigits.
    int32_t request = p < 240 ? 1 + p % kLowDigits
                              : p < 248 ? Pick(kPrecisions, in.byte()) : static_cast<int32_t>(in.word());
    // Table entries and words can ask for more than the low tier allows, so the folding comes last
    // and covers all three forms.
    return LowTierRequest(request);
  }
  if (p < 160) return 1 + p % 24;
  // Steps of 8 from 25 up to 25 + 8 * 255 = 2065.
  if (p < 224) return 25 + 8 * in.byte();
  if (p < 248) return Pick(kPrecisions, in.byte());
  // First bytes from 248 up take the request literally as a word; AppendPrecision relies on this
  // with its 255.
  return static_cast<int32_t>(in.word());
}

int32_t ReadInteger(Reader& in) {
  uint8_t s = in.byte();
  // From 200 up the value is a literal word, the form AppendInteger writes.
  if (s < 200) return Pick(kIntegers, in.byte());
  return static_cast<int32_t>(in.word());
}

// The first byte picks the form, and the width of each range sets how often it comes up: edge
// texts have 96 of 256 values, composed numbers 80. AppendText writes 200 and 220 as first bytes,
// so those two must stay inside the ranges for raw bytes, or encoded inputs would decode to
// something else.
std::string ReadText(Reader& in, int32_t digits, WideLast& wide) {
  uint8_t s = in.byte();
  if (s < 16) return "last";
  if (s < 24) {
    // The argument is still the word "last"; the value meant for it travels in `wide`, which stays
    // unchanged if the precision leaves no room above it.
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
    // Two length bytes can say up to 65535. The cap matches the limit in AppendText, so whatever
    // that function accepts is read back whole.
    return in.bytes(n > 40000 ? 40000 : n);
  }
  if (s < 240) return LongText(in);
  return PrecisionRelativeNumber(in, digits);
}

// --- method codes ---------------------------------------------------------------

// The order of the plug-in's registrations when the committed corpus was
// made. A method's code is its place here for good: a method added to the
// list later gets an escape code instead, so the corpus keeps its meaning.
const char* const kCorpusMethods[] = {
    "Arqadd", "Arqsub", "Arqmul", "Arqdiv", "Arqsqrt", "Arqsqr",  // 0 to 5
    "Arqrec", "Arqexp", "Arqlog", "Arqsin", "Arqcos", "Arqtan",  // 6 to 11
    "Arqasin", "Arqacos", "Arqatan", "Arqatan2", "ArqsetRadianMode", "ArqsetDegreeMode",  // 12 to 17
    "ArqsetPrecision", "ArqgetPrecision", "ArqisItRadianMode", "Arqsinh", "Arqcosh", "Arqtanh",  // 18 to 23
    "Arqasinh", "Arqacosh", "Arqatanh", "Arqlog10", "Arqexp10", "Arqpow",  // 24 to 29
    "Arqfact", "Arqerf", "Arqerfc", "Arqpi", "Arqparse", "Arqfloor",  // 30 to 35
    "Arqceil", "Arqround", "Arqnz", "Arqeq", "Arqgt", "Arqlt",  // 36 to 41
    "ArqgtEq", "ArqltEq", "Arqmax", "Arqmin", "Arqmod", "Arqabs",  // 42 to 47
    "Arqreseed", "Arqrnd", "ArqisItPrime"  // 48 to 50
};
const size_t kCorpusMethodCount = sizeof kCorpusMethods / sizeof kCorpusMethods[0];

namespace {

// 255 is 5 * 51, so as an ordinary code it would only be one more spelling of method 0. Reserving
// it takes no method out of reach.
constexpr uint8_t kEscape = 255;

bool InCorpusTable(const char* name) {
  for (const char* m : kCorpusMethods)
    if (strcmp(m, name) == 0) return true;
  return false;
}

// The methods of the list that the corpus table does not have, in the list's
// order: the ones the escape code reaches.
const std::vector<const char*>& LaterMethods() {
  // Built once, on the first call. The escape index is a position in this vector, so a method put
  // before another later one in the list shifts the code of that other one.
  static const std::vector<const char*> later = [] {
    std::vector<const char*> out;
    for (const arq::method_list::MethodRow& row : arq::method_list::kMethods)
      if (!InCorpusTable(row.name)) out.push_back(row.name);
    return out;
  }();
  return later;
}

}  // namespace

const char* ReadMethod(Reader& in, const std::vector<const char*>& later) {
  const uint8_t code = in.byte();
  if (code != kEscape) return kCorpusMethods[code % kCorpusMethodCount];
  // Read even when there are no later methods, so an escape takes two bytes either way.
  const uint8_t k = in.byte();
  return later.empty() ? nullptr : later[k % later.size()];
}

const char* ReadMethod(Reader& in) {
  const char* name = ReadMethod(in, LaterMethods());
  // A name from the corpus table may be absent from the method list; it then gives null just like
  // an unused escape, and the caller must make no call.
  return name != nullptr && arq::method_list::Find(name) != nullptr ? name : nullptr;
}

// The inverse of ReadMethod. It appends one byte for a corpus method and two for a later one, and
// leaves `out` as it was when it answers false.
bool AppendMethodCode(const std::string& name, std::vector<uint8_t>& out) {
  if (arq::method_list::Find(name.c_str()) == nullptr) return false;
  for (size_t i = 0; i < kCorpusMethodCount; ++i) {
    if (name == kCorpusMethods[i]) {
      out.push_back(static_cast<uint8_t>(i));
      return true;
    }
  }
  const std::vector<const char*>& later = LaterMethods();
  for (size_t i = 0; i < later.size(); ++i) {
    if (name == later[i]) {
      out.push_back(kEscape);
      out.push_back(static_cast<uint8_t>(i));
      return true;
    }
  }
  return false;
}

// --- encoding ---------------------------------------------------------------------

namespace {

void AppendWord(uint32_t w, std::vector<uint8_t>& out) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
}

}  // namespace

void AppendPrecision(int32_t request, std::vector<uint8_t>& out) {
  // 255 selects the word form in both tiers. The low tier still folds a request that is too large,
  // so such a request does not come back as written.
  out.push_back(255);
  AppendWord(static_cast<uint32_t>(request), out);
}

void AppendInteger(int32_t value, std::vector<uint8_t>& out) {
  out.push_back(255);
  AppendWord(static_cast<uint32_t>(value), out);
}

bool AppendText(const std::string& text, std::vector<uint8_t>& out) {
  // Refused before anything is appended, since ReadText would cut a longer text.
  if (text.size() > 40000) return false;
  if (text.size() <= 255) {
    out.push_back(200);
    out.push_back(static_cast<uint8_t>(text.size()));
  } else {
    // The length follows low byte first: 300 bytes are announced as 220, 44, 1.
    out.push_back(220);
    out.push_back(static_cast<uint8_t>(text.size()));
    out.push_back(static_cast<uint8_t>(text.size() >> 8));
  }
  out.insert(out.end(), text.begin(), text.end());
  return true;
}

// Checks the method codes against fixed lists of later methods, so the outcome does not depend on
// what the real list contains. Answers one line for each mismatch, or an empty string.
std::string DecoderSelfTest() {
  std::string failures;
  auto expect = [&](const std::vector<uint8_t>& bytes, const std::vector<const char*>& later,
                    const char* want, size_t used, const char* what) {
    Reader in(bytes.data(), bytes.size());
    const char* got = ReadMethod(in, later);
    if (got == nullptr) got = "no call";
    // The bytes read are found by draining what is left. Each input carries a spare second byte,
    // so a one-byte code that read too much would show.
    size_t left = 0;
    while (!in.empty()) in.byte(), ++left;
    if (strcmp(got, want) != 0 || bytes.size() - left != used)
      failures += std::string("method code ") + what + ": " + got + " after " +
                  std::to_string(bytes.size() - left) + " bytes, not " + want + " after " + std::to_string(used) +
                  "\n";
  };
  const std::vector<const char*> none, two = {"ArqcubeRoot", "Arqhypot"};
  // With the 51 of the corpus, every byte but the escape is byte % 51 and
  // reads one byte; the escape reads two and makes no call.
  expect({0, 7}, none, "Arqadd", 1, "0");
  expect({50, 7}, none, "ArqisItPrime", 1, "50");
  expect({51, 7}, none, "Arqadd", 1, "51");
  expect({254, 7}, none, "ArqisItPrime", 1, "254");  // 254 = 4 * 51 + 50
  expect({255, 7}, none, "no call", 2, "255 with no later method");
  // With later methods, 255 and the next byte pick one of them; the other
  // codes keep their meaning.
  expect({255, 0}, two, "ArqcubeRoot", 2, "255 0 with two later methods");
  expect({255, 7}, two, "Arqhypot", 2, "255 7 with two later methods");
  expect({254, 7}, two, "ArqisItPrime", 1, "254 with two later methods");
  // The 255 here is in second place and must stay unread: the escape counts only as the first byte
  // of a code.
  expect({34, 255}, two, "Arqparse", 1, "34 with two later methods");
  return failures;
}

}  // namespace arqfuzz
