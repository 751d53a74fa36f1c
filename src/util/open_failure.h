#pragma once
// Why a file could not be opened, in the user's terms, for the line that
// follows a failed opening's own message.
#include <string>

enum class OpenPurpose { read_existing, write };

// The system's reason why the file cannot be opened for the purpose: "no
// such folder <folder>", "it is a folder", "permission denied", "no such
// file", or the system's own text for a rarer cause. Asked after the
// opening failed; it opens and creates nothing.
std::string open_failure_reason(const std::string& path, OpenPurpose purpose);

// " The file <path> cannot be opened: <reason>." and a newline.
std::string open_failure_line(const std::string& path, OpenPurpose purpose);
