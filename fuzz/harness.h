// SPDX-License-Identifier: LGPL-3.0-or-later
// Drives the plug-in through the stand-in host from a fuzz input: a
// precision, an angle mode and a short sequence of method calls whose
// arguments come from the input. Every answer is checked; a crash, a
// sanitizer report, a stop inside NTL or a failed check is a finding.
//
// Input layout (a byte read past the end is 0):
//   precision  byte p:  p < 160: 1 + p % 24 digits
//                       p < 224: 25 + 8 * next byte digits
//                       p < 248: kPrecisions[next byte]   (edges: 0, -20, 30001, ...)
//                       else:    next 4 bytes, little-endian int32
//              In the low tier (Options::low): p < 240: 1 + p % 100 digits,
//              p < 248: kPrecisions[next byte], else the 4-byte word, and
//              every request of more than 100 digits (these and the input's
//              ArqsetPrecision calls) taken as 1 + its digits % 100.
//   angle      byte:    bit 0 set: degrees
//   calls      up to 16 of: method byte (the byte-th registered method,
//              counted modulo their number), then per
//              parameter a String or Integer argument (see harness.cpp).
//              A String argument whose first byte is 16 to 23 is a "last"
//              made wider than the working precision just before the call.
#ifndef ARQ_FUZZ_HARNESS_H
#define ARQ_FUZZ_HARNESS_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace arqfuzz {

struct Options {
  bool trace = false;    // print every call, its answer and its time to stderr
  bool cases = false;    // print the calls and answers to stdout as case-file lines
  double callLimit = 0;  // seconds; a slower call is a finding (0: no limit)
  bool oracle = true;    // every answer checked against the value oracle (fuzz/oracle.h)
  bool low = false;      // the low-precision tier: almost every input at 1 to 100 digits
};
void Configure(const Options& options);

// Runs one input on the process's one host, loaded on first use from
// $ARQ_PLUGIN or else from the plug-in the harness was built with.
void RunInput(const uint8_t* data, size_t size);

// Turns a readable script into an input that makes exactly those calls:
//   PRECISION [rad|deg] ; Method ARG ARG ; Method ARG ...
// An ARG is an integer, or a "quoted text" with C escapes (\t \n \r \0 \xNN
// \" \\), optionally repeated ("9"*31999), texts joined by + ("9"*30 + "e5").
// False (and a message) for a script that does not parse.
bool EncodeScript(const std::string& script, std::vector<uint8_t>& out, std::string& error);

}  // namespace arqfuzz

#endif
