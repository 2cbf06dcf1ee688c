/*
 * Parses case files line by line. Each line loses its comment and blank lines are skipped. "punti"
 * and "riferimento" lines set values for the lines after them, and every other line becomes a
 * TCase through a TCaseReader bound to its line number. The points of the last "punti" line, and
 * whether a reference has been named, carry forward through the loop, so the order of these lines
 * matters. TCells stores a case's input symbols as ids into a table of distinct names, and the
 * last functions turn a parsed case back into the text shown to the user.
 */
#include "files/cases.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <unordered_map>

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

// The first character of `text` that no tape symbol may hold, named for a message.
std::string StrayCharacter(std::string_view text) {
  // Empty when TapeStrayAt finds no stray character.
  const std::optional<size_t> at = TapeStrayAt(text);
  return at ? CharacterName(text, *at) : std::string();
}

// The line without a comment: from a "#" at its start or after white space on.
std::string_view WithoutComment(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || static_cast<unsigned char>(line[i - 1]) <= 32))
      return line.substr(0, i);
  return line;
}

constexpr std::string_view kPoints = "punti";
constexpr std::string_view kReference = "riferimento:";
constexpr std::string_view kReferenceWithState = "riferimento con stato:";

// Builds the case of one line and refuses it with a message naming the file and the line it was
// made for; FFileName is a view, so the name must outlive the reader.
class TCaseReader {
 public:
  TCaseReader(std::string_view fileName, int line) : FFileName(fileName), FLine(line) {}

  // Never returns: the message becomes a TNastroError, which ParseCaseFile lets through to its
  // caller.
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
    // ParseTapeText gives no symbols when the text holds a character that no tape symbol may hold;
    // the message names the first such character.
    if (!symbols) {
      std::string stray = StrayCharacter(text);
      Refuse("il nastro " + std::string(which) + " contiene " + stray +
             ", che non può stare in un nastro: usa parole di lettere e cifre, segni, e \"_\" "
             "per una cella vuota");
    }
    return std::move(*symbols);
  }

  // A line holding "=>", or with `reference` only the input.
  TCase Read(std::string_view line, bool reference) const {
    TCase c;
    c.Line = FLine;
    const size_t arrow = line.find(kArrow);
    // Without "=>" a line is a case only once a reference program has been named; its expectation
    // is left as Reference for the reference run to fill in.
    if (arrow == line.npos) {
      if (!reference) Refuse("manca \"=>\" tra il nastro di ingresso e il risultato atteso");
      c.Input = Input(line);
      c.Expect = TCaseExpect::Reference;
      c.FromReference = true;
      return c;
    }
    const std::string_view left = line.substr(0, arrow);
    // find gave the first "=>", so any further one is still in right and is refused below.
    std::string_view right = line.substr(arrow + kArrow.size());
    if (TrimBlanks(left).empty())
      Refuse("manca il nastro di ingresso prima di \"=>\" (\"_\" per un nastro vuoto)");
    c.Input = Input(left);
    if (right.find(kArrow) != right.npos)
      Refuse(
          "c'è più di un \"=>\" (i segni \"=\" e \">\" in un nastro vanno separati da uno "
          "spazio)");
    if (TrimBlanks(right).empty())
      Refuse("manca il risultato atteso dopo \"=>\": un nastro, \"*\" oppure \"ciclo\"");
    // The last "|" splits off the state: "1 0 | fine" gives State "fine" and right "1 0 ".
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
    // Only the trimmed text is compared, so " ciclo " is a loop; "*" may carry a state, "ciclo"
    // may not.
    if (expected == kLoop) {
      if (c.State) Refuse("\"ciclo\" non vuole uno stato: la macchina non deve fermarsi");
      c.Expect = TCaseExpect::Loop;
    } else if (expected == kAnyTape) {
      c.Expect = TCaseExpect::AnyTape;
    } else {
      const std::vector<std::string> cells = Tape(right, "atteso");
      // No run can leave more: such a case could never pass.
      if (cells.size() > static_cast<size_t>(TapeLength))
        Refuse("il nastro atteso ha " + std::to_string(cells.size()) + " celle, più delle " +
               std::to_string(TapeLength) + " del nastro della macchina");
      c.Tape = SymbolsAsTapeCells(cells);
    }
    return c;
  }

  // The input tape, which must fit on the machine's tape.
  std::vector<std::string> Input(std::string_view text) const {
    std::vector<std::string> input = Tape(text, "di ingresso");
    if (input.size() > static_cast<size_t>(TapeLength))
      Refuse("il nastro di ingresso ha " + std::to_string(input.size()) + " celle, più delle " +
             std::to_string(TapeLength) + " del nastro della macchina");
    return input;
  }

  // "punti N": the points of the cases after it.
  int Points(std::string_view rest) const {
    const std::string value = TrimBlanks(rest);
    int points = -1;
    // At most four digits keeps stoi from overflowing; a sign, as in "-1" or "+3", fails the digit
    // test and leaves points at -1, which is refused, as is 1001.
    if (!value.empty() && value.size() <= 4 &&
        std::all_of(value.begin(), value.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
      points = std::stoi(value);
    if (points < 0 || points > kMaxCasePoints)
      Refuse("dopo \"punti\" ci vuole un numero intero da 0 a " + std::to_string(kMaxCasePoints));
    return points;
  }

 private:
  std::string_view FFileName;
  int FLine;
};

}  // namespace

