// SPDX-License-Identifier: LGPL-3.0-or-later
// Drives the plug-in through the stand-in host from a fuzz input: a
// precision, an angle mode and a short sequence of method calls whose
// arguments come from the input. Every answer is checked; a crash, a
// sanitizer report, a stop inside NTL or a failed check is a finding.
//
// The harness is in four parts: the byte decoder (decoder.h), the call
// driver (harness.cpp), the answer shape checks (answer_checks.h) and the
// case-file printer (case_printer.h); the value oracle (oracle.h) checks the
// values and seed_encoder.h turns arq scripts into inputs. The method set is
// the method list's (methods/method_list.h).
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
//   calls      up to 16 of: a method code (below), then per parameter of
//              the method a String or Integer argument (decoder.cpp):
//   String     byte s:  s < 16: "last"; s < 24: a "last" made wider than the
//                       working precision just before the call; s < 120: a
//                       text of the edge table; s < 200: a composed number;
//                       s < 220: a length byte and that many bytes; s < 230: a
//                       2-byte length (at most 40000) and the bytes; s < 240:
//                       a long text; else a number sized by the precision
//   Integer    byte s:  s < 200: kIntegers[next byte]; else the 4-byte word
//
// Method codes. The committed corpus was made with the 51 methods in their
// registration order of then (kCorpusMethods in decoder.cpp), and a code
// keeps the meaning it had:
//   byte c < 255:  kCorpusMethods[c % 51]
//   byte 255:      an escape, reserved for methods added to the list later:
//                  the next byte k picks later[k % later count], `later`
//                  being the list's methods that kCorpusMethods lacks, in
//                  the list's order; while there is none, no call (its
//                  arguments are not read). So adding a method gives the
//                  escaped calls of the corpus to the new method and changes
//                  no other call.
// A code whose method has left the list makes no call (its arguments are not
// read).
#ifndef ARQ_FUZZ_HARNESS_H
#define ARQ_FUZZ_HARNESS_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "rbhost/host.h"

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

// The process's one host (loaded as RunInput does). Every method of the list
// is registered on it, or the process has ended with a message.
rbhost::Host& FuzzHost();

// What the runs of this process did.
struct RunCounts {
  uint64_t inputs = 0;
  uint64_t calls = 0;           // the calls made, the harness's own included
  uint64_t answersChecked = 0;  // answers compared with the oracle's
  uint64_t lastChecked = 0;     // of these, the ones whose "last" was compared bit for bit
};
const RunCounts& Counts();
// One line for the end of a run: the counts, and whether the oracle is on.
std::string CountsLine();

// The methods of the list that the harness can make arguments for and the
// oracle has a rule for, in the list's order.
std::vector<std::string> FuzzedMethods();
// Every method of the list the harness or the oracle has no data for, a line
// each naming it, and any failure of the method codes' self-test; "" when
// there is none.
std::string MethodListFaults();

}  // namespace arqfuzz

#endif
