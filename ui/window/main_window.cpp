// Start-up, the controls and their places, layout on resize, the splash and the
// information page.
#include "ui/window/main_window.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "resources/resources.h"
#include "ui/logic/cell_text.h"
#include "ui/toolkit/application.h"

namespace nastro::ui {

namespace {
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBlack = 0x000000;
}  // namespace

TfrmMain::TfrmMain(TDialogs& dialogs)
    : TForm(840, 613, 16),
      btnReset(*this),
      btnStep(*this),
      btnStart(*this),
      btnStop(*this),
      Label1(*this),
      cmbSpeed(*this, TComboStyle::DropDownList),
      shpRun(*this),
      btnHelp(*this),
      btnLoadProgram(*this),
      btnSaveProgram(*this),
      btnAzzeraProgram(*this),
      lblGridP1(*this),
      lblGridP2(*this),
      lblGridP3(*this),
      lblGridP4(*this),
      lblGridP5(*this),
      sbProgram(*this),
      btnInsertProgram(*this),
      btnAppendProgram(*this),
      btnMoveUpProgram(*this),
      btnMoveDownProgram(*this),
      btnDeleteProgram(*this),
      Label6(*this),
      cmbInitialState(*this, TComboStyle::DropDown),
      btnLoadInput(*this),
      btnSaveInput(*this),
      btnTrasferisci(*this),
      btnInsertSymbol(*this),
      btnDeleteSymbol(*this),
      sbInput(*this),
      lblState(*this),
      btnBack(*this),
      btnCheck(*this),
      btnDiagram(*this),
      btnStoria(*this),
      lblSteps(*this),
      lblReason(*this),
      lblGoToStep(*this),
      edtGoToStep(*this),
      imgTape(*this),
      FDialogs(dialogs) {
  CreateControls();
  WireEvents();
  CreateCellSurfaces();
  FormCreate();
  FSplash = std::make_unique<TfrmSplash>();
}

TfrmMain::~TfrmMain() {
  FClosing = true;
  FDiagram.reset();  // kills a layout still running in its child process
  FStoria.reset();
  DestroyHandle();
}

void TfrmMain::CreateControls() {
  SetCaption("Turing Machine Simulator — Nastro");
  SetMinSize(840, 477);
  SetCentred();
  const TEmbeddedFile icon = IconPng();
  SetIconPng(icon.Data, icon.Size);

  // One row per button: its place, its texts, its handler and its place in the tab order.
  struct TButtonDesign {
    TButton& Button;
    const char* Caption;
    const char* Hint;
    int Left, Top;
    unsigned Anchors;
    void (TfrmMain::*OnClick)();
    int Tab;
    int Width = 120;
  };
  constexpr unsigned akLeftBottom = akLeft | akBottom;
  const TButtonDesign buttons[] = {
      {btnReset, "Reset", "Resetta la MdT riportandola alle condizioni iniziali", 16, 12, akDefault,
       &TfrmMain::btnResetClick, 0},
      {btnStep, "Passo", "Avanza di un passo (F10)", 148, 12, akDefault, &TfrmMain::btnStepClick,
       1},
      {btnStart, "Avvia", "Avvia l'esecuzione automatica (F5)", 272, 12, akDefault,
       &TfrmMain::btnStartClick, 2},
      {btnStop, "Ferma", "Ferma l'esecuzione automatica (Maiusc+F5)", 396, 12, akDefault,
       &TfrmMain::btnStopClick, 3},
      {btnHelp, "Informazioni", "Visualizza le informazioni relative al programma", 716, 12,
       akDefault, &TfrmMain::btnHelpClick, 7},
      {btnLoadProgram, "Carica", "Carica un programma da file", 16, 52, akDefault,
       &TfrmMain::btnLoadProgramClick, 8},
      {btnSaveProgram, "Memorizza", "Salva un programma su file", 140, 52, akDefault,
       &TfrmMain::btnSaveProgramClick, 9},
      {btnAzzeraProgram, "Pulisci", "Elimina tutti i dati inseriti", 396, 52, akDefault,
       &TfrmMain::btnAzzeraProgramClick, 10},
      {btnInsertProgram, "Inserisci", "Inserisce una riga", 716, 108, akDefault,
       &TfrmMain::btnInsertProgramClick, 14},
      {btnAppendProgram, "Aggiungi", "Aggiunge una riga", 716, 144, akDefault,
       &TfrmMain::btnAppendProgramClick, 15},
      {btnMoveUpProgram, "Muovi su", "Muove una riga verso l'alto", 716, 180, akDefault,
       &TfrmMain::btnMoveUpProgramClick, 16},
      {btnMoveDownProgram, "Muovi giù", "Muove una riga verso il basso", 716, 216, akDefault,
       &TfrmMain::btnMoveDownProgramClick, 17},
      {btnDeleteProgram, "Cancella", "Cancella la riga corrente", 716, 252, akDefault,
       &TfrmMain::btnDeleteProgramClick, 18},
      {btnLoadInput, "Carica", "Carica i dati da file", 16, 389, akLeftBottom,
       &TfrmMain::btnLoadInputClick, 22},
      {btnSaveInput, "Memorizza", "Salva i dati su file", 140, 389, akLeftBottom,
       &TfrmMain::btnSaveInputClick, 23},
      {btnTrasferisci, "Scrivi nastro", "Trascrive i dati nel nastro", 276, 389, akLeftBottom,
       &TfrmMain::btnTrasferisciClick, 24},
      {btnInsertSymbol, "Inserisci", "Inserisce una cella vuota nella posizione corrente", 412, 389,
       akLeftBottom, &TfrmMain::btnInsertSymbolClick, 25},
      {btnDeleteSymbol, "Cancella", "Cancella la cella corrente", 536, 389, akLeftBottom,
       &TfrmMain::btnDeleteSymbolClick, 26},
      {btnBack, "Indietro", "Torna al passo precedente (Maiusc+F10)", 268, 52, akDefault,
       &TfrmMain::btnBackClick, 4},
      {btnCheck, "Verifica", "Prova il programma su un file di casi", 524, 52, akDefault,
       &TfrmMain::btnCheckClick, 11, 96},
      {btnDiagram, "Diagramma", "Mostra il diagramma degli stati", 624, 52, akDefault,
       &TfrmMain::btnDiagramClick, 12, 110},
      {btnStoria, "Storia", "Mostra la storia del nastro: una riga per passo", 738, 52, akDefault,
       &TfrmMain::btnStoriaClick, 13, 90},
  };
  // The controls added to the first design stand in the tab order beside the ones they work
  // with (Tab never leaves the grid's and the strip's cells, so nothing after them is reached).
  // The other controls the keyboard reaches: the drop-downs and the two cell surfaces.
  struct TBoxDesign {
    TControl& Control;
    int Left, Top, Width, Height;
    unsigned Anchors;
    int Tab;
  };
  const TBoxDesign boxes[] = {
      {cmbSpeed, 520, 12, 44, 29, akDefault, 5},
      {cmbInitialState, 128, 349, 140, 36, akLeftBottom, 19},
      {sbProgram, 18, 108, 694, 238, akTop | akLeft | akBottom, 20},
      {sbInput, 18, 421, 807, 52, akLeftBottom, 21},
      {edtGoToStep, 600, 12, 104, 29, akDefault, 6},
  };
  std::vector<const TControl*> tabOrder(std::size(buttons) + std::size(boxes));
  for (const TButtonDesign& d : buttons) {
    d.Button.SetBounds(d.Left, d.Top, d.Width, 32);
    d.Button.SetCaption(d.Caption);
    d.Button.SetHint(d.Hint);
    d.Button.SetAnchors(d.Anchors);
    d.Button.OnClick = [this, click = d.OnClick] { (this->*click)(); };
    tabOrder.at(d.Tab) = &d.Button;
  }
  for (const TBoxDesign& d : boxes) {
    d.Control.SetBounds(d.Left, d.Top, d.Width, d.Height);
    d.Control.SetAnchors(d.Anchors);
    tabOrder.at(d.Tab) = &d.Control;
  }
  SetTabOrder(tabOrder);

  struct TLabelDesign {
    TLabel& Label;
    const char* Caption;
    int Left, Top, Width, Height;
  };
  const TLabelDesign labels[] = {
      {Label1, "Velocità", 520, 0, 34, 10},
      {lblGridP1, "Stato corrente", 24, 88, 117, 19},
      {lblGridP2, "Simbolo letto", 146, 88, 107, 19},
      {lblGridP3, "Stato futuro", 268, 88, 98, 19},
      {lblGridP4, "Simbolo scritto", 390, 88, 120, 19},
      {lblGridP5, "Movimento", 512, 88, 88, 19},
      {Label6, "Stato iniziale", 20, 357, 103, 19},
      {lblState, "", 18, 477, 807, 54},
      {lblSteps, "Passi: 0", 276, 357, 180, 19},
      {lblReason, "", 460, 349, 370, 36},
      {lblGoToStep, "Vai al passo", 600, 0, 60, 10},
  };
  // The explanation keeps its band whatever its text: set before the band is.
  lblReason.SetAutoSize(false);
  lblSteps.SetAutoSize(false);
  for (const TLabelDesign& d : labels) {
    d.Label.SetBounds(d.Left, d.Top, d.Width, d.Height);
    d.Label.SetCaption(d.Caption);
  }
  Label1.SetFontHeight(9);
  Label6.SetAnchors(akLeft | akBottom);
  lblSteps.SetAnchors(akLeft | akBottom);
  lblReason.SetAnchors(akLeft | akRight | akBottom);
  lblReason.SetAlignment(TAlignment::MiddleLeft);
  lblReason.SetWordWrap(2);
  lblReason.SetFontHeight(14);  // two lines fit the band
  lblGoToStep.SetFontHeight(9);
  // A counter of up to twelve digits fits its band: the explanation begins where it ends.
  lblSteps.SetFontHeight(14);
  // A step of thirteen characters ("1.073.741.821") shows whole in the box.
  edtGoToStep.SetFontHeight(12);
  // The new controls explain themselves in a tooltip; the first design's keep theirs hidden.
  // The explanation's tooltip holds its whole text, which two lines may cut short.
  lblSteps.SetHint(
      "Passi eseguiti dall'inizio dell'esecuzione (Reset, Scrivi nastro, caricamento o Pulisci)");
  edtGoToStep.SetHint("Scrivi un passo già raggiunto e premi Invio per tornarci");
  // The run buttons show theirs too: they are the only place that names the run keys.
  for (TControl* c :
       std::initializer_list<TControl*>{&btnStep, &btnStart, &btnStop, &btnBack, &lblSteps,
                                        &lblReason, &edtGoToStep, &lblGoToStep})
    c->SetShowHint(true);
  lblGoToStep.SetHint(edtGoToStep.Hint());
  lblState.SetAutoSize(false);
  lblState.SetBounds(18, 477, 807, 54);
  lblState.SetAnchors(akLeft | akRight | akBottom);
  lblState.SetAlignment(TAlignment::Centre);
  lblState.SetColor(clWhite);
  lblState.SetFontHeight(40);
  lblState.SetFontColor(clBlack);
  // A state name of megabytes is shown cut, not laid out whole (seconds, and a black bar).
  lblState.ShowAs = [](const std::string& caption) { return ShownText(caption); };
  lblState.SetEllipsis(true);

  cmbSpeed.SetDefaultFont();
  cmbSpeed.SetHint("Velocità di esecuzione automatica");
  for (const char* speed : {"0", "1", "2", "3", "4", "5", "6"}) cmbSpeed.ItemsAdd(speed);
  cmbSpeed.SetItemIndex(1);

  shpRun.SetBounds(572, 16, 20, 20);
  shpRun.SetBrushColor(IndicatorColor(FSession.Run().Indicator()));

  imgTape.SetBounds(18, 537, 807, 64);
  imgTape.SetAnchors(akLeft | akRight | akBottom);

  tmrSplash.SetInterval(3000);
  tmrSplash.SetEnabled(false);
  tmrResize.SetInterval(300);
  tmrResize.SetEnabled(true);
  tmrHelp.SetInterval(2000);
  tmrHelp.SetEnabled(false);

  dlgLoad.InitialDir = ".";
  dlgSave.InitialDir = ".";
}

// The window's and the timers' events, and the initial-state box; the buttons' handlers are in
// the design table above.
void TfrmMain::WireEvents() {
  OnShow = [this] { FormShow(); };
  OnResize = [this] { FormResize(); };
  OnClose = [this] { FormClose(); };
  // Before the focused widget sees the key: a cell would take Ctrl+Tab as Tab.
  g_signal_connect(Window(), "key-press-event", G_CALLBACK(&TfrmMain::WindowKeyPress), this);
  tmrClock.OnTimer = [this] { tmrClockTimer(); };
  tmrSplash.OnTimer = [this] { tmrSplashTimer(); };
  tmrResize.OnTimer = [this] { tmrResizeTimer(); };
  tmrHelp.OnTimer = [this] { tmrHelpTimer(); };

  cmbInitialState.OnSelect = [this] { cmbInitialStateSelect(); };
  cmbInitialState.OnExit = [this] { cmbInitialStateExit(); };
  cmbInitialState.OnKeyDown = [this](int& key, unsigned shift) {
    cmbInitialStateKeyDown(key, shift);
  };
  OnKeyDown = [this](int& key, unsigned shift) { FormKeyDown(key, shift); };
  edtGoToStep.OnKeyDown = [this](int& key, unsigned shift) { edtGoToStepKeyDown(key, shift); };
}

// The grid and the strip keep their cells in a model and real widgets only for what is in view;
// every cell reports to the same handlers with itself as the sender.
void TfrmMain::CreateCellSurfaces() {
  TCellSurface::TCallbacks grid;
  grid.Geometry = [this](int cell) { return ProgramCellGeometry(cell); };
  grid.Kind = [](int cell) {
    return cell % kGridColumns == 4 ? TCellKind::List : TCellKind::Editable;
  };
  grid.OnEnter = [this](int cell) { cmbGridPEnter(cell); };
  grid.OnExit = [this](int cell) { cmbProgramUpdate(cell); };
  grid.OnKeyDown = [this](int cell, int& key) { cmbProgramUpdate2(cell, key); };
  grid.OnTyped = [this](int cell, const std::string& text) {
    FSession.TypeProgramText(cell / kGridColumns, cell % kGridColumns, text);
  };
  grid.ShowAs = [](const std::string& text) { return ShownText(text); };
  grid.OnMouseWheel = [this](int cell, int delta, bool& handled) {
    if (cell >= 0) {
      cmbMouseWheel(delta, handled);
    } else {
      sbProgramMouseWheel(delta, handled);
    }
  };
  FProgramCells =
      std::make_unique<TCellSurface>(sbProgram.ScrolledWindow(), sbProgram.Layout(), grid, 12);
  ConnectGridWarningTips();
  sbProgram.OnMouseWheel = [this](unsigned, int delta, int, int, bool& handled) {
    sbProgramMouseWheel(delta, handled);
  };
  // The columns always fit the width (Resize sizes them to it): no horizontal scrolling, so
  // the cells never slide away from their headers.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(sbProgram.ScrolledWindow()), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);

  TCellSurface::TCallbacks strip;
  strip.Geometry = [this](int cell) { return InputCellGeometry(cell); };
  strip.OnEnter = [this](int cell) { cmbGridIEnter(cell); };
  strip.OnExit = [this](int cell) { cmbSymbolUpdate(cell); };
  strip.OnKeyDown = [this](int cell, int& key) { cmbSymbolUpdate2(cell, key); };
  strip.OnTyped = [this](int cell, const std::string& text) { FSession.TypeStripText(cell, text); };
  strip.ShowAs = grid.ShowAs;
  strip.OnMouseWheel = [this](int, int delta, bool& handled) { sbInputMouseWheel(delta, handled); };
  // The window's font: 16 pixels, 12 points on a 96-dpi screen.
  FInputCells =
      std::make_unique<TCellSurface>(sbInput.ScrolledWindow(), sbInput.Layout(), strip, 12);
}

void TfrmMain::FormCreate() {
  // The session starts blank, with no state, lists or rules; the clock is off.
  cmbInitialState.SetHeight(32);
  Refresh({.Program = true, .Input = true, .Configuration = true, .Run = true, .Lists = true});
}

void TfrmMain::FormShow() {
  Resize();
  FSplash->Show();
  tmrSplash.SetEnabled(true);
}

void TfrmMain::FormResize() {
  tmrResize.SetEnabled(true);  // already counting down while the size keeps changing
  DrawTape();
}

void TfrmMain::FormClose() {
  FClosing = true;
  Refresh(FSession.Stop());
  StopCheck();
  tmrHelp.SetEnabled(false);
  FSplash->Hide();
  CloseDiagram();
  CloseStoria();
  Hide();
  Application().Terminate();
}

void TfrmMain::tmrResizeTimer() {
  tmrResize.SetEnabled(false);
  Resize();
}

void TfrmMain::tmrSplashTimer() {
  FSplash->Hide();
  tmrSplash.SetEnabled(false);
}

void TfrmMain::btnHelpClick() {
  FSplash->Show();
  tmrSplash.SetEnabled(true);
  // A second click while it counts down opens the page once.
  tmrHelp.SetEnabled(true);
}

void TfrmMain::tmrHelpTimer() {
  tmrHelp.SetEnabled(false);
  gchar* uri = g_filename_to_uri(HelpPagePath().c_str(), nullptr, nullptr);
  if (uri != nullptr) FDialogs.OpenUrl(uri);
  g_free(uri);
}

void TfrmMain::Resize() {
  const int W = ClientWidth();
  // The right-hand column of buttons, 10 pixels from the right edge.
  btnInsertProgram.SetLeft(W - btnInsertProgram.Width() - 10);
  for (TButton* b :
       {&btnAppendProgram, &btnMoveUpProgram, &btnMoveDownProgram, &btnDeleteProgram, &btnHelp})
    b->SetLeft(btnInsertProgram.Left());

  // The grid takes the rest; its five columns pair state with symbol.
  sbProgram.SetWidth(btnInsertProgram.Left() - 10 - sbProgram.Left());
  FColumnWidth = (sbProgram.Width() - 42) / 5;
  lblGridP1.SetLeft(sbProgram.Left() + 5);
  lblGridP2.SetLeft(lblGridP1.Left() + FColumnWidth + 2);
  lblGridP3.SetLeft(lblGridP2.Left() + FColumnWidth + 10);
  lblGridP4.SetLeft(lblGridP3.Left() + FColumnWidth + 2);
  lblGridP5.SetLeft(lblGridP4.Left() + FColumnWidth + 10);
  PlaceProgramCells();

  sbInput.SetWidth(W - 2 * sbInput.Left());
  FInputCellWidth = std::min((sbInput.Width() - 40) / 10, 110);
  PlaceInputCells();

  // The initial-state box sits in the middle of the gap under the grid.
  const int B = sbProgram.Top() + sbProgram.Height();
  cmbInitialState.SetTop(B + (btnLoadInput.Top() - B - cmbInitialState.Height()) / 2);
}

}  // namespace nastro::ui