TCells::TCells(std::initializer_list<std::string> symbols) {
  // Each symbol goes through push_back, one linear search over the names per cell.
  for (const std::string& s : symbols) push_back(s);
}

TCells::TCells(const std::vector<std::string>& symbols) {
  // Each name found once through a table, not by a walk over the names so far.
  std::unordered_map<std::string_view, uint32_t> ids;
  FIds.reserve(symbols.size());
  for (const std::string& s : symbols) {
    // The keys are views into `symbols`, which outlives the map; a new name takes the next id, so
    // {"1","0","1"} gives FNames {"1","0"} and FIds {0,1,0}.
    auto [at, added] = ids.try_emplace(s, static_cast<uint32_t>(FNames.size()));
    if (added) FNames.push_back(s);
    FIds.push_back(at->second);
  }
  // Drops the spare capacity the growing name list left behind.
  FNames.shrink_to_fit();
}

void TCells::push_back(std::string_view symbol) {
  const auto at = std::find(FNames.begin(), FNames.end(), symbol);
  // The index is taken before the name is appended: a name not found gets FNames.size(), which is
  // exactly where emplace_back puts it.
  FIds.push_back(static_cast<uint32_t>(at - FNames.begin()));
  if (at == FNames.end()) FNames.emplace_back(symbol);
}

std::vector<std::string> TCells::Strings() const {
  std::vector<std::string> out;
  out.reserve(size());
  for (uint32_t id : FIds) out.push_back(FNames[id]);
  return out;
}

bool TCells::operator==(const TCells& other) const {
  // Compares symbol texts, not ids, since two TCells built in different orders number the same
  // symbols differently.
  if (size() != other.size()) return false;
  for (size_t i = 0; i < size(); ++i)
    if ((*this)[i] != other[i]) return false;
  return true;
}

