// The page's session: the same TSession the desktop window draws from, reached from
// JavaScript. Every command answers nothing; the page then asks for a snapshot of what the
// views show (only the grid rows and strip cells in view, and the tape around the head), so
// the page draws what the model says, as the window does.
#include <emscripten/bind.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <new>
#include <string>

#include "check/check.h"
#include "diagram/dot.h"
#include "diagram/layout.h"
#include "files/errors.h"
#include "model/row_warnings.h"
#include "model/session.h"
#include "picture/storia_pixels.h"

namespace {

using namespace nastro;
using emscripten::val;

// Cells of the work tape sent on each side of the head: more than fit the widest screen at the
// tape view's narrowest cell (30 pixels).
constexpr int32_t kTapeSide = 160;
// The largest "Storia" view painted at once: a 4K screen's pixels.
constexpr int64_t kMostStoriaPixels = int64_t{3840} * 2160;
// Pixels painted at once in the module's memory: 4 MB.
constexpr int kStoriaBandPixels = 1 << 20;

val Strings(const std::vector<std::string>& items, size_t limit) {
  val list = val::array();
  for (size_t i = 0; i < items.size() && i < limit; ++i) list.call<void>("push", items[i]);
  return list;
}

class TWebSession {
 public:
  // --- Commands: each is one call on the session; failures come back as Italian text ----
  void TypeProgram(int row, int column, const std::string& text) {
    FSession.TypeProgramText(row, column, text);
  }
  void EditProgram(int row, int column) { FSession.EditProgramCell(row, column); }
  void TypeStrip(int cell, const std::string& text) { FSession.TypeStripText(cell, text); }
  void EditStrip(int cell) { FSession.EditStripCell(cell); }
  void EnsureRows(int count) { FSession.EnsureProgramRows(count); }
  void EnsureStrip(int count) { FSession.EnsureStripCells(count); }
  int InsertRow(int row) { return Row(&TSession::InsertRow, row); }
  int AppendRow(int row) { return Row(&TSession::AppendRow, row); }
  int MoveRowUp(int row) { return Row(&TSession::MoveRowUp, row); }
  int MoveRowDown(int row) { return Row(&TSession::MoveRowDown, row); }
  int DeleteRow(int row) { return Row(&TSession::DeleteRow, row); }
  void InsertStripCell(int cell) { FSession.InsertStripCell(cell); }
  void DeleteStripCell(int cell) { FSession.DeleteStripCell(cell); }
  void SetInitialState(const std::string& typed) { FSession.SetInitialState(typed); }
  // F9: a stopping point on the row, or off again.
  void ToggleStopPoint(int row) { FSession.ToggleStopPoint(row); }
  void Step() { FSession.Step(); }
  void Start(int speed) { FSession.Start(speed); }
  void Stop() { FSession.Stop(); }
  void Reset() { FSession.Reset(); }
  // One tick: one step, or in fast mode one slice of `sliceMs`; the page calls it again while
  // Snapshot().fastMode and .clock say the run goes on, letting its events through between.
  void Tick(double sliceMs) {
    FSession.Tick(std::chrono::microseconds(static_cast<int64_t>(sliceMs * 1000)));
  }
  void Back() { FSession.Back(); }
  void GoToStep(const std::string& typed) { FSession.GoToStep(typed); }
  void WriteTape() { FSession.WriteTape(); }
  void Clear() { FSession.Clear(); }
  // Files are paths in the module's file system: the page writes what the user picked there,
  // and reads back what a save wrote. "" when all went well, else the message to show.
  std::string LoadProgram(const std::string& path) {
    return Guard([&] { return FSession.LoadProgram(path) ? "" : std::string(kProgramLoadError); });
  }
  std::string SaveProgram(const std::string& path) {
    return Guard([&] {
      FSession.SaveProgram(path);
      return std::string();
    });
  }
  std::string LoadTape(const std::string& path) {
    return Guard([&] { return FSession.LoadTape(path) ? "" : std::string(kTapeLoadError); });
  }
  std::string SaveTape(const std::string& path) {
    return Guard([&] { return FSession.SaveTape(path) ? "" : std::string(kTapeLoadError); });
  }

  // "Diagramma": while the page shows the diagram, each snapshot says where the machine is in
  // it, and a new version number when the program drawn changed.
  void ShowDiagram(bool shown) { FDiagramShown = shown; }
  // The DOT text to lay out, or the explanation why the program is not drawn.
  val Diagram() {
    FollowProgram();
    val d = val::object();
    if (const std::optional<std::string> why = diagram::TooLargeToDraw(FGraph))
      d.set("tooLarge", *why);
    else
      d.set("dot", diagram::DiagramDot(FGraph));
    d.set("nodes", static_cast<int>(FGraph.Nodes.size()));
    return d;
  }

