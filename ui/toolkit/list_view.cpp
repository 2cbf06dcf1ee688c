/*
 * Shows a table through a GtkTreeView over a list store whose columns form three blocks for n
 * visible columns. Store columns 0..n-1 hold the texts, n..2n-1 hold "#RRGGBB" colour names and
 * 2n..3n-1 hold Pango weights. Each view column binds its text, foreground and weight to one
 * column of each block. Rows are reached by index through Iter. A row or column out of range makes
 * the getters answer "", 0 or false and the setters do nothing.
 */
#include "ui/toolkit/list_view.h"

#include <cstdio>
#include <cstdlib>

#include "ui/toolkit/application.h"

namespace nastro::ui {

namespace {

// Formats the low 24 bits as "#RRGGBB", for example 0x12AB0 gives "#012AB0". The buffer of 8 holds
// '#', six digits and the terminator, and CellColor parses the name back after the '#'.
std::string ColorName(TColor color) {
  char name[8];
  std::snprintf(name, sizeof name, "#%06X", static_cast<unsigned>(color & 0xFFFFFF));
  return name;
}

}  // namespace

TListView::TListView(TForm& form, const std::vector<std::string>& columns)
    : TControl(form, gtk_scrolled_window_new(nullptr, nullptr)), FColumns(columns.size()) {
  // The texts and colour names are strings and the weights are ints, so 2 columns give string,
  // string, string, string, int, int.
  std::vector<GType> types(3 * FColumns, G_TYPE_STRING);
  for (size_t c = 0; c < FColumns; ++c) types[2 * FColumns + c] = G_TYPE_INT;
  FStore = gtk_list_store_newv(static_cast<gint>(types.size()), types.data());
  FTree = gtk_tree_view_new_with_model(GTK_TREE_MODEL(FStore));
  g_object_unref(FStore);  // the view holds it
  for (size_t c = 0; c < FColumns; ++c) {
    GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
    GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes(
        columns[c].c_str(), renderer, "text", static_cast<gint>(c), "foreground",
        static_cast<gint>(FColumns + c), "weight", static_cast<gint>(2 * FColumns + c), nullptr);
    gtk_tree_view_column_set_resizable(column, TRUE);
    gtk_tree_view_append_column(GTK_TREE_VIEW(FTree), column);
  }
  gtk_tree_view_set_rules_hint(GTK_TREE_VIEW(FTree), TRUE);
  GtkScrolledWindow* sw = GTK_SCROLLED_WINDOW(Widget());
  gtk_scrolled_window_set_policy(sw, GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(sw, GTK_SHADOW_IN);
  gtk_container_add(GTK_CONTAINER(sw), FTree);
  gtk_widget_show(FTree);
  Connect(FTree, "row-activated", G_CALLBACK(RowActivated));
  ReapplyFont();
}

std::string TListView::ColumnTitle(int column) const {
  GtkTreeViewColumn* c = gtk_tree_view_get_column(GTK_TREE_VIEW(FTree), column);
  // A column index the view lacks gives null, which answers the empty title.
  return c != nullptr ? gtk_tree_view_column_get_title(c) : "";
}

int TListView::RowCount() const {
  return gtk_tree_model_iter_n_children(GTK_TREE_MODEL(FStore), nullptr);
}

void TListView::Clear() {
  gtk_list_store_clear(FStore);
}

int TListView::AddRow(const std::vector<std::string>& texts) {
  GtkTreeIter iter;
  gtk_list_store_append(FStore, &iter);
  for (size_t c = 0; c < FColumns; ++c) {
    // Every new cell starts black and of normal weight, so CellColor and CellBold answer those
    // defaults until SetCellStyle is called.
    const std::string black = ColorName(0x000000);
    gtk_list_store_set(FStore, &iter, static_cast<gint>(c),
                       c < texts.size() ? texts[c].c_str() : "", static_cast<gint>(FColumns + c),
                       black.c_str(), static_cast<gint>(2 * FColumns + c), PANGO_WEIGHT_NORMAL, -1);
  }
  // The appended row is the last one, so its index is the count less one.
  return RowCount() - 1;
}

bool TListView::Iter(int row, GtkTreeIter& iter) const {
  // A negative row is refused before the call, and a row past the end makes
  // gtk_tree_model_iter_nth_child fail.
  return row >= 0 && gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(FStore), &iter, nullptr, row);
}

std::string TListView::Cell(int row, int column) const {
  GtkTreeIter iter;
  if (column < 0 || static_cast<size_t>(column) >= FColumns || !Iter(row, iter)) return "";
  gchar* text = nullptr;
  // A text lives in the store column with the same index as its view column.
  gtk_tree_model_get(GTK_TREE_MODEL(FStore), &iter, column, &text, -1);
  std::string out = text != nullptr ? text : "";
  // The string from gtk_tree_model_get is a copy that the caller frees.
  g_free(text);
  return out;
}

void TListView::SetCellStyle(int row, int column, TColor color, bool bold) {
  GtkTreeIter iter;
  if (column < 0 || static_cast<size_t>(column) >= FColumns || !Iter(row, iter)) return;
  const std::string name = ColorName(color);
  gtk_list_store_set(FStore, &iter, static_cast<gint>(FColumns) + column, name.c_str(),
                     static_cast<gint>(2 * FColumns) + column,
                     bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL, -1);
}

TColor TListView::CellColor(int row, int column) const {
  GtkTreeIter iter;
  if (column < 0 || static_cast<size_t>(column) >= FColumns || !Iter(row, iter)) return 0;
  gchar* name = nullptr;
  gtk_tree_model_get(GTK_TREE_MODEL(FStore), &iter, static_cast<gint>(FColumns) + column, &name,
                     -1);
  const TColor color =
      name != nullptr ? static_cast<TColor>(std::strtoul(name + 1, nullptr, 16)) : 0;
  g_free(name);
  return color;
}

bool TListView::CellBold(int row, int column) const {
  GtkTreeIter iter;
  if (column < 0 || static_cast<size_t>(column) >= FColumns || !Iter(row, iter)) return false;
  gint weight = PANGO_WEIGHT_NORMAL;
  gtk_tree_model_get(GTK_TREE_MODEL(FStore), &iter, static_cast<gint>(2 * FColumns) + column,
                     &weight, -1);
  // Any weight from bold upward counts as bold.
  return weight >= PANGO_WEIGHT_BOLD;
}

int TListView::Selected() const {
  GtkTreeModel* model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(FTree)), &model,
                                       &iter))
    return -1;
  GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
  // A list store has only top-level rows, so the path's first index is the row number.
  const int row = gtk_tree_path_get_indices(path)[0];
  gtk_tree_path_free(path);
  return row;
}

