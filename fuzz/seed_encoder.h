// SPDX-License-Identifier: LGPL-3.0-or-later
// Turns seed scripts, written in arq's own statement language
// (frontend/script.h), into fuzz inputs that make exactly those calls.
//
// A seed is a block of statement lines; blank lines separate the blocks of a
// seeds file, and comment lines (' or //) are skipped. A block starts with
// ArqsetPrecision(N), the input's precision, optionally followed by
// ArqsetRadianMode or ArqsetDegreeMode, its angle mode (radians when it is
// not there); each further line is one call whose arguments are literals:
// integers, and texts written as "..." ("" for a quote) and Chr(n), joined
// with +. So every seed is also a script `arq` runs as it is.
#ifndef ARQ_FUZZ_SEED_ENCODER_H
#define ARQ_FUZZ_SEED_ENCODER_H

#include <stdint.h>

#include <string>
#include <vector>

#include "rbhost/host.h"

namespace arqfuzz {

struct Seed {
  int line = 0;  // the line of its first statement
  std::vector<uint8_t> bytes;
};

// The seeds of a seeds file's text, in order; false (and the line and what
// is wrong in `error`) when a statement does not compile on `host` or is not
// of a seed's form.
bool EncodeSeeds(const std::string& text, const rbhost::Host& host, std::vector<Seed>& seeds, std::string& error);

// The statements of `text` as one input (blank lines do not divide it).
bool EncodeOneSeed(const std::string& text, const rbhost::Host& host, std::vector<uint8_t>& bytes,
                   std::string& error);

}  // namespace arqfuzz

#endif
