#pragma once
// Reference tables computed once by an independent program and committed
// under tests/fixtures: one case per line, numbers separated by blanks, with
// or without a name in front. Every number is read with strtod, so that
// subnormal tail probabilities read too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/text_lines.h"

// The numbers of every line of the file that holds any, in file order.
inline std::vector<std::vector<double>> read_reference_rows(const std::filesystem::path& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.is_open()) << path;
  std::vector<std::vector<double>> rows;
  for (std::string line; std::getline(in, line);) {
    std::vector<double> row = numbers_of(line);
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

using NamedReferenceRows = std::map<std::string, std::vector<std::vector<double>>>;

// Lines "name v1 v2 ...": the numbers of each line under its name, the
// lines of one name in file order.
inline NamedReferenceRows read_named_reference_rows(const std::filesystem::path& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.is_open()) << path;
  NamedReferenceRows rows;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string name;
    if (!(fields >> name)) continue;
    std::string rest;
    std::getline(fields, rest);
    rows[name].push_back(numbers_of(rest));
  }
  return rows;
}
