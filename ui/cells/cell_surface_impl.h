// The inside of TCellSurface, shared by its three parts:
//   cell_views.cpp    the pool of combo boxes and their binding to cells (text, items, colours),
//   cell_signals.cpp  the GTK signal handlers,
//   cell_surface.cpp  the public face: the model of every cell and the keyboard focus.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "ui/cells/cell_surface.h"

namespace nastro::ui {

// One pooled combo box and what it currently shows.
struct TView {
  TCellSurface::TImpl* Owner = nullptr;
  TCellKind Kind = TCellKind::Editable;
  GtkWidget* Combo = nullptr;   // we hold a reference
  GtkWidget* Focus = nullptr;   // what takes the keyboard focus: the entry, or the list's button
  GtkWidget* Button = nullptr;  // the arrow button that opens the drop-down
  int Cell = -1;                // -1 while in the pool
  unsigned Mark = 0;
  // The snapshot its list was filled from, held so that a freed list cannot come back at the
  // same address and pass for the one shown.
  TItems Shown;
  TCellRect At{-1, -1, -1, -1};
  bool Colored = false;
  uint32_t Background = 0;
  uint32_t Foreground = 0;
};

struct TCellSurface::TImpl {
  GtkWidget* Scrolled = nullptr;
  GtkWidget* Layout = nullptr;
  GtkAdjustment* H = nullptr;
  GtkAdjustment* V = nullptr;
  TCallbacks Cb;
  int FontPoints = 10;
  std::function<TCellRect(int)> Geometry;

  TCellModel Model;
  std::vector<std::unique_ptr<TView>> Views;
  std::unordered_map<int, TView*> ViewOf;  // the bound cells
  std::vector<TView*> Pool[2];             // free views by kind
  int Focused = -1;
  int Quiet = 0;  // > 0 while the surface itself changes widgets: their signals are not reported
  bool Dead = false;  // the layout was destroyed with its window
  bool InRebind = false;
  bool RebindAgain = false;
  unsigned Generation = 0;
  int StepH = 0, StepV = 0;  // scroll-bar arrow steps; 0 leaves GTK's
  guint IdleId = 0;

  TView* ViewFor(int cell) const { return Model.Bound(cell) ? ViewOf.at(cell) : nullptr; }

  // ---- view of the content and binding (cell_views.cpp)
  TCellRect View() const;
  void ScrollIntoView(int cell);
  void Rebind();
  // Before GTK sizes and draws, so new cells never show up a frame late.
  void ScheduleRebind();
  TView* Bind(int cell);
  void Release(TView* v);
  void Place(TView* v);
  void FillIfStale(TView* v);
  // GTK sets the arrow steps again on every allocation of the layout.
  void ApplyScrollSteps();
  void ShowText(TView* v);
  void ShowColors(TView* v);
  TView* Create(TCellKind kind);
  void ConnectFocus(TView* v, GtkWidget* w);
  void HookButton(TView* v);

  // ---- keyboard focus (cell_surface.cpp)
  void Focus(int cell);
  bool KeepsFocus(const TView* v) const;
  void Enter(int cell);
  void Exit(int cell);
  void Typed(int cell) {
    if (Cb.OnTyped) Cb.OnTyped(cell, Model.Text(cell));
  }

  // ---- signal handlers (cell_signals.cpp)
  static gboolean IdleRebind(gpointer data);
  static void OnStyleSet(GtkWidget*, GtkStyle*, gpointer data);
  static void OnTyped(GtkEditable* entry, gpointer data);
  static void OnChosen(GtkComboBox* combo, gpointer data);
  static bool WindowChanging(GtkWidget* w, bool comingIn);
  static gboolean OnFocusIn(GtkWidget* w, GdkEventFocus*, gpointer data);
  static gboolean OnFocusOut(GtkWidget* w, GdkEventFocus*, gpointer data);
  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data);
  static gboolean OnCellScroll(GtkWidget* combo, GdkEventScroll* event, gpointer data);
  static gboolean OnSurfaceScroll(GtkWidget*, GdkEventScroll* event, gpointer data);
  static gboolean OnButtonEvent(GtkWidget*, GdkEvent* event, gpointer data);
  static void OnPopup(GtkComboBox*, gpointer data);
  static void OnAdjusted(GtkAdjustment*, gpointer data);
  static void OnLayoutAllocated(GtkWidget*, GtkAllocation*, gpointer data);
  static void OnLayoutDestroyed(GtkWidget*, gpointer data);
};

}  // namespace nastro::ui
