// The diagram window with real GTK widgets on a private X server: fitted when it opens,
// laid out again for a new program (a large one on the worker's thread), the grid's
// highlight colours on the screen, and saving through scripted dialogs.
#include "ui/diagram/diagram_window.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "tests/files/temp_dir.h"
#include "ui/toolkit/application.h"
#include "ui_test_support.h"

namespace nastro::ui::test {
namespace {

using diagram::TPointF;

const std::vector<TRule> kRules = {
    {"a", "1", "a", "1", ">"},  // 0
    {"a", "0", "b", "1", "<"},  // 1
    {"b", "1", "b", "0", "<"},  // 2
    {"b", "0", "c", "1", "-"},  // 3: edge 3 (b->c), line 0
    {"b", "", "c", "1", "-"},   // 4: edge 3, line 1
};

// states × symbols rules, most of them loops: well above the size laid out at once.
std::vector<TRule> LargeProgram(int states, int symbols) {
  std::vector<TRule> rules;
  for (int i = 0; i < states; ++i)
    for (int k = 0; k < symbols; ++k)
      rules.push_back({"q" + std::to_string(i), "s" + std::to_string(k),
                       "q" + std::to_string(k < symbols - 1 ? i : (i + 1) % states),
                       "s" + std::to_string(k), ">"});
  return rules;
}

bool ProcessGone(pid_t pid) {
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// The PNG's width and height, from its header.
std::pair<uint32_t, uint32_t> PngSize(const std::string& png) {
  const auto at = [&](size_t i) {
    return static_cast<uint32_t>(
        static_cast<unsigned char>(png[i]) << 24 | static_cast<unsigned char>(png[i + 1]) << 16 |
        static_cast<unsigned char>(png[i + 2]) << 8 | static_cast<unsigned char>(png[i + 3]));
  };
  return png.size() < 24 ? std::pair<uint32_t, uint32_t>{0, 0}
                         : std::pair<uint32_t, uint32_t>{at(16), at(20)};
}

class DiagramWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application().SetDialogs(&dialogs);
    frm = std::make_unique<TfrmDiagram>(dialogs);
  }
  void TearDown() override {
    frm.reset();
    Application().SetDialogs(nullptr);
    RunLoopFor(10);
  }
  void ShowPainted() {
    frm->Show();
    ASSERT_TRUE(WaitMapped(frm->Window()));
    RunLoopFor(50);
  }
  TDiagramView& View() { return frm->pbDiagram; }
  // "Salva immagine" once, and the event loop until the picture is written or refused.
  void SaveImage() {
    frm->btnSaveImage.Click();
    ASSERT_TRUE(RunLoopUntil([&] { return !frm->Saving(); }, 60000));
  }
  uint32_t Pixel(TPointF p) {
    return ScreenPixel(View().Widget(), static_cast<int>(p.X), static_cast<int>(p.Y));
  }
  // A point inside node n's circle, below its name.
  TPointF InsideNode(int n) {
    const diagram::TNodeShape& s = View().Layout().Nodes[static_cast<size_t>(n)];
    return View().ToView({s.Centre.X, s.Centre.Y + s.Width * 0.38});
  }
  // Pixels of strongly blue ink inside a label line, its edges left out.
  int BlueInk(int edge, int line) {
    TPointF tl, br;
    View().LineBox(edge, line, tl, br);
    const TPointF a = View().ToView(tl), b = View().ToView(br);
    GdkPixbuf* pb = gdk_pixbuf_get_from_drawable(
        nullptr, View().Widget()->window, nullptr, static_cast<int>(a.X) + 1,
        static_cast<int>(a.Y) + 1, 0, 0, static_cast<int>(b.X - a.X) - 2,
        static_cast<int>(b.Y - a.Y) - 2);
    if (pb == nullptr) return -1;
    int count = 0;
    const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
    for (int y = 0; y < h; ++y) {
      const guchar* row = gdk_pixbuf_get_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb);
      for (int x = 0; x < w; ++x) {
        const guchar* p = row + x * gdk_pixbuf_get_n_channels(pb);
        if (p[2] > 180 && p[0] < 120 && p[1] < 120) ++count;
      }
    }
    g_object_unref(pb);
    return count;
  }

