// Tape files (".dat"): symbols one after another, "_" for a blank cell, written
// back as one line with a space after every cell.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/machine.h"
#include "core/text.h"

namespace nastro {

// The symbols of a tape text in file order ("_" read as ""), or nothing when a
// stray character stops the scanner. The text is read as a file holding it would
// be: split into lines, each ended by a line feed.
std::optional<std::vector<std::string>> ParseTapeText(std::string_view text);

// Reads (dropping a UTF-8 or UTF-16 byte-order mark) and parses a file. Throws
// TNastroError when the file cannot be read.
std::optional<std::vector<std::string>> ReadTapeFile(const std::string& path);

// Both tapes blanked, the known symbols cleared, then every symbol added and
// stored at indices 0, 1, ... of both tapes (wrapping after the last cell); head 0.
void ApplyTape(TMachine& machine, const std::vector<std::string>& symbols);

// Reads, parses, and only then applies. False, with the machine untouched, when
// the file holds a stray character (show kTapeLoadError). Throws TNastroError when
// the file cannot be read, the machine untouched as well.
bool LoadInput(TMachine& machine, const std::string& path);

// Cell accessors for the writers below.
inline auto InputCells(const TMachine& machine) {
  return [&machine](int32_t i) -> const std::string& { return machine.InputCell(i); };
}
inline auto WorkCells(const TMachine& machine) {
  return [&machine](int32_t i) -> const std::string& { return machine.WorkCell(i); };
}

// The cells of the shortest circular run holding every non-empty cell, each
// trimmed and followed by one space, "_" for a blank; "" for an all-blank tape.
template <class CellAt>
std::string TapeCells(CellAt&& cellAt) {
  auto text = [&](int32_t i) { return std::string_view(cellAt(i)); };
  const TTapeRun run = FindContentRun([&](int32_t i) { return !text(i).empty(); });
  std::string out;
  if (run.Count == 1 && text(run.First).empty()) return out;
  for (int32_t k = 0; k < run.Count; ++k) {
    const std::string cell = TrimBlanks(text(TapeIndex(int64_t{run.First} + k)));
    out += cell.empty() ? std::string_view("_") : std::string_view(cell);
    out += ' ';
  }
  return out;
}

// The tape file text: TapeCells on one line ("_ " for an all-blank tape), then LF.
template <class CellAt>
std::string TapeText(CellAt&& cellAt) {
  std::string text = TapeCells(cellAt);
  if (text.empty()) text = "_ ";
  text += '\n';
  return text;
}

// Writes a tape text atomically. Throws TNastroError.
void WriteTapeText(const std::string& path, std::string_view text);
template <class CellAt>
void SaveTape(CellAt&& cellAt, const std::string& path) {
  WriteTapeText(path, TapeText(cellAt));
}

// Writes the input tape.
void SaveInput(const TMachine& machine, const std::string& path);

}  // namespace nastro
