// Loading large files: a tape file of 1,000,000 symbols and program files of 10,000
// rules, read, parsed and applied to a machine as the window's load commands do.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/machine.h"
#include "files/program.h"
#include "files/tape.h"

namespace {

using namespace nastro;

// A folder holding the generated files for the whole run.
struct TFiles {
  std::string Folder;
  TFiles() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nastro-bench-XXXXXX").string();
    Folder = ::mkdtemp(pattern.data());
  }
  ~TFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
  }
  std::string Write(const std::string& name, const std::string& text) const {
    const std::string path = Folder + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
};
const TFiles& Files() {
  static const TFiles files;
  return files;
}

// Words and signs of several lengths, 20 symbols to a line.
std::string TapeFile(int symbols) {
  static const char* const kSymbols[] = {"0", "1", "_", "a", "b", "x", "10", "-", ">", "abc", "Z9"};
  std::string text;
  for (int i = 0; i < symbols; ++i) {
    text += kSymbols[(i * 7 + i / 13) % std::size(kSymbols)];
    text += i % 20 == 19 ? '\n' : ' ';
  }
  return text;
}

// `states` states with a rule for each of `perState` symbols.
std::string ProgramFile(int states, int perState) {
  static const char* const kSymbols[] = {"_", "0", "1", "x", "y", "10", "#", ">", "a", "b"};
  std::string text;
  for (int s = 0; s < states; ++s)
    for (int k = 0; k < perState; ++k)
      text += "(q" + std::to_string(s) + "," + kSymbols[k] + ",q" +
              std::to_string((s * 31 + k) % states) + "," + kSymbols[(k + 1) % perState] + "," +
              "<>-"[k % 3] + ")\n";
  return text;
}

void BM_LoadTape(benchmark::State& state) {
  const int symbols = static_cast<int>(state.range(0));
  const std::string path = Files().Write("tape.dat", TapeFile(symbols));
  TMachine machine;
  for (auto _ : state) benchmark::DoNotOptimize(LoadInput(machine, path));
  state.counters["symbols"] = symbols;
  state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(path));
}
BENCHMARK(BM_LoadTape)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_LoadProgram(benchmark::State& state) {
  const int states = static_cast<int>(state.range(0)), perState = static_cast<int>(state.range(1));
  const std::string path = Files().Write("program.mdt", ProgramFile(states, perState));
  TMachine machine;
  for (auto _ : state) benchmark::DoNotOptimize(LoadProgram(machine, path));
  state.counters["rules"] = states * perState;
  state.counters["states"] = states;
}
// 10,000 rules: 2,000 states over 5 symbols, and the extreme of one rule per state.
BENCHMARK(BM_LoadProgram)->Args({2'000, 5})->Args({10'000, 1})->Unit(benchmark::kMillisecond);

void BM_SaveInput(benchmark::State& state) {
  TMachine machine;
  const std::string in = Files().Write("full.dat", TapeFile(TapeLength));
  LoadInput(machine, in);
  const std::string out = Files().Folder + "/saved.dat";
  for (auto _ : state) SaveInput(machine, out);
  state.counters["cells"] = TapeLength;
}
BENCHMARK(BM_SaveInput)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
