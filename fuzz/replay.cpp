// SPDX-License-Identifier: LGPL-3.0-or-later
// Runs fuzz inputs without libFuzzer, through the same harness: on builds
// libFuzzer does not serve, in the test suite (the committed corpus), and to
// read a finding call by call. Also turns readable scripts into inputs.
//
//   arq_replay [--trace] [--cases] [--timing] [--shard=K/N] [--call-limit=SECONDS]
//              [--low] [--no-oracle] FILE|DIR...
//       --cases      the calls and answers as case-file lines, a case a file
//       --timing     the seconds each input took, one "SECONDS FILE" line each
//       --shard=K/N  only the K-th of every N files (K from 0), so that the
//                    test suite can run a corpus as several short tests
//       --low        the low-precision tier (what ARQ_FUZZ_TIER=low fuzzes)
//       --no-oracle  the answers' shape only, no value oracle
//   arq_replay --encode SCRIPTS OUTDIR    one script per line ('#' comments);
//                                         writes OUTDIR/seed-<line>
//   arq_replay --encode-one 'SCRIPT' OUTFILE
//   arq_replay --oracle-self-test           the oracle's own reference pieces
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "fuzz/oracle.h"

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

int EncodeOne(const std::string& script, const std::string& outFile) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!arqfuzz::EncodeScript(script, bytes, error)) {
    fprintf(stderr, "arq_replay: %s\n", error.c_str());
    return 2;
  }
  return WriteFile(outFile, bytes) ? 0 : 2;
}

int EncodeAll(const std::string& scriptFile, const std::string& outDir) {
  std::ifstream in(scriptFile);
  if (!in) {
    fprintf(stderr, "arq_replay: cannot read %s\n", scriptFile.c_str());
    return 2;
  }
  std::string line;
  int number = 0, written = 0;
  while (std::getline(in, line)) {
    ++number;
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!arqfuzz::EncodeScript(line, bytes, error)) {
      fprintf(stderr, "%s:%d: %s\n", scriptFile.c_str(), number, error.c_str());
      return 2;
    }
    char name[32];
    snprintf(name, sizeof name, "/seed-%03d", number);
    if (!WriteFile(outDir + name, bytes)) return 2;
    ++written;
  }
  printf("wrote %d seed inputs into %s\n", written, outDir.c_str());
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
        "       arq_replay --encode SCRIPTS OUTDIR\n"
        "       arq_replay --encode-one 'SCRIPT' OUTFILE\n");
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
  fprintf(stderr, "replayed %zu inputs without a finding\n", files.size());
  return 0;
}
