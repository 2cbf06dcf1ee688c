// The program and tape commands of the window through scripted dialogs: what the dialogs are
// asked, what is loaded and shown, what is written, and that a refused or unreadable file
// changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/errors.h"
#include "run_fixture.h"
#include "tests/files/temp_dir.h"

namespace nastro::ui {
namespace {

namespace fs = std::filesystem;
using test::TRow;

// Each helper below queues one dialog answer and then clicks, so the answer must be in
// dialogs.FileAnswers before the click whose dialog asks for it; a queued std::nullopt plays a
// cancelled dialog.
class FileCommandsTest : public test::RunWindowTest {
 protected:
  // Path only names a file inside the temporary folder, while Write also creates it with the given
  // text and returns the same kind of path.
  std::string Path(const std::string& name) const { return folder.File(name); }
  std::string Write(const std::string& name, const std::string& text) {
    return folder.Write(name, text);
  }
  // Binary mode keeps every byte, so the expected texts can compare line ends exactly.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  void LoadProgram(const std::string& path) {
    dialogs.FileAnswers.push_back(path);
    frm->btnLoadProgram.Click();
  }
  void SaveProgram(const std::string& path) {
    dialogs.FileAnswers.push_back(path);
    frm->btnSaveProgram.Click();
  }
  void LoadTape(const std::string& path) {
    dialogs.FileAnswers.push_back(path);
    frm->btnLoadInput.Click();
  }
  void SaveTape(const std::string& path) {
    dialogs.FileAnswers.push_back(path);
    frm->btnSaveInput.Click();
  }

  // Everything a refused or failed load must leave as it was.
  struct TSnapshot {
    // The first four grid rows, as GridRow shows them.
    std::vector<TRow> Grid;
    // The first five cells of the strip and of both tapes, plus the machine's symbol and state
    // lists.
    std::vector<std::string> Strip, Input, Work, Symbols, States;
    std::vector<TRule> Rules;
    std::string Label, InitialBox, Initial, Current;
    int32_t Head;
    // The defaulted comparison lets a single EXPECT_EQ check every field at once.
    bool operator==(const TSnapshot&) const = default;
  };
  // Reads the grid, the strip and the tapes, the machine's lists, the state label and box, the
  // session's initial state, the current state and the head, which covers everything a failed load
  // could touch.
  TSnapshot Snapshot() {
    TSnapshot s;
    for (int r = 0; r < 4; ++r) s.Grid.push_back(GridRow(r));
    s.Strip = StripTexts(5);
    s.Input = InputTape(5);
    s.Work = WorkTape(5);
    s.Symbols = Machine().Symbols();
    s.States = Machine().States();
    s.Rules = Machine().Rules();
    s.Label = frm->lblState.Caption();
    s.InitialBox = frm->cmbInitialState.Text();
    s.Initial = Session().InitialState();
    s.Current = Machine().CurrentState();
    s.Head = Machine().HeadPos();
    return s;
  }
  // A program and a tape in the window, as a user who has worked a while has them.
  void SomeWork() {
    // The first rule reads 1, writes 0 and moves right. One step from head 0 on "1 1 0" therefore
    // leaves the head at 1. A snapshot taken after this differs from what any successful load
    // produces, because a load puts the head back at 0.
    LoadProgram(Write("work.mdt", "(q0,1,q0,0,>)\n(q0,_,fine,_,-)\n"));
    LoadTape(Write("work.dat", "1 1 0\n"));
    frm->btnStep.Click();
    ASSERT_EQ(Machine().HeadPos(), 1);
  }

