#pragma once
// The tests of the bootstrap summaries: their models and runs, and the
// committed fixtures (tests/fixtures/bootstrap/summaries).
#include <gtest/gtest.h>

#include "support/test_paths.h"

#include <filesystem>
#include <string>

#include "summaries_test_models.h"

inline std::filesystem::path summaries_fixture(const std::string& name) {
  return std::filesystem::path(fixture_path("bootstrap/summaries")) / name;
}
