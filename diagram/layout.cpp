/*
 * Turns a TDiagramGraph into a cgraph graph (TGvGraph), runs Graphviz's dot layout on it, and
 * either reads the positions back as a TDiagramLayout or renders SVG, PNG or DOT bytes. Each entry
 * point that touches Graphviz takes GraphvizLock and uses the single context from Context().
 * TWriter and TReader turn a layout into flat bytes and back, so a child process can return it
 * through its answer; the reader checks every count against the bytes left. RenderDiagramInChild
 * runs RenderDiagram through a TChildJob and turns its failure text into a TDiagramError.
 */
#include "diagram/layout.h"

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "files/textfile.h"

namespace nastro::diagram {

namespace {

// The same family and size go both into the cgraph attributes and into TDiagramLayout, so text is
// drawn at the size Graphviz measured it.
constexpr const char* kFontFamily = "DejaVu Sans";
constexpr double kFontSize = 14;
constexpr const char* kGrey = "#808080";

// Graphviz is not reentrant: one lock for every call into it, from any thread.
std::mutex& GraphvizLock() {
  // A function-local static, built once on first use even when called from several threads.
  static std::mutex lock;
  return lock;
}

// Graphviz's messages are English and name its internals: kept from the terminal; the
// failure is reported in Italian.
int DropMessage(char*) {
  return 0;
}

// One context for the whole process: loading the plugins once.
GVC_t* Context() {
  // The wrapper frees the context when static objects are destroyed at process exit.
  struct TContext {
    GVC_t* Gvc;
    ~TContext() { gvFreeContext(Gvc); }
  };
  static TContext context{[] {
    // The handlers are set before gvContext, so even messages from creating the context are
    // dropped.
    agseterrf(DropMessage);
    agseterr(AGERR);  // warnings are not failures
    return gvContext();
  }()};
  return context.Gvc;
}

// Casts away const so literals and c_str() can be passed to cgraph's char* parameters.
char* C(const char* s) {
  return const_cast<char*>(s);
}

// Graphviz reads "\l", "\n", "\N" ... in labels: a backslash of the program stays one.
std::string Escaped(const std::string& text) {
  // Only backslashes are doubled: the text reaches agset as a value, not as DOT syntax, so quotes
  // need no escape. "a\b" becomes "a\\b", shown as one backslash.
  std::string out;
  for (char c : text) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// A cgraph graph of the diagram, closed (and its layout freed) with this object.
class TGvGraph {
 public:
  explicit TGvGraph(const TDiagramGraph& graph);
  // gvFreeLayout runs only after a successful Layout; agclose frees every node and edge, so the
  // pointers in FNodes and FEdges die with it.
  ~TGvGraph() {
    if (FLaidOut) gvFreeLayout(Context(), FGraph);
    agclose(FGraph);
  }
  TGvGraph(const TGvGraph&) = delete;
  TGvGraph& operator=(const TGvGraph&) = delete;

  void Layout();
  Agraph_t* Graph() const { return FGraph; }
  // Pixels per point of the bitmaps rendered from now on.
  void SetPixelsPerPoint(double scale) { GD_drawing(FGraph)->dpi = 72 * scale; }
  TDiagramLayout Shapes() const;

 private:
  Agraph_t* FGraph;
  std::vector<Agnode_t*> FNodes;
  std::vector<Agedge_t*> FEdges;
  Agnode_t* FStart = nullptr;
  Agedge_t* FStartEdge = nullptr;
  bool FLaidOut = false;
};

TGvGraph::TGvGraph(const TDiagramGraph& graph) {
  // Called first so Graphviz's error handlers are installed before the graph is opened.
  Context();
  FGraph = agopen(C("diagramma"), Agdirected, nullptr);
  const std::string fontSize = std::to_string(static_cast<int>(kFontSize));
  agattr(FGraph, AGRAPH, C("rankdir"), C("LR"));
  agattr(FGraph, AGRAPH, C("bgcolor"), C("white"));
  const bool exterior = graph.Edges.size() > kExteriorLabelEdges;
  if (exterior) {
    // Without label nodes, no network-simplex passes are needed for a fair picture.
    agattr(FGraph, AGRAPH, C("nslimit"), C("0"));
    agattr(FGraph, AGRAPH, C("nslimit1"), C("0"));
  } else if (IsLargeDiagram(graph)) {
    agattr(FGraph, AGRAPH, C("nslimit"), C("0.01"));
    agattr(FGraph, AGRAPH, C("nslimit1"), C("0.01"));
  }
  if (IsLargeDiagram(graph)) {
    agattr(FGraph, AGRAPH, C("mclimit"), C("0.01"));
    agattr(FGraph, AGRAPH, C("splines"), C("line"));
  }
  agattr(FGraph, AGNODE, C("shape"), C("circle"));
  agattr(FGraph, AGNODE, C("fontname"), C(kFontFamily));
  agattr(FGraph, AGNODE, C("fontsize"), C(fontSize.c_str()));
  agattr(FGraph, AGNODE, C("color"), C("black"));
  agattr(FGraph, AGNODE, C("fontcolor"), C("black"));
  agattr(FGraph, AGEDGE, C("fontname"), C(kFontFamily));
  agattr(FGraph, AGEDGE, C("fontsize"), C(fontSize.c_str()));
  agattr(FGraph, AGEDGE, C("color"), C("black"));
  agattr(FGraph, AGEDGE, C("fontcolor"), C("black"));
  // Declared at graph level so that agset below can set them per node and edge; agset only sets
  // attributes already declared.
  agattr(FGraph, AGNODE, C("label"), C("\\N"));
  agattr(FGraph, AGEDGE, C("label"), C(""));
  // xlabel is declared only when it is used, so smaller graphs keep labels that take part in the
  // layout.
  if (exterior) agattr(FGraph, AGEDGE, C("xlabel"), C(""));

  for (const TDiagramNode& n : graph.Nodes) {
    // States are unique, so each call creates a new node; FNodes follows Nodes' order, which lets
    // edge indices and Shapes() map straight across.
    Agnode_t* node = agnode(FGraph, C(n.State.c_str()), 1);
    agset(node, C("label"), C(Escaped(n.State).c_str()));
    if (n.Halting) agset(node, C("shape"), C("doublecircle"));
    if (!n.Reachable) {
      agset(node, C("color"), C(kGrey));
      agset(node, C("fontcolor"), C(kGrey));
    }
    FNodes.push_back(node);
  }
  for (const TDiagramEdge& e : graph.Edges) {
    // Unnamed edge, created each time: one cgraph edge per TDiagramEdge, kept in FEdges in Edges'
    // order.
    Agedge_t* edge = agedge(FGraph, FNodes[static_cast<size_t>(e.From)],
                            FNodes[static_cast<size_t>(e.To)], nullptr, 1);
    std::string label;
    // Every line, the last included, ends in "\l", so each is left-aligned.
    for (const std::string& line : e.Lines) label += Escaped(line) + "\\l";
    agset(edge, C(exterior ? "xlabel" : "label"), C(label.c_str()));
    // An edge is grey when its source state is unreachable.
    if (!graph.Nodes[static_cast<size_t>(e.From)].Reachable) {
      agset(edge, C("color"), C(kGrey));
      agset(edge, C("fontcolor"), C(kGrey));
    }
    FEdges.push_back(edge);
  }
  if (graph.InitialNode >= 0) {
    // The arrow into the initial state starts at a dot; its name is no state's name.
    std::string name = "inizio";
    while (graph.NodeOf(name) >= 0) name += '_';
    FStart = agnode(FGraph, C(name.c_str()), 1);
    agset(FStart, C("shape"), C("point"));
    agset(FStart, C("label"), C(""));
    // agsafeset declares width with default 0.75 for all other nodes, then sets 0.1 on this one.
    agsafeset(FStart, C("width"), C("0.1"), C("0.75"));
    FStartEdge = agedge(FGraph, FStart, FNodes[static_cast<size_t>(graph.InitialNode)], nullptr, 1);
  }
}

void TGvGraph::Layout() {
  // On failure FLaidOut stays false, so the destructor does not free a layout.
  if (gvLayout(Context(), FGraph, "dot") != 0)
    throw TDiagramError("Graphviz non è riuscito a disporre il diagramma.");
  FLaidOut = true;
}

TDiagramLayout TGvGraph::Shapes() const {
  TDiagramLayout out;
  // Graphviz's coordinates have y upward; at() moves the origin to the top left corner and flips
  // y. With bb (0,0)-(100,50), point (10,40) becomes (10,10).
  const boxf bb = GD_bb(FGraph);
  const auto at = [&](pointf p) { return TPointF{p.x - bb.LL.x, bb.UR.y - p.y}; };
  out.Width = bb.UR.x - bb.LL.x;
  out.Height = bb.UR.y - bb.LL.y;
  out.FontSize = kFontSize;
  out.FontFamily = kFontFamily;
  out.DoubleCircleGap = 4;  // Graphviz's space between peripheries
  for (Agnode_t* n : FNodes)
    out.Nodes.push_back({at(ND_coord(n)), ND_width(n) * 72, ND_height(n) * 72});
  const auto edgeShape = [&](Agedge_t* e) {
    TEdgeShape s;
    // An edge without splines keeps an empty Curve.
    if (const splines* spl = ED_spl(e)) {
      for (int i = 0; i < spl->size; ++i) {
        const bezier& b = spl->list[i];
        for (int k = 0; k < b.size; ++k) s.Curve.push_back(at(b.list[k]));
        // When several pieces carry an end arrow, the last one's tip is kept.
        if (b.eflag) {
          s.HasArrow = true;
          s.ArrowTip = at(b.ep);
        }
      }
    }
    // The ordinary label when set, else the exterior one; with neither, the label size stays 0.
    const textlabel_t* l = ED_label(e) != nullptr && ED_label(e)->set ? ED_label(e) : ED_xlabel(e);
    if (l != nullptr && l->set) {
      s.LabelCentre = at(l->pos);
      s.LabelWidth = l->dimen.x;
      s.LabelHeight = l->dimen.y;
    }
    return s;
  };
  for (Agedge_t* e : FEdges) out.Edges.push_back(edgeShape(e));
  if (FStart != nullptr) {
    out.HasStart = true;
    out.StartPoint = at(ND_coord(FStart));
    out.StartEdge = edgeShape(FStartEdge);
  }
  return out;
}

std::string DotText(Agraph_t* graph) {
  char* buffer = nullptr;
  size_t size = 0;
  // The buffer and size are complete only after fclose, hence the copy after it.
  FILE* stream = open_memstream(&buffer, &size);
  if (stream == nullptr) throw TDiagramError("Memoria insufficiente per il testo DOT.");
  agwrite(graph, stream);
  std::fclose(stream);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

std::string RenderedData(TGvGraph& g, const char* format) {
  char* data = nullptr;
  unsigned int length = 0;
  // Any data returned alongside a failure is freed before throwing.
  if (gvRenderData(Context(), g.Graph(), format, &data, &length) != 0) {
    if (data != nullptr) gvFreeRenderData(data);
    throw TDiagramError(std::string("Graphviz non sa scrivere il formato ") + format + ".");
  }
  std::string bytes(data, length);
  gvFreeRenderData(data);
  return bytes;
}

// The pixels per point of a PNG of a drawing this size (in points): Graphviz's 96 dpi, less
// for a large drawing.
double PngPixelsPerPoint(double width, double height) {
  // With Graphviz's margin of 4 points a side.
  width = std::max(width, 1.0) + 8;
  height = std::max(height, 1.0) + 8;
  const double scale = std::min({96.0 / 72, kMaxPngSide / width, kMaxPngSide / height,
                                 std::sqrt(kMaxPngPixels / (width * height))});
  // The message reports the size the picture would have at 96 dpi.
  if (scale < kMinPngPixelsPerPoint)
    throw TDiagramError(
        "Il diagramma è troppo grande per un'immagine PNG leggibile (" +
        GroupedNumber(static_cast<uint64_t>(width * 96 / 72)) + " × " +
        GroupedNumber(static_cast<uint64_t>(height * 96 / 72)) + " pixel; il limite è di " +
        GroupedNumber(static_cast<uint64_t>(kMaxPngSide)) + " pixel per lato e " +
        GroupedNumber(static_cast<uint64_t>(kMaxPngPixels / 1e6)) +
        " milioni di pixel in tutto). Salvalo come SVG, che si ingrandisce senza perdere "
        "nitidezza.");
  return scale;
}

// Plain numbers in the machine's own byte order: the bytes never leave the machine.
class TWriter {
 public:
  // The raw bytes of the double, in native order and width.
  void Number(double v) { Raw(&v, sizeof v); }
  void Count(uint64_t v) { Raw(&v, sizeof v); }
  void Point(TPointF p) {
    Number(p.X);
    Number(p.Y);
  }
  void Text(const std::string& s) {
    Count(s.size());
    FBytes += s;
  }
  // Rvalue-qualified: the bytes can only be moved out of a writer that is being given up.
  std::string Bytes() && { return std::move(FBytes); }

 private:
  void Raw(const void* p, size_t n) { FBytes.append(static_cast<const char*>(p), n); }
  std::string FBytes;
};

class TReader {
 public:
  explicit TReader(std::string_view bytes) : FBytes(bytes) {}
  double Number() {
    double v;
    Raw(&v, sizeof v);
    return v;
  }
  // With 16 bytes left and items of 16 bytes, at most 1 is accepted, so a broken count cannot make
  // a huge resize. An itemSize of 0, used for flags, skips the check.
  uint64_t Count(size_t itemSize) {
    uint64_t v;
    Raw(&v, sizeof v);
    // No more items than bytes left to hold them.
    if (itemSize > 0 && v > (FBytes.size() - FAt) / itemSize) Broken();
    return v;
  }
  TPointF Point() {
    const double x = Number();
    return {x, Number()};
  }
  std::string Text() {
    const uint64_t n = Count(1);
    // Count(1) has already checked that n bytes remain.
    std::string s(FBytes.substr(FAt, n));
    FAt += n;
    return s;
  }
  bool AtEnd() const { return FAt == FBytes.size(); }

 private:
  [[noreturn]] static void Broken() {
    throw TDiagramError("La disposizione del diagramma è arrivata incompleta.");
  }
  void Raw(void* p, size_t n) {
    // FAt never passes the size, so the subtraction cannot wrap.
    if (FBytes.size() - FAt < n) Broken();
    std::memcpy(p, FBytes.data() + FAt, n);
    FAt += n;
  }
  std::string_view FBytes;
  size_t FAt = 0;
};

// The arrow tip and label are written even when absent, so every edge has the same fields;
// ReadEdge reads them back in this exact order.
void WriteEdge(TWriter& w, const TEdgeShape& e) {
  w.Count(e.Curve.size());
  for (const TPointF& p : e.Curve) w.Point(p);
  w.Count(e.HasArrow ? 1 : 0);
  w.Point(e.ArrowTip);
  w.Point(e.LabelCentre);
  w.Number(e.LabelWidth);
  w.Number(e.LabelHeight);
}

TEdgeShape ReadEdge(TReader& r) {
  TEdgeShape e;
  // Each point takes two doubles.
  e.Curve.resize(r.Count(2 * sizeof(double)));
  for (TPointF& p : e.Curve) p = r.Point();
  e.HasArrow = r.Count(0) != 0;
  e.ArrowTip = r.Point();
  e.LabelCentre = r.Point();
  e.LabelWidth = r.Number();
  e.LabelHeight = r.Number();
  return e;
}

}  // namespace

size_t DrawnRules(const TDiagramGraph& graph) {
  size_t rules = 0;
  for (const TDiagramEdge& e : graph.Edges) rules += e.Lines.size();
  return rules;
}

std::optional<std::string> TooLargeToDraw(const TDiagramGraph& graph) {
  const size_t states = graph.Nodes.size(), rules = DrawnRules(graph);
  if (states <= kMaxDrawnStates && rules <= kMaxDrawnRules) return std::nullopt;
  return "Il diagramma non viene disegnato: il programma ha " + GroupedNumber(states) +
         (states == 1 ? " stato e " : " stati e ") + GroupedNumber(rules) +
         (rules == 1 ? " regola" : " regole") + ", oltre il limite di " +
         GroupedNumber(kMaxDrawnStates) + " stati e " + GroupedNumber(kMaxDrawnRules) +
         " regole. Il comando \u00ABnastro-run --diagram FILE.dot PROGRAMMA.mdt\u00BB ne "
         "scrive il grafo in formato DOT, da aprire con altri programmi.";
}

std::string EncodeLayout(const TDiagramLayout& layout) {
  TWriter w;
  w.Number(layout.Width);
  w.Number(layout.Height);
  w.Number(layout.FontSize);
  w.Text(layout.FontFamily);
  w.Number(layout.DoubleCircleGap);
  w.Count(layout.Nodes.size());
  for (const TNodeShape& n : layout.Nodes) {
    w.Point(n.Centre);
    w.Number(n.Width);
    w.Number(n.Height);
  }
  w.Count(layout.Edges.size());
  for (const TEdgeShape& e : layout.Edges) WriteEdge(w, e);
  w.Count(layout.HasStart ? 1 : 0);
  w.Point(layout.StartPoint);
  WriteEdge(w, layout.StartEdge);
  return std::move(w).Bytes();
}

TDiagramLayout DecodeLayout(std::string_view bytes) {
  TReader r(bytes);
  TDiagramLayout layout;
  layout.Width = r.Number();
  layout.Height = r.Number();
  layout.FontSize = r.Number();
  layout.FontFamily = r.Text();
  layout.DoubleCircleGap = r.Number();
  // Each node takes four doubles: the centre's two, width and height.
  layout.Nodes.resize(r.Count(4 * sizeof(double)));
  for (TNodeShape& n : layout.Nodes) {
    n.Centre = r.Point();
    n.Width = r.Number();
    n.Height = r.Number();
  }
  // Each edge takes at least its 8-byte curve count.
  layout.Edges.resize(r.Count(sizeof(uint64_t)));
  for (TEdgeShape& e : layout.Edges) e = ReadEdge(r);
  layout.HasStart = r.Count(0) != 0;
  layout.StartPoint = r.Point();
  layout.StartEdge = ReadEdge(r);
  // Leftover bytes mean the data is not one whole layout.
  if (!r.AtEnd()) throw TDiagramError("La disposizione del diagramma è arrivata incompleta.");
  return layout;
}

TDiagramLayout LayoutDiagram(const TDiagramGraph& graph) {
  // The lock is declared before g, so g, with its layout, is freed before the lock is released.
  std::lock_guard lock(GraphvizLock());
  TGvGraph g(graph);
  g.Layout();
  return g.Shapes();
}

std::optional<TDiagramFormat> DiagramFormatOf(std::string_view fileName) {
  // Only '/' separates directories; a name starting with its only dot, such as ".png", has no
  // extension. "dir/B.PNG" gives Png.
  const size_t slash = fileName.rfind('/');
  const std::string_view base = slash == fileName.npos ? fileName : fileName.substr(slash + 1);
  const size_t dot = base.rfind('.');
  if (dot == base.npos || dot == 0) return std::nullopt;
  std::string ext(base.substr(dot + 1));
  // Lowercases ASCII letters only.
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (ext == "svg") return TDiagramFormat::Svg;
  if (ext == "png") return TDiagramFormat::Png;
  if (ext == "dot") return TDiagramFormat::Dot;
  return std::nullopt;
}

std::string RenderDiagram(const TDiagramGraph& graph, TDiagramFormat format) {
  std::lock_guard lock(GraphvizLock());
  TGvGraph g(graph);
  // Written before Layout, so the text holds no positions.
  if (format == TDiagramFormat::Dot) return DotText(g.Graph());
  g.Layout();
  if (format == TDiagramFormat::Svg) return RenderedData(g, "svg");
  const boxf bb = GD_bb(g.Graph());
  // The bounding box exists only after Layout; its size in points sets the PNG's dpi.
  g.SetPixelsPerPoint(PngPixelsPerPoint(bb.UR.x - bb.LL.x, bb.UR.y - bb.LL.y));
  // Cairo's renderer draws smoother than GD's; GD is the fallback.
  try {
    return RenderedData(g, "png:cairo");
  } catch (const TDiagramError&) {
    return RenderedData(g, "png");
  }
}

std::string RenderDiagramInChild(const TDiagramGraph& graph, TDiagramFormat format,
                                 const TChildLimits& limits) {
  TChildJob job;
  // The child's failure reason, already in Italian, becomes the error's message; on success Data
  // holds the rendered bytes.
  job.Start([&] { return RenderDiagram(graph, format); }, limits);
  TChildOutcome outcome = job.Wait();
  if (!outcome.Ok) throw TDiagramError(outcome.Data);
  return std::move(outcome.Data);
}

void WriteDiagramFile(const TDiagramGraph& graph, TDiagramFormat format, const std::string& path) {
  // Renders under the default TChildLimits.
  WriteFileBytes(path, RenderDiagramInChild(graph, format));
}

}  // namespace nastro::diagram
