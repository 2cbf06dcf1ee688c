/*
 * Handles --diagram straight from argv, outside the shared argument parser. It scans for the
 * option and returns nothing when it is absent, so the caller goes on as usual. Otherwise it
 * checks the output's format and the single program argument, loads the program, builds the graph
 * from the first rule's state and writes the file. Every error is printed and turns into status 2.
 */
#include "app/diagram_command.h"

#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "app/cli.h"
#include "core/machine.h"
#include "diagram/graph.h"
#include "diagram/layout.h"
#include "files/errors.h"
#include "files/program.h"

namespace nastro {

namespace {

constexpr int kWritten = 0;
constexpr int kFailed = cli::kFailed;

using cli::PrintError;
using cli::UsageError;

}  // namespace

std::optional<int> RunDiagramCommand(int argc, char** argv, std::string_view usage) {
  std::optional<std::string> output;
  std::vector<std::string> others;
  bool optionsEnd = false;
  // A "--" stops option recognition for later arguments, but it is itself kept in others. It is
  // dropped only when it comes first.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!optionsEnd && arg == "--diagram") {
      if (i + 1 >= argc) return UsageError("manca il valore di --diagram", usage);
      output = argv[++i];
    } else if (!optionsEnd && arg.starts_with("--diagram=")) {
      // Ten is the length of "--diagram=". "--diagram=" with nothing after it leaves an empty
      // name, which is rejected below.
      output = std::string(arg.substr(10));
    } else {
      if (arg == "--") optionsEnd = true;
      others.emplace_back(arg);
    }
  }
  if (!output) return std::nullopt;

  if (output->empty()) return UsageError("--diagram vuole il nome di un file", usage);
  const std::optional<diagram::TDiagramFormat> format = diagram::DiagramFormatOf(*output);
  if (!format)
    return UsageError(
        "il diagramma si scrive in un file .svg, .png o .dot, non \"" + *output + "\"", usage);
  // Help is looked for only after the format is accepted, so "-h" with a bad file name still gets
  // the usage error.
  for (const std::string& a : others)
    if (a == "-h" || a == "--help") {
      std::cout << usage;
      return kWritten;
    }
  if (!others.empty() && others.front() == "--") others.erase(others.begin());
  if (others.empty()) return UsageError("manca il file del programma", usage);
  // A lone "-" is accepted as the program name; any other word starting with '-' is an option this
  // command does not take.
  if (others.size() > 1 || (others[0].starts_with('-') && others[0] != "-"))
    return UsageError("con --diagram si indica solo il file del programma", usage);

  TMachine machine;
  try {
    if (!LoadProgram(machine, others[0])) {
      PrintError(kProgramLoadError);
      return kFailed;
    }
    // As nastro-run starts: from the first rule's state.
    const std::vector<TRule>& rules = machine.Rules();
    // A program with no rules gets an empty start state.
    const diagram::TDiagramGraph graph =
        diagram::BuildDiagramGraph(rules, rules.empty() ? "" : rules.front().CurState);
    // The DOT text is written for any size: it needs no layout.
    if (*format != diagram::TDiagramFormat::Dot)
      if (const std::optional<std::string> tooLarge = diagram::TooLargeToDraw(graph)) {
        PrintError(*tooLarge);
        return kFailed;
      }
    diagram::WriteDiagramFile(graph, *format, *output);
  } catch (const std::bad_alloc&) {
    PrintError("Memoria insufficiente per il diagramma di \"" + others[0] + "\".");
    return kFailed;
  } catch (const std::exception& e) {
    PrintError(e.what());
    return kFailed;
  }
  return kWritten;
}

}  // namespace nastro
