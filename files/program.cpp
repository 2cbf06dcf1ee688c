#include "files/program.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <unordered_set>

#include "core/text.h"
#include "files/Grammarsyntax.h"
#include "files/errors.h"
#include "files/textfile.h"

namespace nastro {

namespace {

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

// "_" in a file is the blank.
std::string FieldText(std::string_view text) {
  return std::string(SymbolOfText(text));
}

// `lines` as the file reader hands them over: every line ended by LF, so that only
// white space can follow the last complete rule.
std::optional<std::vector<TRule>> ParseLines(std::string lines) {
  std::vector<TRule> rules;
  // Every rule holds one "(" and one ")" in at least 11 bytes: room for all of them
  // at once, instead of a doubling that would hold the rules twice for a moment. A
  // text of parentheses only asks for more than it will use: then the rules grow as
  // they come.
  const size_t most = std::min({static_cast<size_t>(std::count(lines.begin(), lines.end(), '(')),
                                static_cast<size_t>(std::count(lines.begin(), lines.end(), ')')),
                                lines.size() / 11});
  try {
    rules.reserve(most);
  } catch (const std::bad_alloc&) {
  }
  TGrammarsyntax parser;
  parser.ParseEach(std::move(lines), [&](const TGrammarsyntax& p, int32_t regola) {
    // Eleven tokens: "(", state, ",", symbol, ",", state, ",", symbol, ",", move, ")".
    std::string_view field[11];
    int k = 0;
    for (int32_t node = p.FirstChild(regola); node >= 0 && k < 11; node = p.NextSibling(node))
      field[k++] = p.Node(node).Text;
    rules.push_back(TRule{std::string(field[1]), FieldText(field[3]), std::string(field[5]),
                          FieldText(field[7]), std::string(field[9])});
  });
  if (parser.Root() != 0) return std::nullopt;
  return rules;
}

// Names once each, as views into the rules.
void AddDistinct(std::unordered_set<std::string_view>& seen, std::vector<std::string_view>& names,
                 std::string_view name) {
  if (seen.insert(name).second) names.push_back(name);
}

// The token at `at` (after white space): its start and its end.
struct TToken {
  size_t Start = 0, End = 0;
  enum { Word, Sign, Stray, None } Kind = None;
};

TToken TokenAt(std::string_view text, size_t at) {
  while (at < text.size() && static_cast<unsigned char>(text[at]) <= 32) ++at;
  TToken t{at, at};
  if (at >= text.size()) return t;
  const auto c = static_cast<unsigned char>(text[at]);
  if (IsWordChar(c)) {
    while (t.End < text.size() && IsWordChar(static_cast<unsigned char>(text[t.End]))) ++t.End;
    t.Kind = TToken::Word;
  } else {
    t.End = at + 1;
    t.Kind = kGrammarsyntaxSigns[c] != 0 ? TToken::Sign : TToken::Stray;
  }
  return t;
}

}  // namespace

std::optional<std::string> ProgramTextProblem(std::string_view raw) {
  // The grammar decides with one token of lookahead and never backs out of a rule
  // it began, so walking the rule's eleven fields in order finds the same place.
  const std::string text = SplitLines(raw);
  const std::string_view view = text;
  enum TWant { Open, State, Comma, Symbol, Move, Close };
  static constexpr struct {
    TWant Want;
    std::string_view Expected;
  } kFields[] = {
      {Open, "\"(\" all'inizio di una regola"},
      {State, "lo stato di partenza, una parola di lettere e cifre"},
      {Comma, "\",\" dopo lo stato di partenza"},
      {Symbol, "il simbolo letto (una parola, un solo segno oppure \"_\")"},
      {Comma, "\",\" dopo il simbolo letto"},
      {State, "il nuovo stato, una parola di lettere e cifre"},
      {Comma, "\",\" dopo il nuovo stato"},
      {Symbol, "il simbolo da scrivere (una parola, un solo segno oppure \"_\")"},
      {Comma, "\",\" dopo il simbolo da scrivere"},
      {Move, "il movimento (>, < oppure -)"},
      {Close, "\")\" alla fine della regola"},
  };
  size_t at = 0;
  for (;;) {
    for (size_t field = 0; field < std::size(kFields); ++field) {
      const TToken t = TokenAt(view, at);
      if (field == 0 && t.Kind == TToken::None) return std::nullopt;
      const std::string_view token = view.substr(t.Start, t.End - t.Start);
      bool fits = false;
      switch (kFields[field].Want) {
        case Open:
          fits = token == "(";
          break;
        case State:
          fits = t.Kind == TToken::Word;
          break;
        case Comma:
          fits = token == ",";
          break;
        case Symbol:
          fits = t.Kind == TToken::Word || (t.Kind == TToken::Sign && IsSign(token[0]));
          break;
        case Move:
          fits = token == ">" || token == "<" || token == "-";
          break;
        case Close:
          fits = token == ")";
          break;
      }
      if (!fits) {
        std::string found = t.Kind == TToken::Word ? "\"" + std::string(token) + "\""
                                                   : CharacterName(view, t.Start);
        // The end of the file is shown right after the last character written.
        size_t where = t.Start;
        if (t.Kind == TToken::None)
          while (where > 0 && static_cast<unsigned char>(view[where - 1]) <= 32) --where;
        return PositionText(PositionAt(view, where)) + ": atteso " +
               std::string(kFields[field].Expected) + ", trovato " + found;
      }
      at = t.End;
    }
  }
}

std::string ProgramLoadErrorText(const std::string& path) {
  std::string message(kProgramLoadError);
  try {
    if (std::optional<std::string> problem =
            ProgramTextProblem(ReadTextFile(path, TByteOrderMarks::Utf8OrUtf16)))
      message += "\r\n" + *problem + ".";
  } catch (const std::exception&) {
    // Read once already: a second failure leaves only the general message.
  }
  return message;
}

std::optional<std::vector<TRule>> ParseProgramText(std::string_view text) {
  return ParseLines(SplitLines(text));
}

std::optional<std::vector<TRule>> ReadProgramFile(const std::string& path) {
  std::string text = ReadTextFile(path, TByteOrderMarks::Utf8OrUtf16);
  try {
    return ParseLines(std::move(text));
  } catch (const std::bad_alloc&) {
    throw FileError("leggere", path, kOutOfMemoryReason);
  } catch (const std::length_error&) {
    throw FileError("leggere", path, kOutOfMemoryReason);
  }
}

void ApplyProgram(TMachine& machine, std::vector<TRule>&& rules) try {
  // Everything that allocates is done before the machine changes, but for the two
  // lists, which are put back from copies if memory runs out while they are merged.
  std::vector<std::string_view> states, symbols;
  {
    std::unordered_set<std::string_view> seenStates, seenSymbols;
    for (const TRule& rule : rules) {
      AddDistinct(seenStates, states, rule.CurState);
      AddDistinct(seenStates, states, rule.NextState);
      AddDistinct(seenSymbols, symbols, rule.ReadSym);
      AddDistinct(seenSymbols, symbols, rule.WriteSym);
    }
  }
  std::string initial = rules.empty() ? machine.FInitialState : rules.front().CurState.str();
  const std::vector<std::string> oldStates = machine.States(), oldSymbols = machine.Symbols();
  try {
    machine.ClearSymbols();
    machine.ClearStates();
    // The lists end sorted whatever the order of the additions, so they are merged at once.
    machine.AddStates(states);
    machine.AddSymbols(symbols);
  } catch (const std::bad_alloc&) {
    machine.ClearSymbols();
    machine.ClearStates();
    machine.AddStates({oldStates.begin(), oldStates.end()});
    machine.AddSymbols({oldSymbols.begin(), oldSymbols.end()});
    throw TOutOfMemoryError("Memoria insufficiente: il programma non è stato caricato.");
  }
  machine.SetCurrentState("");
  machine.SetRules(std::move(rules));
  machine.FInitialState = std::move(initial);
} catch (const std::bad_alloc&) {
  // Before the machine changed.
  throw TOutOfMemoryError("Memoria insufficiente: il programma non è stato caricato.");
}

void ApplyProgram(TMachine& machine, const std::vector<TRule>& rules) {
  std::vector<TRule> copy;
  try {
    copy = rules;
  } catch (const std::bad_alloc&) {
    throw TOutOfMemoryError("Memoria insufficiente: il programma non è stato caricato.");
  }
  ApplyProgram(machine, std::move(copy));
}

bool LoadProgram(TMachine& machine, const std::string& path) {
  std::optional<std::vector<TRule>> rules = ReadProgramFile(path);
  if (!rules) return false;
  try {
    ApplyProgram(machine, std::move(*rules));
  } catch (const TOutOfMemoryError&) {
    throw FileError("caricare", path, kOutOfMemoryReason);
  }
  return true;
}

std::string RuleText(const TRule& rule) {
  std::string text = "(";
  text += rule.CurState;
  text += ',';
  text += WrittenSymbol(rule.ReadSym);
  text += ',';
  text += rule.NextState;
  text += ',';
  text += WrittenSymbol(rule.WriteSym);
  text += ',';
  text += rule.Move;
  text += ')';
  return text;
}

std::string ProgramText(const std::vector<TRule>& rules) {
  std::string text;
  for (const TRule& rule : rules) {
    CheckState(rule.CurState);
    CheckSymbol(rule.ReadSym);
    CheckState(rule.NextState);
    CheckSymbol(rule.WriteSym);
    CheckMove(rule.Move);
    text += RuleText(rule);
    text += '\n';
  }
  return text;
}

void SaveProgram(const std::vector<TRule>& rules, const std::string& path) {
  WriteTextFile(path, ProgramText(rules));
}

}  // namespace nastro
