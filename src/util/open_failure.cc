/*
 * Works out, after a failed opening, which obstacle to name. The path itself is looked at first,
 * then its folder if the path does not exist, and last the access rights, so the most specific
 * cause wins. When no check finds an obstacle, a general refusal is reported instead.
 */
#include "util/open_failure.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The system's text, begun in lower case so it reads on inside a sentence.
std::string system_text(const std::error_code& error) {
  std::string text = error.message();
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

// No file of that name, or a part of the path that is not a folder.
bool not_found(const std::error_code& error) {
  return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

std::string access_refusal(const std::string& path, int mode) {
  // errno is read straight after the failed access call, before another call can change it.
  if (::access(path.c_str(), mode) == 0) return std::string();
  return system_text(std::error_code(errno, std::generic_category()));
}

}  // namespace

std::string open_failure_reason(const std::string& path, OpenPurpose purpose) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // A missing path may be reported as an error too; it goes on to the folder checks below, which
  // tell the cases apart.
  if (error && !not_found(error)) return system_text(error);
  if (fs::is_directory(status)) return "it is a folder";
  const fs::path folder = fs::path(path).parent_path();
  // A bare file name has no parent part, so the current folder is examined.
  const std::string folder_name = folder.empty() ? std::string(".") : folder.string();
  if (!fs::exists(status)) {
    std::error_code folder_error;
    const fs::file_status folder_status = fs::status(folder_name, folder_error);
    if (folder_error && !not_found(folder_error)) return system_text(folder_error);
    if (!fs::exists(folder_status)) return "no such folder " + folder_name;
    // For "data/run/out.txt" this is the case where "data/run" exists but is a plain file.
    if (!fs::is_directory(folder_status)) return folder_name + " is not a folder";
    if (purpose == OpenPurpose::read_existing) return "no such file";
    // A new file needs a folder that may be written and searched.
    const std::string refusal = access_refusal(folder_name, W_OK | X_OK);
    return refusal.empty() ? "the system refuses to create it" : refusal + " (folder " + folder_name + ")";
  }
  if (purpose == OpenPurpose::read_existing && !fs::is_regular_file(status)) return "it is not a regular file";
  // An existing file needs rights on the file itself; the folder's write right matters only for
  // creating one.
  const std::string refusal = access_refusal(path, purpose == OpenPurpose::read_existing ? R_OK : W_OK);
  return refusal.empty() ? "the system refuses to open it" : refusal;
}

std::string open_failure_line(const std::string& path, OpenPurpose purpose) {
  return " The file " + path + " cannot be opened: " + open_failure_reason(path, purpose) + ".\n";
}
