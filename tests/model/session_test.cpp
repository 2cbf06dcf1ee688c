// The session behind the main window, without a display: every command's effect on what the
// views show, the rule for configurations that are not steps, and the run commands.
#include "model/session.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../files/temp_dir.h"
#include "files/errors.h"
#include "ui/logic/run_texts.h"

namespace nastro {
namespace {

using ui::TLabelTone;

// Two steps, then no rule for q2 with the 0 it wrote under the head.
const std::vector<TProgramRow> kTwoSteps = {{"q0", "", "q1", "1", ">"}, {"q1", "", "q2", "0", "-"}};
// Two states handing over to each other on the spot: the same two steps for ever.
const std::vector<TProgramRow> kPingPong = {{"p", "", "r", "", "-"}, {"r", "", "p", "", "-"}};

// Fills the grid as the user does: each cell typed, then left.
void Type(TSession& s, const std::vector<TProgramRow>& rows) {
  for (int32_t r = 0; r < static_cast<int32_t>(rows.size()); ++r)
    for (int c = 0; c < kProgramColumns; ++c) {
      s.TypeProgramText(r, c, rows[r][c]);
      s.EditProgramCell(r, c);
    }
}

void TypeStrip(TSession& s, const std::vector<std::string>& cells) {
  for (int32_t i = 0; i < static_cast<int32_t>(cells.size()); ++i) {
    s.TypeStripText(i, cells[i]);
    s.EditStripCell(i);
  }
}

// A session that ran kTwoSteps into its halt: orange, explained, two steps in the history, and
// "Vai al passo" showing a step.
void RunIntoHalt(TSession& s) {
  Type(s, kTwoSteps);
  s.SetInitialState("q0");
  for (int i = 0; i < 2; ++i) s.Step();
  s.GoToStep("1");
  s.GoToStep("5");
  s.Step();
  ASSERT_EQ(s.Tone(), TLabelTone::Halted);
  ASSERT_EQ(s.ReasonText(), "Nessuna regola per lo stato «q2» con il simbolo «0»");
  ASSERT_EQ(s.Machine().HighestStep(), 2);
  ASSERT_EQ(s.GoToText(), "2");
}

TEST(Session, StartsBlankWithTenRowsAndAStripOf31Cells) {
  TSession s;
  EXPECT_EQ(s.ProgramRows(), 10);
  EXPECT_EQ(s.StripCells(), 31);
  EXPECT_EQ(s.StepsText(), "Passi: 0");
  EXPECT_EQ(s.StateText(), "");
  EXPECT_EQ(s.MarkedRow(), -1);
  EXPECT_EQ(s.GoToText(), "");
  EXPECT_TRUE(s.Machine().LoopCheck());
}

TEST(Session, EveryConfigurationSetFromOutsideARunStartsANewRun) {
  test::TTempDir dir;
  const std::string program = dir.Write("p.mdt", "(q0,_,q1,1,>)\n(q1,1,q1,1,>)\n");
  const std::string tape = dir.Write("t.dat", "1 1 1");
  struct TCase {
    const char* Name;
    std::function<TChange(TSession&)> Command;
  };
  const std::vector<TCase> cases = {
      {"Scrivi nastro", [](TSession& s) { return s.WriteTape(); }},
      {"tape load", [&](TSession& s) { return *s.LoadTape(tape); }},
      {"program load", [&](TSession& s) { return *s.LoadProgram(program); }},
      {"case on the tape",
       [](TSession& s) {
         return s.PutOnTape(TapeContent({"1", "0", "1", "1"}), "q0");
       }},
      {"initial state", [](TSession& s) { return s.SetInitialState("q1"); }},
      {"Pulisci", [](TSession& s) { return s.Clear(); }},
  };
  for (const TCase& c : cases) {
    TSession s;
    RunIntoHalt(s);
    if (HasFatalFailure()) return;
    TypeStrip(s, {"1", "0", "1", "1"});
    const TChange change = c.Command(s);
    EXPECT_TRUE(change.Configuration && change.Run && change.GoTo) << c.Name;
    EXPECT_EQ(s.StepsText(), "Passi: 0") << c.Name;
    EXPECT_EQ(s.Machine().HighestStep(), 0) << c.Name;
    EXPECT_EQ(s.Tone(), TLabelTone::Normal) << c.Name;
    EXPECT_EQ(s.ReasonText(), "") << c.Name;
    EXPECT_EQ(s.GoToText(), "") << c.Name;
    EXPECT_FALSE(s.Run().Clock()) << c.Name;
    // The mark on the rule that applies next, and nothing to go back to.
    const int32_t rule = s.Machine().FindRule();
    EXPECT_EQ(s.NextRule(), rule) << c.Name;
    if (rule >= 0) {
      const TRule& r = s.Rules()[rule];
      EXPECT_EQ(s.ProgramText(s.MarkedRow(), 0), r.CurState) << c.Name;
      EXPECT_EQ(r.ReadSym, s.Machine().WorkCell(s.Machine().HeadPos())) << c.Name;
    } else {
      EXPECT_EQ(s.MarkedRow(), -1) << c.Name;
    }
    EXPECT_FALSE(s.Back().Any()) << c.Name;
    s.GoToStep("3");
    EXPECT_EQ(s.GoToText(), "0") << c.Name;
  }
}

TEST(Session, WriteTapeMarksTheRuleForTheNewSymbolUnderTheHead) {
  // The first exercise: the program typed, the strip "1 0 1 1", three steps, "Scrivi nastro".
  TSession s;
  Type(s, {{"q0", "1", "q0", "1", ">"}, {"q0", "0", "q0", "0", ">"}, {"q0", "", "f", "", "-"}});
  s.SetInitialState("q0");
  TypeStrip(s, {"1", "0", "1", "1"});
  s.Reset();
  for (int i = 0; i < 3; ++i) s.Step();
  ASSERT_EQ(s.MarkedRow(), 0);  // a 1 under the head
  TypeStrip(s, {"0"});
  s.WriteTape();
  EXPECT_EQ(s.MarkedRow(), 1);
  EXPECT_EQ(s.StepsText(), "Passi: 0");
  s.Step();
  EXPECT_EQ(s.StepsText(), "Passi: 1");
}

TEST(Session, AHaltingStepLooksTheSameHoweverItIsReached) {
  TSession s;
  Type(s, kTwoSteps);
  s.SetInitialState("q0");
  s.Step();
  s.Step();
  struct TShown {
    std::string State, Steps, Reason;
    TLabelTone Tone;
    int32_t Marked;
    bool operator==(const TShown&) const = default;
  };
  auto shown = [&] {
    return TShown{s.StateText(), s.StepsText(), s.ReasonText(), s.Tone(), s.MarkedRow()};
  };
  const TShown byStep = shown();
  EXPECT_EQ(byStep.Tone, TLabelTone::Normal);
  // Tried there: halted and explained; reached again, it is what a step showed.
  s.Step();
  EXPECT_EQ(s.Tone(), TLabelTone::Halted);
  s.Back();
  s.GoToStep("2");
  EXPECT_TRUE(shown() == byStep);
  s.GoToStep("0");
  s.Step();
  s.Step();
  EXPECT_TRUE(shown() == byStep);
  s.Back();
  s.GoToStep("99");
  EXPECT_TRUE(shown() == byStep);
}

TEST(Session, StartAfterAProvenLoopRefusesWithTheLoop) {
  TSession s;
  Type(s, kPingPong);
  s.SetInitialState("p");
  s.Start(0);
  s.Tick(std::chrono::milliseconds(50));
  ASSERT_EQ(s.Tone(), TLabelTone::Looping);
  const std::string words = s.ReasonText();
  ASSERT_FALSE(words.empty());
  int64_t steps = s.Machine().Steps();
  // Again, and again after a step past the proof: the loop is shown, nothing runs.
  for (int round = 0; round < 2; ++round) {
    s.Start(round == 0 ? 0 : 3);
    EXPECT_FALSE(s.Run().Clock()) << round;
    EXPECT_EQ(s.Tone(), TLabelTone::Looping) << round;
    EXPECT_EQ(s.ReasonText(), words) << round;
    EXPECT_EQ(s.Machine().Steps(), steps) << round;
    s.Step();  // a step after the proof is an ordinary step
    EXPECT_EQ(s.Tone(), TLabelTone::Normal);
    EXPECT_EQ(s.Machine().Steps(), steps + 1);
    steps = s.Machine().Steps();
  }
  // Before the proof the loop is not proven yet: a run proves it again at once.
  s.GoToStep("0");
  s.Start(0);
  EXPECT_TRUE(s.Run().Clock());
  s.Tick(std::chrono::milliseconds(50));
  EXPECT_EQ(s.Tone(), TLabelTone::Looping);
  EXPECT_FALSE(s.Run().Clock());
}

TEST(Session, ATickRunsOneStepOrSlicesUntilTheWindowLetsGo) {
  TSession s;
  Type(s, {{"w", "1", "w", "0", ">"}});
  TypeStrip(s, std::vector<std::string>(25, "1"));
  s.SetInitialState("w");
  s.WriteTape();
  s.Start(1);
  s.Tick(std::chrono::milliseconds(4));
  EXPECT_EQ(s.Machine().Steps(), 1);
  s.Start(0);
  int slices = 0;
  s.Tick(std::chrono::milliseconds(4), [&](const TChange& c) {
    EXPECT_TRUE(c.Steps);
    ++slices;
    return true;
  });
  EXPECT_EQ(s.Machine().Steps(), 25);
  // The run ran into the end; the next tick marks the halt.
  EXPECT_TRUE(s.Run().Clock());
  EXPECT_EQ(s.Tone(), TLabelTone::Normal);
  s.Tick(std::chrono::milliseconds(4));
  EXPECT_FALSE(s.Run().Clock());
  EXPECT_EQ(s.Tone(), TLabelTone::Halted);
  EXPECT_EQ(s.ReasonText(), "Nessuna regola per lo stato «w» con il simbolo «_»");

  // An endless run: "Ferma" inside the burst ends it at its next slice.
  Type(s, {{"w", "", "w", "", ">"}, {"w", "1", "w", "1", ">"}});
  s.Reset();
  s.Start(0);
  slices = 0;
  s.Tick(std::chrono::microseconds(1), [&](const TChange&) {
    if (++slices == 3) s.Stop();
    return true;
  });
  EXPECT_EQ(slices, 3);
  EXPECT_FALSE(s.Run().Clock());
}

TEST(Session, RowCommandsMoveTheMarkWithTheRows) {
  TSession s;
  Type(s, {{"a", "", "b", "", "-"}, {"", "", "", "", ""}, {"q", "", "q", "", "-"}});
  s.SetInitialState("q");
  ASSERT_EQ(s.MarkedRow(), 2);
  int32_t row = 0;
  s.InsertRow(row);
  EXPECT_EQ(s.MarkedRow(), 3);
  row = 3;
  s.MoveRowUp(row);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(s.MarkedRow(), 2);
  row = 0;
  s.DeleteRow(row);
  EXPECT_EQ(s.MarkedRow(), 1);
  EXPECT_EQ(s.ProgramRows(), 11);
  s.MoveRowDown(row);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(s.MarkedRow(), 0);
  EXPECT_EQ(s.ProgramText(1, 0), "a");
  // A text being typed counts from the next command that reads the program.
  s.TypeProgramText(0, 2, "z");
  s.TypeProgramText(0, 0, "x");
  EXPECT_EQ(s.MarkedRow(), 0);
  s.TypeProgramText(0, 0, "q");
  s.Step();
  EXPECT_EQ(s.StateText(), "z");
}

TEST(Session, TheMarkIsOnTheRowHoldingTheRule) {
  // Rows 1 and 3 lack a column that makes a rule; "  " counts as filled (trimmed only when
  // read into the rule).
  TSession s;
  Type(s, {{"q0", "1", "q1", "0", ">"},
           {"", "", "q1", "", ">"},
           {"q1", "", "q2", "", "  "},
           {"q1", "", "", "", "<"},
           {"q2", "", "H", "1", "-"}});
  EXPECT_EQ(s.Rules().size(), 3u);
  EXPECT_EQ(s.Rules()[1].Move, "");
  const std::pair<const char*, int32_t> cases[] = {{"q1", 2}, {"q2", 4}, {"q0", -1}, {"H", -1}};
  for (const auto& [state, row] : cases) {
    s.SetInitialState(state);
    EXPECT_EQ(s.MarkedRow(), row) << state;
  }
}

TEST(Session, TypedTextsAreCleanedWhenTheCellIsLeft) {
  TSession s;
  s.TypeProgramText(0, 0, "  q1 ");
  EXPECT_TRUE(s.EditProgramCell(0, 0).Program);
  EXPECT_EQ(s.ProgramText(0, 0), "q1");
  s.TypeProgramText(0, 1, "_");
  s.EditProgramCell(0, 1);
  EXPECT_EQ(s.ProgramText(0, 1), "");
  s.TypeStripText(4, "_");
  EXPECT_TRUE(s.EditStripCell(4).Input);
  EXPECT_EQ(s.StripText(4), "");
  s.TypeStripText(4, "x");
  EXPECT_TRUE(s.EditStripCell(4).Lists);
  EXPECT_EQ(s.Symbols(), (std::vector<std::string>{"", "x"}));
  EXPECT_EQ(s.States(), (std::vector<std::string>{"", "q1"}));
}

TEST(Session, StripCommandsStopAtTheTapesEnd) {
  TSession s;
  TypeStrip(s, {"a", "b", "c"});
  s.InsertStripCell(1);
  EXPECT_EQ(s.StripCells(), 32);
  EXPECT_EQ(s.StripText(1), "");
  EXPECT_EQ(s.StripText(2), "b");
  s.DeleteStripCell(0);
  EXPECT_EQ(s.StripText(0), "");
  EXPECT_EQ(s.StripText(2), "c");
  s.EnsureStripCells(TapeLength + 50);
  EXPECT_EQ(s.StripCells(), TapeLength);
  s.TypeStripText(TapeLength - 1, "z");
  EXPECT_FALSE(s.InsertStripCell(0).Any());
  EXPECT_EQ(s.StripText(TapeLength - 1), "z");
}

TEST(Session, ARefusedFileChangesNothing) {
  test::TTempDir dir;
  TSession s;
  RunIntoHalt(s);
  if (HasFatalFailure()) return;
  EXPECT_FALSE(s.LoadProgram(dir.Write("bad.mdt", "(q0,_,q1")).has_value());
  EXPECT_FALSE(s.LoadTape(dir.Write("bad.dat", "((")).has_value());
  EXPECT_EQ(s.Tone(), TLabelTone::Halted);
  EXPECT_EQ(s.Machine().Steps(), 2);
  EXPECT_EQ(s.ProgramText(1, 2), "q2");
}

TEST(Session, ClearEmptiesAllButTheInitialState) {
  TSession s;
  RunIntoHalt(s);
  if (HasFatalFailure()) return;
  TypeStrip(s, {"1", "0"});
  s.Clear();
  for (int32_t r = 0; r < s.ProgramRows(); ++r)
    for (int c = 0; c < kProgramColumns; ++c) EXPECT_EQ(s.ProgramText(r, c), "");
  for (int32_t i = 0; i < s.StripCells(); ++i) EXPECT_EQ(s.StripText(i), "");
  EXPECT_EQ(s.StateText(), "");
  EXPECT_EQ(s.InitialStateText(), "");
  EXPECT_EQ(s.InitialState(), "q0");
  // The symbols the grid showed stay offered, the states go.
  EXPECT_EQ(s.Symbols(), (std::vector<std::string>{"", "0", "1"}));
  EXPECT_EQ(s.States(), (std::vector<std::string>{""}));
  s.Reset();
  EXPECT_EQ(s.StateText(), "q0");
  EXPECT_EQ(s.InitialStateText(), "q0");
}

TEST(Session, TheCounterCountsStepsSinceTheStartOfTheRun) {
  TSession s;
  Type(s, {{"w", "1", "w", "0", ">"}});
  TypeStrip(s, std::vector<std::string>(25, "1"));
  s.SetInitialState("w");
  s.Reset();
  EXPECT_EQ(s.StepsText(), "Passi: 0");
  for (int i = 1; i <= 3; ++i) {
    s.Step();
    EXPECT_EQ(s.StepsText(), ui::StepsCaption(i));
  }
  s.Start(0);
  s.Tick(std::chrono::seconds(5), [](const TChange&) { return true; });
  EXPECT_EQ(s.StepsText(), "Passi: 25");
  s.Reset();
  EXPECT_EQ(s.StepsText(), "Passi: 0");
}

TEST(Session, EditsKeepTheHistoryAndAStepFromEarlierDropsWhatFollowed) {
  TSession s;
  Type(s, kTwoSteps);
  s.SetInitialState("q0");
  s.Step();
  s.Step();
  auto tape = [&] {
    return std::vector<std::string>{s.Machine().WorkCell(0), s.Machine().WorkCell(1)};
  };
  // The second rule now writes a 7; the strip changes too. Neither starts a new run.
  s.TypeProgramText(1, 3, "7");
  s.EditProgramCell(1, 3);
  TypeStrip(s, {"x"});
  s.Back();
  EXPECT_EQ(s.StepsText(), "Passi: 1");
  EXPECT_EQ(tape(), (std::vector<std::string>{"1", ""}));
  EXPECT_EQ(s.Machine().HighestStep(), 2);
  // Going on from step 1 takes the rules as they are now, and drops the step that was.
  s.Step();
  EXPECT_EQ(tape(), (std::vector<std::string>{"1", "7"}));
  EXPECT_EQ(s.Machine().HighestStep(), 2);
  s.GoToStep("0");
  s.GoToStep("2");
  EXPECT_EQ(tape(), (std::vector<std::string>{"1", "7"}));
  s.Reset();
  EXPECT_EQ(s.Machine().HighestStep(), 0);
  EXPECT_FALSE(s.Back().Any());
}

TEST(Session, ALoadedProgramFillsTheRowsFromTheTopAndEmptiesTheRest) {
  test::TTempDir dir;
  TSession s;
  s.EnsureProgramRows(27);
  s.TypeProgramText(24, 2, "old");
  s.TypeStripText(2, "1");
  const std::optional<TChange> c =
      s.LoadProgram(dir.Write("p.mdt", "(a,0,b,1,>)\n(b,_,c,_,<)\n(c,1,a,0,-)\n"));
  ASSERT_TRUE(c.has_value());
  EXPECT_TRUE(c->Program && c->Lists && c->Configuration);
  EXPECT_EQ(s.ProgramRows(), 27);
  const TProgramRow second = {"b", "", "c", "", "<"};
  for (int col = 0; col < kProgramColumns; ++col) EXPECT_EQ(s.ProgramText(1, col), second[col]);
  EXPECT_EQ(s.ProgramText(24, 2), "");
  EXPECT_EQ(s.Rules().size(), 3u);
  // It starts at the first rule's state; the strip the user typed stays.
  EXPECT_EQ(s.StateText(), "a");
  EXPECT_EQ(s.InitialState(), "a");
  EXPECT_EQ(s.InitialStateText(), "a");
  EXPECT_EQ(s.StripText(2), "1");
  EXPECT_EQ(s.States(), (std::vector<std::string>{"", "a", "b", "c"}));
  EXPECT_EQ(s.Symbols(), (std::vector<std::string>{"", "0", "1"}));
}

TEST(Session, ALoadedTapeReplacesTheStripAndGoesOntoTheTapeWithTheHeadAtZero) {
  test::TTempDir dir;
  TSession s;
  s.EnsureStripCells(40);
  s.TypeStripText(35, "old");
  const std::optional<TChange> c = s.LoadTape(dir.Write("t.dat", "1 _ 1"));
  ASSERT_TRUE(c.has_value());
  EXPECT_TRUE(c->Input && c->Lists && c->Configuration);
  EXPECT_EQ(s.StripCells(), 40);
  const std::vector<std::string> shown = {s.StripText(0), s.StripText(1), s.StripText(2),
                                          s.StripText(35)};
  EXPECT_EQ(shown, (std::vector<std::string>{"1", "", "1", ""}));
  EXPECT_EQ(s.Machine().WorkCell(2), "1");
  EXPECT_EQ(s.Machine().HeadPos(), 0);
  EXPECT_EQ(s.Symbols(), (std::vector<std::string>{"", "1"}));
  // Saved and read back: the file holds what the strip held.
  TypeStrip(s, {"0"});
  ASSERT_TRUE(s.SaveTape(dir.File("u.dat")).has_value());
  EXPECT_EQ(dir.Read("u.dat"), "0 _ 1 \n");
  EXPECT_EQ(s.StripText(0), "0");
}

TEST(Session, ACheckTakesTheCasesAndTheProgramAsTheGridHoldsIt) {
  test::TTempDir dir;
  TSession s;
  Type(s, kTwoSteps);
  s.TypeProgramText(2, 0, "q2");  // being typed: read too
  s.TypeProgramText(2, 2, "q3");
  s.TypeProgramText(2, 4, "-");
  const TSession::TCheck check = s.ReadCheck(dir.Write("c.casi", "_ => 1 0\n1 => 1\n"));
  EXPECT_EQ(check.Cases.size(), 2u);
  EXPECT_EQ(check.Rules.size(), 3u);
  EXPECT_THROW(s.ReadCheck(dir.Write("bad.casi", "1 1\n")), TNastroError);
}

}  // namespace
}  // namespace nastro

