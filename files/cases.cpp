#include "files/cases.h"

#include "core/text.h"
#include "files/Grammarinput.h"
#include "files/errors.h"
#include "files/tape.h"
#include "files/textfile.h"

namespace nastro {

namespace {

constexpr std::string_view kArrow = "=>";
constexpr std::string_view kAnyTape = "*";
constexpr std::string_view kLoop = "ciclo";

// The first character of `text` that no tape symbol may hold, quoted: a whole UTF-8
// sequence when it starts one. Empty when there is none.
std::string StrayCharacter(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c <= 32 || IsWordChar(c) || kGrammarinputSigns[c] != 0) continue;
    size_t end = i + 1;
    if (c >= 0xC0)
      while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    return "\"" + std::string(text.substr(i, end - i)) + "\"";
  }
  return {};
}

class TCaseReader {
 public:
  TCaseReader(std::string_view fileName, int line) : FFileName(fileName), FLine(line) {}

  [[noreturn]] void Refuse(std::string_view problem) const {
    std::string text = "Il file di casi \"";
    text += FFileName;
    text += "\", riga ";
    text += std::to_string(FLine);
    text += ": ";
    text += problem;
    text += '.';
    throw TNastroError(text);
  }

  // The symbols of one side, read as a tape file holding them would be.
  std::vector<std::string> Tape(std::string_view text, std::string_view which) const {
    std::optional<std::vector<std::string>> symbols = ParseTapeText(text);
    if (!symbols) {
      std::string stray = StrayCharacter(text);
      Refuse("il nastro " + std::string(which) + " contiene " + stray +
             ", che non può stare in un nastro: usa parole di lettere e cifre, segni, e \"_\" "
             "per una cella vuota");
    }
    return std::move(*symbols);
  }

  TCase Read(std::string_view line) const {
    TCase c;
    c.Line = FLine;
    const size_t arrow = line.find(kArrow);
    if (arrow == line.npos) Refuse("manca \"=>\" tra il nastro di ingresso e il risultato atteso");
    const std::string_view left = line.substr(0, arrow);
    std::string_view right = line.substr(arrow + kArrow.size());
    if (TrimBlanks(left).empty())
      Refuse("manca il nastro di ingresso prima di \"=>\" (\"_\" per un nastro vuoto)");
    c.Input = Tape(left, "di ingresso");
    if (right.find(kArrow) != right.npos)
      Refuse(
          "c'è più di un \"=>\" (i segni \"=\" e \">\" in un nastro vanno separati da uno "
          "spazio)");
    if (TrimBlanks(right).empty())
      Refuse("manca il risultato atteso dopo \"=>\": un nastro, \"*\" oppure \"ciclo\"");
    if (const size_t bar = right.rfind('|'); bar != right.npos) {
      const std::string state = TrimBlanks(right.substr(bar + 1));
      if (!IsWord(state))
        Refuse("dopo \"|\" ci vuole lo stato atteso, una parola di lettere e cifre");
      c.State = state;
      right = right.substr(0, bar);
      if (TrimBlanks(right).empty())
        Refuse("manca il nastro atteso prima di \"|\" (\"*\" per un nastro qualsiasi)");
    }
    const std::string expected = TrimBlanks(right);
    if (expected == kLoop) {
      if (c.State) Refuse("\"ciclo\" non vuole uno stato: la macchina non deve fermarsi");
      c.Expect = TCaseExpect::Loop;
    } else if (expected == kAnyTape) {
      c.Expect = TCaseExpect::AnyTape;
    } else {
      const std::vector<std::string> symbols = Tape(right, "atteso");
      // As TapeCells prints a tape: from the first to the last non-blank cell.
      size_t first = 0, last = symbols.size();
      while (first < last && symbols[first].empty()) ++first;
      while (last > first && symbols[last - 1].empty()) --last;
      for (size_t i = first; i < last; ++i) {
        c.Tape += symbols[i].empty() ? std::string_view("_") : std::string_view(symbols[i]);
        c.Tape += ' ';
      }
    }
    return c;
  }

 private:
  std::string_view FFileName;
  int FLine;
};

}  // namespace

std::vector<TCase> ParseCasesText(std::string_view text, std::string_view fileName) {
  const std::string lines = SplitLines(text);
  std::vector<TCase> cases;
  int number = 0;
  for (size_t start = 0; start < lines.size();) {
    const size_t end = lines.find('\n', start);
    const std::string_view line = std::string_view(lines).substr(start, end - start);
    start = end + 1;
    ++number;
    const std::string trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    cases.push_back(TCaseReader(fileName, number).Read(line));
  }
  if (cases.empty())
    throw TNastroError("Il file di casi \"" + std::string(fileName) +
                       "\" non contiene nessun caso.");
  return cases;
}

std::vector<TCase> ReadCasesFile(const std::string& path) {
  return ParseCasesText(ReadTextFile(path, TByteOrderMarks::Utf8OrUtf16), path);
}

std::string ShowTape(std::string_view tapeCells) {
  if (tapeCells.empty()) return "_";
  if (tapeCells.back() == ' ') tapeCells.remove_suffix(1);
  return std::string(tapeCells);
}

std::string CaseInputText(const TCase& c) {
  std::string text;
  for (const std::string& symbol : c.Input) {
    if (!text.empty()) text += ' ';
    text += symbol.empty() ? std::string_view("_") : std::string_view(symbol);
  }
  return text.empty() ? "_" : text;
}

std::string CaseExpectedText(const TCase& c) {
  std::string text = c.Expect == TCaseExpect::Loop      ? std::string(kLoop)
                     : c.Expect == TCaseExpect::AnyTape ? std::string(kAnyTape)
                                                        : ShowTape(c.Tape);
  if (c.State) text += " | " + *c.State;
  return text;
}

}  // namespace nastro
