// Where Ctrl+Tab and Ctrl+Shift+Tab go in the main window: a rule that needs no widget.
#pragma once

namespace nastro::ui {

// The groups Ctrl+Tab and Ctrl+Shift+Tab move between, in window order.
enum class TFocusGroup {
  RunButtons,    // "Reset", "Passo", "Avvia", "Ferma", "Indietro", the speed, "Vai al passo"
  Commands,      // "Informazioni", "Carica", "Memorizza", "Pulisci", "Verifica", "Diagramma",
                 // "Storia"
  Grid,          // the program grid
  RowButtons,    // "Inserisci", "Aggiungi", "Muovi su", "Muovi giù", "Cancella"
  InitialState,  // the initial-state box
  StripButtons,  // "Carica", "Memorizza", "Scrivi nastro", "Inserisci", "Cancella" of the tape
  Strip,         // the input strip
};
inline constexpr int kFocusGroups = 7;

// The group after (or, backwards, before) `group`, round the window.
TFocusGroup NextFocusGroup(TFocusGroup group, bool backwards);

}  // namespace nastro::ui
