// Case files (".casi"): one test case per line for checking programs in bulk.
//
//   # a comment; blank lines are ignored too
//   1 0 1 1 => 1 1 0 0          input tape => expected tape
//   1 1 => 1 0 0 | fine         ... and the expected state at the halt
//   0 1 => * | fine             any tape
//   1 _ 1 => ciclo              the machine must not halt
//
// Both tapes are written as in a tape file and read through the tape grammar. The
// first "=>" splits the line; on the right, the last "|" starts the state.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nastro {

enum class TCaseExpect {
  Tape,     // the tape after the halt is Tape
  AnyTape,  // "*": any tape after the halt
  Loop,     // "ciclo": no halt (a proven loop or the step limit)
};

struct TCase {
  int Line = 0;                    // counted from 1 in the file
  std::vector<std::string> Input;  // symbols from cell 0, "" for a blank
  TCaseExpect Expect = TCaseExpect::Tape;
  std::string Tape;                  // as TapeCells prints it: "1 0 0 ", "" for an all-blank tape
  std::optional<std::string> State;  // the state expected at the halt
  bool operator==(const TCase&) const = default;
};

// The cases of a case-file text, in file order. `fileName` is only for the message:
// throws TNastroError naming the file, the line and what was expected there when a
// line does not fit, or when the text holds no case at all.
std::vector<TCase> ParseCasesText(std::string_view text, std::string_view fileName);

// Reads a case file (UTF-8, or UTF-16 with a byte-order mark) and parses it as
// above. Throws TNastroError when it cannot be read or does not fit.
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
