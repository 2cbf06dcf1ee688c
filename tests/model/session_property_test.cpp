// Random sequences of user commands on the session; after each, everything the views show is
// checked against the machine's configuration, and the grid and the strip against a plain
// reference that applies the same edits.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/text.h"
#include "files/program.h"
#include "files/tape.h"
#include "model/session.h"
#include "ui/logic/cell_text.h"
#include "ui/logic/program_and_tape.h"
#include "ui/logic/run_texts.h"

namespace nastro {
namespace {

using ui::TLabelTone;

const char* const kStates[] = {"", "a", "b", "c", " a ", "q 1"};
const char* const kSymbols[] = {"", "0", "1", "_", " 1"};
const char* const kMoves[] = {"", ">", "<", "-"};

// The grid and the strip as plain vectors, edited as the user edits them.
struct TReference {
  std::vector<TProgramRow> Rows = std::vector<TProgramRow>(10);
  std::vector<std::string> Strip = std::vector<std::string>(31);
};

class TRandomUser {
 public:
  explicit TRandomUser(uint32_t seed) : FRandom(seed) {}

  // One command; answers whether it starts a new run.
  bool Act(TSession& s, TReference& ref) {
    switch (Pick(23)) {
      case 0:
      case 1:
      case 2: {  // a grid cell typed and left
        const auto row = static_cast<int32_t>(Pick(ref.Rows.size()));
        const int column = static_cast<int>(Pick(kProgramColumns));
        std::string text = column == 4                  ? kMoves[Pick(std::size(kMoves))]
                           : column == 0 || column == 2 ? kStates[Pick(std::size(kStates))]
                                                        : kSymbols[Pick(std::size(kSymbols))];
        s.TypeProgramText(row, column, text);
        s.EditProgramCell(row, column);
        if (column == 0 || column == 2) text = NormalizeCellText(text);
        if (column == 1 || column == 3) text = ui::CleanTypedSymbol(text);
        ref.Rows[row][column] = text;
        return false;
      }
      case 3: {  // a strip cell typed and left
        const auto cell = static_cast<int32_t>(Pick(ref.Strip.size()));
        const std::string text = kSymbols[Pick(std::size(kSymbols))];
        s.TypeStripText(cell, text);
        s.EditStripCell(cell);
        ref.Strip[cell] = ui::CleanTypedSymbol(text);
        return false;
      }
      case 4: {
        int32_t row = static_cast<int32_t>(Pick(ref.Rows.size()));
        ref.Rows.insert(ref.Rows.begin() + row, TProgramRow{});
        s.InsertRow(row);
        return false;
      }
      case 5: {
        int32_t row = static_cast<int32_t>(Pick(ref.Rows.size()));
        if (row > 0) std::swap(ref.Rows[row], ref.Rows[row - 1]);
        s.MoveRowUp(row);
        return false;
      }
      case 6: {
        int32_t row = static_cast<int32_t>(Pick(ref.Rows.size()));
        if (row + 1 < static_cast<int32_t>(ref.Rows.size()))
          std::swap(ref.Rows[row], ref.Rows[row + 1]);
        s.MoveRowDown(row);
        return false;
      }
      case 7: {
        int32_t row = static_cast<int32_t>(Pick(ref.Rows.size()));
        ref.Rows.erase(ref.Rows.begin() + row);
        ref.Rows.emplace_back();
        s.DeleteRow(row);
        return false;
      }
      case 8: {
        const auto cell = static_cast<int32_t>(Pick(ref.Strip.size()));
        ref.Strip.insert(ref.Strip.begin() + cell, "");
        s.InsertStripCell(cell);
        return false;
      }
      case 9: {
        const auto cell = static_cast<int32_t>(Pick(ref.Strip.size()));
        ref.Strip.erase(ref.Strip.begin() + cell);
        ref.Strip.emplace_back();
        s.DeleteStripCell(cell);
        return false;
      }
      case 10:
      case 11:
        s.Step();
        return false;
      case 12:
        s.Start(static_cast<int>(Pick(7)));
        return false;
      case 13:
      case 14: {  // a tick of the clock, handing back after a few slices
        int slices = static_cast<int>(Pick(4));
        s.Tick(std::chrono::microseconds(Pick(50)), [&](const TChange&) { return slices-- > 0; });
        return false;
      }
      case 15:
        s.Stop();
        return false;
      case 16:
        s.Back();
        return false;
      case 17: {
        const char* const typed[] = {"0", "1", "2", "3", "10", "1.000", "dieci", ""};
        s.GoToStep(typed[Pick(std::size(typed))]);
        return false;
      }
      case 18:
        s.Reset();
        return true;
      case 19:
        s.WriteTape();
        return true;
      case 20: {
        const std::string state = kStates[Pick(std::size(kStates))];
        const std::string before = s.StateText();
        s.SetInitialState(state);
        // Choosing the state the machine stands in may be no change; any other is.
        return NormalizeCellText(state) != before;
      }
      case 21: {  // a program or a tape loaded from the examples
        const std::string examples = NASTRO_EXAMPLES_DIR;
        if (Pick(2) == 0) {
          const char* const programs[] = {"binary-increment.mdt", "unary-add.mdt"};
          const std::string path = examples + "/" + programs[Pick(2)];
          s.LoadProgram(path);
          const std::vector<TRule> rules = *ReadProgramFile(path);
          ref.Rows.resize(std::max(ref.Rows.size(), rules.size() + 10));
          for (size_t r = 0; r < ref.Rows.size(); ++r) {
            ref.Rows[r] = {};
            if (r < rules.size())
              ref.Rows[r] = {rules[r].CurState, rules[r].ReadSym, rules[r].NextState,
                             rules[r].WriteSym, rules[r].Move};
          }
        } else {
          const char* const tapes[] = {"binary-increment.dat", "unary-add.dat", "blank.dat"};
          const std::string path = examples + "/" + tapes[Pick(3)];
          s.LoadTape(path);
          const std::vector<std::string> cells = ReadTapeFile(path)->Cells;
          ref.Strip.resize(std::max<size_t>(ref.Strip.size(), 31));
          for (size_t i = 0; i < ref.Strip.size(); ++i)
            ref.Strip[i] = i < cells.size() ? cells[i] : "";
        }
        return true;
      }
      default: {
        if (Pick(4) == 0) {
          s.Clear();
          for (TProgramRow& row : ref.Rows) row = {};
          for (std::string& cell : ref.Strip) cell.clear();
        } else {
          const TTapeContent input = TapeContent({kSymbols[Pick(3)], kSymbols[Pick(3)]});
          s.PutOnTape(input, kStates[Pick(4)]);
          for (size_t i = 0; i < ref.Strip.size(); ++i)
            ref.Strip[i] = i < input.Cells.size() ? input.Cells[i] : "";
        }
        return true;
      }
    }
  }

