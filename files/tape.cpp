#include "files/tape.h"

#include "files/Grammarinput.h"
#include "files/textfile.h"

namespace nastro {

namespace {

// `lines` as the file reader hands them over: every line ended by LF, so that only
// white space can follow the last symbol.
std::optional<std::vector<std::string>> ParseLines(std::string lines) {
  TGrammarinput parser;
  parser.Parse(std::move(lines));
  if (parser.Root() != 0) return std::nullopt;
  std::vector<std::string> symbols;
  symbols.reserve(static_cast<size_t>(parser.Count() - 1));
  for (int32_t node = parser.FirstChild(parser.Root()); node >= 0;
       node = parser.NextSibling(node)) {
    std::string symbol = parser.SymbolText(node);
    if (symbol == "_") symbol.clear();
    symbols.push_back(std::move(symbol));
  }
  return symbols;
}

}  // namespace

std::optional<std::vector<std::string>> ParseTapeText(std::string_view text) {
  return ParseLines(SplitLines(text));
}

std::optional<std::vector<std::string>> ReadTapeFile(const std::string& path) {
  return ParseLines(ReadTextFile(path, TByteOrderMarks::Utf8OrUtf16));
}

void ApplyTape(TMachine& machine, const std::vector<std::string>& symbols) {
  machine.ClearInputTape();
  machine.ClearWorkTape();
  machine.ClearSymbols();
  machine.AddSymbols({symbols.begin(), symbols.end()});
  int32_t index = 0;
  for (const std::string& symbol : symbols) {
    machine.SetInputCell(index, symbol);
    machine.SetWorkCell(index, symbol);
    index = TapeRight(index);
  }
  machine.SetHeadPos(0);
}

bool LoadInput(TMachine& machine, const std::string& path) {
  const std::optional<std::vector<std::string>> symbols = ReadTapeFile(path);
  if (!symbols) return false;
  ApplyTape(machine, *symbols);
  return true;
}

void WriteTapeText(const std::string& path, std::string_view text) {
  WriteTextFile(path, text);
}

void SaveInput(const TMachine& machine, const std::string& path) {
  SaveTape(InputCells(machine), path);
}

}  // namespace nastro
