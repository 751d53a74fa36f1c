#pragma once
// Comparison of report lines, from a marker line on, with a golden file:
// lines must match exactly or, token by token, hold the same texts and
// numbers within 1e-8 (values at rounding-noise level, and free-format lines,
// whose spacing is free). With CORVANTIDE_UPDATE_GOLDEN set, the file is
// first written from the lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/text_files.h"
#include "support/text_lines.h"

// The report lines from `back` lines before the first line equal to marker
// to the end; none, and a test failure, when there is no such line.
inline std::vector<std::string> lines_from_marker(const std::string& report, const std::string& marker,
                                                  std::size_t back) {
  const std::vector<std::string> lines = lines_of(report);
  std::size_t first = 0;
  while (first < lines.size() && lines[first] != marker) ++first;
  if (first == lines.size() || first < back) {
    ADD_FAILURE() << "no line " << marker;
    return {};
  }
  return {lines.begin() + static_cast<long>(first - back), lines.end()};
}

inline bool same_report_line(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::istringstream in_a(a), in_b(b);
  std::vector<std::string> x, y;
  for (std::string t; in_a >> t;) x.push_back(t);
  for (std::string t; in_b >> t;) y.push_back(t);
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i] == y[i]) continue;
    char* end_x = nullptr;
    char* end_y = nullptr;
    const double u = std::strtod(x[i].c_str(), &end_x);
    const double v = std::strtod(y[i].c_str(), &end_y);
    if (end_x == x[i].c_str() || end_y == y[i].c_str() || *end_x != '\0' || *end_y != '\0' ||
        !(std::abs(u - v) <= 1e-8))
      return false;
  }
  return true;
}

inline void compare_with_golden_file(const std::vector<std::string>& lines, const std::filesystem::path& golden) {
  if (std::getenv("CORVANTIDE_UPDATE_GOLDEN") != nullptr) {
    std::ofstream out(golden);
    for (const std::string& line : lines) out << line << '\n';
  }
  const std::vector<std::string> expected = lines_of(read_text(golden));
  ASSERT_FALSE(expected.empty()) << golden;
  for (std::size_t i = 0; i < std::min(lines.size(), expected.size()); ++i)
    ASSERT_TRUE(same_report_line(lines[i], expected[i])) << "line " << i + 1 << "\n  got:      " << lines[i]
                                                         << "\n  expected: " << expected[i];
  EXPECT_EQ(lines.size(), expected.size());
}