  nastro::test::TTempDir folder;
  // Built from folder, which is declared first and so is already constructed when this member is
  // initialised.
  fs::path dir{folder.Path()};
};

TEST_F(FileCommandsTest, LoadingAProgramShowsItAndStartsAtItsFirstState) {
  // A strip typed before the load, to show that a program load leaves it alone.
  SetStrip({"a"});
  LoadProgram(Write("p.mdt", "(q0,1,q0,1,>)\n(q0,_,q1,_,<)\n"));
  ASSERT_EQ(dialogs.OpenAsked.size(), 1u);
  EXPECT_EQ(dialogs.OpenAsked[0].FilterName, "Programma MdT");
  EXPECT_EQ(dialogs.OpenAsked[0].FilterPattern, "*.mdt");
  EXPECT_EQ(dialogs.OpenAsked[0].DefaultExt, ".mdt");
  EXPECT_EQ(dialogs.OpenAsked[0].InitialDir, ".");
  EXPECT_TRUE(dialogs.Messages.empty());

  EXPECT_EQ(GridRow(0), (TRow{"q0", "1", "q0", "1", ">"}));
  // The "_" in the file is the blank, which the grid shows as an empty cell.
  EXPECT_EQ(GridRow(1), (TRow{"q0", "", "q1", "", "<"}));
  EXPECT_EQ(GridRow(2), (TRow{"", "", "", "", ""}));
  ASSERT_EQ(Machine().Rules().size(), 2u);
  EXPECT_EQ(Machine().Rules()[1], (TRule{"q0", "", "q1", "", "<"}));
  EXPECT_EQ(Session().InitialState(), "q0");
  EXPECT_EQ(Machine().CurrentState(), "q0");
  EXPECT_EQ(frm->lblState.Caption(), "q0");
  EXPECT_EQ(frm->cmbInitialState.Text(), "q0");
  // The blank state "" comes first, then the states named by the rules.
  EXPECT_EQ(Machine().States(), (std::vector<std::string>{"", "q0", "q1"}));
  // The strip keeps the tape the user typed, and its symbols stay known.
  EXPECT_EQ(Strip().Text(0), "a");
  EXPECT_EQ(Machine().Symbols(), (std::vector<std::string>{"", "1", "a"}));
  // The blank under the head: the second rule applies next.
  EXPECT_EQ(HighlightedRows(), std::vector<int>{1});
}

// A load shows what it loaded, from its start, and is a new start for the run.
TEST_F(FileCommandsTest, ALoadShowsItsStartAndLeavesAnEarlierHaltBehind) {
  // One rule: in state a on the blank, write x, move right and go to H. The first step applies it.
  // The second step finds no rule for H, so the run halts.
  SetGrid({{"a", "", "H", "x", ">"}});
  StartAt("a");
  frm->btnStep.Click();
  frm->btnStep.Click();  // halts in H
  ASSERT_EQ(frm->lblState.Color(), clOrange);
  ASSERT_NE(frm->lblReason.Caption(), "");
  // A long program, the grid scrolled down to its end.
  std::string program;
  // Forty rows, so the grid is taller than its view and can scroll.
  for (int i = 0; i < 40; ++i) program += "(s" + std::to_string(i) + ",_,H,_,>)\n";
  LoadProgram(Write("long.mdt", program));
  EXPECT_EQ(Grid().View().Top, 0);
  // Scrolls as far as it will go; the assertion checks that the view really moved before the
  // reload is tested.
  Grid().ScrollBy(0, -10000);
  ASSERT_GT(Grid().View().Top, 0);
  // Reloading the same file must bring the view back to the top.
  LoadProgram(Write("long.mdt", program));
  EXPECT_EQ(Grid().View().Top, 0);
  EXPECT_EQ(frm->lblState.Caption(), "s0");
  EXPECT_EQ(frm->lblState.Color(), clLightYellow);
  EXPECT_EQ(frm->lblReason.Caption(), "");
  EXPECT_EQ(frm->lblSteps.Caption(), "Passi: 0");

  // A tape load after a halt and after the strip was scrolled far along.
  frm->btnStep.Click();
  frm->btnStep.Click();
  ASSERT_EQ(frm->lblState.Color(), clOrange);
  std::string tape;
  // Two hundred cells make the strip wider than its view.
  for (int i = 0; i < 200; ++i) tape += "1 ";
  LoadTape(Write("t.dat", tape + "\n"));
  Strip().ScrollBy(-5000, 0);
  ASSERT_GT(Strip().View().Left, 0);
  LoadTape(Write("t.dat", tape + "\n"));
  EXPECT_EQ(Strip().View().Left, 0);
  EXPECT_EQ(Machine().HeadPos(), 0);
  EXPECT_EQ(frm->lblState.Color(), clLightYellow);
  EXPECT_EQ(frm->lblReason.Caption(), "");
  EXPECT_EQ(frm->lblSteps.Caption(), "Passi: 0");
}

TEST_F(FileCommandsTest, AnEmptyProgramFileEmptiesTheGridAndKeepsTheInitialState) {
  LoadProgram(Write("p.mdt", "(s,a,t,b,-)\n"));
  // A file with only spaces and empty lines holds no rules. It is accepted without a message, and
  // since there is no first state to take, the initial state stays "s" from the earlier load.
  LoadProgram(Write("empty.mdt", " \n\n"));
  EXPECT_TRUE(dialogs.Messages.empty());
  EXPECT_TRUE(Machine().Rules().empty());
  EXPECT_EQ(GridRow(0), (TRow{"", "", "", "", ""}));
  EXPECT_EQ(Session().InitialState(), "s");
}

TEST_F(FileCommandsTest, AProgramLoadThatIsCancelledChangesNothing) {
  SomeWork();
  const TSnapshot before = Snapshot();
  // std::nullopt plays a dialog the user cancelled.
  dialogs.FileAnswers.push_back(std::nullopt);
  frm->btnLoadProgram.Click();
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(dialogs.Messages.empty());
}

TEST_F(FileCommandsTest, ARefusedProgramChangesNothing) {
  SomeWork();
  const TSnapshot before = Snapshot();
  // Three refusals: a state that is not a word, a move outside the accepted set, and a good first
  // line followed by an unclosed second line. The last case shows that one bad line refuses the
  // whole file.
  for (const char* text : {"(*,1,q0,1,>)\n", "(q0,1,q0,1,R)\n", "(q0,1,q0,1,>)\n(q0,1,q0,1,>\n"}) {
    // The error box asks for an answer, so one is queued before each load.
    dialogs.MessageAnswers.push_back(IDOK);
    LoadProgram(Write("bad.mdt", text));
    ASSERT_EQ(dialogs.Messages.size(), 1u) << text;
    EXPECT_EQ(dialogs.Messages[0].Text, kProgramLoadError);
    EXPECT_EQ(dialogs.Messages[0].Caption, "Errore");
    EXPECT_EQ(dialogs.Messages[0].Flags, 16);
    EXPECT_EQ(Snapshot(), before) << text;
    // Cleared so that each case's count starts again at zero.
    dialogs.Messages.clear();
  }
}

TEST_F(FileCommandsTest, AnUnreadableFileIsReportedAndChangesNothing) {
  SomeWork();
  const TSnapshot before = Snapshot();
  // A directory named like a program file: it exists but cannot be read as one.
  fs::create_directory(dir / "folder.mdt");
  for (const std::string& path : {Path("missing.mdt"), Path("folder.mdt")}) {
    for (bool program : {true, false}) {
      dialogs.MessageAnswers.push_back(IDOK);
      if (program)
        LoadProgram(path);
      else
        LoadTape(path);
      ASSERT_EQ(dialogs.Messages.size(), 1u) << path;
      // The message must name the path the user chose.
      EXPECT_NE(dialogs.Messages[0].Text.find(path), std::string::npos) << dialogs.Messages[0].Text;
      EXPECT_EQ(dialogs.Messages[0].Caption, "Errore");
      EXPECT_EQ(Snapshot(), before) << path;
      dialogs.Messages.clear();
    }
  }
}

TEST_F(FileCommandsTest, SavingForcesTheExtension) {
  struct TCase {
    const char* Chosen;
    const char* Program;
    const char* Tape;
  };
  // A folder whose name contains a dot, to check that only the file name's own extension is
  // replaced.
  fs::create_directory(dir / "v1.0");
  // Cases: no extension gets one; ".txt" is replaced; only the last part after a dot is replaced
  // ("a.b.c" becomes "a.b.mdt"); a leading dot is not taken as an extension; a dot in the folder
  // name is left alone; a trailing dot is dropped.
  for (const TCase& c :
       {TCase{"prog", "prog.mdt", "prog.dat"}, TCase{"prog.txt", "prog.mdt", "prog.dat"},
        TCase{"a.b.c", "a.b.mdt", "a.b.dat"}, TCase{".hidden", ".hidden.mdt", ".hidden.dat"},
        TCase{"v1.0/prog", "v1.0/prog.mdt", "v1.0/prog.dat"},
        TCase{"end.", "end.mdt", "end.dat"}}) {
    SaveProgram(Path(c.Chosen));
    EXPECT_TRUE(fs::exists(dir / c.Program)) << c.Chosen;
    SaveTape(Path(c.Chosen));
    EXPECT_TRUE(fs::exists(dir / c.Tape)) << c.Chosen;
  }
  EXPECT_FALSE(fs::exists(dir / "prog.txt"));
  // Each case saves the program first and the tape second, so entries 0 and 1 are the program
  // dialog and the tape dialog.
  ASSERT_FALSE(dialogs.SaveAsked.empty());
  EXPECT_EQ(dialogs.SaveAsked[0].FilterName, "Programma MdT");
  EXPECT_EQ(dialogs.SaveAsked[0].FilterPattern, "*.mdt");
  EXPECT_EQ(dialogs.SaveAsked[0].DefaultExt, ".mdt");
  EXPECT_EQ(dialogs.SaveAsked[1].FilterName, "Nastro MdT");
  EXPECT_EQ(dialogs.SaveAsked[1].FilterPattern, "*.dat");
  EXPECT_EQ(dialogs.SaveAsked[1].DefaultExt, ".dat");
  EXPECT_EQ(dialogs.SaveAsked[1].InitialDir, ".");
}

TEST_F(FileCommandsTest, SavingAProgramWritesTheGridsCompleteRows) {
  // Row 1 is empty and row 2 has no next state; neither is written. Empty symbols in row 3 are
  // written as "_", and row 4 shows that ">" and "<" are accepted as symbols.
  SetGrid({{"q0", "1", "q0", "1", ">"},
           {"", "", "", "", ""},
           {"q0", "_", "", "", "<"},
           {"q0", "", "q1", "", "<"},
           {"0", ">", "0", "<", "-"}});
  SaveProgram(Path("out"));
  EXPECT_EQ(Read(Path("out.mdt")), "(q0,1,q0,1,>)\n(q0,_,q1,_,<)\n(0,>,0,<,-)\n");
  // The save also took the three complete rows into the machine.
  EXPECT_EQ(Machine().Rules().size(), 3u);
  // And it loads back as it was.
  LoadProgram(Path("out.mdt"));
  EXPECT_EQ(GridRow(2), (TRow{"0", ">", "0", "<", "-"}));
}

TEST_F(FileCommandsTest, AProgramWithAStateThatIsNotAWordIsNotSaved) {
  Write("old.mdt", "(a,b,c,d,>)\n");
  SetGrid({{"*", "1", "q0", "1", ">"}});
  dialogs.MessageAnswers.push_back(IDOK);
  // old.mdt is still intact afterwards, so the state check runs before the file is opened for
  // writing.
  SaveProgram(Path("old.mdt"));
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Messages[0].Caption, "Errore");
  EXPECT_EQ(Read(Path("old.mdt")), "(a,b,c,d,>)\n");
}

