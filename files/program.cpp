#include "files/program.h"

#include "core/text.h"
#include "files/Grammarsyntax.h"
#include "files/errors.h"
#include "files/textfile.h"

namespace nastro {

namespace {

// "_" in a file is the blank.
void BlankFromFile(std::string& symbol) {
  if (symbol == "_") symbol.clear();
}

void CheckState(const std::string& state) {
  if (IsWord(state)) return;
  throw TNastroError("Lo stato \"" + state +
                     "\" non è una parola: il programma non può essere memorizzato.\r\n"
                     "Usa solo lettere e cifre per gli stati.");
}

void CheckSymbol(const std::string& symbol) {
  if (symbol.empty() || IsToken(symbol)) return;
  throw TNastroError("Il simbolo \"" + symbol +
                     "\" non è né una parola né un solo segno: il programma non può essere "
                     "memorizzato.\r\nUsa lettere e cifre, oppure un solo segno, per i simboli.");
}

void CheckMove(const std::string& move) {
  if (move == ">" || move == "<" || move == "-") return;
  throw TNastroError("Il movimento \"" + move +
                     "\" non è valido: il programma non può essere memorizzato.\r\n"
                     "Usa \">\", \"<\" oppure \"-\" per i movimenti.");
}

// `lines` as the file reader hands them over: every line ended by LF, so that only
// white space can follow the last complete rule.
std::optional<std::vector<TRule>> ParseLines(std::string lines) {
  TGrammarsyntax parser;
  parser.Parse(std::move(lines));
  if (parser.Root() != 0) return std::nullopt;
  std::vector<TRule> rules;
  rules.reserve(static_cast<size_t>(parser.Count() / 12));
  for (int32_t regola = parser.FirstChild(parser.Root()); regola >= 0;
       regola = parser.NextSibling(regola)) {
    // Eleven tokens: "(", state, ",", symbol, ",", state, ",", symbol, ",", move, ")".
    std::string field[11];
    int k = 0;
    for (int32_t node = parser.FirstChild(regola); node >= 0 && k < 11;
         node = parser.NextSibling(node))
      field[k++] = parser.SymbolText(node);
    TRule& rule =
        rules.emplace_back(TRule{std::move(field[1]), std::move(field[3]), std::move(field[5]),
                                 std::move(field[7]), std::move(field[9])});
    BlankFromFile(rule.ReadSym);
    BlankFromFile(rule.WriteSym);
  }
  return rules;
}

}  // namespace

std::optional<std::vector<TRule>> ParseProgramText(std::string_view text) {
  return ParseLines(SplitLines(text));
}

std::optional<std::vector<TRule>> ReadProgramFile(const std::string& path) {
  return ParseLines(ReadTextFile(path, TByteOrderMarks::Utf8));
}

void ApplyProgram(TMachine& machine, const std::vector<TRule>& rules) {
  machine.ClearSymbols();
  machine.ClearStates();
  machine.SetRules({});
  machine.SetCurrentState("");
  // The lists end sorted whatever the order of the additions, so they are merged at once.
  std::vector<std::string_view> states, symbols;
  states.reserve(2 * rules.size());
  symbols.reserve(2 * rules.size());
  for (const TRule& rule : rules) {
    states.push_back(rule.CurState);
    states.push_back(rule.NextState);
    symbols.push_back(rule.ReadSym);
    symbols.push_back(rule.WriteSym);
  }
  machine.AddStates(states);
  machine.AddSymbols(symbols);
  machine.SetRules(rules);
  if (!rules.empty()) machine.FInitialState = rules.front().CurState;
}

bool LoadProgram(TMachine& machine, const std::string& path) {
  const std::optional<std::vector<TRule>> rules = ReadProgramFile(path);
  if (!rules) return false;
  ApplyProgram(machine, *rules);
  return true;
}

std::string ProgramText(const std::vector<TRule>& rules) {
  std::string text;
  for (const TRule& rule : rules) {
    CheckState(rule.CurState);
    CheckSymbol(rule.ReadSym);
    CheckState(rule.NextState);
    CheckSymbol(rule.WriteSym);
    CheckMove(rule.Move);
    text += '(';
    text += rule.CurState;
    text += ',';
    text += rule.ReadSym.empty() ? "_" : rule.ReadSym;
    text += ',';
    text += rule.NextState;
    text += ',';
    text += rule.WriteSym.empty() ? "_" : rule.WriteSym;
    text += ',';
    text += rule.Move;
    text += ")\n";
  }
  return text;
}

void SaveProgram(const std::vector<TRule>& rules, const std::string& path) {
  WriteTextFile(path, ProgramText(rules));
}

}  // namespace nastro
