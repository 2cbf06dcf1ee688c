// What the grid's rows, the strip and the save names mean, without a widget: which rows hold
// rules, the first state after a program load, the part of the input tape the strip shows, the
// extension a save forces.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/machine.h"

namespace nastro::ui {

// The name with its extension forced, as the save commands write it.
std::string WithExtension(const std::string& name, const std::string& extension);

// A grid row the rule list is read from: current state, next state and movement filled,
// tested on the texts as they stand, before trimming.
bool RowHoldsRule(std::string_view currentState, std::string_view nextState, std::string_view move);

// The current state after a program load: the first rule's state that is not empty, or
// nothing (the state stays as the load left it).
const std::string* FirstStateAfterLoad(const std::vector<TRule>& rules);

// The cells ShowInput fills: tape indices First, First+1, ... up to one before End, walked
// modulo the tape's length; the strip must hold Cells cells for them.
struct TStripRange {
  int32_t First = 0;
  int64_t End = 0;
  int32_t Cells = 0;
  bool operator==(const TStripRange&) const = default;
};
// From the first filled index to the last, at least 31 cells; a tape filled on both sides of
// index 0 is shown as one run across it.
TStripRange StripRange(const TTapeRun& content);

}  // namespace nastro::ui
