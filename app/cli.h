// What nastro-run's commands (a run, --check, --diagram) read from the command line
// and write to the terminal in the same way.
#pragma once

#include <charconv>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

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

// An option with a value, written "--name value" or "--name=value".
struct TValueOption {
  std::string_view Name;
  std::string_view Value;
  bool HasValue = false;  // written with "="
};

inline TValueOption SplitOption(std::string_view arg) {
  if (const size_t eq = arg.find('='); eq != arg.npos)
    return {arg.substr(0, eq), arg.substr(eq + 1), true};
  return {arg, {}, false};
}

// Gives `option` its value: the one after "=", else the next argument (which `i` then
// passes). An error text when the command line ends first.
inline std::optional<std::string> TakeValue(int argc, char** argv, int& i, TValueOption& option) {
  if (option.HasValue) return std::nullopt;
  if (i + 1 >= argc) return "manca il valore di " + std::string(option.Name);
  option.Value = argv[++i];
  option.HasValue = true;
  return std::nullopt;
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
