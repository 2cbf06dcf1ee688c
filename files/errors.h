// The one failure type of file reading and writing, and the texts the window and
// the headless runner both show when a file does not fit its grammar.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace nastro {

// A file that cannot be opened, read, created or written, or a program that cannot
// be stored. what() is an Italian sentence ready for a message box.
class TNastroError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Memory ran out while a loaded file was being applied to the machine, which was
// put back as it was. The loaders that know the file's name say it instead.
class TOutOfMemoryError : public TNastroError {
 public:
  using TNastroError::TNastroError;
};

// Message box texts, caption kErrorCaption.
inline constexpr std::string_view kErrorCaption = "Errore";
inline constexpr std::string_view kProgramLoadError =
    "Errore nel caricamento del programma.\r\nControlla che sia scritto rispettando le regole.";
inline constexpr std::string_view kTapeLoadError =
    "Errore nel caricamento del nastro.\r\nControlla che sia scritto rispettando le regole.";
// A program without rules cannot be checked against cases.
inline constexpr std::string_view kNoRulesError = "Il programma non ha regole.";

// The system's reason for errno value `err`, in Italian for the usual cases.
std::string SystemReason(int err);

// "Impossibile leggere il file \"<path>\": <reason>." and the like; `action` is the
// verb ("leggere", "scrivere").
TNastroError FileError(std::string_view action, std::string_view path, int err);
// The same with a reason of this system's own.
TNastroError FileError(std::string_view action, std::string_view path, std::string_view reason);

// Where a byte of a text lies, as an editor counts: lines and columns from 1,
// columns in characters (a UTF-8 sequence is one).
struct TTextPosition {
  int64_t Line = 1;
  int64_t Column = 1;
};
TTextPosition PositionAt(std::string_view text, size_t offset);
// "riga 4, colonna 12".
std::string PositionText(const TTextPosition& position);

// The character at `offset` named for a message: "\"R\"" for one that can be
// shown, words for one that cannot (a byte-order mark in mid-file, a control
// character, the end of the file).
std::string CharacterName(std::string_view text, size_t offset);

// Reasons of this system's own.
inline constexpr std::string_view kNotRegularReason = "non è un file normale";
inline constexpr std::string_view kOutOfMemoryReason = "memoria insufficiente";
// "il file supera il limite di 256 MB" for a limit of 256 MB.
std::string TooLargeReason(uint64_t limit);

}  // namespace nastro