TEST_F(FileCommandsTest, AFailedSaveIsReportedAndNothingIsReadBack) {
  SetStrip({"a"});
  // Directories that take the names the forced extensions produce, so writing there fails.
  fs::create_directory(dir / "taken.mdt");
  fs::create_directory(dir / "taken.dat");
  // One target lies in a folder that does not exist; the other is blocked by the directories
  // above.
  for (const std::string& chosen : {Path("no-such-folder/keep"), Path("taken")}) {
    for (bool program : {true, false}) {
      dialogs.MessageAnswers.push_back(IDOK);
      if (program)
        SaveProgram(chosen);
      else
        SaveTape(chosen);
      ASSERT_EQ(dialogs.Messages.size(), 1u) << chosen;
      EXPECT_NE(dialogs.Messages[0].Text.find(chosen), std::string::npos)
          << dialogs.Messages[0].Text;
      EXPECT_EQ(dialogs.Messages[0].Caption, "Errore");
      dialogs.Messages.clear();
    }
  }
  EXPECT_TRUE(fs::is_directory(dir / "taken.mdt"));
  EXPECT_TRUE(fs::is_directory(dir / "taken.dat"));
  // The strip keeps what the user typed.
  EXPECT_EQ(Strip().Text(0), "a");
}

TEST_F(FileCommandsTest, LoadingATapeFillsStripAndTapesWithTheHeadAtZero) {
  LoadProgram(Write("p.mdt", "(q,1,q,1,>)\n"));
  // A ".txt" name is loaded as given: a load does not force the extension. The lines run on as one
  // tape, "_" is the blank, and "-" in "x-y" stands as a cell of its own.
  LoadTape(Write("t.txt", "1 1 0\n_ 1 x-y\n"));
  ASSERT_EQ(dialogs.OpenAsked.size(), 2u);
  EXPECT_EQ(dialogs.OpenAsked[1].FilterName, "Nastro MdT");
  EXPECT_EQ(dialogs.OpenAsked[1].FilterPattern, "*.dat");
  EXPECT_EQ(dialogs.OpenAsked[1].DefaultExt, ".dat");
  EXPECT_EQ(dialogs.OpenAsked[1].InitialDir, ".");
  const std::vector<std::string> cells = {"1", "1", "0", "", "1", "x", "-", "y", ""};
  EXPECT_EQ(StripTexts(9), cells);
  EXPECT_EQ(InputTape(9), cells);
  EXPECT_EQ(WorkTape(9), cells);
  EXPECT_EQ(Machine().HeadPos(), 0);
  EXPECT_EQ(Machine().Symbols(), (std::vector<std::string>{"", "-", "0", "1", "x", "y"}));
  // The initial state is q and the head reads 1, so row 0 is the rule that applies next.
  EXPECT_EQ(HighlightedRows(), std::vector<int>{0});
}