  // How many separate runs of dark pixels the view's column x shows from y0 down to y1.
  int DarkRuns(int x, int y0, int y1) {
    GdkPixbuf* pb = gdk_pixbuf_get_from_drawable(nullptr, View().Widget()->window, nullptr, x, y0,
                                                 0, 0, 1, y1 - y0 + 1);
    if (pb == nullptr) return -1;
    int runs = 0;
    bool dark = false;
    for (int y = 0; y <= y1 - y0; ++y) {
      const guchar* p = gdk_pixbuf_get_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb);
      const bool now = p[0] + p[1] + p[2] < 3 * 160;
      if (now && !dark) ++runs;
      dark = now;
    }
    g_object_unref(pb);
    return runs;
  }

  TScriptedDialogs dialogs;
  std::unique_ptr<TfrmDiagram> frm;
};

// The blank "_" of a label is drawn below the baseline, where an edge along the label runs:
// it must stay a stroke of its own, apart from the edge, at the fitted view and smaller.
TEST_F(DiagramWindowTest, TheBlankOfALabelStaysClearOfItsEdge) {
  // The same machine with short and with longer names: Graphviz puts the edge r -> c along
  // the label's bottom in the one, a little inside its box in the other.
  for (const auto& [r, c, h] : {std::tuple{"r", "c", "h"}, {"destra", "riporto", "fine"}}) {
    SCOPED_TRACE(r);
    const std::vector<TRule> increment = {{r, "0", r, "0", ">"}, {r, "1", r, "1", ">"},
                                          {r, "", c, "", "<"},   {c, "1", c, "0", "<"},
                                          {c, "0", h, "1", "-"}, {c, "", h, "1", "-"}};
    frm->SetProgram(increment, r);
    if (!frm->Visible()) ShowPainted();
    frm->btnFit.Click();
    const diagram::TRuleSpot spot = View().Graph().SpotOfRule(2);  // "_ → _, <" on r -> c
    ASSERT_EQ(View().Graph().Edges[static_cast<size_t>(spot.Edge)].Lines[0], "_ \u2192 _, <");
    const diagram::TEdgeShape& edge = View().Layout().Edges[static_cast<size_t>(spot.Edge)];
    for (const double zoom : {1.0, 0.5}) {
      SCOPED_TRACE("zoom " + std::to_string(zoom));
      if (zoom != 1) View().ZoomAt(zoom, 0, 0);
      RunLoopFor(50);
      TPointF tl, br;
      View().LineBox(spot.Edge, spot.Line, tl, br);
      // The edge runs straight under the label, from r to c.
      const double lineY = View().ToView({0, edge.Curve[0].Y}).Y;
      // Columns through the first "_", from well above it down to the edge line.
      int apart = 0, columns = 0;
      for (double x = tl.X + 2; x <= tl.X + 6; x += 1, ++columns) {
        const int vx = static_cast<int>(View().ToView({x, 0}).X);
        const int vtop = static_cast<int>(View().ToView({0, br.Y - 8}).Y);
        if (DarkRuns(vx, vtop, static_cast<int>(lineY) + 1) >= 2) ++apart;
      }
      EXPECT_EQ(apart, columns);
    }
  }
}

