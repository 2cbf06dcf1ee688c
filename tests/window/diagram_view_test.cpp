// "Diagramma" in the main window: the diagram opens on the grid's program, follows a cell
// left after an edit, the row commands, a load and "Pulisci", and carries the highlight
// of the current state and the next rule after every step and reset; hidden, it is left
// alone until it is opened again.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_fixture.h"
#include "ui/diagram/diagram_window.h"

namespace nastro::ui::test {
namespace {

using diagram::TPointF;

// a reads 1 and goes to b, b reads the blank and halts in H.
const std::vector<TRow> kProgram = {
    {"a", "1", "b", "0", ">"},
    {"b", "", "H", "1", "-"},
};

class DiagramViewTest : public RunWindowTest {
 protected:
  TfrmDiagram* Diagram() { return TfrmMainProbe::Diagram(*frm); }
  TDiagramView& View() { return Diagram()->pbDiagram; }
  void Open() {
    frm->frmSplash().Hide();  // it stays on top of every window for its first seconds
    frm->btnDiagram.Click();
    ASSERT_NE(Diagram(), nullptr);
    ASSERT_TRUE(WaitMapped(Diagram()->Window()));
    RunLoopFor(50);
  }
  // Every label line of the diagram shown, edge by edge.
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (const diagram::TDiagramEdge& e : View().Graph().Edges)
      lines.insert(lines.end(), e.Lines.begin(), e.Lines.end());
    return lines;
  }
  std::vector<std::string> States() {
    std::vector<std::string> states;
    for (const diagram::TDiagramNode& n : View().Graph().Nodes) states.push_back(n.State);
    return states;
  }
  // The screen colour inside a state's circle, below its name.
  uint32_t NodePixel(const std::string& state) {
    const int n = View().Graph().NodeOf(state);
    EXPECT_GE(n, 0) << state;
    if (n < 0) return 0;
    const diagram::TNodeShape& s = View().Layout().Nodes[static_cast<size_t>(n)];
    const TPointF p = View().ToView({s.Centre.X, s.Centre.Y + s.Width * 0.38});
    return ScreenPixel(View().Widget(), static_cast<int>(p.X), static_cast<int>(p.Y));
  }
  // Pixels of strongly blue ink in the label line of rule j.
  int BlueInkOfRule(int rule) {
    const diagram::TRuleSpot spot = View().Graph().SpotOfRule(rule);
    TPointF tl, br;
    View().LineBox(spot.Edge, spot.Line, tl, br);
    const TPointF a = View().ToView(tl), b = View().ToView(br);
    int count = 0;
    for (int y = static_cast<int>(a.Y) + 1; y < static_cast<int>(b.Y) - 1; ++y)
      for (int x = static_cast<int>(a.X) + 1; x < static_cast<int>(b.X) - 1; ++x) {
        const uint32_t p = ScreenPixel(View().Widget(), x, y);
        if ((p & 0xFF) > 180 && ((p >> 16) & 0xFF) < 120 && ((p >> 8) & 0xFF) < 120) ++count;
      }
    return count;
  }
  // Focuses a grid cell and leaves it for the next row's first cell.
  void LeaveCell(int row, int column) {
    Grid().SetFocus(row * 5 + column);
    Grid().SetFocus((row + 1) * 5);
    RunLoopFor(30);
  }
};

TEST_F(DiagramViewTest, OpensOnTheGridsProgramWithTheCurrentStateMarked) {
  SetGrid(kProgram);
  SetStrip({"1"});
  StartAt("a");
  EXPECT_EQ(Diagram(), nullptr) << "made before the first click";
  Open();
  EXPECT_TRUE(Diagram()->Visible());
  EXPECT_EQ(States(), (std::vector<std::string>{"a", "b", "H"}));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1 \u2192 0, >", "_ \u2192 1, -"}));
  EXPECT_EQ(View().Graph().InitialNode, 0);
  EXPECT_EQ(NodePixel("a"), clDiagramStateBack);
  EXPECT_EQ(NodePixel("b"), 0xFFFFFFu);
  EXPECT_GT(BlueInkOfRule(0), 0);
  EXPECT_EQ(BlueInkOfRule(1), 0);
  // The mark reads the grid whenever it is drawn, so the machine and the picture agree.
  EXPECT_EQ(Machine().Rules().size(), kProgram.size());

  // Closed and opened again: the same window.
  TfrmDiagram* first = Diagram();
  Diagram()->Hide();
  Open();
  EXPECT_EQ(Diagram(), first);
}

TEST_F(DiagramViewTest, AStepAndAResetMoveTheHighlight) {
  SetGrid(kProgram);
  SetStrip({"1"});
  StartAt("a");
  Open();
  frm->btnStep.Click();
  RunLoopFor(50);
  ASSERT_EQ(Machine().CurrentState(), "b");
  EXPECT_EQ(NodePixel("a"), 0xFFFFFFu);
  EXPECT_EQ(NodePixel("b"), clDiagramStateBack);
  EXPECT_EQ(BlueInkOfRule(0), 0);
  EXPECT_GT(BlueInkOfRule(1), 0);

  frm->btnStep.Click();  // into H, where no rule applies
  RunLoopFor(50);
  EXPECT_EQ(NodePixel("H"), clDiagramStateBack);
  EXPECT_EQ(BlueInkOfRule(0), 0);
  EXPECT_EQ(BlueInkOfRule(1), 0);

  frm->btnReset.Click();
  RunLoopFor(50);
  EXPECT_EQ(NodePixel("a"), clDiagramStateBack);
  EXPECT_EQ(NodePixel("H"), 0xFFFFFFu);
  EXPECT_GT(BlueInkOfRule(0), 0);
}

TEST_F(DiagramViewTest, FollowsALeftCellTheRowCommandsAndTheInitialState) {
  SetGrid(kProgram);
  StartAt("a");
  Open();
  // A third rule typed into row 2: the diagram has it once the row's cell is left.
  SetGrid({kProgram[0], kProgram[1], {"H", "0", "a", "0", "<"}});
  EXPECT_EQ(Lines().size(), 2u);
  LeaveCell(2, 4);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1 \u2192 0, >", "_ \u2192 1, -", "0 \u2192 0, <"}));
  EXPECT_FALSE(View().Graph().Nodes[2].Halting);

  // "Cancella" on row 0 (the focus left row 0 last): the first rule goes.
  Grid().SetFocus(0);
  frm->btnDeleteProgram.Click();
  RunLoopFor(30);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"_ \u2192 1, -", "0 \u2192 0, <"}));

  // A new initial state: the arrow moves, the current state with it.
  frm->cmbInitialState.SetFocus();
  RunLoopFor(30);
  gtk_entry_set_text(GTK_ENTRY(frm->cmbInitialState.Entry()), "b");
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE})
    gdk_test_simulate_key(frm->Window()->window, -1, -1, GDK_KEY_Return, GdkModifierType(0), type);
  RunLoopFor(30);
  ASSERT_EQ(Session().InitialState(), "b");
  EXPECT_EQ(View().Graph().Nodes[static_cast<size_t>(View().Graph().InitialNode)].State, "b");
  EXPECT_EQ(NodePixel("b"), clDiagramStateBack);
}