  // "Verifica": the grid's program on the cases of a case file, run here a few at a time
  // between the page's messages (no threads in the page's module), as the window's check runs
  // them. "" when the check has started, else the message to show.
  std::string StartCheck(const std::string& path) {
    FCheck.reset();
    return Guard([&] {
      TSession::TCheck check = FSession.ReadCheck(path);
      if (check.Rules.empty()) return std::string(kNoRulesError);
      FCheck = std::make_unique<TWebCheck>(std::move(check));
      return std::string();
    });
  }
  // Runs cases for about `ms` milliseconds; answers how many are done (all: the check is over).
  int CheckSome(double ms) {
    if (!FCheck) return 0;
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::microseconds(static_cast<int64_t>(ms * 1000));
    TWebCheck& c = *FCheck;
    while (c.Results.size() < c.Cases.size() && std::chrono::steady_clock::now() < until)
      c.Results.push_back(c.Runner.Run(c.Rules, c.Cases[c.Results.size()], TCheckOptions{}));
    return static_cast<int>(c.Results.size());
  }
  int CheckCases() const { return FCheck ? static_cast<int>(FCheck->Cases.size()) : 0; }
  void StopCheck() { FCheck.reset(); }
  // The results window's texts, once every case has run.
  val CheckResults(int most) const {
    val r = val::object();
    if (!FCheck) return r;
    const TWebCheck& c = *FCheck;
    r.set("cases", static_cast<int>(c.Cases.size()));
    r.set("count", PassedText(c.Results));
    r.set("unused", UnusedRulesText(c.Rules, c.Results));
    bool all = true;
    val rows = val::array();
    for (size_t i = 0; i < c.Results.size(); ++i) {
      const TCaseRow row = CaseRow(c.Cases[i], c.Results[i], static_cast<size_t>(most));
      all = all && row.Passed;
      val cells = val::array();
      for (const std::string* t :
           {&row.Mark, &row.Line, &row.Input, &row.Expected, &row.Got, &row.Steps})
        cells.call<void>("push", *t);
      rows.call<void>("push", cells);
    }
    r.set("allPassed", all);
    r.set("rows", rows);
    return r;
  }
  // A case chosen in the results: its input on the strip and the tape, the machine in the
  // state every case started from, ready for "Passo".
  void PutCase(int i) {
    if (!FCheck || i < 0 || i >= static_cast<int>(FCheck->Cases.size())) return;
    FSession.PutOnTape(TapeContent(FCheck->Cases[i].Input), FCheck->Rules.front().CurState);
  }

  // "Storia": the run's rows of tape, read from the session's kept history when the page asks
  // (on opening and on "Aggiorna"); what the picture is made of, for the page to place it.
  val Storia() {
    FTrace = TTrace();  // the old rows go before the new are read
    FTrace = FSession.Trace();
    val t = val::object();
    t.set("caption", StoriaCaption(FTrace));
    t.set("columns", FTrace.Columns.Count);
    val steps = val::array();
    val heads = val::array();
    for (size_t r = 0; r < FTrace.Rows(); ++r) {
      steps.call<void>("push", static_cast<double>(FTrace.Steps[r]));
      heads.call<void>("push", FTrace.Heads[r]);
    }
    t.set("steps", steps);
    t.set("heads", heads);
    return t;
  }
  // The panel closed: its rows are let go.
  void CloseStoria() { FTrace = TTrace(); }
  // The picture's pixels for a view of `width` x `height` (at most kMostStoriaPixels), as the
  // canvas takes them.
  val PaintStoria(double firstColumn, double firstRow, double cellWidth, double rowHeight,
                  int width, int height) {
    if (width < 1 || height < 1 || int64_t{width} * height > kMostStoriaPixels || cellWidth <= 0 ||
        rowHeight <= 0)
      return val::null();
    return Pixels({firstColumn, firstRow, cellWidth, rowHeight}, width, height);
  }
  // "Salva immagine": the whole picture as the desktop's PNG holds it (picture/storia_pixels.h),
  // the caption band left for the page to write on.
  val StoriaImage() {
    const TStoriaImage image = nastro::StoriaImage(FTrace);
    val i = val::object();
    i.set("width", image.Width);
    i.set("height", image.Height);
    i.set("captionHeight", kStoriaCaptionHeight);
    i.set("cellWidth", image.View.CellWidth);
    i.set("rowHeight", image.View.RowHeight);
    i.set("pixels", Pixels(image.View, image.Width, image.Height));
    return i;
  }

