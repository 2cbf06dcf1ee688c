// The checking library: one case runs as nastro-run runs one tape, the verdict
// follows the case's expectation, and spreading over threads changes nothing but
// the time.
#include "check/check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "check/background.h"
#include "core/run.h"
#include "files/program.h"
#include "files/tape.h"
#include "tests/files/temp_dir.h"

namespace nastro {
namespace {

using test::TTempDir;

}  // namespace

void PrintTo(const TCaseResult& r, std::ostream* os) {
  *os << "{\"" << r.Tape << "\", \"" << r.State << "\", " << r.Steps << ", "
      << OutcomeName(r.Outcome) << ", " << r.Passed << ", {";
  for (bool used : r.UsedRules) *os << used;
  *os << "}}";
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
  EXPECT_EQ(
      r, (TCaseResult{
             "1 0 0 ", "fine", 6, TCaseOutcome::Halted, true, {0, 1, 1, 1, 0, 1}, {"fine", "1"}}));
  // The input starts at cell 0, under the head: here a blank, so the carry lands
  // left of it at once.
  r = RunCase(machine, kIncrement, Parse("_ 1 0 1 1 _ => 1 1 0 0"), options);
  EXPECT_EQ(r, (TCaseResult{"1 _ 1 0 1 1 ",
                            "fine",
                            2,
                            TCaseOutcome::Halted,
                            false,
                            {0, 0, 1, 0, 0, 1},
                            {"fine", "1"}}));
  // Symbols written on both sides of cell 0 (the three-state busy beaver).
  const std::vector<TRule> beaver = {{"A", "", "B", "1", ">"}, {"A", "1", "H", "1", ">"},
                                     {"B", "", "C", "", ">"},  {"B", "1", "B", "1", ">"},
                                     {"C", "", "C", "1", "<"}, {"C", "1", "A", "1", "<"}};
  r = RunCase(machine, beaver, Parse("_ => 1 1 1 1 1 1 | H"), options);
  EXPECT_EQ(
      r, (TCaseResult{
             "1 1 1 1 1 1 ", "H", 14, TCaseOutcome::Halted, true, {1, 1, 1, 1, 1, 1}, {"H", "1"}}));
  // No rule at all: nothing applied, no state.
  r = RunCase(machine, {}, Parse("1 => 1 | q"), options);
  EXPECT_EQ(r, (TCaseResult{"1 ", "", 0, TCaseOutcome::Halted, false, {}, {"", "1"}}));
}

// A case ends where nastro-run ends on a tape file holding its input: the same
// outcome, steps, state and tape, loop or limit included.
TEST(RunCase, EndsWhereRunMachineEnds) {
  // Stays on a 0 for ever: a loop of one step. Swaps 0 and 1 walking right: a loop
  // once the head has gone round the circular tape twice.
  const std::vector<TRule> stay = {{"s", "0", "s", "0", "-"}, {"s", "1", "s", "0", ">"}};
  const std::vector<TRule> swap = {
      {"w", "0", "w", "1", ">"}, {"w", "1", "w", "0", ">"}, {"w", "", "w", "", ">"}};
  const struct {
    const std::vector<TRule>* Rules;
    std::string_view Line;
    int64_t MaxSteps;
    bool LoopCheck;
    TCaseOutcome Outcome;
  } table[] = {
      {&kIncrement, "1 0 1 1 => 1 1 0 0", 0, true, TCaseOutcome::Halted},
      {&stay, "1 1 0 1 => ciclo", 0, true, TCaseOutcome::Loop},
      {&stay, "1 1 0 1 => ciclo", 1000, false, TCaseOutcome::StepLimit},
      {&swap, "0 1 1 => ciclo", 0, true, TCaseOutcome::Loop},
      {&swap, "0 1 1 => ciclo", 150'000, true, TCaseOutcome::StepLimit},
      {&kWalk, "1 => ciclo", 1000, true, TCaseOutcome::StepLimit},
      {&kWalk, "1 => ciclo", 0, true, TCaseOutcome::Loop},
  };
  TMachine machine;
  for (const auto& row : table) {
    const TCase c = Parse(row.Line);
    TCheckOptions options;
    options.MaxSteps = row.MaxSteps;
    options.LoopCheck = row.LoopCheck;
    const TCaseResult got = RunCase(machine, *row.Rules, c, options);
    EXPECT_EQ(got.Outcome, row.Outcome) << row.Line;
    EXPECT_TRUE(got.Passed) << row.Line;
    // The same run as nastro-run makes it: the tape loaded as a file, then RunMachine.
    TMachine single;
    ApplyProgram(single, *row.Rules);
    std::string text;
    for (const std::string& symbol : c.Input) text += (symbol.empty() ? "_" : symbol) + " ";
    ApplyTape(single, TapeContent(*ParseTapeText(text)));
    single.ResetTape();
    single.SetCurrentState(row.Rules->front().CurState);
    const TRunResult run = RunMachine(single, {row.MaxSteps, row.LoopCheck});
    EXPECT_EQ(got.Steps, run.Steps) << row.Line;
    EXPECT_EQ(got.State, single.CurrentState()) << row.Line;
    EXPECT_EQ(got.Tape, TapeCells(WorkCells(single))) << row.Line;
    EXPECT_EQ(got.UsedRules, single.UsedRules()) << row.Line;
    // And why it ended, as its "motivo:" line says.
    EXPECT_EQ(got.Halt, run.Halt) << row.Line;
    EXPECT_EQ(std::pair(got.Mu, got.Lambda), std::pair(run.Mu, run.Lambda)) << row.Line;
  }
}

TEST(RunCase, StepLimit) {
  TMachine machine;
  TCheckOptions options;
  options.MaxSteps = 1000;
  EXPECT_EQ(RunCase(machine, kWalk, Parse("1 => ciclo"), options),
            (TCaseResult{"1 ", "a", 1000, TCaseOutcome::StepLimit, true, {1, 1}}));
  EXPECT_EQ(RunCase(machine, kWalk, Parse("1 => *"), options).Passed, false);
  // Reaching the limit exactly where no rule applies any more is a halt.
  options.MaxSteps = 5;
  EXPECT_EQ(RunCase(machine, kIncrement, Parse("1 1 => ciclo"), options).Outcome,
            TCaseOutcome::StepLimit);
  options.MaxSteps = 6;
  EXPECT_EQ(
      RunCase(machine, kIncrement, Parse("1 1 => ciclo"), options),
      (TCaseResult{
          "1 0 0 ", "fine", 6, TCaseOutcome::Halted, false, {0, 1, 1, 1, 0, 1}, {"fine", "1"}}));
}

// The rules no case applied: the union over the cases, in rule order.
TEST(UnusedRules, WhatNoCaseApplied) {
  const std::vector<TCase> cases = ParseCasesText("1 1 => 1 0 0\n0 => 1\n", "c.casi");
  const std::vector<TCaseResult> both = CheckRules(kIncrement, cases);
  EXPECT_EQ(UnusedRules(both, kIncrement.size()), (std::vector<size_t>{}));
  EXPECT_EQ(UnusedRules({both[0]}, kIncrement.size()), (std::vector<size_t>{0, 4}));
  EXPECT_EQ(UnusedRules({both[1]}, kIncrement.size()), (std::vector<size_t>{1, 3, 5}));
  // No case, or results of a stopped check that never ran: every rule unused.
  EXPECT_EQ(UnusedRules({}, 3), (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(UnusedRules({TCaseResult{}}, 2), (std::vector<size_t>{0, 1}));
  EXPECT_EQ(RuleText(kIncrement[2]), "(destra,_,riporto,_,<)");
  EXPECT_EQ(RuleText({"q1", "0", "q2", "1", ">"}), "(q1,0,q2,1,>)");
}

// What the report and the window show as the result: the outcome first when the
// machine did not halt.
TEST(CaseGotText, NamesARunThatDidNotHalt) {
  EXPECT_EQ(CaseGotText({"1 0 ", "fine", 3, TCaseOutcome::Halted}), "1 0 | fine");
  EXPECT_EQ(CaseGotText({"", "fine", 3, TCaseOutcome::Halted}), "_ | fine");
  EXPECT_EQ(CaseGotText({"1 0 ", "q", 3, TCaseOutcome::Loop}), "ciclo (1 0 | q)");
  EXPECT_EQ(CaseGotText({"1 _ 1 ", "q", 3, TCaseOutcome::StepLimit}), "limite (1 _ 1 | q)");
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
            "regole.\nriga 1, colonna 11: atteso \")\" alla fine della regola, trovato la fine del "
            "file.");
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

// A stop request ends a case that would run for ever: a binary counter never repeats
// a configuration, and there is no step limit. The case ends as at the limit.
TEST(RunCase, AStopRequestEndsACaseRunningWithoutLimit) {
  const std::vector<TRule> counter = {{"i", "1", "i", "0", ">"}, {"i", "0", "r", "1", "<"},
                                      {"i", "", "r", "1", "<"},  {"r", "0", "r", "0", "<"},
                                      {"r", "1", "r", "1", "<"}, {"r", "", "i", "", ">"}};
  std::atomic<bool> stop{false};
  TCaseResult result;
  std::thread check([&] {
    TMachine machine;
    result = RunCase(machine, counter, Parse("_ => ciclo"), {.MaxSteps = 0, .Stop = &stop});
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  stop = true;
  check.join();
  EXPECT_EQ(result.Outcome, TCaseOutcome::StepLimit);
  EXPECT_GT(result.Steps, 0);
}

// The window's check off its thread: the same results as CheckRules once Done(); a
// check that never ends is given up by Stop() or by the destructor, never Done().
TEST(BackgroundCheck, SameResultsOrStopped) {
  const std::vector<TCase> cases = ParseCasesText("1 => 1 0\n1 1 => 1 0 0\n0 => ciclo\n", "c");
  {
    TBackgroundCheck check(kIncrement, cases);
    while (!check.Done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(check.Results(), CheckRules(kIncrement, cases));
    check.Stop();  // after the end: changes nothing
    EXPECT_TRUE(check.Done());
  }
  const std::vector<TRule> counter = {{"i", "1", "i", "0", ">"}, {"i", "0", "r", "1", "<"},
                                      {"i", "", "r", "1", "<"},  {"r", "0", "r", "0", "<"},
                                      {"r", "1", "r", "1", "<"}, {"r", "", "i", "", ">"}};
  const std::vector<TCase> endless = ParseCasesText("_ => ciclo\n1 => ciclo\n", "c");
  TBackgroundCheck stopped(counter, endless, {.MaxSteps = 0});
  stopped.Stop();
  EXPECT_TRUE(stopped.Stopped());
  EXPECT_FALSE(stopped.Done());
  EXPECT_TRUE(stopped.Results().empty());
  TBackgroundCheck dropped(counter, endless, {.MaxSteps = 0});  // the destructor stops it
}

}  // namespace
}  // namespace nastro

namespace nastro {
namespace {

// One runner reused over many programs and cases (what each worker does) gives
// exactly what a single run on a fresh machine gives: random small programs, random
// inputs, halts, loops and limits mixed, checked against RunMachine with the loop
// check from the start.
TEST(TCaseRunner, ReusedGivesWhatAFreshSingleRunGives) {
  std::mt19937 random(20261216);
  const std::vector<std::string> symbols = {"", "0", "1"}, states = {"a", "b", "c"},
                                 moves = {">", "<", "-"};
  auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  TMachine shared;
  TCaseRunner runner(shared);
  for (int program = 0; program < 60; ++program) {
    std::vector<TRule> rules;
    for (const std::string& state : states)
      for (const std::string& symbol : symbols)
        if (random() % 4 != 0)
          rules.push_back({state, symbol, pick(states), pick(symbols), pick(moves)});
    if (rules.empty()) continue;
    for (int k = 0; k < 20; ++k) {
      TCase c;
      c.Expect = TCaseExpect::AnyTape;
      for (size_t n = random() % 8; n > 0; --n) c.Input.push_back(pick(symbols));
      TCheckOptions options;
      options.MaxSteps = k % 3 == 0 ? 5000 : 50000;
      const TCaseResult got = runner.Run(rules, c, options);

      TMachine single;
      ApplyProgram(single, rules);
      ApplyTape(single, TapeContent(c.Input));
      single.ResetTape();
      single.SetCurrentState(rules.front().CurState);
      const TRunResult run = RunMachine(single, {options.MaxSteps, true});
      ASSERT_EQ(got.Steps, run.Steps) << program << "/" << k;
      EXPECT_EQ(got.Outcome, run.End == TRunEnd::Halt   ? TCaseOutcome::Halted
                             : run.End == TRunEnd::Loop ? TCaseOutcome::Loop
                                                        : TCaseOutcome::StepLimit);
      EXPECT_EQ(got.Tape, TapeCells(WorkCells(single)));
      EXPECT_EQ(got.State, single.CurrentState());
      EXPECT_EQ(got.Halt, run.Halt);
      EXPECT_EQ(std::pair(got.Mu, got.Lambda), std::pair(run.Mu, run.Lambda));
      EXPECT_EQ(got.UsedRules, single.UsedRules());
    }
  }
}

// ShortTape: short tapes as they are, runs of equal cells counted, long ones cut
// around the count, always within the bound.
TEST(ShortTape, StaysWithinItsBound) {
  EXPECT_EQ(ShortTape("", 36), "_");
  EXPECT_EQ(ShortTape("1 0 1 ", 36), "1 0 1");
  EXPECT_EQ(ShortTape("1 1 1 1 1 ", 36), "1 1 1 1 1");
  std::string ones;
  for (int i = 0; i < 12000; ++i) ones += "1 ";
  EXPECT_EQ(ShortTape(ones + "0 ", 36), "1\u00D712000 0");
  std::string mixed;
  for (int i = 0; i < 5000; ++i) mixed += i % 2 ? "1 " : "0 ";
  const std::string cut = ShortTape(mixed, 36);
  EXPECT_TRUE(cut.starts_with("0 1 0 1")) << cut;
  EXPECT_TRUE(cut.ends_with("0 1 (5.000 celle)")) << cut;
  EXPECT_NE(cut.find(" \u2026 "), std::string::npos) << cut;
  std::mt19937 random(7);
  for (int k = 0; k < 200; ++k) {
    std::string tape;
    for (size_t n = random() % 400; n > 0; --n)
      tape += std::string(1 + random() % 30, "01ab_"[random() % 5]) + " ";
    const size_t most = 10 + random() % 60;
    const std::string shown = ShortTape(tape, most);
    const auto chars = std::count_if(shown.begin(), shown.end(), [](char ch) {
      return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    });
    // Within the bound, but for the count of cells when the bound is tiny.
    EXPECT_LE(static_cast<size_t>(chars), std::max<size_t>(most, 18)) << shown;
  }
}

}  // namespace
}  // namespace nastro