TEST_F(DiagramViewTest, HiddenItIsLeftAloneUntilOpenedAgain) {
  SetGrid(kProgram);
  SetStrip({"1"});
  StartAt("a");
  Open();
  Diagram()->Hide();
  SetGrid({{"a", "1", "c", "0", ">"}});
  LeaveCell(0, 2);
  frm->btnStep.Click();
  EXPECT_EQ(States(), (std::vector<std::string>{"a", "b", "H"})) << "followed while hidden";
  Open();
  EXPECT_EQ(States(), (std::vector<std::string>{"a", "c", "b", "H"}));
  EXPECT_EQ(NodePixel("c"), clDiagramStateBack);
}

TEST_F(DiagramViewTest, FollowsALoadAndClearAll) {
  Open();
  EXPECT_FALSE(View().HasDiagram());
  EXPECT_EQ(View().Message(), TfrmDiagram::kNoRulesText);
  dialogs.FileAnswers.push_back(std::string(NASTRO_EXAMPLES_DIR) + "/busy-beaver-3.mdt");
  frm->btnLoadProgram.Click();
  RunLoopFor(50);
  ASSERT_TRUE(View().HasDiagram());
  EXPECT_EQ(States(), (std::vector<std::string>{"A", "B", "H", "C"}));
  EXPECT_EQ(Lines().size(), 6u);
  EXPECT_EQ(NodePixel("A"), clDiagramStateBack);

  dialogs.MessageAnswers.push_back(IDYES);
  frm->btnAzzeraProgram.Click();
  RunLoopFor(30);
  // The initial state the machine keeps for the next reset is not drawn alone.
  EXPECT_FALSE(View().HasDiagram());
  EXPECT_EQ(View().Message(), TfrmDiagram::kNoRulesText);
}

}  // namespace
}  // namespace nastro::ui::test