TEST_F(DiagramWindowTest, OpensFittedZoomsAroundThePointerAndPans) {
  frm->SetProgram(kRules, "a");
  ShowPainted();
  ASSERT_TRUE(View().HasDiagram());
  EXPECT_TRUE(View().Fitted());
  const diagram::TDiagramLayout& l = View().Layout();
  // The whole picture is in view, and it fills the view's width or height (or is at the
  // largest fitted scale).
  const TPointF tl = View().ToView({0, 0}), br = View().ToView({l.Width, l.Height});
  EXPECT_GE(tl.X, 0);
  EXPECT_GE(tl.Y, 0);
  EXPECT_LE(br.X, View().Width());
  EXPECT_LE(br.Y, View().Height());
  EXPECT_TRUE(br.X - tl.X > View().Width() - 30 || br.Y - tl.Y > View().Height() - 30 ||
              View().Scale() == 1.5);
  const double fitted = View().Scale();

  // Wheel up over node b: larger, b stays under the pointer.
  const TPointF b = View().ToView(l.Nodes[1].Centre);
  GdkEvent* scroll = gdk_event_new(GDK_SCROLL);
  scroll->scroll.window = GDK_WINDOW(g_object_ref(View().Widget()->window));
  scroll->scroll.direction = GDK_SCROLL_UP;
  scroll->scroll.x = b.X;
  scroll->scroll.y = b.Y;
  gtk_widget_event(View().Widget(), scroll);
  gdk_event_free(scroll);
  EXPECT_NEAR(View().Scale(), fitted * 1.25, 1e-9);
  EXPECT_NEAR(View().ToView(l.Nodes[1].Centre).X, b.X, 1e-6);
  EXPECT_NEAR(View().ToView(l.Nodes[1].Centre).Y, b.Y, 1e-6);
  EXPECT_FALSE(View().Fitted());

  View().PanBy(30, -20);
  EXPECT_NEAR(View().ToView(l.Nodes[1].Centre).X, b.X + 30, 1e-6);
  EXPECT_NEAR(View().ToView(l.Nodes[1].Centre).Y, b.Y - 20, 1e-6);

  frm->btnFit.Click();
  EXPECT_TRUE(View().Fitted());
  EXPECT_DOUBLE_EQ(View().Scale(), fitted);
}

TEST_F(DiagramWindowTest, ANewProgramIsLaidOutAgain) {
  frm->SetProgram(kRules, "a");
  ShowPainted();
  ASSERT_EQ(View().Graph().Nodes.size(), 3u);
  const std::vector<TRule> more = {{"a", "1", "b", "1", ">"},
                                   {"b", "1", "d", "1", ">"},
                                   {"e", "1", "a", "1", ">"},
                                   {"d", "1", "e", "1", ">"}};
  frm->SetProgram(more, "a");
  EXPECT_FALSE(frm->Computing());
  ASSERT_TRUE(View().HasDiagram());
  EXPECT_EQ(View().Graph(), diagram::BuildDiagramGraph(more, "a"));
  EXPECT_EQ(View().Layout().Nodes.size(), 4u);
  frm->SetProgram({}, "");
  EXPECT_FALSE(View().HasDiagram());
  EXPECT_EQ(View().Message(), TfrmDiagram::kNoRulesText);
}

TEST_F(DiagramWindowTest, ALargeProgramIsLaidOutWhileTheWindowRuns) {
  ShowPainted();
  const std::vector<TRule> large = LargeProgram(100, 10);
  frm->SetProgram(large, "q0");
  EXPECT_TRUE(frm->Computing());
  EXPECT_EQ(View().Message(), TfrmDiagram::kComputingText);
  frm->ShowConfiguration("q1", 12);
  // The event loop goes on meanwhile: a timer of its own keeps firing.
  int ticks = 0;
  const guint beat = g_timeout_add(
      10,
      [](gpointer n) -> gboolean {
        ++*static_cast<int*>(n);
        return TRUE;
      },
      &ticks);
  ASSERT_TRUE(RunLoopUntil([&] { return !frm->Computing(); }, 60000));
  g_source_remove(beat);
  EXPECT_TRUE(View().HasDiagram());
  EXPECT_EQ(View().Layout().Nodes.size(), 100u);
  EXPECT_GT(ticks, 0);

  // A newer program replaces one still being laid out, whose process ends at once.
  frm->SetProgram(LargeProgram(90, 10), "q0");
  ASSERT_TRUE(frm->Computing());
  const pid_t older = frm->LayoutPid();
  ASSERT_GT(older, 0);
  frm->SetProgram(kRules, "a");
  EXPECT_TRUE(ProcessGone(older));
  EXPECT_FALSE(frm->Computing());  // a small one is laid out at once
  EXPECT_EQ(View().Graph(), diagram::BuildDiagramGraph(kRules, "a"));
}