 private:
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(FRandom); }
  std::mt19937 FRandom;
};

// What every view shows agrees with the machine and with the reference grid and strip.
void CheckViews(const TSession& s, const TReference& ref, bool newRun) {
  const TMachine& m = s.Machine();
  ASSERT_EQ(s.ProgramRows(), static_cast<int32_t>(ref.Rows.size()));
  for (int32_t r = 0; r < s.ProgramRows(); ++r)
    for (int c = 0; c < kProgramColumns; ++c) ASSERT_EQ(s.ProgramText(r, c), ref.Rows[r][c]);
  ASSERT_EQ(s.StripCells(), static_cast<int32_t>(ref.Strip.size()));
  for (int32_t i = 0; i < s.StripCells(); ++i) ASSERT_EQ(s.StripText(i), ref.Strip[i]);

  EXPECT_EQ(s.StateText(), m.CurrentState());
  EXPECT_EQ(s.StepsText(), ui::StepsCaption(m.Steps()));
  switch (s.Tone()) {
    case TLabelTone::Normal:
      EXPECT_EQ(s.ReasonText(), "");
      break;
    case TLabelTone::Halted:
      ASSERT_TRUE(m.HaltReason().has_value()) << "halted while a rule applies";
      EXPECT_EQ(s.ReasonText(), ui::HaltText(*m.HaltReason()));
      break;
    case TLabelTone::Looping:
      ASSERT_TRUE(m.Loop().has_value()) << "a loop shown that is not proven here";
      EXPECT_EQ(s.ReasonText(), ui::LoopText(*m.Loop()));
      EXPECT_FALSE(s.Run().Clock());
      break;
  }

  // The rule that applies next, found on the grid's texts as the user sees them: the mark
  // (and the diagram's highlight, the same index) is on the first complete row that matches.
  const std::string& read = m.WorkCell(m.HeadPos());
  int32_t rule = -1, row = -1, rules = 0;
  for (int32_t r = 0; r < s.ProgramRows() && row < 0; ++r) {
    const TProgramRow& t = ref.Rows[r];
    if (!ui::RowHoldsRule(t[0], t[2], t[4])) continue;
    if (TrimBlanks(t[0]) == m.CurrentState() && TrimBlanks(t[1]) == read) rule = rules, row = r;
    ++rules;
  }
  EXPECT_EQ(s.NextRule(), rule);
  EXPECT_EQ(s.MarkedRow(), row);

  if (!s.GoToText().empty()) {
    const std::optional<int64_t> shown = ui::ParseStepNumber(s.GoToText());
    ASSERT_TRUE(shown.has_value());
    EXPECT_LE(*shown, m.HighestStep());
  }
  if (newRun) {
    EXPECT_EQ(m.Steps(), 0);
    EXPECT_EQ(m.HighestStep(), 0);
    EXPECT_EQ(s.Tone(), TLabelTone::Normal);
    EXPECT_EQ(s.GoToText(), "");
  }
}

TEST(SessionProperty, EveryViewAgreesWithTheConfigurationAfterEveryCommand) {
  constexpr int kSequences = 1000;
  constexpr int kCommands = 30;
  for (uint32_t seed = 1; seed <= kSequences; ++seed) {
    TSession s;
    TReference ref;
    TRandomUser user(seed);
    for (int i = 0; i < kCommands; ++i) {
      const bool newRun = user.Act(s, ref);
      // The strip and the grid grow as cells near their ends are entered; the user does that
      // through the views, so the reference follows the session's sizes here.
      ref.Rows.resize(s.ProgramRows());
      ref.Strip.resize(s.StripCells());
      CheckViews(s, ref, newRun);
      if (testing::Test::HasFailure()) {
        ADD_FAILURE() << "seed " << seed << ", command " << i;
        return;
      }
    }
  }
}

TEST(SessionProperty, AStartAfterAProvenLoopNeverRunsUnseen) {
  // Random two-state programs on a blank tape: whatever "Avvia" does after a run ended, the
  // clock runs only where no loop has been proven.
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    std::mt19937 random(seed);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    TSession s;
    for (int32_t r = 0; r < 4; ++r) {
      const char* const states[] = {"a", "b"};
      const char* const symbols[] = {"", "1"};
      const TProgramRow row = {states[r / 2], symbols[r % 2], states[pick(2)], symbols[pick(2)],
                               kMoves[1 + pick(3)]};
      for (int c = 0; c < kProgramColumns; ++c) s.TypeProgramText(r, c, row[c]);
    }
    s.SetInitialState("a");
    for (int round = 0; round < 3; ++round) {
      s.Start(0);
      for (int tick = 0; tick < 10 && s.Run().Clock(); ++tick) s.Tick(std::chrono::milliseconds(2));
      if (s.Machine().Loop()) {
        s.Start(static_cast<int>(pick(7)));
        EXPECT_FALSE(s.Run().Clock()) << seed;
        EXPECT_EQ(s.Tone(), TLabelTone::Looping) << seed;
      }
      if (pick(2) == 0) s.Back();
    }
  }
}

}  // namespace
}  // namespace nastro