TEST_F(FileCommandsTest, ARefusedTapeChangesNothing) {
  SomeWork();
  const TSnapshot before = Snapshot();
  dialogs.MessageAnswers.push_back(IDOK);
  // "(" is refused in a tape file.
  LoadTape(Write("bad.dat", "ab(c\n"));
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Messages[0].Text, kTapeLoadError);
  EXPECT_EQ(dialogs.Messages[0].Caption, "Errore");
  EXPECT_EQ(dialogs.Messages[0].Flags, 16);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(FileCommandsTest, ATapeLoadThatIsCancelledChangesNothing) {
  SomeWork();
  const TSnapshot before = Snapshot();
  dialogs.FileAnswers.push_back(std::nullopt);
  frm->btnLoadInput.Click();
  // A cancelled save must not reload the strip or move the head either, as a real save would.
  dialogs.FileAnswers.push_back(std::nullopt);
  frm->btnSaveInput.Click();
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(FileCommandsTest, SavingATapeWritesItAndReadsItBack) {
  struct TCase {
    std::vector<std::string> Strip;
    std::string File;
    std::vector<std::string> After;
  };
  const TCase cases[] = {
      {{"1", "1", "0", "", "1", "x", "-", "y"},
       "1 1 0 _ 1 x - y \n",
       {"1", "1", "0", "", "1", "x", "-", "y", ""}},
      {{"", "", "", "", "", "", "", "s"}, "s \n", {"s", "", "", "", "", "", "", "", ""}},
      {{"", "", "", "x", "", "z"}, "x _ z \n", {"x", "", "z", "", "", "", "", "", ""}},
      {{"a", "_", "b"}, "a _ b \n", {"a", "", "b", "", "", "", "", "", ""}},
      {{}, "_ \n", {"", "", "", "", "", "", "", "", ""}},
  };
  for (const TCase& c : cases) {
    // Blanks the nine compared cells, so each case starts clean whatever the previous case left.
    SetStrip(std::vector<std::string>(9, ""));
    SetStrip(c.Strip);
    // The head is moved away from 0, so the check below proves the read-back put it back at 0.
    Machine().SetHeadPos(4);
    SaveTape(Path("nastro"));
    EXPECT_EQ(Read(Path("nastro.dat")), c.File);
    EXPECT_EQ(StripTexts(9), c.After) << c.File;
    EXPECT_EQ(InputTape(9), c.After) << c.File;
    EXPECT_EQ(WorkTape(9), c.After) << c.File;
    EXPECT_EQ(Machine().HeadPos(), 0);
  }
}

TEST_F(FileCommandsTest, TheBusyBeaverLoadedFromItsFileRunsToItsHalt) {
  LoadProgram(NASTRO_EXAMPLES_DIR "/busy-beaver-5.mdt");
  LoadTape(NASTRO_EXAMPLES_DIR "/blank.dat");
  // Speed item 0 is chosen before the run starts.
  frm->cmbSpeed.SetItemIndex(0);
  frm->btnStart.Click();
  // The clock timer switching off means the run stopped; the wait is capped at 30 seconds.
  ASSERT_TRUE(test::RunLoopUntil([&] { return !frm->tmrClock.Enabled(); }, 30000));
  EXPECT_EQ(Machine().CurrentState(), "H");
  EXPECT_EQ(frm->lblState.Caption(), "H");
  EXPECT_EQ(frm->lblState.Color(), clOrange);
  EXPECT_EQ(frm->shpRun.BrushColor(), clStopped);
  int ones = 0;
  // Counts the 1s over the whole work tape, not only the cells in view.
  for (int32_t i = 0; i < TapeLength; ++i) ones += Machine().WorkCell(i) == "1";
  EXPECT_EQ(ones, 4098);
}

}  // namespace
}  // namespace nastro::ui
