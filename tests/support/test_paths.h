#pragma once
// Where the tests find the committed fixtures and the example specifications.
#include <string>

// tests/fixtures/<relative>: a test folder's reference files and the scripts
// that made them, in a folder named for that test folder.
inline std::string fixture_path(const std::string& relative) {
  return std::string(CORVANTIDE_TEST_FIXTURES) + "/" + relative;
}

// examples/<name>: the specifications a user starts from.
inline std::string example_path(const std::string& name) { return std::string(CORVANTIDE_EXAMPLES) + "/" + name; }
