// The main window: run controls along the top, the program grid with its row commands,
// the initial-state box and the input strip with its commands, the current-state label
// and the tape view at the bottom.
//
// What the window does lives in the session (model/session.h); each handler is one call on it
// and one Refresh of what the call changed. The window's code is split by feature:
// main_window.cpp (start-up, layout, splash, information page), views.cpp (every view drawn
// from the session), tape_view.cpp, grid.cpp, strip.cpp, cell_entry.cpp, run_control.cpp,
// program_file.cpp, tape_file.cpp, clear_all.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/row_warnings.h"
#include "model/session.h"
#include "ui/cells/cell_surface.h"
#include "ui/check/check_window.h"
#include "ui/diagram/diagram_window.h"
#include "ui/logic/cell_text.h"
#include "ui/logic/focus_groups.h"
#include "ui/logic/run_state.h"
#include "ui/storia/storia_window.h"
#include "ui/toolkit/controls.h"
#include "ui/toolkit/dialogs.h"
#include "ui/toolkit/edit.h"
#include "ui/toolkit/form.h"
#include "ui/toolkit/image.h"
#include "ui/toolkit/timer.h"
#include "ui/window/splash.h"

namespace nastro::ui {

inline constexpr TColor clLightYellow = 0xFFFF97;
inline constexpr TColor clOrange = 0xFF7200;
inline constexpr TColor clLoopViolet = 0xE0B0FF;
inline constexpr TColor clRunning = 0x008000;
inline constexpr TColor clStopped = 0xFF0000;
inline constexpr TColor clCellNormalBack = 0xFFFFFF;
inline constexpr TColor clCellNormalText = 0x000000;
inline constexpr TColor clRuleBack = 0x94FF94;
inline constexpr TColor clRuleText = 0x0000FF;
// A grid row with a warning (a rule that never applies, a state never reached, a strange
// movement); its tooltip says which.
inline constexpr TColor clWarningBack = 0xFFE4B5;
inline constexpr TColor clWarningText = 0x8B4000;
// A stopping point (F9): any run stops before its rule.
inline constexpr TColor clStopPointBack = 0xFFB0B0;
inline constexpr TColor clStopPointText = 0x800000;

class TfrmMain : public TForm {
 public:
  // Creates every control, runs FormCreate, then creates the hidden splash window.
  explicit TfrmMain(TDialogs& dialogs);
  ~TfrmMain() override;

  TfrmSplash& frmSplash() { return *FSplash; }

  // The fixed controls, in creation (and stacking) order.
  TButton btnReset, btnStep, btnStart, btnStop;
  TLabel Label1;
  TComboBox cmbSpeed;
  TShape shpRun;
  TButton btnHelp, btnLoadProgram, btnSaveProgram, btnAzzeraProgram;
  TLabel lblGridP1, lblGridP2, lblGridP3, lblGridP4, lblGridP5;
  TScrollBox sbProgram;
  TButton btnInsertProgram, btnAppendProgram, btnMoveUpProgram, btnMoveDownProgram,
      btnDeleteProgram;
  TLabel Label6;
  TComboBox cmbInitialState;
  TButton btnLoadInput, btnSaveInput, btnTrasferisci, btnInsertSymbol, btnDeleteSymbol;
  TScrollBox sbInput;
  TLabel lblState;
  // Added to the first layout's free space: the top area between "Memorizza" and "Pulisci" and
  // right of "Pulisci", and the band right of the initial-state box.
  TButton btnBack, btnCheck, btnDiagram, btnStoria;
  TLabel lblSteps, lblReason;
  // Beside the run indicator: a step already reached, typed, is gone to with Enter.
  TLabel lblGoToStep;
  TEdit edtGoToStep;
  TImage imgTape;
  TTimer tmrClock, tmrSplash, tmrResize;
  // "Informazioni" opens the help page when this fires, 2 s after the splash came up; the
  // window keeps answering meanwhile.
  TTimer tmrHelp;
  // Open and save dialog settings, shared by the program and the tape commands.
  TFileDialogOptions dlgLoad, dlgSave;

