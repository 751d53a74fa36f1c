#pragma once
// A fresh directory under the system's temporary directory, removed with
// everything in it when its owner ends. Every test gets its own, so tests run
// in parallel (ctest -j, or two build trees at once) never share files.
#include <cstdlib>
#include <filesystem>
#include <string>

class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvantide-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  std::string path(const std::string& name) const { return (root / name).string(); }
  const std::filesystem::path& dir() const { return root; }

 private:
  std::filesystem::path root;
};