void TListView::Select(int row) {
  GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(FTree));
  GtkTreeIter iter;
  // A row that does not exist clears the selection instead.
  if (!Iter(row, iter)) {
    gtk_tree_selection_unselect_all(selection);
    return;
  }
  gtk_tree_selection_select_iter(selection, &iter);
  GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
  // The cursor is moved to the selected row too, so keyboard movement goes on from that row.
  gtk_tree_view_set_cursor(GTK_TREE_VIEW(FTree), path, nullptr, FALSE);
  gtk_tree_path_free(path);
}

bool TListView::RowArea(int row, GdkRectangle& area) const {
  // An unrealized tree has no bin window to measure against.
  if (row < 0 || row >= RowCount() || !GTK_WIDGET_REALIZED(FTree)) return false;
  GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
  gtk_tree_view_get_background_area(GTK_TREE_VIEW(FTree), path, nullptr, &area);
  gtk_tree_path_free(path);
  GdkRectangle visible;
  gtk_tree_view_get_visible_rect(GTK_TREE_VIEW(FTree), &visible);
  // The width is taken from the visible part, so the area spans the whole visible row.
  area.width = visible.width;
  // A row that is partly or wholly scrolled out of the visible height answers false.
  if (area.height <= 0 || area.y < 0 || area.y + area.height > visible.height) return false;
  // Rows just added are measured later, when the loop is idle: until then the area found
  // may belong to another row.
  GtkTreePath* at = nullptr;
  // The probe point lies just inside the row's left edge at its middle. For example, y 40 with
  // height 20 probes y 50. The probe must hit this very row.
  if (!gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(FTree), area.x + 1, area.y + area.height / 2,
                                     &at, nullptr, nullptr, nullptr))
    return false;
  const bool same = gtk_tree_path_get_indices(at)[0] == row;
  gtk_tree_path_free(at);
  return same;
}

GdkWindow* TListView::BinWindow() const {
  return gtk_tree_view_get_bin_window(GTK_TREE_VIEW(FTree));
}

void TListView::RowActivated(GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn*, gpointer self) {
  auto* view = static_cast<TListView*>(self);
  // Nothing is called once the owner is being destroyed or when no handler is set.
  if (!view->Alive() || !view->OnDblClick) return;
  const int row = gtk_tree_path_get_indices(path)[0];
  Guarded([&] { view->OnDblClick(row); });
}

}  // namespace nastro::ui
