// What the window's cells and labels make of texts, and where Ctrl+Tab goes: rules that need no
// widget.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nastro::ui {

// What a symbol cell (grid columns 1 and 3, the strip) keeps of a typed text: the cleaned text,
// and a lone "_" becomes the blank, as it is in files. Otherwise a "_" typed in the grid would
// be a real symbol that a saved and loaded program reads as the blank.
std::string CleanTypedSymbol(std::string_view typed);

// A text as a label or a cell shows it: whole when it has at most `maxBytes` bytes, otherwise
// cut after the last whole UTF-8 character that fits and ended with "…". A 10 MB state name
// would take seconds to lay out and draws as a black bar.
inline constexpr std::size_t kShownTextBytes = 256;
std::string ShownText(std::string_view text, std::size_t maxBytes = kShownTextBytes);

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
