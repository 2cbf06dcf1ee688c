// The run as rows of tape: the configuration at evenly spaced steps of the history the machine
// keeps, read in one forward pass on a second machine (never re-run from the start per row).
// What the "Storia" picture draws; plain C++.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/machine.h"

namespace nastro {

struct TTrace {
  // The columns: the cells the run used (where the head went and what the tape held at the
  // reset point), left to right as the head moves right.
  TTapeRun Columns;
  // One row per kept step, top to bottom: Steps[k], the head's column (-1 outside the
  // columns, which never happens for a whole run) and Columns.Count symbols.
  std::vector<int64_t> Steps;
  std::vector<int32_t> Heads;
  std::vector<uint16_t> Cells;  // row-major; the index in Symbols, 0 the blank
  // The symbols by index: Symbols[0] is the blank "". Past 65,535 symbols the last index
  // stands for all the others.
  std::vector<std::string> Symbols;
  int64_t LastStep = 0;  // the last step of the history (the last row's step)
  size_t Rows() const { return Steps.size(); }
  // Rows stand for every step (false: evenly sampled, one every about LastStep / Rows).
  bool EveryStep() const { return static_cast<int64_t>(Rows()) == LastStep + 1; }
  uint16_t At(size_t row, int32_t column) const {
    return Cells[row * static_cast<size_t>(Columns.Count) + static_cast<size_t>(column)];
  }
};

struct TTraceLimits {
  size_t MaxRows = 1000;
  size_t MaxCells = size_t{16} << 20;  // rows x columns: at most 32 MB of cells
};

// Steps 0 .. HighestStep() since the last reset point, at most limits.MaxRows rows (fewer when
// the columns are so many that rows x columns would pass limits.MaxCells), spread evenly with
// the first and the last step always kept. The machine is left at the step it stood at. The
// rows come from the configuration of step 0 run forward under the current rules; when the rules
// changed during the run (the end reached differs from the machine's own), each row is rebuilt
// from the machine's history instead, which is exact but slower.
TTrace TraceHistory(TMachine& machine, const TTraceLimits& limits = {});

// The step of row `row` of `rows` spread evenly over 0 .. last (first and last included).
int64_t TraceRowStep(size_t row, size_t rows, int64_t last);

}  // namespace nastro
