// A grid row's own colour and tooltip, as the window and the web page both show them.
#include "model/row_warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nastro {
namespace {

TEST(RowWarnings, StoppingPointsOverWarningsFoundAgainOnlyAfterAChange) {
  TSession s;
  const std::vector<TProgramRow> rows = {{"a", "", "b", "1", ">"},    // a stopping point
                                         {"a", "", "c", "1", ">"},    // never applies
                                         {"z", "", "a", "", "-"},     // z is never reached
                                         {"b", "1", "b", "1", "<"}};  // nothing to say
  for (int32_t r = 0; r < static_cast<int32_t>(rows.size()); ++r)
    for (int c = 0; c < kProgramColumns; ++c) {
      s.TypeProgramText(r, c, rows[r][c]);
      s.EditProgramCell(r, c);
    }
  s.SetInitialState("a");
  s.ToggleStopPoint(0);
  TRowWarnings w;
  EXPECT_TRUE(w.Update(s));
  EXPECT_FALSE(w.Update(s));
  const std::vector<TRowTone> tones = {TRowTone::StopPoint, TRowTone::Warning, TRowTone::Warning,
                                       TRowTone::Normal, TRowTone::Normal};
  for (int32_t r = 0; r < static_cast<int32_t>(tones.size()); ++r)
    EXPECT_EQ(RowTone(s, w, r), tones[static_cast<size_t>(r)]) << "row " << r;
  EXPECT_EQ(RowTip(s, w, 0), kStopPointTip);
  for (int32_t r : {1, 2}) {
    const std::string tip = RowTip(s, w, r);
    EXPECT_EQ(tip.rfind("Attenzione: ", 0), 0u) << tip;
    EXPECT_EQ(tip.find('\n'), std::string::npos) << tip;
  }
  EXPECT_EQ(RowTip(s, w, 3), "");

  // z becomes reachable: its warning goes, but only once the rules are found again; meanwhile
  // no text speaks of rules that are no longer there.
  s.TypeProgramText(3, 2, "z");
  s.EditProgramCell(3, 2);
  EXPECT_EQ(w.Text(s, 1), "");
  EXPECT_TRUE(w.Update(s));
  EXPECT_EQ(RowTone(s, w, 2), TRowTone::Normal);
  EXPECT_EQ(RowTone(s, w, 1), TRowTone::Warning);
  // The initial state counts too.
  s.SetInitialState("z");
  EXPECT_TRUE(w.Update(s));
}

}  // namespace
}  // namespace nastro
