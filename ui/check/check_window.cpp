/*
 * Drives the check window. Start hands the rules and cases to a TBackgroundCheck, and the 50 ms
 * tmrPoll then reports progress, a failure or completion on the GTK thread. Once the check is
 * done, ShowResults fills the count and unused-rule labels, and AddRows appends at most
 * kRowsPerTick rows per tick, keeping the timer on until every row is in; it then sets FShown so
 * that Results() answers the full list. FNextRow is the state the timer, Stop and AddRows share:
 * -1 while no rows are being added, otherwise the index of the next row. The close button and
 * closing the window both go through Stop, which can still let a check that just finished show its
 * rows.
 */
#include "ui/check/check_window.h"

#include <algorithm>
#include <utility>

#include "files/errors.h"
#include "files/tape.h"

namespace nastro::ui {

namespace {

// Columns of the table.
enum { colMark, colLine, colInput, colExpected, colGot, colSteps };

// The starting client size. The constructor places every widget from these two numbers, so the
// anchors move them relative to a 760 by 480 layout.
constexpr int kWidth = 760, kHeight = 480;

// A text for a tooltip: broken into lines of about 80 characters at spaces.
std::string Wrapped(const std::string& text) {
  std::string out;
  size_t column = 0;
  for (char c : text) {
    // A space becomes a line break only once the line already holds 80 characters. A line
    // therefore runs on to its next space, and a word longer than 80 characters is never split.
    if (c == ' ' && column >= 80) {
      out += '\n';
      column = 0;
      continue;
    }
    out += c;
    // Counts characters rather than bytes: a UTF-8 continuation byte (10xxxxxx) does not advance
    // the column. For example, the two bytes of "é" count as one.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++column;
  }
  return out;
}

}  // namespace

TfrmCheck::TfrmCheck()
    : TForm(kWidth, kHeight, 14),
      lblCount(*this),
      lblHint(*this),
      lblProgress(*this),
      lvCases(*this, {"Esito", "Riga", "Ingresso", "Atteso", "Ottenuto", "Passi"}),
      lblUnused(*this),
      btnStop(*this),
      btnClose(*this) {
  SetCaption("Verifica");
  SetMinSize(480, 300);
  SetCentred();

  lblCount.SetFontHeight(22);
  lblCount.SetBounds(12, 10, 400, 30);
  lblHint.SetCaption("Doppio clic su una riga: il suo ingresso va sul nastro, pronto per «Passo».");
  lblHint.SetBounds(12, 44, 600, 20);
  // The table runs from y 68 down to 100 pixels above the bottom, leaving room for lblUnused (at
  // kHeight - 96, 48 high) and for the buttons (at kHeight - 42). At 760 by 480 this makes it 736
  // by 312.
  lvCases.SetBounds(12, 68, kWidth - 24, kHeight - 68 - 100);
  lvCases.SetAnchors(akLeft | akTop | akRight | akBottom);
  lblUnused.SetAutoSize(false);
  lblUnused.SetBounds(12, kHeight - 96, kWidth - 24, 48);
  lblUnused.SetAnchors(akLeft | akRight | akBottom);
  // The rules never used may be many: the label breaks its lines at the spaces.
  gtk_label_set_line_wrap(GTK_LABEL(lblUnused.Label()), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(lblUnused.Label()), PANGO_WRAP_WORD_CHAR);
  // A wrapping label needs a width to wrap at. This starts it at the label's bounds width, and
  // OnResize keeps it in step as the window changes size.
  gtk_widget_set_size_request(lblUnused.Label(), kWidth - 24, -1);
  lblProgress.SetBounds(420, 16, kWidth - 432, 20);
  lblProgress.SetAnchors(akLeft | akTop | akRight);
  btnStop.SetCaption("Interrompi");
  btnStop.SetBounds(kWidth - 260, kHeight - 42, 120, 32);
  btnStop.SetAnchors(akRight | akBottom);
  // Enabled only while a check runs: Start turns it on, and Stop, a failure and completion turn it
  // off.
  gtk_widget_set_sensitive(btnStop.Widget(), FALSE);
  btnClose.SetCaption("Chiudi");
  btnClose.SetBounds(kWidth - 132, kHeight - 42, 120, 32);
  btnClose.SetAnchors(akRight | akBottom);
  SetTabOrder({&lvCases, &btnStop, &btnClose});
  // Every cell's whole text on demand: the table itself holds only cut texts.
  gtk_widget_set_has_tooltip(lvCases.TreeView(), TRUE);
  // The form itself is passed as user data, so the static handler can reach CellTooltip.
  g_signal_connect(lvCases.TreeView(), "query-tooltip", G_CALLBACK(QueryTooltip), this);

  btnStop.OnClick = [this] { Stop(); };
  btnClose.OnClick = [this] { btnCloseClick(); };
  lvCases.OnDblClick = [this](int row) {
    // Results() is empty until the last row has been added, so a double click while rows are still
    // coming in, or during a new run, does nothing.
    if (OnCaseChosen && row >= 0 && row < static_cast<int>(Results().size())) OnCaseChosen(row);
  };
  OnClose = [this] { FormClose(); };
  OnResize = [this] {
    // Follows the label's anchored width; the value is clamped to at least 1.
    gtk_widget_set_size_request(lblUnused.Label(), std::max(lblUnused.Width(), 1), -1);
  };
  // One tick both refreshes the progress count and adds one slice of rows.
  tmrPoll.SetInterval(50);
  tmrPoll.OnTimer = [this] { tmrPollTimer(); };
}

TfrmCheck::~TfrmCheck() {
  // The timer is turned off first, so that no tick reaches FCheck or the widgets while they are
  // torn down.
  tmrPoll.SetEnabled(false);
  FCheck.reset();  // stops and waits for the threads before the widgets go
  DestroyHandle();
}

void TfrmCheck::Start(const std::string& casesName, std::vector<TRule> rules,
                      std::vector<TCase> cases, const TCheckOptions& options) {
  // Stop acts only on a running check. The reset on the next line then discards any earlier check,
  // whether finished, stopped or failed.
  Stop();
  FCheck.reset();
  FShown = false;
  // Results() now answers empty, and no slice of the earlier rows carries on.
  FNextRow = -1;
  SetCaption("Verifica \u2014 " + casesName);
  lvCases.Clear();
  FitColumns();
  lblCount.SetFontColor(0x000000);
  lblUnused.SetCaption("");
  lblProgress.SetCaption("");
  if (rules.empty()) {
    // Nothing to run: "Superati 0 su N" would blame the cases.
    lblCount.SetFontColor(clCaseFailed);
    lblCount.SetCaption(std::string(kNoRulesError));
    return;
  }
  lblCount.SetCaption(kRunningText);
  // The rules and cases move into the check, which owns them from here on. Cases() and
  // StartState() read them back from it.
  FCheck = std::make_unique<TBackgroundCheck>(std::move(rules), std::move(cases), options);
  gtk_widget_set_sensitive(btnStop.Widget(), TRUE);
  tmrPoll.SetEnabled(true);
}

void TfrmCheck::Stop() {
  // Does nothing when there is no check, or when it is already done or stopped.
  if (!Running()) return;
  FCheck->Stop();
  gtk_widget_set_sensitive(btnStop.Widget(), FALSE);
  // Every case may have run just before the request: then the rows still come.
  if (FCheck->Done()) {
    // The check finished just before the request. ShowResults takes over from the timer, unless
    // AddRows is already adding rows (FNextRow >= 0).
    if (FNextRow < 0) ShowResults();
    return;
  }
  // In every other case no results will come, so the polling ends here.
  tmrPoll.SetEnabled(false);
  lblProgress.SetCaption("");
  lblCount.SetCaption(kStoppedText);
}

const std::vector<TCase>& TfrmCheck::Cases() const {
  // A function-local static gives an empty list whose reference stays valid after the call when
  // there is no check.
  static const std::vector<TCase> none;
  return FCheck ? FCheck->Cases() : none;
}

const std::vector<TCaseResult>& TfrmCheck::Results() const {
  static const std::vector<TCaseResult> none;
  // Stays empty until AddRows has added the last row, so that a row index from the table always
  // fits this vector.
  return FShown ? FCheck->Results() : none;
}

std::string TfrmCheck::StartState() const {
  // The CurState of the first rule; "" when there is no check or it has no rules.
  return FCheck && !FCheck->Rules().empty() ? FCheck->Rules().front().CurState : "";
}

void TfrmCheck::tmrPollTimer() {
  if (!FCheck) return;
  // While rows are being added, the check is already done: each tick only adds the next slice.
  if (FNextRow >= 0) {
    AddRows();
    return;
  }
  if (FCheck->Failed()) {
    // Memory ran out on the check's threads: said here, the grid untouched.
    tmrPoll.SetEnabled(false);
    gtk_widget_set_sensitive(btnStop.Widget(), FALSE);
    lblProgress.SetCaption("");
    lblCount.SetFontColor(clCaseFailed);
    lblCount.SetCaption(FCheck->Error());
    if (OnFailed) OnFailed(FCheck->Error());
    return;
  }
  if (!FCheck->Done()) {
    lblProgress.SetCaption(std::to_string(FCheck->CasesDone()) + " casi su " +
                           std::to_string(FCheck->Cases().size()));
    return;
  }
  // Done: there is nothing left to stop.
  gtk_widget_set_sensitive(btnStop.Widget(), FALSE);
  ShowResults();
}

void TfrmCheck::ShowResults() {
  const std::vector<TCaseResult>& results = FCheck->Results();
  // all_of is true for an empty list, so a check with no cases shows in the passed colour.
  const bool allPassed =
      std::all_of(results.begin(), results.end(), [](const TCaseResult& r) { return r.Passed; });
  lblCount.SetCaption(PassedText(results));
  lblCount.SetFontColor(allPassed ? clCasePassed : clCaseFailed);
  lblProgress.SetCaption("");
  const std::string text = UnusedRulesText(FCheck->Rules(), results);
  lblUnused.SetCaption(text);
  // Starts with row 0 and adds the first slice at once instead of a tick later.
  FNextRow = 0;
  AddRows();
}

void TfrmCheck::AddRows() {
  const std::vector<TCase>& cases = FCheck->Cases();
  const std::vector<TCaseResult>& results = FCheck->Results();
  const int count = static_cast<int>(cases.size());
  // For example, with 4500 cases the ticks add rows 0 to 1999, 2000 to 3999 and 4000 to 4499.
  const int end = std::min(count, FNextRow + kRowsPerTick);
  for (int i = FNextRow; i < end; ++i) {
    const TCaseRow r = CaseRow(cases[i], results[i], kCellChars);
    const int row = lvCases.AddRow({r.Mark, r.Line, r.Input, r.Expected, r.Got, r.Steps});
    // Only the mark column is coloured, green for a pass and red for a failure.
    lvCases.SetCellStyle(row, colMark, r.Passed ? clCasePassed : clCaseFailed, true);
  }
  FNextRow = end;
  if (FNextRow < count) {
    // Keeps the timer running: tmrPollTimer sends each tick back here while FNextRow >= 0.
    tmrPoll.SetEnabled(true);
    lblProgress.SetCaption("righe " + std::to_string(FNextRow) + " su " + std::to_string(count));
    return;
  }
  tmrPoll.SetEnabled(false);
  lblProgress.SetCaption("");
  // FNextRow -1 together with FShown marks the end: the ticks stop and Results() now answers the
  // whole list.
  FNextRow = -1;
  FShown = true;
}

void TfrmCheck::FitColumns() {
  // Widths follow the texts of this check, never those of an earlier one: reset while the
  // table is empty, they grow with the rows added.
  gtk_tree_view_columns_autosize(GTK_TREE_VIEW(lvCases.TreeView()));
}

std::string TfrmCheck::CellTooltip(int row, int column) const {
  // Gives texts only once the check is done and the row is one of its cases; "" means no tooltip.
  if (!FCheck || !FCheck->Done() || row < 0 || row >= static_cast<int>(FCheck->Cases().size()))
    return "";
  const TCase& c = FCheck->Cases()[row];
  const TCaseResult& got = FCheck->Results()[row];
  switch (column) {
    case colInput:
      return ShortTape(SymbolsAsTapeCells(c.Input), kTooltipChars);
    case colExpected:
      // An expected tape is followed by " | " and the expected state when the case names one.
      // Other kinds of expectation use CaseExpectedText.
      return c.Expect == TCaseExpect::Tape
                 ? ShortTape(c.Tape, kTooltipChars) + (c.State ? " | " + *c.State : "")
                 : CaseExpectedText(c);
    case colGot: {
      std::string text = ShortTape(got.Tape, kTooltipChars) + " | " + got.State;
      // A run that did not halt puts its outcome first, for example "outcome (tape | state)".
      if (got.Outcome != TCaseOutcome::Halted)
        text = std::string(OutcomeName(got.Outcome)) + " (" + text + ")";
      if (const std::string reason = CaseReasonText(got); !reason.empty())
        text += "\nmotivo: " + reason;
      return text;
    }
    default:
      // Any other column, or an index of -1 when no column was found, gives "" and so shows no
      // tooltip.
      return "";
  }
}

gboolean TfrmCheck::QueryTooltip(GtkWidget* widget, gint x, gint y, gboolean keyboard,
                                 GtkTooltip* tooltip, gpointer self) {
  auto* form = static_cast<TfrmCheck*>(self);
  GtkTreeView* tree = GTK_TREE_VIEW(widget);
  GtkTreePath* path = nullptr;
  // Gets the path of the row under the pointer, or the cursor row for a keyboard tooltip. FALSE
  // shows no tooltip.
  if (!gtk_tree_view_get_tooltip_context(tree, &x, &y, keyboard, nullptr, &path, nullptr))
    return FALSE;
  gint bx = 0, by = 0;
  gtk_tree_view_convert_widget_to_bin_window_coords(tree, x, y, &bx, &by);
  GtkTreeViewColumn* column = nullptr;
  gtk_tree_view_get_path_at_pos(tree, bx, by, nullptr, &column, nullptr, nullptr);
  const int row = gtk_tree_path_get_indices(path)[0];
  int index = -1;
  GList* columns = gtk_tree_view_get_columns(tree);
  // g_list_index answers -1 when the column is null or not in the list.
  index = g_list_index(columns, column);
  g_list_free(columns);
  const std::string text = form->CellTooltip(row, index);
  // From here on, path is freed on every return.
  if (text.empty()) {
    gtk_tree_path_free(path);
    return FALSE;
  }
  gtk_tooltip_set_text(tooltip, Wrapped(text).c_str());
  // Ties the tooltip to this cell's area, so GTK asks again when the pointer moves into another
  // cell.
  gtk_tree_view_set_tooltip_cell(tree, tooltip, path, column, nullptr);
  gtk_tree_path_free(path);
  return TRUE;
}

void TfrmCheck::btnCloseClick() {
  FormClose();
}

void TfrmCheck::FormClose() {
  // Stops first, so that a hidden window leaves no check running. The results of a finished check
  // stay for the next time it is shown.
  Stop();
  Hide();
}

}  // namespace nastro::ui
