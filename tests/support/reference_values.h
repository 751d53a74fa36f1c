#pragma once
// Reference values computed once by an independent program and committed
// under tests/fixtures: one array per line, "name count v1 ... vcount", arrays
// column-major (lag index fastest for lagged arrays).
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/matrix_builders.h"
#include "util/matrix.h"

using ReferenceValues = std::map<std::string, std::vector<double>>;

inline ReferenceValues read_reference_values(const std::string& path) {
  ReferenceValues values;
  std::ifstream in(path);
  EXPECT_TRUE(in.is_open()) << path;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name;
    int count = 0;
    if (!(fields >> name >> count)) continue;
    std::vector<double> v(static_cast<std::size_t>(count));
    for (double& x : v) fields >> x;
    EXPECT_FALSE(fields.fail()) << name;
    values[name] = v;
  }
  return values;
}

inline const std::vector<double>& reference(const ReferenceValues& values, const std::string& name) {
  static const std::vector<double> none;
  const auto it = values.find(name);
  if (it == values.end()) {
    ADD_FAILURE() << "no reference array " << name;
    return none;
  }
  return it->second;
}

// Fills an array of the right shape from its column-major values.
template <typename Array>
void fill_from(Array& a, const std::vector<double>& v) {
  ASSERT_EQ(static_cast<std::size_t>(a.size()), v.size());
  for (std::size_t e = 0; e < v.size(); ++e) a.data()[e] = v[e];
}

template <typename Array>
void expect_near_values(const Array& a, const std::vector<double>& v, double tolerance) {
  ASSERT_EQ(static_cast<std::size_t>(a.size()), v.size());
  for (std::size_t e = 0; e < v.size(); ++e) EXPECT_NEAR(a.data()[e], v[e], tolerance) << "element " << e;
}
