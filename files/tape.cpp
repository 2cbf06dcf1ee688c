/*
 * Reads tape files through the input grammar and loads them onto the machine. ReadTapeFile streams
 * each parsed symbol into a TCollector, which keeps the last symbol for each cell and the distinct
 * names, and Content copies these out as strings before the parser that owns the text is
 * destroyed. ApplyTape snapshots the machine, then fills both tapes and the symbol list, putting
 * the snapshot back if memory runs out. TapeTextProblem and TapeLoadErrorText read the text again
 * only to explain a failure.
 */
#include "files/tape.h"

#include <algorithm>
#include <new>
#include <unordered_set>

#include "core/text.h"
#include "files/Grammarinput.h"
#include "files/errors.h"
#include "files/textfile.h"

namespace nastro {

namespace {

// The symbols of a text as they are read, keeping only the cells they leave and
// the distinct names: views into the parsed text, which outlives the collector.
class TCollector {
 public:
  // Symbol number n (from 0) goes to cell n mod TapeLength. The vector grows until it holds
  // TapeLength cells, and each later symbol then overwrites the cell it lands on: with TapeLength
  // 3, the fourth symbol (FCount 3) replaces cell 0. An empty symbol takes a cell but is not
  // recorded as a name.
  void Add(std::string_view symbol) {
    symbol = SymbolOfText(symbol);
    if (FCells.size() < static_cast<size_t>(TapeLength))
      FCells.push_back(symbol);
    else
      FCells[static_cast<size_t>(FCount % TapeLength)] = symbol;
    ++FCount;
    if (!symbol.empty()) FSeen.insert(symbol);
  }

  // Copies the views into the result, so it no longer depends on the parsed text. The names are
  // sorted so that their order does not follow the hash set.
  TTapeContent Content() const {
    TTapeContent content;
    content.Cells.assign(FCells.begin(), FCells.end());
    content.Symbols.assign(FSeen.begin(), FSeen.end());
    std::sort(content.Symbols.begin(), content.Symbols.end());
    return content;
  }

 private:
  std::vector<std::string_view> FCells;
  int64_t FCount = 0;
  std::unordered_set<std::string_view> FSeen;
};

// `lines` as the file reader hands them over: every line ended by LF, so that only
// white space can follow the last symbol. `each` gets every symbol in file order.
template <class Each>
bool ParseLines(TGrammarinput& parser, std::string lines, Each&& each) {
  // True only when the whole text was read. `each` may already have received the symbols before a
  // stray character, so callers drop what they gathered when this is false.
  parser.ParseEach(std::move(lines), [&](const TGrammarinput& p, int32_t node) {
    each(std::string_view(p.Node(node).Text));
  });
  return parser.Root() == 0;
}

// Both tapes get the same cells. Blank cells are skipped because the tapes were just cleared, and
// cells past TapeLength are ignored.
void Fill(TMachine& machine, const std::vector<std::string>& cells,
          const std::vector<std::string>& symbols) {
  machine.ClearInputTape();
  machine.ClearWorkTape();
  machine.ClearSymbols();
  machine.AddSymbols({symbols.begin(), symbols.end()});
  for (size_t i = 0; i < cells.size() && i < static_cast<size_t>(TapeLength); ++i) {
    if (cells[i].empty()) continue;
    machine.SetInputCell(static_cast<int32_t>(i), cells[i]);
    machine.SetWorkCell(static_cast<int32_t>(i), cells[i]);
  }
}

}  // namespace

// The collector holds views into `symbols`, which outlives it; Content copies them before
// returning.
TTapeContent TapeContent(const std::vector<std::string>& symbols) {
  TCollector collector;
  for (const std::string& s : symbols) collector.Add(s);
  return collector.Content();
}

std::optional<std::vector<std::string>> ParseTapeText(std::string_view text) {
  TGrammarinput parser;
  std::vector<std::string> symbols;
  if (!ParseLines(parser, SplitLines(text),
                  [&](std::string_view s) { symbols.emplace_back(SymbolOfText(s)); }))
    return std::nullopt;
  return symbols;
}

// Returns the index of the first byte that is neither white space, a word character nor a sign of
// the input grammar. The scanner stops in front of this byte, and it is the only kind of problem
// TapeTextProblem reports.
std::optional<size_t> TapeStrayAt(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c > 32 && !IsWordChar(c) && kGrammarinputSigns[c] == 0) return i;
  }
  return std::nullopt;
}