 private:
  friend class TfrmMainProbe;  // window tests

  void CreateControls();
  void WireEvents();

  // Start-up, layout, splash and information page.
  void FormCreate();
  void FormShow();
  void FormResize();
  void FormClose();
  void tmrResizeTimer();
  void tmrSplashTimer();
  void btnHelpClick();
  void tmrHelpTimer();
  void Resize();
  // F5, Shift+F5, F10, Shift+F10 press the run buttons wherever the focus is.
  void FormKeyDown(int& key, unsigned shift);

  // Ctrl+Tab and Ctrl+Shift+Tab between groups of controls (keyboard.cpp).
  std::vector<TControl*> FocusGroupControls(TFocusGroup group);
  bool FocusedGroup(TFocusGroup& group);
  bool FocusIntoGroup(TFocusGroup group);
  void MoveFocusGroup(bool backwards);
  static gboolean WindowKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);

  // The views, drawn from the session (views.cpp): one refresh per kind of change. Every
  // handler ends with Refresh of what its command answered.
  void Refresh(const TChange& change);
  void ShowProgram();
  void ShowInput();
  void ShowLists();
  void ShowRun();
  // The state label, the step counter and the explanation beside it; the diagram's highlight.
  void ShowCurrentState();
  void ShowMark();
  void DrawTape();
  static TColor IndicatorColor(TIndicator indicator);
  static TColor LabelColor(TLabelTone tone);

  // Program grid (grid.cpp): FProgramCells holds row r's column c as cell r * 5 + c.
  static constexpr int kGridColumns = kProgramColumns;
  void PlaceProgramCells();
  int32_t ProgramRowCount() const;
  void SetProgramRowColors(int32_t row, TColor background, TColor text);
  void FocusProgramCell(int32_t row, int column);
  void cmbGridPEnter(int cell);
  void cmbMouseWheel(int delta, bool& handled);
  void sbProgramMouseWheel(int delta, bool& handled);
  void btnInsertProgramClick();
  void btnAppendProgramClick();
  void btnMoveUpProgramClick();
  void btnMoveDownProgramClick();
  void btnDeleteProgramClick();

  // Input strip.
  void PlaceInputCells();
  int32_t InputCellCount() const;
  void cmbGridIEnter(int cell);
  // The wheel over the strip moves it sideways, never a cell's value.
  void sbInputMouseWheel(int delta, bool& handled);
  void btnTrasferisciClick();
  void btnInsertSymbolClick();
  void btnDeleteSymbolClick();

  // Cell entry (cell_entry.cpp): a cell typed into, left or entered with Enter.
  void cmbProgramUpdate(int cell);
  void cmbProgramUpdate2(int cell, int& key);
  void cmbSymbolUpdate(int cell);
  void cmbSymbolUpdate2(int cell, int& key);

  // Initial-state box.
  void cmbInitialStateSelect();
  void cmbInitialStateExit();
  void cmbInitialStateKeyDown(int& key, unsigned shift);

  // Running the machine (run_control.cpp).
  // The grid shows the marked row (after anything that moved the machine).
  void ScrollGridToRow(int32_t row);
  void tmrClockTimer();
  void btnResetClick();
  void btnStepClick();
  void btnStartClick();
  void btnStopClick();

  // Program and tape files (program_file.cpp, tape_file.cpp), clearing everything.
  // A load answers false when the file was refused with a message and nothing changed.
  bool LoadProgram(const std::string& name);
  bool LoadInput(const std::string& name);
  void btnLoadProgramClick();
  void btnSaveProgramClick();
  void btnLoadInputClick();
  void btnSaveInputClick();
  // A tape just loaded is shown from cell 0, where the head now stands.
  void ShowLoadedInput(const std::optional<TChange>& change, const std::string& name);
  void btnAzzeraProgramClick();

