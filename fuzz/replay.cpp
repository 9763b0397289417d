// SPDX-License-Identifier: LGPL-3.0-or-later
// Runs fuzz inputs without libFuzzer, through the same harness: on builds
// libFuzzer does not serve, in the test suite (the committed corpus), and to
// read a finding call by call. Also turns seed scripts (arq statements)
// into inputs, and answers which methods the harness and its oracle cover.
//
//   arq_replay [--trace] [--cases] [--timing] [--shard=K/N] [--call-limit=SECONDS]
//              [--low] [--no-oracle] FILE|DIR...
//       --cases      the calls and answers as case-file lines, a case a file
//       --timing     the seconds each input took, one "SECONDS FILE" line each
//       --shard=K/N  only the K-th of every N files (K from 0), so that the
//                    test suite can run a corpus as several short tests
//       --low        the low-precision tier (what ARQ_FUZZ_TIER=low fuzzes)
//       --no-oracle  the answers' shape only, no value oracle
//     The last line on standard error says how many inputs and calls ran and
//     how many answers the oracle checked (or that it was off).
//   arq_replay --encode SEEDS OUTDIR      a seeds file (fuzz/seeds.arq, the form
//                                         is in seed_encoder.h); writes
//                                         OUTDIR/seed-<line of its first statement>
//   arq_replay --encode-one SCRIPT OUTFILE  all statements of an arq script as one input
//   arq_replay --oracle-self-test          the oracle's own reference pieces
//   arq_replay --check-methods             fails, naming them, for the methods of the
//                                          list the harness or the oracle has no data
//                                          for; checks the method codes
//   arq_replay --methods                   the methods the harness makes arguments for
//                                          and the oracle has a rule for, one a line
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "fuzz/oracle.h"
#include "fuzz/seed_encoder.h"

namespace {

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The files named, a directory standing for its regular files in name order.
std::vector<std::string> Inputs(const std::vector<std::string>& paths) {
  std::vector<std::string> files;
  for (const auto& path : paths) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
      fprintf(stderr, "arq_replay: no such file: %s\n", path.c_str());
      exit(2);
    }
    if (!S_ISDIR(st.st_mode)) {
      files.push_back(path);
      continue;
    }
    std::vector<std::string> inDir;
    if (DIR* dir = opendir(path.c_str())) {
      while (dirent* e = readdir(dir)) {
        std::string file = path + "/" + e->d_name;
        if (e->d_name[0] != '.' && stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) inDir.push_back(file);
      }
      closedir(dir);
    }
    std::sort(inDir.begin(), inDir.end());
    files.insert(files.end(), inDir.begin(), inDir.end());
  }
  return files;
}

bool ReadText(const std::string& path, std::string& text) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(path, bytes)) {
    fprintf(stderr, "arq_replay: cannot read %s\n", path.c_str());
    return false;
  }
  text.assign(bytes.begin(), bytes.end());
  return true;
}

int EncodeOne(const std::string& scriptFile, const std::string& outFile) {
  std::string text, error;
  std::vector<uint8_t> bytes;
  if (!ReadText(scriptFile, text)) return 2;
  if (!arqfuzz::EncodeOneSeed(text, arqfuzz::FuzzHost(), bytes, error)) {
    fprintf(stderr, "%s: %s\n", scriptFile.c_str(), error.c_str());
    return 2;
  }
  return WriteFile(outFile, bytes) ? 0 : 2;
}

