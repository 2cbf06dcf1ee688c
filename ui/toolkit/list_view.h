// A table of text rows under column headers (a GtkTreeView over a list store, in a
// scrolled window): rows added by the program, one text colour per cell, a row chosen
// by a double click or Enter.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/toolkit/control.h"

namespace nastro::ui {

class TListView : public TControl {
 public:
  TListView(TForm& form, const std::vector<std::string>& columns);

  int ColumnCount() const { return static_cast<int>(FColumns); }
  std::string ColumnTitle(int column) const;
  int RowCount() const;
  void Clear();
  // Adds a row (missing texts are empty) and answers its index.
  int AddRow(const std::vector<std::string>& texts);
  std::string Cell(int row, int column) const;
  // The cell's text colour (black unless set) and whether it is drawn bold.
  void SetCellStyle(int row, int column, TColor color, bool bold);
  TColor CellColor(int row, int column) const;
  bool CellBold(int row, int column) const;

  // The selected row, -1 for none.
  int Selected() const;
  void Select(int row);
  // Where row `row` is drawn, in the coordinates of the window the rows are drawn on
  // (BinWindow()); false when it is not in view or not measured yet.
  bool RowArea(int row, GdkRectangle& area) const;
  GdkWindow* BinWindow() const;
  GtkWidget* TreeView() const { return FTree; }

  // A row was chosen: double-clicked, or Enter pressed on it.
  std::function<void(int row)> OnDblClick;
  GtkWidget* FocusWidget() const override { return FTree; }

 protected:
  GtkWidget* FontWidget() const override { return FTree; }

 private:
  static void RowActivated(GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn*, gpointer self);
  bool Iter(int row, GtkTreeIter& iter) const;

  GtkWidget* FTree;
  GtkListStore* FStore;  // owned by the tree view
  // Store columns: the texts, then one colour name and one weight per text.
  size_t FColumns;
};

}  // namespace nastro::ui
