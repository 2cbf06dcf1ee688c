// A scrolling surface of many drop-down cells (the program grid, the input strip).
//
// Every cell lives in a model: its text, its item list and its colours. Real GTK combo boxes
// exist only for the cells in view, plus the one holding the keyboard focus; they are pooled and
// rebound to other cells as the view scrolls or is resized. A real combo box costs about 2 ms to
// create and show and 20 KB, so one per cell would make a strip of 100,000 cells take minutes.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/cells/cell_model.h"
#include "ui/cells/visible_cells.h"
#include "ui/toolkit/keys.h"

namespace nastro::ui {

enum class TCellKind {
  Editable,  // the user types a text or picks one of the items
  List,      // the user can only pick one of the items
};

class TCellSurface {
 public:
  struct TCallbacks {
    // Where cell i stands in the content. Cells must be numbered in reading order (see
    // VisibleCells): the cells of one line share Top and Height, lines go down, cells go right.
    // Called often, also while GTK lays the window out: it must only compute.
    std::function<TCellRect(int cell)> Geometry;
    // Asked when a cell gets a widget; a cell keeps its kind for life. Editable when unset.
    std::function<TCellKind(int cell)> Kind;
    // The keyboard focus moved into or out of the cell, from or to another widget of the window
    // (a click, Tab, SetFocus). The window itself losing and regaining the focus, to another
    // window or to an open drop-down, is neither; nor is any rebinding of widgets.
    std::function<void(int cell)> OnEnter;
    std::function<void(int cell)> OnExit;
    // The user changed the cell's text, by typing or by choosing an item (not SetText).
    std::function<void(int cell, const std::string& text)> OnTyped;
    // A key was pressed in the cell, as KeyCodeOf codes (Enter is 13). Setting key to 0 swallows
    // the key; otherwise the cell handles it as usual. Keys without a code are not reported.
    // Tab and Shift+Tab then move the focus to the next and previous cell (as SetFocus does);
    // from the last and the first cell they leave the surface.
    std::function<void(int cell, int& key)> OnKeyDown;
    // The wheel turned over the cell (cell -1: over the surface between cells). delta is +120
    // per notch away from the user, -120 towards. Set handled to keep the cell from changing its
    // value and the view from scrolling on its own; left unset, GTK does what it normally does.
    // Between cells the surface listens on the scrolled window's "scroll-event": of several
    // handlers there, the first one connected that handles the wheel ends it.
    std::function<void(int cell, int delta, bool& handled)> OnMouseWheel;
    // What an editable cell's entry shows of its text; the whole text when unset. A cut text
    // keeps a huge name from freezing the window; the model keeps the whole text.
    std::function<std::string(const std::string& text)> ShowAs;
  };

  // `layout` is a GtkLayout already added to `scrolledWindow`; the surface places its widgets in
  // it. Both must outlive the surface or be destroyed with their window (the surface then goes
  // quiet and only frees its own memory). Cells use a font of `fontPoints` points.
  TCellSurface(GtkWidget* scrolledWindow, GtkWidget* layout, TCallbacks callbacks, int fontPoints);
  ~TCellSurface();
  TCellSurface(const TCellSurface&) = delete;
  TCellSurface& operator=(const TCellSurface&) = delete;

  int Count() const;
  // Grows to n cells (a smaller n is ignored: cells are only ever added). New cells are empty,
  // offer no items and have the theme's colours. They get widgets when next bound (at the latest
  // before the next redraw; Relayout binds at once).
  void SetCount(int n);
  // The scrollable size, large enough for every cell.
  void SetContentSize(int width, int height);
  // How far one click on a scroll-bar arrow moves the view (0: GTK's own step). The wheel over
  // the scroll bars is reported to OnMouseWheel as a wheel between cells.
  void SetScrollSteps(int horizontal, int vertical);

  // Out-of-range cells read as "" / no items and ignore writes.
  const std::string& Text(int cell) const;
  void SetText(int cell, std::string text);
  // The items the cell's drop-down offers. A widget is refilled when it is bound to the cell and
  // when its drop-down is about to open (a List cell at once, since it shows its text as the
  // chosen item), and only when the snapshot pointer differs from the one it holds: pass one
  // shared snapshot to every cell that offers the same list. nullptr and an empty list both mean
  // no items. A refill never changes the cell's text.
  void SetItems(int cell, TItems items);
  TItems Items(int cell) const;
  // Background and text colour, 0xRRGGBB (of the entry; of the button of a List cell).
  void SetColors(int cell, uint32_t background, uint32_t foreground);
  // The colours last set, as {background, foreground}; {-1, -1} while the cell has the theme's.
  std::pair<int64_t, int64_t> Colors(int cell) const;

  // The geometry of some cells changed (after a layout pass): bind and place widgets now.
  void Relayout();
  // Scrolls the cell into view, binds it and gives it the keyboard focus; OnExit of the cell that
  // had it and OnEnter of this one run inside this call, even while the window is inactive.
  void SetFocus(int cell);
  // The cell that holds the window's keyboard focus (also while the window is inactive), -1 when
  // the focus is on no cell.
  int FocusedCell() const;
  // Moves the content by (dx, dy) pixels, clamped like the scroll bars: ScrollBy(0, -10) moves
  // the cells up, so the view travels 10 pixels towards the last line.
  void ScrollBy(int dx, int dy);
  // The part of the content in view (empty before the surface is first allocated).
  TCellRect View() const;

  // The combo box bound to a cell, nullptr when the cell has none; for tests and measurements.
  // Editable cells are entry combo boxes (gtk_bin_get_child gives the GtkEntry).
  GtkWidget* WidgetOf(int cell) const;
  int BoundCount() const;

  // Defined with the implementation; public only so that its GTK signal handlers can name it.
  struct TImpl;

 private:
  std::unique_ptr<TImpl> Impl;
};

}  // namespace nastro::ui
