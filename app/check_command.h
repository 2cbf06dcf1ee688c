// nastro-run --check CASES PROGRAM...: grades programs against a case file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/cli.h"
#include "check/check.h"

namespace nastro {

// The command's entry in the runner's table of commands.
const cli::TCommand& CheckCommand();

// Runs the whole --check command and answers the exit status: 0 every case of every
// program passed, 4 some did not, 2 a bad case file, a bad command line, a target
// that is one of the inputs, a gradebook or feedback that cannot be written, or
// memory running out. `usage` is the runner's usage text.
int RunCheckCommand(const cli::TArguments& args, std::string_view usage);

// The programs the command names: each file as given, and for a folder every ".mdt"
// below it (one subfolder per student, as course platforms download them), sorted by
// path. Throws TNastroError for a folder that cannot be read or holds too many.
std::vector<std::string> ExpandPrograms(const std::vector<std::string>& names);

// The input among `inputs` that `target` is, by file identity (the same name,
// another path, a symbolic or a hard link); "" when it is none of them.
std::string InputAt(const std::string& target, const std::vector<std::string>& inputs);

struct TReportOptions {
  bool Coverage = false;  // the rules no case used
  bool Points = false;    // the case file gives points
};

// The report: one line per program ("<file>: N/M", with points ", P/Q punti"), then
// indented: the rules no case used, the symbols of the cases no rule knows, one line
// per failed case (tapes shortened, each line under 200 characters) with the reason
// of the halt below it; or the load error.
std::string CheckReport(const std::vector<TProgramResult>& results, const std::vector<TCase>& cases,
                        const TReportOptions& options = {});

// The gradebook: a header, one ";"-separated row per program and case, and a summary
// row per program.
std::string CheckCsv(const std::vector<TProgramResult>& results, const std::vector<TCase>& cases);

// What a student reads: what passed, and each failed case with its input, what was
// expected, what the program gave and why.
std::string FeedbackText(const TProgramResult& result, const std::vector<TCase>& cases,
                         bool points);

}  // namespace nastro
