// A fresh folder under the system's temp folder, removed with everything in it.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace nastro::test {

// Owns one freshly created folder for the lifetime of the object and deletes it, with whatever was
// put inside, when the object is destroyed.
class TTempDir {
 public:
  TTempDir() {
    // mkdtemp needs a writable buffer ending in six X characters; it replaces them in place with a
    // unique suffix and creates the folder with access for the owner only.
    std::string pattern = (std::filesystem::temp_directory_path() / "nastro-XXXXXX").string();
    FPath = ::mkdtemp(pattern.data());
  }
  ~TTempDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing; a folder that cannot be removed
    // is simply left behind.
    std::filesystem::remove_all(FPath, ignored);
  }
  // Copying is deleted because each copy's destructor would remove the same folder.
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::string& Path() const { return FPath; }
  std::string File(std::string_view name) const { return FPath + "/" + std::string(name); }

  std::string Write(std::string_view name, std::string_view bytes) const {
    const std::string path = File(name);
    // The temporary stream is flushed and closed at the end of this statement, so a Read right
    // after sees the bytes.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string Read(std::string_view name) const {
    std::ifstream in(File(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // Names in the folder, sorted.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FPath))
      names.push_back(entry.path().filename().string());
    // directory_iterator yields entries in no fixed order, so the names are sorted to make them
    // comparable with an expected vector.
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string FPath;
};

}  // namespace nastro::test