namespace nastro {
namespace {

// Stopping points: a fast run and a timed run stop before the marked row's rule with the
// explanation; "Passo" and "Avvia" go on past it; the mark moves with its row and a load
// clears it.
TEST(SessionStopPoints, EveryRunStopsBeforeTheMarkedRuleAndGoesOnPastIt) {
  TSession s;
  // Walks right writing 1 five times (a, b, c, d, e), then halts in f.
  Type(s, {{"a", "", "b", "1", ">"},
           {"b", "", "c", "1", ">"},
           {"c", "", "d", "1", ">"},
           {"d", "", "e", "1", ">"},
           {"e", "", "f", "1", ">"}});
  s.SetInitialState("a");
  s.ToggleStopPoint(2);
  EXPECT_TRUE(s.StopPoint(2));
  const auto runFast = [&] {
    s.Start(0);
    // A burst that ran into the end leaves the halt to the next tick.
    for (int i = 0; i < 5 && s.Run().Clock(); ++i)
      s.Tick(std::chrono::milliseconds(50), [](const TChange&) { return true; });
  };
  runFast();
  EXPECT_EQ(s.Machine().Steps(), 2);
  EXPECT_FALSE(s.Run().Clock());
  EXPECT_EQ(s.MarkedRow(), 2);
  EXPECT_EQ(s.ReasonText(), "Punto di arresto: la regola della riga 3 sta per essere applicata");
  // "Avvia" again goes on past it, to the halt.
  runFast();
  EXPECT_EQ(s.Machine().Steps(), 5);
  EXPECT_EQ(s.Tone(), TLabelTone::Halted);
  // Timed: one step per tick, and the tick before the marked rule stops the clock.
  s.Reset();
  s.Start(1);
  for (int i = 0; i < 5 && s.Run().Clock(); ++i) s.Tick(std::chrono::milliseconds(0));
  EXPECT_EQ(s.Machine().Steps(), 2);
  EXPECT_FALSE(s.Run().Clock());
  EXPECT_NE(s.ReasonText().find("Punto di arresto"), std::string::npos);
  // "Passo" applies the marked rule.
  s.Step();
  EXPECT_EQ(s.Machine().Steps(), 3);
  EXPECT_EQ(s.ReasonText(), "");
  // The mark goes with its row; a row above inserted moves it down.
  int32_t row = 0;
  s.InsertRow(row);
  EXPECT_TRUE(s.StopPoint(3));
  EXPECT_FALSE(s.StopPoint(2));
  row = 3;
  s.MoveRowUp(row);
  EXPECT_TRUE(s.StopPoint(2));
  s.DeleteRow(row);
  EXPECT_FALSE(s.StopPoint(2));
  // Unmarked, nothing stops.
  s.ToggleStopPoint(1);
  s.ToggleStopPoint(1);
  s.Reset();
  runFast();
  EXPECT_EQ(s.Tone(), TLabelTone::Halted);
}

}  // namespace
}  // namespace nastro