// Closing the window, or destroying it with the main window, ends the layout's process
// before the call returns, whatever Graphviz is doing; shown again, it lays out again.
TEST_F(DiagramWindowTest, ClosingEndsTheLayoutInProgress) {
  ShowPainted();
  const std::vector<TRule> large = LargeProgram(100, 10);
  frm->SetProgram(large, "q0");
  const pid_t first = frm->LayoutPid();
  ASSERT_GT(first, 0);
  frm->CloseWindow();
  EXPECT_TRUE(ProcessGone(first));
  EXPECT_FALSE(frm->Visible());
  EXPECT_FALSE(frm->Computing());

  frm->SetProgram(large, "q0");
  EXPECT_TRUE(frm->Computing());
  const pid_t second = frm->LayoutPid();
  ASSERT_GT(second, 0);
  frm.reset();
  EXPECT_TRUE(ProcessGone(second));
}

// Graphviz failing for want of memory (out of memory, or unable to load its plugins) is a
// message in the window, in Italian, never a crash; the window goes on: the next program is
// drawn.
TEST_F(DiagramWindowTest, GraphvizOutOfMemoryIsAMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator under a limit";
#endif
  diagram::TChildLimits limits;
  // No more than the window had: Graphviz gets only what the window's heap has free.
  limits.MemoryBytes = 0;
  frm = std::make_unique<TfrmDiagram>(dialogs, limits);
  ShowPainted();
  frm->SetProgram(LargeProgram(300, 3), "q0");
  ASSERT_TRUE(frm->Computing());
  ASSERT_TRUE(RunLoopUntil([&] { return !frm->Computing(); }, 60000));
  EXPECT_FALSE(View().HasDiagram());
  EXPECT_TRUE(View().Message().starts_with("Impossibile disegnare il diagramma: "))
      << View().Message();
  for (const char* english : {"out of memory", "(null)", "Error", "failure"})
    EXPECT_EQ(View().Message().find(english), std::string::npos) << View().Message();
  frm->SetProgram(kRules, "a");
  EXPECT_TRUE(View().HasDiagram());
}

// Beyond the size drawn nothing is laid out: the window says why, how large the program
// is, what the limit is and that --diagram FILE.dot writes the graph.
TEST_F(DiagramWindowTest, AProgramBeyondTheSizeDrawnIsExplainedNotLaidOut) {
  ShowPainted();
  frm->SetProgram(LargeProgram(1000, 2), "q0");
  EXPECT_FALSE(frm->Computing());
  EXPECT_EQ(frm->LayoutPid(), -1);
  EXPECT_FALSE(View().HasDiagram());
  EXPECT_EQ(View().Message(),
            *diagram::TooLargeToDraw(diagram::BuildDiagramGraph(LargeProgram(1000, 2), "q0")));
  EXPECT_NE(View().Message().find("1.000 stati e 2.000 regole"), std::string::npos);
  EXPECT_NE(View().Message().find("FILE.dot"), std::string::npos);
  // Saving is refused with the same reason.
  dialogs.FileAnswers = {"/nonexistent/d.svg"};
  dialogs.MessageAnswers = {IDOK};
  frm->btnSaveImage.Click();
  EXPECT_FALSE(frm->Saving());
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Messages[0].Text, View().Message());
}

// After a zoom, a new state fits the picture to the view again, so no node is cut off.
TEST_F(DiagramWindowTest, ANewStateFitsThePictureAgain) {
  frm->SetProgram(kRules, "a");
  ShowPainted();
  View().ZoomAt(3, 10, 10);
  ASSERT_FALSE(View().Fitted());
  // Another label on the same states keeps the user's view.
  std::vector<TRule> more = kRules;
  more.push_back({"c", "1", "a", "1", ">"});
  frm->SetProgram(more, "a");
  EXPECT_FALSE(View().Fitted());
  more.push_back({"c", "0", "d", "1", ">"});
  frm->SetProgram(more, "a");
  RunLoopFor(50);
  EXPECT_TRUE(View().Fitted());
  const diagram::TDiagramLayout& l = View().Layout();
  ASSERT_EQ(l.Nodes.size(), 4u);
  for (const diagram::TNodeShape& n : l.Nodes) {
    const TPointF tl = View().ToView({n.Centre.X - n.Width / 2, n.Centre.Y - n.Height / 2});
    const TPointF br = View().ToView({n.Centre.X + n.Width / 2, n.Centre.Y + n.Height / 2});
    EXPECT_GE(tl.X, 0);
    EXPECT_GE(tl.Y, 0);
    EXPECT_LE(br.X, View().Width());
    EXPECT_LE(br.Y, View().Height());
  }
}

