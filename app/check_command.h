// nastro-run --check CASES PROGRAM...: grades programs against a case file.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"

namespace nastro {

// True when the command line asks for --check (before any "--").
bool IsCheckCommand(int argc, char** argv);

// Runs the whole --check command and answers the exit status: 0 every case of every
// program passed, 4 some did not, 2 a bad case file, a bad command line or a gradebook
// that cannot be written. `usage` is the runner's usage text.
int RunCheckCommand(int argc, char** argv, std::string_view usage);

// The report: one line per program, then (with `coverage`) an indented line of the
// rules no case used, then one indented line per failed case (or the load error,
// indented).
std::string CheckReport(const std::vector<TProgramResult>& results, const std::vector<TCase>& cases,
                        bool coverage = false);

// The gradebook: a header, then one ";"-separated row per program and case.
std::string CheckCsv(const std::vector<TProgramResult>& results, const std::vector<TCase>& cases);

}  // namespace nastro
