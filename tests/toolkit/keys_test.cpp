// Key codes as the key handlers see them, and the small GTK helpers; no display needed.
#include "ui/toolkit/keys.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include "ui/toolkit/gtk_helpers.h"

namespace nastro::ui {
namespace {

// Each case pairs a GDK keyval with the code KeyCodeOf must return. All three Enter keys give 13,
// and lower- and upper-case letters both give the upper-case ASCII code. Keypad 3 gives 99. The
// accented letter has no code and gives 0.
TEST(KeyCodeOf, GivesTheCodesTheHandlersExpect) {
  const struct {
    guint Keyval;
    int Code;
  } cases[] = {{GDK_KEY_Return, 13}, {GDK_KEY_KP_Enter, 13}, {GDK_KEY_ISO_Enter, 13},
               {GDK_KEY_Tab, 9},     {GDK_KEY_Escape, 27},   {GDK_KEY_Down, 40},
               {GDK_KEY_a, 65},      {GDK_KEY_Z, 90},        {GDK_KEY_7, 55},
               {GDK_KEY_KP_3, 99},   {GDK_KEY_F12, 123},     {GDK_KEY_agrave, 0}};
  for (const auto& c : cases) EXPECT_EQ(KeyCodeOf(c.Keyval), c.Code) << gdk_keyval_name(c.Keyval);
}

TEST(GtkHelpers, ColoursAndWheelNotches) {
  // Each 8-bit channel is widened to 16 bits by repeating the byte, so 0x72 becomes 0x7272 and
  // 0xFF becomes 0xFFFF.
  const GdkColor c = ToGdkColor(0xFF7200);
  EXPECT_EQ(c.red, 0xFFFF);
  EXPECT_EQ(c.green, 0x7272);
  EXPECT_EQ(c.blue, 0);
  GdkEventScroll scroll{};
  const struct {
    GdkScrollDirection Direction;
    int Delta;
  } cases[] = {
      {GDK_SCROLL_UP, 120}, {GDK_SCROLL_DOWN, -120}, {GDK_SCROLL_LEFT, 0}, {GDK_SCROLL_RIGHT, 0}};
  // Left and right scrolls are horizontal and carry no wheel delta; up is +120 and down is -120.
  for (const auto& w : cases) {
    scroll.direction = w.Direction;
    EXPECT_EQ(WheelDelta(&scroll), w.Delta) << w.Direction;
  }
}

}  // namespace
}  // namespace nastro::ui
