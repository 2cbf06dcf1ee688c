#include "resources/resources.h"

#include <filesystem>
#include <system_error>

namespace nastro {
namespace {

namespace fs = std::filesystem;

bool IsFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// Where the installed page would be if this executable sits in the bin folder of an installed
// tree. Checked first so that an install moved elsewhere (or staged with DESTDIR) still finds
// its own page rather than an older one at the configured prefix.
fs::path BesideExecutable() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  return (exe.parent_path() / NASTRO_DATA_FROM_BIN / "nastro/help/index.html").lexically_normal();
}

}  // namespace

std::string HelpPagePath() {
  if (const fs::path p = BesideExecutable(); !p.empty() && IsFile(p)) return p.string();
  if (IsFile(NASTRO_HELP_SOURCE)) return NASTRO_HELP_SOURCE;
  return NASTRO_HELP_INSTALLED;
}

}  // namespace nastro
