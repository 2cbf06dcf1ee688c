#include "app/storia_command.h"

#include <exception>
#include <new>
#include <string_view>

#include "app/cli.h"
#include "core/trace.h"
#include "files/errors.h"
#include "picture/storia.h"

namespace nastro {

std::optional<std::string> TakeStoriaOption(std::vector<char*>& args,
                                            std::optional<std::string>& file) {
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--") break;
    if (arg != "--storia" && !arg.starts_with("--storia=")) continue;
    if (arg == "--storia") {
      if (i + 1 >= args.size()) return "manca il valore di --storia";
      file = args[i + 1];
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                 args.begin() + static_cast<std::ptrdiff_t>(i + 2));
    } else {
      file = std::string(arg.substr(9));
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (file->empty()) return "--storia vuole il nome di un file .png";
    if (!file->ends_with(".png") && !file->ends_with(".PNG"))
      return "la storia si scrive in un file .png, non \"" + *file + "\"";
    return std::nullopt;
  }
  return std::nullopt;
}

bool StoriaWithoutRun(const std::vector<char*>& args) {
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--") break;
    for (const std::string_view command : {"--check", "--diagram"})
      if (arg == command ||
          (arg.starts_with(command) && arg.substr(command.size()).starts_with('=')))
        return true;
  }
  return false;
}

bool WriteStoriaOfRun(TMachine& machine, const std::string& file) {
  try {
    WriteStoriaPng(TraceHistory(machine), file);
    return true;
  } catch (const TNastroError& e) {
    cli::PrintError(e.what());
  } catch (const std::bad_alloc&) {
    cli::PrintError(FileError("scrivere", file, kOutOfMemoryReason).what());
  }
  return false;
}

}  // namespace nastro
