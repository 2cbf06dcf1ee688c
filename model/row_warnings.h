// What a grid row says of itself besides its rule: a stopping point, the program's warnings on
// it (a rule that never applies, a state never reached from the initial state, a movement read
// as "stay"; core/warnings.h). The window and the web page colour the row and give it a tooltip
// from these, so both say the same.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/warnings.h"
#include "model/session.h"

namespace nastro {

inline constexpr const char* kStopPointTip =
    "Punto di arresto: ogni esecuzione si ferma prima di questa regola (F9 lo toglie)";

// The warnings by grid row, found again only when the rules the session read or the initial
// state changed, so that a step pays one comparison. Kept as rule numbers, sorted by row, with
// texts made only when asked: a program of millions of rules may have as many warnings.
class TRowWarnings {
 public:
  // Finds them again if the rules or the initial state changed; whether it did.
  bool Update(const TSession& session);
  bool Warned(int32_t row) const;
  // Every warning of the row, each after "Attenzione: ", one a line; "" for none, and until
  // Update has seen the rules the session holds now.
  std::string Text(const TSession& session, int32_t row) const;

 private:
  struct TRowWarning {
    int32_t Row = 0;
    int32_t Rule = 0, Other = 0;  // as TWarning's
    TWarningKind Kind = TWarningKind::Shadowed;
  };
  std::vector<TRowWarning> FWarnings;
  uint64_t FVersion = 0;  // the session's rules version they were found for
  std::string FInitialState;
};

// A row's own colour: a stopping point over a warning.
enum class TRowTone { Normal, Warning, StopPoint };
TRowTone RowTone(const TSession& session, const TRowWarnings& warnings, int32_t row);
// Its tooltip: the stopping point's line, then the warnings; "" for none.
std::string RowTip(const TSession& session, const TRowWarnings& warnings, int32_t row);

}  // namespace nastro