// A PNG of a 1,000-rule program is rendered in a child process while the window answers,
// within the pixels a PNG may have.
TEST_F(DiagramWindowTest, APngOfALargeProgramIsSavedWhileTheWindowRuns) {
  nastro::test::TTempDir dir;
  ShowPainted();
  frm->SetProgram(LargeProgram(100, 10), "q0");
  ASSERT_TRUE(RunLoopUntil([&] { return !frm->Computing(); }, 60000));
  dialogs.FileAnswers = {dir.File("d.png")};
  frm->btnSaveImage.Click();
  EXPECT_TRUE(frm->Saving());
  EXPECT_EQ(frm->lblHelp.Caption(), TfrmDiagram::kSavingText);
  int ticks = 0;
  const guint beat = g_timeout_add(
      10,
      [](gpointer n) -> gboolean {
        ++*static_cast<int*>(n);
        return TRUE;
      },
      &ticks);
  ASSERT_TRUE(RunLoopUntil([&] { return !frm->Saving(); }, 60000));
  g_source_remove(beat);
  EXPECT_GT(ticks, 0);
  EXPECT_EQ(frm->lblHelp.Caption(), TfrmDiagram::kHelpText);
  const auto [w, h] = PngSize(dir.Read("d.png"));
  EXPECT_GT(w, 0u);
  EXPECT_LE(w, diagram::kMaxPngSide);
  EXPECT_LE(h, diagram::kMaxPngSide);
  EXPECT_LE(double(w) * h, diagram::kMaxPngPixels);
  EXPECT_TRUE(dialogs.Messages.empty());
}

TEST_F(DiagramWindowTest, TheCurrentStateAndRuleCarryTheGridColours) {
  frm->SetProgram(kRules, "a");
  ShowPainted();
  frm->ShowConfiguration("b", 4);
  RunLoopFor(50);
  EXPECT_EQ(Pixel(InsideNode(1)), clDiagramStateBack);
  EXPECT_EQ(Pixel(InsideNode(0)), 0xFFFFFFu);
  const diagram::TRuleSpot spot = View().Graph().SpotOfRule(4);
  ASSERT_EQ(spot, (diagram::TRuleSpot{3, 1}));
  EXPECT_GT(BlueInk(3, 1), 0);
  EXPECT_EQ(BlueInk(3, 0), 0);
  EXPECT_EQ(BlueInk(0, 0), 0);

  // The highlight stays across a new layout of the same states; none for "no rule".
  frm->ShowConfiguration("c", -1);
  RunLoopFor(50);
  EXPECT_EQ(Pixel(InsideNode(1)), 0xFFFFFFu);
  EXPECT_EQ(Pixel(InsideNode(2)), clDiagramStateBack);
  EXPECT_EQ(BlueInk(3, 1), 0);
}

TEST_F(DiagramWindowTest, SavesSvgOrPngByExtension) {
  nastro::test::TTempDir dir;
  frm->SetProgram(kRules, "a");
  ShowPainted();
  dialogs.FileAnswers = {dir.File("d.png"), dir.File("d.svg"), dir.File("d.jpg"), std::nullopt};
  dialogs.MessageAnswers = {IDOK};
  for (int i = 0; i < 4; ++i) SaveImage();
  EXPECT_TRUE(dir.Read("d.png").starts_with("\x89PNG\r\n\x1a\n"));
  EXPECT_NE(dir.Read("d.svg").find("<title>b&#45;&gt;c</title>"), std::string::npos);
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Messages[0].Text, "Il nome del file deve finire con .svg o .png.");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"d.png", "d.svg"}));
  ASSERT_EQ(dialogs.SaveAsked.size(), 4u);
  EXPECT_EQ(dialogs.SaveAsked[0].FilterPattern, "*.svg");
  EXPECT_EQ(dialogs.SaveAsked[0].DefaultExt, ".svg");
}

}  // namespace
}  // namespace nastro::ui::test