int EncodeAll(const std::string& seedsFile, const std::string& outDir) {
  std::string text, error;
  std::vector<arqfuzz::Seed> seeds;
  if (!ReadText(seedsFile, text)) return 2;
  if (!arqfuzz::EncodeSeeds(text, arqfuzz::FuzzHost(), seeds, error)) {
    fprintf(stderr, "%s: %s\n", seedsFile.c_str(), error.c_str());
    return 2;
  }
  if (seeds.empty()) {
    fprintf(stderr, "arq_replay: no seed in %s\n", seedsFile.c_str());
    return 2;
  }
  for (const arqfuzz::Seed& seed : seeds) {
    char name[32];
    snprintf(name, sizeof name, "/seed-%03d", seed.line);
    if (!WriteFile(outDir + name, seed.bytes)) {
      fprintf(stderr, "arq_replay: cannot write %s%s\n", outDir.c_str(), name);
      return 2;
    }
  }
  printf("wrote %zu seed inputs into %s\n", seeds.size(), outDir.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "--encode") return EncodeAll(args[1], args[2]);
  if (args.size() == 3 && args[0] == "--encode-one") return EncodeOne(args[1], args[2]);
  if (args.size() == 1 && args[0] == "--oracle-self-test") {
    const std::string failures = arqfuzz::OracleSelfTest();
    fputs(failures.empty() ? "the oracle's writer, intake and generator hold\n" : failures.c_str(),
          failures.empty() ? stdout : stderr);
    return failures.empty() ? 0 : 1;
  }
  if (args.size() == 1 && args[0] == "--check-methods") {
    const std::string faults = arqfuzz::MethodListFaults();
    if (!faults.empty()) {
      fputs(faults.c_str(), stderr);
      return 1;
    }
    printf("every method of the list has its argument kinds, a method code and an oracle rule\n");
    return 0;
  }
  if (args.size() == 1 && args[0] == "--methods") {
    for (const std::string& name : arqfuzz::FuzzedMethods()) printf("%s\n", name.c_str());
    return 0;
  }
  arqfuzz::Options options;
  std::vector<std::string> paths;
  bool timing = false;
  unsigned shard = 0, shards = 1;
  for (const auto& a : args) {
    if (a == "--trace")
      options.trace = true;
    else if (a == "--cases")
      options.cases = true;
    else if (a == "--timing")
      timing = true;
    else if (a == "--low")
      options.low = true;
    else if (a == "--no-oracle")
      options.oracle = false;
    else if (a.compare(0, 8, "--shard=") == 0 && sscanf(a.c_str() + 8, "%u/%u", &shard, &shards) == 2 &&
             shard < shards)
      continue;
    else if (a.compare(0, 13, "--call-limit=") == 0)
      options.callLimit = atof(a.c_str() + 13);
    else
      paths.push_back(a);
  }
  if (paths.empty()) {
    fprintf(
        stderr,
        "usage: arq_replay [--trace] [--cases] [--timing] [--shard=K/N] [--call-limit=SECONDS] [--low]\n"
        "                  [--no-oracle] FILE|DIR...\n"
        "       arq_replay --encode SEEDS OUTDIR\n"
        "       arq_replay --encode-one SCRIPT OUTFILE\n"
        "       arq_replay --oracle-self-test | --check-methods | --methods\n");
    return 2;
  }
  arqfuzz::Configure(options);
  std::vector<std::string> all = Inputs(paths), files;
  for (size_t i = 0; i < all.size(); ++i)
    if (i % shards == shard) files.push_back(all[i]);
  if (files.empty()) {
    fprintf(stderr, "arq_replay: no input to replay\n");
    return 2;
  }
  for (const auto& file : files) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(file, bytes)) {
      fprintf(stderr, "arq_replay: cannot read %s\n", file.c_str());
      return 2;
    }
    fprintf(stderr, "replaying %s\n", file.c_str());
    if (options.cases) printf("\n## fuzz input %s\n", file.substr(file.find_last_of('/') + 1).c_str());
    auto start = std::chrono::steady_clock::now();
    arqfuzz::RunInput(bytes.data(), bytes.size());
    if (timing)
      printf("%.4f %s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
             file.c_str());
    fflush(stdout);
  }
  fprintf(stderr, "replayed %zu inputs without a finding\n%s\n", files.size(), arqfuzz::CountsLine().c_str());
  return 0;
}
