/*
 * Finds nastro-run-pictures and replaces this process with it, passing the same argv. It looks in
 * this executable's folder, found through /proc/self/exe, then under NASTRO_PICTURE_RUNNER_DIR
 * relative to it. Only ENOENT moves on to the next place; any other execv failure is reported at
 * once. When neither place has the program, the message lists both folders searched.
 */
#include "app/picture_runner.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/cli.h"

namespace nastro {

int RunPictureRunner(char** argv) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    cli::PrintError("Impossibile disegnare: non trovo la cartella di nastro-run (" +
                    error.message() + ").");
    return cli::kFailed;
  }
  const std::filesystem::path dir = self.parent_path();
  std::string tried;
  for (const std::filesystem::path& runner :
       {dir / "nastro-run-pictures", dir / NASTRO_PICTURE_RUNNER_DIR / "nastro-run-pictures"}) {
    const std::string path = runner.lexically_normal().string();
    ::execv(path.c_str(), argv);
    if (errno != ENOENT) {
      cli::PrintError("Impossibile avviare " + path + ": " + std::strerror(errno) + ".");
      return cli::kFailed;
    }
    tried += (tried.empty() ? "" : " e in ") + runner.parent_path().lexically_normal().string();
  }
  cli::PrintError("Impossibile disegnare: manca nastro-run-pictures (cercato in " + tried + ").");
  return cli::kFailed;
}

}  // namespace nastro
