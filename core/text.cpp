/*
 * Checks and cleans the short texts that name states and symbols: a word of ASCII letters and
 * digits, or one sign.
 */
#include "core/text.h"

namespace nastro {

bool IsWord(std::string_view s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!IsWordChar(c)) return false;
  return true;
}

bool IsToken(std::string_view s) {
  return IsWord(s) || (s.size() == 1 && IsSign(static_cast<unsigned char>(s[0])));
}

std::string TrimBlanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return std::string(s.substr(b, e - b));
}

std::string NormalizeCellText(std::string_view text) {
  std::string s = TrimBlanks(text);
  if (s.empty()) return s;
  const auto first = static_cast<unsigned char>(s[0]);
  if (IsWordChar(first)) {
    for (char& c : s)
      if (!IsWordChar(static_cast<unsigned char>(c))) c = 'X';
    return s;
  }
  // A leading sign keeps only itself: "+xyz" gives "+".
  if (IsSign(first)) return s.substr(0, 1);
  // Text starting with any other byte, such as a non-ASCII letter, is dropped.
  return {};
}

}  // namespace nastro