namespace nastro {
namespace {

// Eight states handing over on the spot: configuration 0 comes back at step 8. Stepped by hand
// or at a timed speed the loop is announced at step 8 itself (the engine's cheaper check sees it
// at step 15), with the same μ and λ; stepping on does not announce it again.
TEST(SessionLoops, AnnouncedAtTheStepTheyRepeatWhenSteppedOrTimed) {
  std::vector<TProgramRow> rows;
  for (int i = 0; i < 8; ++i)
    rows.push_back({"s" + std::to_string(i), "", "s" + std::to_string((i + 1) % 8), "", "-"});
  TSession s;
  s.EnsureProgramRows(12);
  Type(s, rows);
  s.SetInitialState("s0");
  const std::string words =
      "Ciclo infinito: dal passo 0 la macchina ripete per sempre gli stessi 8 passi";
  for (int i = 0; i < 7; ++i) s.Step();
  EXPECT_EQ(s.Tone(), TLabelTone::Normal);
  s.Step();
  EXPECT_EQ(s.Machine().Steps(), 8);
  EXPECT_EQ(s.Tone(), TLabelTone::Looping);
  EXPECT_EQ(s.ReasonText(), words);
  for (int i = 0; i < 10; ++i) {
    s.Step();
    EXPECT_EQ(s.Tone(), TLabelTone::Normal) << s.Machine().Steps();
  }
  // Back to step 8: the loop is shown there again; "Avvia" shows it rather than run unseen.
  s.GoToStep("8");
  EXPECT_EQ(s.Tone(), TLabelTone::Looping);
  s.Start(0);
  EXPECT_FALSE(s.Run().Clock());
  EXPECT_EQ(s.ReasonText(), words);

  // Timed: the clock stops at step 8.
  s.Reset();
  s.Start(1);
  for (int i = 0; i < 20 && s.Run().Clock(); ++i) s.Tick(std::chrono::milliseconds(0));
  EXPECT_EQ(s.Machine().Steps(), 8);
  EXPECT_EQ(s.Tone(), TLabelTone::Looping);
  EXPECT_EQ(s.ReasonText(), words);
  // At speed 0 the engine's check stops the run where it proves the loop, as before.
  s.Reset();
  s.Start(0);
  for (int i = 0; i < 5 && s.Run().Clock(); ++i)
    s.Tick(std::chrono::milliseconds(50), [](const TChange&) { return true; });
  EXPECT_EQ(s.Tone(), TLabelTone::Looping);
  EXPECT_EQ(s.ReasonText(), words);
}

}  // namespace
}  // namespace nastro
