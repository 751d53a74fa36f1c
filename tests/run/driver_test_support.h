#pragma once
// Shared by the tests of the main program, the side files and the driver: a
// scratch directory per test, and small file helpers.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "util/record_file.h"

// A fresh directory under the system's temporary directory, removed with
// everything in it when the test ends.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvantide-run-XXXXXX").string();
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

inline void write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The number of records of a binary side file, -1 when it does not exist.
inline int count_records(const std::string& path) {
  RecordFile file;
  if (!file.open_existing_for_reading(path)) return -1;
  RecordReader record;
  int count = 0;
  while (file.read_record(record)) ++count;
  return count;
}

inline std::string padded_name(const std::string& name) {
  std::string field = name.substr(0, 256);
  field.resize(256, ' ');
  return field;
}
