// SPDX-License-Identifier: MIT
// What the benchmark programs share: the folder their files go to, and the
// two modes in which they time single operations for ratios taken pair by
// pair (bench/paired_ratios.py drives them):
//   PROGRAM --paired=A,B --pairs=N [--warmup=W]
//     times A and B alternately in this process, one operation each, the
//     order swapped every pair, N pairs after W untimed ones (default 1),
//     and prints a CSV line "A,B" and then one line of nanoseconds per pair;
//   PROGRAM --turns=A
//     builds A, prints "ready", then for each line read from standard input
//     runs A once and prints its nanoseconds: a driver can make two
//     processes take turns, so that neither side's leftovers slow the other.
// An operation is named by the program ("keeper/10000", "binding/1000").
#pragma once

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace formkeeper::bench {

// A fresh folder under $FORMKEEPER_BENCH_DIR (default: the current folder)
// for one run's files, so that the figures are those of that folder's file
// system; removed at exit.
class BenchFolder {
 public:
  explicit BenchFolder(const std::string& program) {
    const char* base = std::getenv("FORMKEEPER_BENCH_DIR");
    std::string pattern = std::string(base != nullptr ? base : ".") + "/" + program + ".XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    path_ = std::filesystem::absolute(pattern).string();
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

using Operation = std::function<void()>;
// The operation of a name, or nullptr (after a message on standard error)
// for a name the program does not know.
using OperationMaker = std::function<Operation(const std::string& name)>;

inline long long TimeOnce(const Operation& op) {
  const auto start = std::chrono::steady_clock::now();
  op();
  const auto took = std::chrono::steady_clock::now() - start;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(took).count();
}

// Prints the header "names" and the pairs, after the last timing, so that
// printing never falls between two timings.
inline void PrintPairs(const std::string& names,
                       const std::vector<std::pair<long long, long long>>& ns) {
  std::printf("%s\n", names.c_str());
  for (const auto& [a, b] : ns) std::printf("%lld,%lld\n", a, b);
}

// The --paired mode.
inline int RunPaired(const std::string& names, int pairs, int warmup, const OperationMaker& make) {
  const size_t comma = names.find(',');
  if (comma == std::string::npos) {
    std::fprintf(stderr, "--paired takes two operations, A,B\n");
    return 2;
  }
  const Operation ops[2] = {make(names.substr(0, comma)), make(names.substr(comma + 1))};
  if (!ops[0] || !ops[1]) return 2;
  std::vector<std::pair<long long, long long>> ns;
  ns.reserve(static_cast<size_t>(pairs));
  for (int pair = -warmup; pair < pairs; ++pair) {
    // Every other pair runs B first, so neither side always follows the other.
    long long a = 0;
    long long b = 0;
    if (pair % 2 == 0) {
      a = TimeOnce(ops[0]);
      b = TimeOnce(ops[1]);
    } else {
      b = TimeOnce(ops[1]);
      a = TimeOnce(ops[0]);
    }
    if (pair >= 0) ns.emplace_back(a, b);
  }
  PrintPairs(names, ns);
  return 0;
}

// The --turns mode.
inline int RunTurns(const std::string& name, const OperationMaker& make) {
  const Operation op = make(name);
  if (!op) return 2;
  std::printf("ready\n");
  std::fflush(stdout);
  for (int c = std::getchar(); c != EOF; c = std::getchar()) {
    if (c != '\n') continue;
    std::printf("%lld\n", TimeOnce(op));
    std::fflush(stdout);
  }
  return 0;
}

// The value of --flag=value among the arguments, or fallback.
inline std::string Flag(int argc, char** argv, std::string_view flag, std::string fallback) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.size() > flag.size() + 2 && arg.substr(0, 2) == "--" &&
        arg.substr(2, flag.size()) == flag && arg[flag.size() + 2] == '=') {
      return std::string(arg.substr(flag.size() + 3));
    }
  }
  return fallback;
}

// Runs the --paired or --turns mode when the arguments ask for one: its exit
// status, or nothing when they ask for neither.
inline std::optional<int> RunPairModes(int argc, char** argv, const OperationMaker& make) {
  if (const std::string paired = Flag(argc, argv, "paired", ""); !paired.empty()) {
    return RunPaired(paired, std::stoi(Flag(argc, argv, "pairs", "100")),
                     std::stoi(Flag(argc, argv, "warmup", "1")), make);
  }
  if (const std::string turns = Flag(argc, argv, "turns", ""); !turns.empty()) {
    return RunTurns(turns, make);
  }
  return std::nullopt;
}

}  // namespace formkeeper::bench
