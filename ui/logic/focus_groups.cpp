/*
 * Steps round the focus groups; going backwards adds kFocusGroups - 1, so the modulo never sees a
 * negative number.
 */
#include "ui/logic/focus_groups.h"

namespace nastro::ui {

TFocusGroup NextFocusGroup(TFocusGroup group, bool backwards) {
  const int step = backwards ? kFocusGroups - 1 : 1;
  return static_cast<TFocusGroup>((static_cast<int>(group) + step) % kFocusGroups);
}

}  // namespace nastro::ui