std::optional<std::string> TapeTextProblem(std::string_view raw) {
  const std::string text = SplitLines(raw);
  const std::optional<size_t> at = TapeStrayAt(text);
  if (!at) return std::nullopt;
  return PositionText(PositionAt(text, *at)) + ": trovato " + CharacterName(text, *at) +
         ", che non può stare in un nastro (usa parole di lettere e cifre, segni, e \"_\" per "
         "una cella vuota)";
}

std::string TapeLoadErrorText(const std::string& path) {
  std::string message(kTapeLoadError);
  try {
    if (std::optional<std::string> problem =
            TapeTextProblem(ReadTextFile(path, TByteOrderMarks::Utf8OrUtf16)))
      message += "\r\n" + *problem + ".";
  } catch (const std::exception&) {
    // Read once already: a second failure leaves only the general message.
  }
  return message;
}

std::optional<TTapeContent> ReadTapeFile(const std::string& path) {
  // Read outside the try, so a read failure propagates as ReadTextFile throws it. Only memory
  // running out while parsing becomes a FileError.
  std::string text = ReadTextFile(path, TByteOrderMarks::Utf8OrUtf16);
  try {
    TGrammarinput parser;
    // Declared after the parser, so the parser, whose text the collector's views point into, is
    // destroyed after the collector.
    TCollector collector;
    if (!ParseLines(parser, std::move(text), [&](std::string_view s) { collector.Add(s); }))
      return std::nullopt;
    return collector.Content();
  } catch (const std::bad_alloc&) {
    throw FileError("leggere", path, kOutOfMemoryReason);
  }
}

void ApplyTape(TMachine& machine, const TTapeContent& content) try {
  // What the machine holds now, taken before anything changes, to put back if memory
  // runs out halfway: the non-blank cells only, few on most tapes.
  std::vector<std::pair<int32_t, std::string>> input, work;
  for (int32_t i = 0; i < TapeLength; ++i)
    if (!machine.InputCell(i).empty()) input.emplace_back(i, machine.InputCell(i));
  for (const int32_t i : machine.FilledWorkCells()) work.emplace_back(i, machine.WorkCell(i));
  const std::vector<std::string> symbols = machine.Symbols();
  const int32_t head = machine.HeadPos();
  // If Fill runs out of memory midway, the tapes are cleared again and the snapshot is written
  // back with the old symbol list and head.
  try {
    Fill(machine, content.Cells, content.Symbols);
    machine.SetHeadPos(0);
  } catch (const std::bad_alloc&) {
    Fill(machine, {}, symbols);
    for (const auto& [i, s] : input) machine.SetInputCell(i, s);
    for (const auto& [i, s] : work) machine.SetWorkCell(i, s);
    machine.SetHeadPos(head);
    throw TOutOfMemoryError("Memoria insufficiente: il nastro non è stato caricato.");
  }
} catch (const std::bad_alloc&) {
  // Before the machine changed.
  throw TOutOfMemoryError("Memoria insufficiente: il nastro non è stato caricato.");
}

// The file is fully parsed before the machine is touched, so returning false leaves it unchanged.
// A memory failure in ApplyTape is reported as a failure to load this path.
bool LoadInput(TMachine& machine, const std::string& path) {
  const std::optional<TTapeContent> content = ReadTapeFile(path);
  if (!content) return false;
  try {
    ApplyTape(machine, *content);
  } catch (const TOutOfMemoryError&) {
    throw FileError("caricare", path, kOutOfMemoryReason);
  }
  return true;
}

void WriteTapeText(const std::string& path, std::string_view text) {
  WriteTextFile(path, text);
}

void SaveInput(const TMachine& machine, const std::string& path) {
  SaveTape(InputCells(machine), path);
}

}  // namespace nastro
