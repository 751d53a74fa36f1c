#pragma once
// Small builders for the tests of the report sections.
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "util/matrix.h"
#include "util/name_list.h"

inline NameList name_list(std::initializer_list<const char*> names) {
  NameList list(static_cast<int>(names.size()));
  int i = 0;
  for (const char* name : names) {
    std::string padded(name);
    padded.resize(8, ' ');
    list(++i) = padded;
  }
  return list;
}

// A matrix from its rows.
inline Matrix matrix_of(std::initializer_list<std::initializer_list<double>> rows) {
  const int n = static_cast<int>(rows.size());
  const int m = static_cast<int>(rows.begin()->size());
  Matrix a(n, m);
  int i = 0;
  for (const auto& row : rows) {
    ++i;
    int j = 0;
    for (const double v : row) a(i, ++j) = v;
  }
  return a;
}

inline void set_block(LaggedArray& X, int k, const Matrix& block) {
  for (int j = 1; j <= block.cols(); ++j)
    for (int i = 1; i <= block.rows(); ++i) X(k, i, j) = block(i, j);
}

inline void set_block(Matrix3& W, int l, const Matrix& block) {
  for (int j = 1; j <= block.cols(); ++j)
    for (int i = 1; i <= block.rows(); ++i) W(l, i, j) = block(i, j);
}

// The numbers of a line, read in free format after the given prefix length.
inline std::vector<double> numbers_after(const std::string& line, std::size_t from) {
  std::istringstream in(line.substr(from));
  std::vector<double> values;
  for (double v; in >> v;) values.push_back(v);
  return values;
}