  // --- What the views show ----------------------------------------------------------------
  val Snapshot(int rowFirst, int rowCount, int cellFirst, int cellCount) {
    const TMachine& m = FSession.Machine();
    val s = val::object();
    s.set("rows", FSession.ProgramRows());
    val rows = val::array();
    for (int r = rowFirst; r < rowFirst + rowCount && r < FSession.ProgramRows(); ++r) {
      val row = val::array();
      for (int c = 0; c < kProgramColumns; ++c) row.call<void>("push", FSession.ProgramText(r, c));
      rows.call<void>("push", row);
    }
    s.set("rowTexts", rows);
    // Each row's own colour, as the window paints it (a stopping point over a warning; the
    // marked row over both), and its tooltip.
    FRowWarnings.Update(FSession);
    val tones = val::array();
    val titles = val::array();
    for (int r = rowFirst; r < rowFirst + rowCount && r < FSession.ProgramRows(); ++r) {
      // The page's tones: 0 none, 1 a warning, 2 a stopping point.
      tones.call<void>("push", static_cast<int>(RowTone(FSession, FRowWarnings, r)));
      titles.call<void>("push", RowTip(FSession, FRowWarnings, r));
    }
    s.set("rowTones", tones);
    s.set("rowTitles", titles);
    s.set("markedRow", FSession.MarkedRow());
    s.set("cells", FSession.StripCells());
    val cells = val::array();
    for (int i = cellFirst; i < cellFirst + cellCount && i < FSession.StripCells(); ++i)
      cells.call<void>("push", FSession.StripText(i));
    s.set("cellTexts", cells);
    s.set("initialState", FSession.InitialStateText());
    s.set("listsVersion", static_cast<double>(FSession.ListsVersion()));
    s.set("state", FSession.StateText());
    s.set("tone", static_cast<int>(FSession.Tone()));
    s.set("steps", FSession.StepsText());
    s.set("reason", FSession.ReasonText());
    s.set("goTo", FSession.GoToText());
    const ui::TRunState& run = FSession.Run();
    s.set("clock", run.Clock());
    s.set("fastMode", run.FastMode());
    s.set("interval", run.Interval());
    s.set("running", run.Indicator() == ui::TIndicator::Running);
    s.set("head", m.HeadPos());
    s.set("step", static_cast<double>(m.Steps()));
    val tape = val::array();
    for (int32_t k = -kTapeSide; k <= kTapeSide; ++k)
      tape.call<void>("push", m.WorkCell(TapeIndex(int64_t{m.HeadPos()} + k)));
    s.set("tape", tape);
    if (FDiagramShown) {
      FollowProgram();
      s.set("diagramVersion", FDiagramVersion);
      // As the window: the rule that applies next is found in the rules the diagram shows.
      const int32_t rule = FSession.NextRule();
      const diagram::TRuleSpot spot = FGraph.SpotOfRule(rule);
      s.set("diagramNode", FSession.StateText().empty() ? -1 : FGraph.NodeOf(FSession.StateText()));
      s.set("diagramEdge", spot.Edge);
      s.set("diagramLine", spot.Line);
    }
    return s;
  }
  // The drop-downs' items, asked for only when ListsVersion changed.
  val Lists(int limit) const {
    val lists = val::object();
    lists.set("states", Strings(FSession.States(), limit));
    lists.set("symbols", Strings(FSession.Symbols(), limit));
    return lists;
  }

 private:
  int Row(TChange (TSession::*command)(int32_t&), int row) {
    int32_t r = row;
    (FSession.*command)(r);
    return r;
  }
  template <typename F>
  std::string Guard(F&& f) {
    try {
      return f();
    } catch (const TNastroError& e) {
      return e.what();
    } catch (const std::bad_alloc&) {
      return "Memoria insufficiente.";
    }
  }

