// What the window's cells and labels make of texts: rules that need no widget.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nastro::ui {

// What a symbol cell (grid columns 1 and 3, the strip) keeps of a typed text: the cleaned text,
// and a lone "_" becomes the blank, as it is in files. Otherwise a "_" typed in the grid would
// be a real symbol that a saved and loaded program reads as the blank.
std::string CleanTypedSymbol(std::string_view typed);

// A text as a label or a cell shows it: whole when it has at most `maxBytes` bytes, otherwise
// cut after the last whole UTF-8 character that fits and ended with "…". A 10 MB state name
// would take seconds to lay out and draws as a black bar.
inline constexpr std::size_t kShownTextBytes = 256;
std::string ShownText(std::string_view text, std::size_t maxBytes = kShownTextBytes);

}  // namespace nastro::ui
