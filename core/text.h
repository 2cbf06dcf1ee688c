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

// Removes every byte of value 32 or less at both ends.
std::string TrimBlanks(std::string_view s);

// What a state or symbol cell keeps: a word (other bytes become "X"), one single
// sign (the rest dropped), or "".
std::string NormalizeCellText(std::string_view s);

}  // namespace nastro