  // Bytes R, G, B, A row by row, in an array of the page's own. Painted a band of rows at a time
  // (as the window paints an exposed part), so the module's memory grows by one band at most,
  // whatever the picture's size.
  val Pixels(TStoriaView view, int width, int height) {
    val out = val::global("Uint8Array").new_(static_cast<double>(width) * height * 4);
    const int band = std::max(1, kStoriaBandPixels / width);
    FPixels.resize(static_cast<size_t>(width) * static_cast<size_t>(std::min(band, height)));
    const double firstRow = view.FirstRow;
    for (int y = 0; y < height; y += band) {
      const int rows = std::min(band, height - y);
      const size_t count = static_cast<size_t>(width) * static_cast<size_t>(rows);
      view.FirstRow = firstRow + y / view.RowHeight;
      PaintStoriaPixels(FTrace, view, FPixels.data(), width, rows, static_cast<size_t>(width));
      // 0xAARRGGBB in memory order (little endian) is B, G, R, A: red and blue change places.
      for (size_t i = 0; i < count; ++i) {
        const uint32_t p = FPixels[i];
        FPixels[i] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
      }
      out.call<void>("set",
                     val(emscripten::typed_memory_view(
                         count * 4, reinterpret_cast<const uint8_t*>(FPixels.data()))),
                     static_cast<double>(y) * width * 4);
    }
    return out;
  }

  // The graph of the session's rules and initial state, rebuilt when they changed.
  void FollowProgram() {
    if (FDiagramVersion > 0 && FSession.Rules() == FDiagramRules &&
        FSession.DiagramInitialState() == FDiagramInitial)
      return;
    FDiagramRules = FSession.Rules();
    FDiagramInitial = FSession.DiagramInitialState();
    FGraph = diagram::BuildDiagramGraph(FDiagramRules, FDiagramInitial);
    ++FDiagramVersion;
  }

  struct TWebCheck {
    explicit TWebCheck(TSession::TCheck check)
        : Cases(std::move(check.Cases)), Rules(std::move(check.Rules)) {}
    std::vector<TCase> Cases;
    std::vector<TRule> Rules;
    std::vector<TCaseResult> Results;
    TMachine Machine;
    TCaseRunner Runner{Machine};
  };

  TSession FSession;
  TTrace FTrace;
  std::vector<uint32_t> FPixels;
  TRowWarnings FRowWarnings;
  std::unique_ptr<TWebCheck> FCheck;
  bool FDiagramShown = false;
  std::vector<TRule> FDiagramRules;
  std::string FDiagramInitial;
  diagram::TDiagramGraph FGraph;
  int FDiagramVersion = 0;
};

}  // namespace

EMSCRIPTEN_BINDINGS(nastro_session) {
  emscripten::class_<TWebSession>("Session")
      .constructor<>()
      .function("typeProgram", &TWebSession::TypeProgram)
      .function("editProgram", &TWebSession::EditProgram)
      .function("typeStrip", &TWebSession::TypeStrip)
      .function("editStrip", &TWebSession::EditStrip)
      .function("ensureRows", &TWebSession::EnsureRows)
      .function("ensureStrip", &TWebSession::EnsureStrip)
      .function("insertRow", &TWebSession::InsertRow)
      .function("appendRow", &TWebSession::AppendRow)
      .function("moveRowUp", &TWebSession::MoveRowUp)
      .function("moveRowDown", &TWebSession::MoveRowDown)
      .function("deleteRow", &TWebSession::DeleteRow)
      .function("insertStripCell", &TWebSession::InsertStripCell)
      .function("deleteStripCell", &TWebSession::DeleteStripCell)
      .function("setInitialState", &TWebSession::SetInitialState)
      .function("toggleStopPoint", &TWebSession::ToggleStopPoint)
      .function("step", &TWebSession::Step)
      .function("start", &TWebSession::Start)
      .function("stop", &TWebSession::Stop)
      .function("reset", &TWebSession::Reset)
      .function("tick", &TWebSession::Tick)
      .function("back", &TWebSession::Back)
      .function("goToStep", &TWebSession::GoToStep)
      .function("writeTape", &TWebSession::WriteTape)
      .function("clear", &TWebSession::Clear)
      .function("loadProgram", &TWebSession::LoadProgram)
      .function("saveProgram", &TWebSession::SaveProgram)
      .function("loadTape", &TWebSession::LoadTape)
      .function("saveTape", &TWebSession::SaveTape)
      .function("showDiagram", &TWebSession::ShowDiagram)
      .function("diagram", &TWebSession::Diagram)
      .function("startCheck", &TWebSession::StartCheck)
      .function("checkSome", &TWebSession::CheckSome)
      .function("checkCases", &TWebSession::CheckCases)
      .function("stopCheck", &TWebSession::StopCheck)
      .function("checkResults", &TWebSession::CheckResults)
      .function("putCase", &TWebSession::PutCase)
      .function("storia", &TWebSession::Storia)
      .function("closeStoria", &TWebSession::CloseStoria)
      .function("paintStoria", &TWebSession::PaintStoria)
      .function("storiaImage", &TWebSession::StoriaImage)
      .function("snapshot", &TWebSession::Snapshot)
      .function("lists", &TWebSession::Lists);
}
