#pragma once
// The tests of the bootstrap summaries: their models and runs, and the
// committed fixtures (tests/fixtures/bootstrap/summaries).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/summaries_run.h"
#include "support/test_paths.h"
#include "support/text_lines.h"

inline std::filesystem::path summaries_fixture(const std::string& name) {
  return std::filesystem::path(fixture_path("bootstrap/summaries")) / name;
}
