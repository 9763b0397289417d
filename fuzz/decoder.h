// SPDX-License-Identifier: LGPL-3.0-or-later
// The byte decoder of the fuzz harness: turns the bytes of a fuzz input into
// a precision, method choices and arguments (the layout is in harness.h).
// It knows nothing of the host; the call driver (harness.cpp) asks it for
// the next piece as it goes.
#ifndef ARQ_FUZZ_DECODER_H
#define ARQ_FUZZ_DECODER_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace arqfuzz {

// The highest precision, in digits (requests above it are taken as it).
constexpr int32_t kMaxDigits = 30000;
// The low tier's precisions: 1 to kLowDigits digits.
constexpr int32_t kLowDigits = 100;

// Reads the input a byte at a time; past the end every byte is 0.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint32_t word();              // 4 bytes, little-endian
  std::string bytes(size_t n);  // up to n bytes, fewer at the end

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// The digit count a precision request gives (0: 16, negative: its size,
// capped at kMaxDigits).
int32_t DigitsFor(int32_t request);

// The input's precision request; `low`: the low tier's decoding.
int32_t ReadPrecision(Reader& in, bool low);
// In the low tier every request of more than kLowDigits digits is taken as
// 1 + its digits % kLowDigits (the input's ArqsetPrecision calls too).
int32_t LowTierRequest(int32_t request);

// The method a call names: its name as the method list writes it, or null
// when the code names a method the list no longer has (the call is left
// out). See "Method codes" in harness.h.
const char* ReadMethod(Reader& in);
// The same over a given set of later methods, for the decoder's self-test.
const char* ReadMethod(Reader& in, const std::vector<const char*>& later);
// Appends the code of `name`; false for a method not in the method list.
bool AppendMethodCode(const std::string& name, std::vector<uint8_t>& out);

// The code table of the committed corpus: the 51 methods in the order they
// were registered when it was made, and their number.
extern const char* const kCorpusMethods[];
extern const size_t kCorpusMethodCount;

int32_t ReadInteger(Reader& in);

// A "last" value wider than the working precision, made just before the call
// that reads it: computed at `digits` digits (2 to 6 times the working ones,
// and at least 20 more), then the precision goes back. `base` is a text from
// the edge table, moved by `offset` (added to it) or, for the relative kind,
// multiplied by `factor` (1 + or - 10^-e). `digits` 0: none.
struct WideLast {
  int32_t digits = 0;
  std::string base;
  std::string factor;  // "1.00...01" / "0.99...9" for the relative kind, or
  std::string offset;  // "1e-E" / "-1e-E" for the absolute kind
};

// A String argument at `digits` working digits; sets `wide` when the
// argument is a wide "last" the driver must make first.
std::string ReadText(Reader& in, int32_t digits, WideLast& wide);

// The byte forms an encoder writes (seed_encoder.cpp): a 4-byte precision
// request, an Integer argument given as its 32 bits, a String argument given
// as its bytes.
void AppendPrecision(int32_t request, std::vector<uint8_t>& out);
void AppendInteger(int32_t value, std::vector<uint8_t>& out);
bool AppendText(const std::string& text, std::vector<uint8_t>& out);  // false above 65535 bytes

// Checks the method codes against fixed answers (the corpus's codes, the
// escape past the 51); "" when they hold, else what failed.
std::string DecoderSelfTest();

}  // namespace arqfuzz

#endif
