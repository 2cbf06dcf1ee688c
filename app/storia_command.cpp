/*
 * Traces the machine's kept history and writes it as a PNG. A TNastroError or running out of
 * memory is printed and becomes false instead of propagating.
 */
#include "app/storia_command.h"

#include <exception>
#include <new>
#include <string_view>

#include "app/cli.h"
#include "core/trace.h"
#include "files/errors.h"
#include "picture/storia.h"

namespace nastro {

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
