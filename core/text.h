// Text rules shared by the cells, the file grammars and the machine: trimming,
// the 62 word characters, the 26 signs, and the cleaning of what a cell holds.
#pragma once

#include <string>
#include <string_view>

namespace nastro {

// The 26 one-character signs a state or symbol may be.
inline constexpr std::string_view kSigns = "!#$%&'*+-./:;<=>?@[\\]^{|}_";

inline bool IsWordChar(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline bool IsSign(unsigned char c) {
  return c != 0 && kSigns.find(char(c)) != kSigns.npos;
}

// True for a non-empty run of word characters.
bool IsWord(std::string_view s);
// True for a word or one single sign: the forms both file grammars accept.
bool IsToken(std::string_view s);

// How the blank is written wherever a symbol is written out (files, case tapes, messages),
// and what reads back as the blank from a file or a typed cell.
inline constexpr std::string_view kBlankText = "_";
inline std::string_view WrittenSymbol(std::string_view symbol) {
  return symbol.empty() ? kBlankText : symbol;
}
inline std::string_view SymbolOfText(std::string_view text) {
  return text == kBlankText ? std::string_view() : text;
}

// Removes every byte of value 32 or less at both ends; TrimEnd at the end only.
std::string TrimBlanks(std::string_view s);
inline std::string_view TrimEnd(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
  return s;
}

// Whether a byte begins a UTF-8 character (is not one of its continuation bytes): where a text
// may be cut.
inline bool StartsCharacter(unsigned char c) {
  return (c & 0xC0) != 0x80;
}

// What a state or symbol cell keeps: a word (other bytes become "X"), one single
// sign (the rest dropped), or "".
std::string NormalizeCellText(std::string_view s);

}  // namespace nastro
