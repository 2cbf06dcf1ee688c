#include "ui/logic/cell_text.h"

#include "core/text.h"

namespace nastro::ui {

std::string CleanTypedSymbol(std::string_view typed) {
  std::string kept = NormalizeCellText(typed);
  if (kept == kBlankText) kept.clear();
  return kept;
}

std::string ShownText(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  std::size_t end = maxBytes;
  // Back over continuation bytes to the start of the character that does not fit.
  while (end > 0 && !StartsCharacter(static_cast<unsigned char>(text[end]))) --end;
  std::string shown(text.substr(0, end));
  shown += "…";
  return shown;
}

}  // namespace nastro::ui
