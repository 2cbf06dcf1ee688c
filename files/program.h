// Program files (".mdt"): one rule per line, "(q0,1,q1,_,>)", read through the
// program grammar and written back in the same form.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/machine.h"

namespace nastro {

// The rules of a program text in file order ("_" read as the blank), or nothing
// when the text does not fit the grammar. The text is read as a file holding it
// would be: split into lines, each ended by a line feed.
std::optional<std::vector<TRule>> ParseProgramText(std::string_view text);

// Where a program text stops fitting the grammar and what was expected there:
// "riga 4, colonna 12: atteso il movimento (>, < oppure -), trovato \"R\"". Nothing
// for a text that fits.
std::optional<std::string> ProgramTextProblem(std::string_view text);

// The message for a program file that does not fit: kProgramLoadError, then on a
// line of its own where and why (the file read again to find it).
std::string ProgramLoadErrorText(const std::string& path);

// Reads (dropping a UTF-8 or UTF-16 byte-order mark) and parses a file, building
// the rules as they are read: memory in proportion to the text and the rules.
// Throws TNastroError when the file cannot be read or there is not memory enough.
std::optional<std::vector<TRule>> ReadProgramFile(const std::string& path);

// Replaces the program and the known lists with these rules: both lists cleared,
// no current state, then each rule's states and symbols added in file order; the
// first rule's current state becomes the initial state (kept when there is none).
// All or nothing: when memory runs out the machine keeps its program and lists and
// TOutOfMemoryError is thrown.
void ApplyProgram(TMachine& machine, const std::vector<TRule>& rules);
// The same, taking the rules over instead of copying them.
void ApplyProgram(TMachine& machine, std::vector<TRule>&& rules);

// Reads, parses, and only then applies. False, with the machine untouched, when
// the file does not fit the grammar (show kProgramLoadError). Throws TNastroError
// when the file cannot be read or memory runs out, the machine untouched as well.
bool LoadProgram(TMachine& machine, const std::string& path);

// A rule as the program file writes it: "(q1,0,q2,_,>)", "_" for the blank.
std::string RuleText(const TRule& rule);

// The file text of these rules, each line ended by a line feed. Throws
// TNastroError, naming the field, when a rule could not be loaded back: a state
// that is not a word, a symbol that is neither a word nor a single sign, or a
// movement other than ">", "<", "-".
std::string ProgramText(const std::vector<TRule>& rules);

// Writes ProgramText(rules) atomically. Nothing is written when it throws.
void SaveProgram(const std::vector<TRule>& rules, const std::string& path);

}  // namespace nastro