  // "Indietro" and "Vai al passo" (run_control.cpp), "Verifica" (case_check.cpp), "Diagramma"
  // (diagram_view.cpp).
  void btnBackClick();
  void edtGoToStepKeyDown(int& key, unsigned shift);
  void btnCheckClick();
  void btnDiagramClick();
  // "Storia" (storia_view.cpp): the history as a picture; a row clicked there goes to its step.
  void btnStoriaClick();
  void RefreshStoria();
  void FollowStepInStoria();
  void CloseStoria();
  // Goes to a step already reached (one beyond the last goes to the last), as "Vai al passo".
  void GoToStepShown(int64_t step);
  // "Verifica" (case_check.cpp): a case chosen in the results window goes on the tape; a check
  // still running stops when the window closes.
  void ShowCheckedCase(int caseIndex);
  void StopCheck();
  std::unique_ptr<TfrmCheck> FCheckWindow;

  // The diagram window follows the session's program and configuration; both do nothing
  // while it was never opened or is hidden (diagram_view.cpp).
  void FollowProgramInDiagram(bool evenIfHidden = false);
  void FollowConfigurationInDiagram(bool evenIfHidden = false);
  bool DiagramShown() const;
  void CloseDiagram();

  TDialogs& FDialogs;
  TSession FSession;
  int32_t FCurrentRow = 0;
  int32_t FCurrentCell = 0;
  // Set by the last layout: width of a grid column and of an input cell.
  int FColumnWidth = 0;
  int FInputCellWidth = 0;
  // The window is closing: a run still going must stop.
  bool FClosing = false;
  std::unique_ptr<TfrmSplash> FSplash;
  // The program grid in sbProgram and the input strip in sbInput.
  std::unique_ptr<TCellSurface> FProgramCells;
  std::unique_ptr<TCellSurface> FInputCells;
  // Made at the first "Diagramma"; the program it shows, as the session last read it.
  std::unique_ptr<TfrmDiagram> FDiagram;
  std::vector<TRule> FDiagramRules;
  std::string FDiagramInitialState;
  // The initial state the box was last given (the box keeps what the user types meanwhile).
  std::string FShownInitialState;
  // The grid row painted as the rule that applies next, -1 for none.
  int32_t FMarkedRow = -1;
  // The warnings of the grid's program, by grid row ("" for none), and what they were computed
  // from (grid_warnings.cpp); ShowMark colours those rows, the grid's tooltip names them.
  // FindGridWarnings and StopPointsChanged answer whether a row's own colour may have changed.
  bool FindGridWarnings();
  bool StopPointsChanged();
  void PaintRowOwnColours(int32_t row);
  std::vector<bool> FStopsShown;
  int32_t FPaintedRows = -1;
  void ConnectGridWarningTips();
  static gboolean GridWarningTip(GtkWidget* widget, gint x, gint y, gboolean keyboard,
                                 GtkTooltip* tooltip, gpointer self);
  TRowWarnings FRowWarnings;
  // Made at the first "Storia".
  std::unique_ptr<TfrmStoria> FStoria;

  // Cell surfaces: where each cell stands, and the item lists the cells share.
  void CreateCellSurfaces();
  TCellRect ProgramCellGeometry(int cell) const;
  TCellRect InputCellGeometry(int cell) const;
  // One snapshot of each known list as it stands now, reused while the list is unchanged.
  const TItems& SymbolItems();
  const TItems& StateItems();
  TItems FSymbolItems, FStateItems;
  uint64_t FSymbolItemsVersion = 0, FStateItemsVersion = 0;
  // What the last refresh of the lists gave out, and to how many rows and strip cells.
  struct TListed {
    TItems States, Symbols;
    int32_t StateRows = 0, SymbolRows = 0, StripCells = 0;
  } FListed;
  const TItems FMoveItems =
      std::make_shared<const std::vector<std::string>>(std::vector<std::string>{">", "<", "-"});
};

}  // namespace nastro::ui
