// Case files (".casi"): one test case per line for checking programs in bulk.
//
//   # a comment; blank lines are ignored too
//   1 0 1 1 => 1 1 0 0          input tape => expected tape
//   1 1 => 1 0 0 | fine         ... and the expected state at the halt
//   0 1 => * | fine             any tape
//   1 _ 1 => ciclo              the machine must not halt
//   1 1 => 1 0 0   # why        a "#" after white space starts a comment
//   punti 2                     the cases after it are worth 2 points (1 before any)
//   riferimento: soluzione.mdt  a program whose result a line without "=>" expects
//   1 0 1                       ... such a line: the input only
//   riferimento con stato: s.mdt  the same, the state it halts in expected too
//
// Both tapes are written as in a tape file and read through the tape grammar. The
// first "=>" splits the line; on the right, the last "|" starts the state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nastro {

enum class TCaseExpect {
  Tape,     // the tape after the halt is Tape
  AnyTape,  // "*": any tape after the halt
  Loop,     // "ciclo": no halt (a proven loop or the step limit)
  // The reference program's result: still to be run (the checker fills in Tape and
  // State, or Loop, before any program is checked).
  Reference,
};

// The most a case may be worth.
inline constexpr int kMaxCasePoints = 1000;

// The cells of a case's input as the tape loader keeps them, compactly: each distinct
// symbol once, each cell a number, so that a case file takes a few times its size in
// memory however short its symbols. Reads like a vector of symbols.
class TCells {
 public:
  TCells() = default;
  TCells(std::initializer_list<std::string> symbols);
  TCells(const std::vector<std::string>& symbols);

  size_t size() const { return FIds.size(); }
  bool empty() const { return FIds.empty(); }
  const std::string& operator[](size_t i) const { return FNames[FIds[i]]; }
  void push_back(std::string_view symbol);
  std::vector<std::string> Strings() const;
  operator std::vector<std::string>() const { return Strings(); }
  bool operator==(const TCells& other) const;

  class const_iterator {
   public:
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    const_iterator(const TCells* cells, size_t i) : FCells(cells), FI(i) {}
    const std::string& operator*() const { return (*FCells)[FI]; }
    const_iterator& operator++() {
      ++FI;
      return *this;
    }
    bool operator==(const const_iterator& other) const { return FI == other.FI; }

   private:
    const TCells* FCells;
    size_t FI;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

 private:
  std::vector<std::string> FNames;
  std::vector<uint32_t> FIds;
};

struct TCase {
  int Line = 0;  // counted from 1 in the file
  TCells Input;  // symbols from cell 0, "" for a blank
  TCaseExpect Expect = TCaseExpect::Tape;
  std::string Tape;                  // as TapeCells prints it: "1 0 0 ", "" for an all-blank tape
  std::optional<std::string> State;  // the state expected at the halt
  int Points = 1;
  bool FromReference = false;  // the expectation is the reference program's result
  bool operator==(const TCase&) const = default;
};

struct TCaseFile {
  std::vector<TCase> Cases;
  // The program of "riferimento:", its path taken from the case file's folder; ""
  // when none is named.
  std::string Reference;
  int ReferenceLine = 0;
  bool ReferenceStates = false;  // "riferimento con stato:": its halting state too
  bool HasPoints = false;        // some line says "punti"
};

// The cases of a case-file text, in file order. `fileName` is only for the message:
// throws TNastroError naming the file, the line and what was expected there when a
// line does not fit, or when the text holds no case at all.
TCaseFile ParseCaseFile(std::string_view text, std::string_view fileName);
std::vector<TCase> ParseCasesText(std::string_view text, std::string_view fileName);

// Reads a case file (UTF-8, or UTF-16 with or without a byte-order mark) and parses
// it as above. Throws TNastroError naming the file when it cannot be read, does not
// fit, or memory runs out.
TCaseFile ReadCaseFile(const std::string& path);
std::vector<TCase> ReadCasesFile(const std::string& path);

// A tape as TapeCells prints it, shown on a line: the cells without the last space,
// "_" for an all-blank tape.
std::string ShowTape(std::string_view tapeCells);

// The input tape of a case as shown to the user: "1 0 _ 1", "_" when blank.
std::string CaseInputText(const TCase& c);

// The expected result as the user wrote it, normalised: "1 1 0 0", "* | fine",
// "ciclo", "_ | fine".
std::string CaseExpectedText(const TCase& c);

}  // namespace nastro
