// What nastro-run's commands (a run, --check, --compare, --diagram, ...) read from
// the command line and write to the terminal in the same way: one table of commands
// and their options, which both parses a command line and prints the usage.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace nastro::cli {

// The exit status of every error, whichever the command.
inline constexpr int kFailed = 2;

// A whole number that is not negative, and nothing else.
inline std::optional<int64_t> ParseCount(std::string_view text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0)
    return std::nullopt;
  return value;
}

// The value of --max-steps into `steps`; an error text when it is not a count.
inline std::optional<std::string> ParseMaxSteps(std::string_view value, int64_t& steps) {
  const std::optional<int64_t> count = ParseCount(value);
  if (!count)
    return "--max-steps vuole un numero intero non negativo, non \"" + std::string(value) + "\"";
  steps = *count;
  return std::nullopt;
}

// One option of a command: "--name VALUE" (also "--name=VALUE") or a switch.
struct TOption {
  std::string_view Name;
  std::string_view Value;  // what the usage calls the value; "" for a switch
  std::string_view Help;   // one line of the usage; "" to leave it out of the list
  bool Repeats = false;    // may be given more than once
};

// One command: the option that selects it ("" for the plain run, which is chosen
// when no other is), its usage lines, its options and what the usage says of it.
struct TCommand {
  std::string_view Selector;
  std::string_view Synopsis;  // the lines after "Uso: " / "     "
  std::vector<TOption> Options;
  std::string_view Help;  // printed after the options shared by all
};

// What a command line gave: the values of the options by name (the selector's
// included), the switches given, and the other arguments in order.
struct TArguments {
  std::map<std::string, std::string, std::less<>> Values;
  std::set<std::string, std::less<>> Switches;
  std::vector<std::string> Positional;
  bool Help = false;

  bool Has(std::string_view name) const { return Values.contains(name) || Switches.contains(name); }
  std::optional<std::string> Value(std::string_view name) const {
    const auto it = Values.find(name);
    if (it == Values.end()) return std::nullopt;
    return it->second;
  }
};

// The command whose selector the line holds (before any "--"); the plain run when
// none does. `commands` lists the plain run first.
inline const TCommand& SelectCommand(const std::vector<TCommand>& commands, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    for (const TCommand& command : commands) {
      if (command.Selector.empty()) continue;
      if (arg == command.Selector ||
          (arg.starts_with(command.Selector) && arg.size() > command.Selector.size() &&
           arg[command.Selector.size()] == '='))
        return command;
    }
  }
  return commands.front();
}

// Reads the command line by `command`'s table. An error text when it does not fit:
// an unknown option, a missing value, a switch given a value, an option given twice.
// `others`: every option of the other commands, to say that it does not go with
// this one rather than that it is unknown.
inline std::optional<std::string> ParseArguments(const TCommand& command,
                                                 const std::vector<TCommand>& others, int argc,
                                                 char** argv, TArguments& args) {
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (optionsEnd || arg == "-" || !arg.starts_with('-')) {
      args.Positional.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnd = true;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      args.Help = true;
      return std::nullopt;
    }
    const size_t eq = arg.find('=');
    const std::string_view name = arg.substr(0, eq);
    const auto option = std::find_if(command.Options.begin(), command.Options.end(),
                                     [&](const TOption& o) { return o.Name == name; });
    if (option == command.Options.end()) {
      for (const TCommand& other : others)
        for (const TOption& o : other.Options)
          if (o.Name == name && !command.Selector.empty() && other.Selector != command.Selector)
            return std::string(name) + " non si usa con " + std::string(command.Selector);
      return "opzione sconosciuta: " + std::string(arg);
    }
    if (option->Value.empty()) {
      if (eq != arg.npos) return "opzione sconosciuta: " + std::string(arg);
      args.Switches.emplace(name);
      continue;
    }
    std::string value;
    if (eq != arg.npos) {
      value = arg.substr(eq + 1);
    } else {
      if (i + 1 >= argc) return "manca il valore di " + std::string(name);
      value = argv[++i];
    }
    if (args.Values.contains(name) && !option->Repeats)
      return std::string(name) + " si indica una volta sola";
    args.Values[std::string(name)] = std::move(value);
  }
  return std::nullopt;
}

// The options every command takes, listed once at the end of the usage.
inline constexpr std::string_view kCommonHelp =
    "  -h, --help            mostra questo aiuto\n"
    "  --version             mostra la versione\n";

// The usage text: every command's synopsis, then for each its help and options.
inline std::string Usage(const std::vector<TCommand>& commands) {
  std::string text;
  bool first = true;
  for (const TCommand& command : commands) {
    text += first ? "Uso: " : "     ";
    first = false;
    text += command.Synopsis;
    text += '\n';
  }
  for (const TCommand& command : commands) {
    text += '\n';
    text += command.Help;
    bool any = false;
    for (const TOption& option : command.Options) {
      if (option.Help.empty()) continue;
      std::string head = "  " + std::string(option.Name);
      if (!option.Value.empty()) head += " " + std::string(option.Value);
      head.resize(std::max<size_t>(head.size() + 1, 24), ' ');
      text += head;
      text += option.Help;
      text += '\n';
      any = true;
    }
    (void)any;
  }
  text += '\n';
  text += kCommonHelp;
  return text;
}

// The message boxes' texts use CR LF; a terminal wants LF.
inline void PrintError(std::string_view message) {
  std::string text;
  for (size_t i = 0; i < message.size(); ++i)
    if (!(message[i] == '\r' && i + 1 < message.size() && message[i + 1] == '\n'))
      text += message[i];
  std::cerr << text << '\n';
}

// The problem, then the usage text; answers kFailed.
inline int UsageError(std::string_view problem, std::string_view usage) {
  std::cerr << "nastro-run: " << problem << "\n\n" << usage;
  return kFailed;
}

}  // namespace nastro::cli
