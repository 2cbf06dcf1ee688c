// The checking library: one case runs as nastro-run runs one tape, the verdict
// follows the case's expectation, and spreading over threads changes nothing but
// the time.
#include "check/check.h"

#include <gtest/gtest.h>

#include "files/program.h"
#include "tests/files/temp_dir.h"

namespace nastro {
namespace {

using test::TTempDir;

}  // namespace

void PrintTo(const TCaseResult& r, std::ostream* os) {
  *os << "{\"" << r.Tape << "\", \"" << r.State << "\", " << r.Steps << ", "
      << OutcomeName(r.Outcome) << ", " << r.Passed << "}";
}

namespace {

TCase Parse(std::string_view line) {
  return ParseCasesText(line, "c.casi").front();
}

// Binary increment, the head starting on the leftmost digit.
const std::vector<TRule> kIncrement = {
    {"destra", "0", "destra", "0", ">"}, {"destra", "1", "destra", "1", ">"},
    {"destra", "", "riporto", "", "<"},  {"riporto", "1", "riporto", "0", "<"},
    {"riporto", "0", "fine", "1", "-"},  {"riporto", "", "fine", "1", "-"},
};
// Walks right for ever.
const std::vector<TRule> kWalk = {{"a", "", "a", "", ">"}, {"a", "1", "a", "1", ">"}};

TEST(RunCase, RunsAsASingleRunDoes) {
  TMachine machine;
  TCheckOptions options;
  // The carry runs past cell 0 onto the last cell of the circular tape; the tape is
  // compared from its first to its last non-blank cell, wherever the head is.
  TCaseResult r = RunCase(machine, kIncrement, Parse("1 1 => 1 0 0 | fine"), options);
  EXPECT_EQ(r, (TCaseResult{"1 0 0 ", "fine", 6, TCaseOutcome::Halted, true}));
  // The input starts at cell 0, under the head: here a blank, so the carry lands
  // left of it at once.
  r = RunCase(machine, kIncrement, Parse("_ 1 0 1 1 _ => 1 1 0 0"), options);
  EXPECT_EQ(r, (TCaseResult{"1 _ 1 0 1 1 ", "fine", 2, TCaseOutcome::Halted, false}));
  // Symbols written on both sides of cell 0 (the three-state busy beaver).
  const std::vector<TRule> beaver = {{"A", "", "B", "1", ">"}, {"A", "1", "H", "1", ">"},
                                     {"B", "", "C", "", ">"},  {"B", "1", "B", "1", ">"},
                                     {"C", "", "C", "1", "<"}, {"C", "1", "A", "1", "<"}};
  r = RunCase(machine, beaver, Parse("_ => 1 1 1 1 1 1 | H"), options);
  EXPECT_EQ(r, (TCaseResult{"1 1 1 1 1 1 ", "H", 14, TCaseOutcome::Halted, true}));
  // No rule at all: nothing applied, no state.
  r = RunCase(machine, {}, Parse("1 => 1 | q"), options);
  EXPECT_EQ(r, (TCaseResult{"1 ", "", 0, TCaseOutcome::Halted, false}));
}

TEST(RunCase, StepLimit) {
  TMachine machine;
  TCheckOptions options;
  options.MaxSteps = 1000;
  EXPECT_EQ(RunCase(machine, kWalk, Parse("1 => ciclo"), options),
            (TCaseResult{"1 ", "a", 1000, TCaseOutcome::StepLimit, true}));
  EXPECT_EQ(RunCase(machine, kWalk, Parse("1 => *"), options).Passed, false);
  // Reaching the limit exactly where no rule applies any more is a halt.
  options.MaxSteps = 5;
  EXPECT_EQ(RunCase(machine, kIncrement, Parse("1 1 => ciclo"), options).Outcome,
            TCaseOutcome::StepLimit);
  options.MaxSteps = 6;
  EXPECT_EQ(RunCase(machine, kIncrement, Parse("1 1 => ciclo"), options),
            (TCaseResult{"1 0 0 ", "fine", 6, TCaseOutcome::Halted, false}));
}

TEST(CasePasses, FollowsTheExpectation) {
  const struct {
    std::string_view Line;
    TCaseResult Got;
    bool Passes;
  } table[] = {
      {"1 => 1 0", {"1 0 ", "q", 3, TCaseOutcome::Halted}, true},
      {"1 => 1 0", {"1 0 0 ", "q", 3, TCaseOutcome::Halted}, false},
      {"1 => 1 0", {"1 0 ", "q", 3, TCaseOutcome::StepLimit}, false},
      {"1 => 1 0", {"1 0 ", "q", 3, TCaseOutcome::Loop}, false},
      {"1 => 1 0 | q", {"1 0 ", "q", 3, TCaseOutcome::Halted}, true},
      {"1 => 1 0 | q", {"1 0 ", "Q", 3, TCaseOutcome::Halted}, false},
      {"1 => _", {"", "q", 3, TCaseOutcome::Halted}, true},
      {"1 => *", {"x ", "q", 3, TCaseOutcome::Halted}, true},
      {"1 => * | q", {"x ", "r", 3, TCaseOutcome::Halted}, false},
      {"1 => *", {"x ", "q", 3, TCaseOutcome::StepLimit}, false},
      {"1 => ciclo", {"x ", "q", 3, TCaseOutcome::StepLimit}, true},
      {"1 => ciclo", {"x ", "q", 3, TCaseOutcome::Loop}, true},
      {"1 => ciclo", {"x ", "q", 3, TCaseOutcome::Halted}, false},
  };
  for (const auto& row : table)
    EXPECT_EQ(CasePasses(Parse(row.Line), row.Got), row.Passes)
        << row.Line << " / " << OutcomeName(row.Got.Outcome);
}

TEST(CheckPrograms, SameResultsInTheGivenOrderOnAnyNumberOfThreads) {
  TTempDir dir;
  SaveProgram(kIncrement, dir.File("inc.mdt"));
  SaveProgram(kWalk, dir.File("walk.mdt"));
  dir.Write("broken.mdt", "(a,1,b,1,>");
  const std::vector<std::string> programs = {dir.File("walk.mdt"), dir.File("inc.mdt"),
                                             dir.File("broken.mdt"), dir.File("missing.mdt"),
                                             dir.File("inc.mdt")};
  const std::vector<TCase> cases =
      ParseCasesText("1 0 1 1 => 1 1 0 0\n_ => 1 | fine\n1 => ciclo\n1 1 => *\n", "c.casi");
  TCheckOptions options;
  options.MaxSteps = 10'000;
  options.Threads = 1;
  const std::vector<TProgramResult> serial = CheckPrograms(programs, cases, options);
  ASSERT_EQ(serial.size(), programs.size());
  // Each program alone on a fresh machine gives what the shared machines gave.
  for (size_t p : {0, 1, 4}) {
    EXPECT_EQ(serial[p].Program, programs[p]);
    EXPECT_FALSE(serial[p].LoadError);
    const std::vector<TRule> rules = *ReadProgramFile(programs[p]);
    for (size_t c = 0; c < cases.size(); ++c) {
      TMachine fresh;
      EXPECT_EQ(serial[p].Cases[c], RunCase(fresh, rules, cases[c], options)) << p << c;
    }
  }
  EXPECT_EQ(serial[0].Passed(), 1);
  EXPECT_EQ(serial[1].Passed(), 3);
  EXPECT_EQ(serial[2].LoadError,
            "Errore nel caricamento del programma.\nControlla che sia scritto rispettando le "
            "regole.");
  EXPECT_EQ(serial[3].LoadError,
            "Impossibile leggere il file \"" + programs[3] + "\": file o cartella inesistente.");
  for (size_t p : {2, 3}) {
    EXPECT_TRUE(serial[p].Cases.empty());
    EXPECT_EQ(serial[p].Passed(), 0);
  }
  for (unsigned threads : {2u, 3u, 16u, 0u}) {
    options.Threads = threads;
    const std::vector<TProgramResult> spread = CheckPrograms(programs, cases, options);
    ASSERT_EQ(spread.size(), serial.size());
    for (size_t p = 0; p < serial.size(); ++p) {
      EXPECT_EQ(spread[p].Program, serial[p].Program);
      EXPECT_EQ(spread[p].LoadError, serial[p].LoadError);
      EXPECT_EQ(spread[p].Cases, serial[p].Cases) << threads << " threads, program " << p;
    }
  }
}

TEST(CheckRules, EveryCaseInOrderAndAStopRequestRunsNothingMore) {
  const std::vector<TCase> cases = ParseCasesText("1 => 1 0\n1 1 => 1 0 0\n0 => 1\n", "c.casi");
  const std::vector<TCaseResult> results = CheckRules(kIncrement, cases, {.Threads = 2});
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].Tape, "1 0 ");
  EXPECT_EQ(results[1].Tape, "1 0 0 ");
  EXPECT_EQ(results[2].Tape, "1 ");
  const std::atomic<bool> stop{true};
  for (const TCaseResult& r : CheckRules(kIncrement, cases, {.Stop = &stop}))
    EXPECT_EQ(r, TCaseResult{});
}

}  // namespace
}  // namespace nastro