TCaseFile ParseCaseFile(std::string_view text, std::string_view fileName) {
  const std::string lines = SplitLines(text);
  TCaseFile file;
  int number = 0, points = 1;
  for (size_t start = 0; start < lines.size();) {
    const size_t end = lines.find('\n', start);
    const std::string_view line =
        WithoutComment(std::string_view(lines).substr(start, end - start));
    start = end + 1;
    // Every line is counted, blank and comment lines too, so messages give the line number an
    // editor shows.
    ++number;
    const std::string trimmed = TrimBlanks(line);
    if (trimmed.empty()) continue;
    const TCaseReader reader(fileName, number);
    // Directives are looked for only on lines without "=>".
    if (trimmed.find(kArrow) == trimmed.npos) {
      // The word ends at the first space, so "punti" needs a space after it; "punti2" is read as a
      // case line.
      const std::string_view word = std::string_view(trimmed).substr(0, trimmed.find(' '));
      if (word == kPoints) {
        points = reader.Points(std::string_view(trimmed).substr(kPoints.size()));
        file.HasPoints = true;
        continue;
      }
      // Neither prefix starts the other, so the order of these two tests does not matter.
      const bool withState = trimmed.starts_with(kReferenceWithState);
      if (withState || trimmed.starts_with(kReference)) {
        // A second reference line is refused, naming the line of the first.
        if (file.ReferenceLine != 0)
          reader.Refuse("il programma di riferimento è già indicato alla riga " +
                        std::to_string(file.ReferenceLine));
        const std::string name = TrimBlanks(std::string_view(trimmed).substr(
            (withState ? kReferenceWithState : kReference).size()));
        if (name.empty()) reader.Refuse("dopo \"riferimento:\" ci vuole il nome di un programma");
        // Relative to the case file, so that the folder can move as a whole.
        const std::string_view folder =
            fileName.substr(0, fileName.rfind('/') == fileName.npos ? 0 : fileName.rfind('/') + 1);
        file.Reference = name.starts_with('/') ? name : std::string(folder) + name;
        file.ReferenceLine = number;
        file.ReferenceStates = withState;
        continue;
      }
    }
    // Read gets the untrimmed line; input-only lines are allowed only after the reference line,
    // not before it.
    TCase c = reader.Read(line, file.ReferenceLine != 0);
    // 1 until the first "punti" line.
    c.Points = points;
    file.Cases.push_back(std::move(c));
  }
  // A file that holds only directives and comments is refused too.
  if (file.Cases.empty())
    throw TNastroError("Il file di casi \"" + std::string(fileName) +
                       "\" non contiene nessun caso.");
  return file;
}

std::vector<TCase> ParseCasesText(std::string_view text, std::string_view fileName) {
  return ParseCaseFile(text, fileName).Cases;
}

TCaseFile ReadCaseFile(const std::string& path) {
  std::string text = ReadTextFile(path, TByteOrderMarks::Utf8OrUtf16);
  try {
    return ParseCaseFile(text, path);
  } catch (const std::bad_alloc&) {
    throw FileError("leggere", path, kOutOfMemoryReason);
  } catch (const std::length_error&) {
    throw FileError("leggere", path, kOutOfMemoryReason);
  }
}

std::vector<TCase> ReadCasesFile(const std::string& path) {
  return ReadCaseFile(path).Cases;
}

std::string ShowTape(std::string_view tapeCells) {
  if (tapeCells.empty()) return std::string(kBlankText);
  // Only one trailing space is removed: "1 0 0 " shows as "1 0 0".
  if (tapeCells.back() == ' ') tapeCells.remove_suffix(1);
  return std::string(tapeCells);
}

std::string CaseInputText(const TCase& c) {
  std::string text;
  for (const std::string& symbol : c.Input) {
    if (!text.empty()) text += ' ';
    text += WrittenSymbol(symbol);
  }
  return text.empty() ? std::string(kBlankText) : text;
}

std::string CaseExpectedText(const TCase& c) {
  if (c.Expect == TCaseExpect::Reference) return "(riferimento)";
  std::string text = c.Expect == TCaseExpect::Loop      ? std::string(kLoop)
                     : c.Expect == TCaseExpect::AnyTape ? std::string(kAnyTape)
                                                        : ShowTape(c.Tape);
  // Shown after every kind of expectation except Reference, for example "* | fine".
  if (c.State) text += " | " + *c.State;
  return text;
}

}  // namespace nastro
