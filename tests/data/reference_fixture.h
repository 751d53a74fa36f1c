#pragma once
// Reading the committed reference tables of tests/fixtures/data: one case per
// line, numbers separated by blanks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_paths.h"

inline std::string data_fixture_path(const std::string& name) {
  return fixture_path("data/" + name);
}

inline std::vector<std::vector<double>> read_reference_rows(const std::string& name) {
  std::ifstream in(data_fixture_path(name));
  EXPECT_TRUE(in.is_open()) << name;
  std::vector<std::vector<double>> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<double> row;
    std::string token;
    // strtod, not operator>>: subnormal tail probabilities must read too.
    while (fields >> token) row.push_back(std::strtod(token.c_str(), nullptr));
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}
