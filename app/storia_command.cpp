#include "app/storia_command.h"

#include <exception>
#include <new>
#include <string_view>

#include "app/cli.h"
#include "core/trace.h"
#include "files/errors.h"
#include "picture/storia.h"

namespace nastro {

std::optional<std::string> StoriaFileProblem(const std::string& file) {
  if (file.empty()) return "--storia vuole il nome di un file .png";
  if (!file.ends_with(".png") && !file.ends_with(".PNG"))
    return "la storia si scrive in un file .png, non \"" + file + "\"";
  return std::nullopt;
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
