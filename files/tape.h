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

// The offset of the first character of `text` that no tape may hold (not white space,
// a word character or a sign of the tape grammar); nothing when there is none.
std::optional<size_t> TapeStrayAt(std::string_view text);

// Where a tape text holds a character no tape may hold: "riga 2, colonna 5:
// trovato \"(\", che non può stare in un nastro". Nothing for a text that fits.
std::optional<std::string> TapeTextProblem(std::string_view text);

// The message for a tape file that does not fit: kTapeLoadError, then on a line of
// its own where and why (the file read again to find it).
std::string TapeLoadErrorText(const std::string& path);

// What a tape file leaves on a machine: the cells from index 0 on (at most
// TapeLength; the symbols of a longer file overwrite the first cells as they wrap,
// so only the last TapeLength are kept) and every distinct symbol of the file, an
// overwritten one included, since each was added to the known symbols in turn.
struct TTapeContent {
  std::vector<std::string> Cells;    // "" for a blank
  std::vector<std::string> Symbols;  // sorted, duplicate-free, "" left out
  bool operator==(const TTapeContent&) const = default;
};

// The content of symbols read in this order.
TTapeContent TapeContent(const std::vector<std::string>& symbols);

// Reads (dropping a UTF-8 or UTF-16 byte-order mark) and parses a file, keeping
// only what the tape keeps: memory in proportion to the file's text and the
// distinct symbols, not to the number of symbols. Nothing when the file holds a
// stray character. Throws TNastroError when the file cannot be read or there is
// not memory enough to read it.
std::optional<TTapeContent> ReadTapeFile(const std::string& path);

// Both tapes blanked, the known symbols cleared, then every symbol added and the
// cells stored at indices 0, 1, ... of both tapes; head 0. All or nothing: when
// memory runs out the machine is put back as it was and TOutOfMemoryError is thrown.
void ApplyTape(TMachine& machine, const TTapeContent& content);

// Reads, parses, and only then applies. False, with the machine untouched, when
// the file holds a stray character (show kTapeLoadError). Throws TNastroError when
// the file cannot be read or memory runs out, the machine untouched as well.
bool LoadInput(TMachine& machine, const std::string& path);

// Cell accessors for the writers below.
inline auto InputCells(const TMachine& machine) {
  return [&machine](int32_t i) -> const std::string& { return machine.InputCell(i); };
}
inline auto WorkCells(const TMachine& machine) {
  return [&machine](int32_t i) -> const std::string& { return machine.WorkCell(i); };
}

// The cells of `run` (the shortest circular run holding every non-empty cell), each
// trimmed and followed by one space, "_" for a blank; "" for an all-blank tape.
template <class CellAt>
std::string TapeCellsOfRun(CellAt&& cellAt, const TTapeRun& run) {
  auto text = [&](int32_t i) { return std::string_view(cellAt(i)); };
  std::string out;
  if (run.Count == 1 && text(run.First).empty()) return out;
  for (int32_t k = 0; k < run.Count; ++k) {
    const std::string cell = TrimBlanks(text(TapeIndex(int64_t{run.First} + k)));
    out += WrittenSymbol(cell);
    out += ' ';
  }
  return out;
}
// The same, the run found from the cells' texts.
template <class CellAt>
std::string TapeCells(CellAt&& cellAt) {
  return TapeCellsOfRun(
      cellAt, FindContentRun([&](int32_t i) { return !std::string_view(cellAt(i)).empty(); }));
}
// The work tape: its filled cells found by their symbols' numbers, not their names.
inline std::string WorkTapeCells(const TMachine& machine) {
  return TapeCellsOfRun(WorkCells(machine), machine.WorkContentRun());
}

// TapeCells of a tape whose filled cells all lie at positions low..high (counted
// from cell 0, negative to its left), fewer than half the tape apart: then the
// shortest run holding them is the first to the last, and the rest of the tape is
// not looked at.
template <class CellAt>
std::string TapeCellsWithin(CellAt&& cellAt, int64_t low, int64_t high) {
  if (high - low + 1 > TapeLength / 2) return TapeCells(cellAt);
  auto text = [&](int64_t k) { return std::string_view(cellAt(TapeIndex(k))); };
  while (low <= high && TrimBlanks(text(low)).empty()) ++low;
  while (high > low && TrimBlanks(text(high)).empty()) --high;
  std::string out;
  for (int64_t k = low; k <= high; ++k) {
    const std::string cell = TrimBlanks(text(k));
    out += WrittenSymbol(cell);
    out += ' ';
  }
  return out;
}

// The cells a tape file of these symbols leaves, as TapeCells prints them. `symbols`
// holds size() and operator[] giving each symbol ("" for a blank).
template <class Symbols>
std::string SymbolsAsTapeCells(const Symbols& symbols) {
  static const std::string blank;
  if (symbols.size() <= static_cast<size_t>(TapeLength / 2))
    return TapeCellsWithin(
        [&](int32_t i) -> const std::string& {
          return static_cast<size_t>(i) < symbols.size() ? symbols[i] : blank;
        },
        0, static_cast<int64_t>(symbols.size()) - 1);
  // A longer file may wrap round: the tape's own rule decides.
  std::vector<std::string> all;
  all.reserve(symbols.size());
  for (size_t i = 0; i < symbols.size(); ++i) all.push_back(symbols[i]);
  const TTapeContent content = TapeContent(all);
  return TapeCells([&](int32_t i) -> const std::string& {
    return static_cast<size_t>(i) < content.Cells.size() ? content.Cells[i] : blank;
  });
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
