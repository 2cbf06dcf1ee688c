// A shown main window for the run and file command tests, with helpers that fill the grid
// and the strip as the user leaves them and read back what the window shows.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "main_window_probe.h"
#include "ui/toolkit/application.h"
#include "ui_test_support.h"
#include "window_test.h"

namespace nastro::ui::test {

using TRow = std::array<std::string, 5>;

class RunWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ShowLaidOut();
  }

  // Types rows into the grid from the top (the grid has ten rows at start).
  void SetGrid(const std::vector<TRow>& rows) {
    for (size_t r = 0; r < rows.size(); ++r)
      for (int c = 0; c < 5; ++c) Grid().SetText(static_cast<int>(r) * 5 + c, rows[r][c]);
  }
  TRow GridRow(int row) {
    TRow out;
    for (int c = 0; c < 5; ++c) out[c] = Grid().Text(row * 5 + c);
    return out;
  }
  void SetStrip(const std::vector<std::string>& cells) {
    for (size_t i = 0; i < cells.size(); ++i) Strip().SetText(static_cast<int>(i), cells[i]);
  }
  std::vector<std::string> StripTexts(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(Strip().Text(i));
    return out;
  }
  std::vector<std::string> WorkTape(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(Machine().WorkCell(i));
    return out;
  }
  std::vector<std::string> InputTape(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(Machine().InputCell(i));
    return out;
  }
  // Sets the initial state as the box does and puts the machine in its starting configuration.
  void StartAt(const std::string& state) {
    TfrmMainProbe::Refresh(*frm, Session().SetInitialState(state));
    frm->btnReset.Click();
  }
  // The rows whose five cells carry the rule colours; every other cell must be normal or carry
  // the warning colours.
  std::vector<int> HighlightedRows() {
    std::vector<int> rows;
    const int32_t count = TfrmMainProbe::ProgramRows(*frm);
    for (int r = 0; r < count; ++r) {
      int marked = 0;
      for (int c = 0; c < 5; ++c) {
        const auto [back, text] = Grid().Colors(r * 5 + c);
        if (back == clRuleBack && text == clRuleText) {
          ++marked;
        } else if ((back != clWarningBack || text != clWarningText) &&
                   (back != clStopPointBack || text != clStopPointText)) {
          // Normal, or marked for a warning (a rule that never applies, ...) or a stopping point.
          EXPECT_EQ(back, clCellNormalBack) << "row " << r << " column " << c;
          EXPECT_EQ(text, clCellNormalText) << "row " << r << " column " << c;
        }
      }
      if (marked > 0) {
        EXPECT_EQ(marked, 5) << "row " << r << " is marked in part";
        rows.push_back(r);
      }
    }
    return rows;
  }
};

}  // namespace nastro::ui::test
