// The results of "Verifica": the grid's program run on every case of a case file. The
// count at the top ("Superati 18 su 20"), one row per case (its line in the file, the
// input, what was expected, what the run gave, the steps and a green or red mark), and
// below the table the rules that no case used. Double-clicking a row hands the case
// to the main window (OnCaseChosen), which puts its input on the tape.
//
// The check runs on TBackgroundCheck's threads; tmrPoll shows its progress and collects
// the results on the GTK thread, which is the only one that touches a widget, adding the
// rows a slice at a time so that a large result never holds the window. Long texts are
// cut in the table; the tooltip of a cell shows them whole (up to a bound).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "check/background.h"
#include "ui/toolkit/controls.h"
#include "ui/toolkit/form.h"
#include "ui/toolkit/list_view.h"
#include "ui/toolkit/timer.h"

namespace nastro::ui {

inline constexpr TColor clCasePassed = 0x008000;
inline constexpr TColor clCaseFailed = 0xFF0000;

class TfrmCheck : public TForm {
 public:
  TfrmCheck();
  ~TfrmCheck() override;

  // Checks `rules` on `cases` (a check still running is given up first). `casesName` is
  // the case file's name, for the caption. Until the results come the window says so.
  void Start(const std::string& casesName, std::vector<TRule> rules, std::vector<TCase> cases,
             const TCheckOptions& options = {});
  // Gives up a check still running (waits for its threads); the window says so.
  void Stop();
  bool Running() const { return FCheck && !FCheck->Done() && !FCheck->Stopped(); }
  // The results are shown.
  bool Finished() const { return FShown; }

  // The cases and the results shown, and the state every case started from (the
  // first rule's, as nastro-run starts).
  const std::vector<TCase>& Cases() const;
  const std::vector<TCaseResult>& Results() const;
  std::string StartState() const;

  // A row was double-clicked (or Enter pressed on it): the case's index.
  std::function<void(int caseIndex)> OnCaseChosen;
  // The check ended without results (memory ran out on its threads): the Italian message,
  // for a message box. The window says it too; nothing else changes.
  std::function<void(const std::string& message)> OnFailed;

  // The mark of a passed and of a failed case.
  static constexpr const char* kRunningText = "Verifica in corso\u2026";
  static constexpr const char* kStoppedText = "Verifica interrotta.";
  // The table cuts its texts to this many characters; the tooltip holds more.
  static constexpr size_t kCellChars = 60;
  static constexpr size_t kTooltipChars = 2000;
  // Rows added per tick of tmrPoll.
  static constexpr int kRowsPerTick = 2000;

  TLabel lblCount, lblHint, lblProgress;
  TListView lvCases;
  TLabel lblUnused;
  TButton btnStop, btnClose;
  TTimer tmrPoll;

  // The whole text of a cell, as its tooltip shows it ("" for none).
  std::string CellTooltip(int row, int column) const;

 private:
  void tmrPollTimer();
  void ShowResults();
  void AddRows();
  void FitColumns();
  void btnCloseClick();
  void FormClose();
  static gboolean QueryTooltip(GtkWidget*, gint x, gint y, gboolean keyboard, GtkTooltip* tooltip,
                               gpointer self);

  std::unique_ptr<TBackgroundCheck> FCheck;
  bool FShown = false;
  int FNextRow = -1;  // the next row to add while the results are being shown; -1: none
};

}  // namespace nastro::ui
