// Comparing programs with a reference program on every input over an alphabet up to
// a length: the first input where a program's result differs from the reference's is
// a counterexample for the student, with no expected tape written by hand.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "check/check.h"

namespace nastro {

// At most this many inputs are tried: over two symbols, every input up to length 18.
inline constexpr uint64_t kMostCompareInputs = 500'000;

struct TCompareOptions {
  std::vector<std::string> Alphabet;  // in the order inputs are tried; "" stands for "_"
  int MaxLength = 8;
  bool States = false;  // the state a run halts in must agree too
  TCheckOptions Run;
};

// How many inputs of length 1 to maxLength there are over `symbols` symbols, or
// nothing beyond kMostCompareInputs.
std::optional<uint64_t> CompareInputCount(size_t symbols, int maxLength);

// Input number `index` (from 0): shorter inputs first, then in the order of the
// alphabet, the first symbol varying slowest.
std::vector<std::string> CompareInput(const std::vector<std::string>& alphabet, uint64_t index);

// The symbols a program reads, blank left out, sorted: the default alphabet.
std::vector<std::string> ReadSymbols(const std::vector<TRule>& rules);

struct TCompareResult {
  std::string Program;
  std::optional<std::string> LoadError;  // lines end in LF
  // The first input where the program differs; nothing when it agrees on all.
  std::optional<uint64_t> Difference;
  TCaseResult Expected, Got;  // on that input
};

// Whether two results differ: one halts and the other does not, or both halt with
// different tapes (or, with `states`, in different states).
bool ResultsDiffer(const TCaseResult& expected, const TCaseResult& got, bool states);

// Runs the reference and every program on every input, on all cores; results in the
// order given. Throws TOutOfMemoryError naming the program when memory runs out.
std::vector<TCompareResult> ComparePrograms(const std::vector<TRule>& reference,
                                            const std::vector<std::string>& programs,
                                            const TCompareOptions& options);

}  // namespace nastro
