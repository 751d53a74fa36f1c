#pragma once
// For the tests of the analysis: a run of the analysis (support/analysis_run.h),
// the fixtures of tests/fixtures/analysis and the matrices written in them.
#include <istream>
#include <string>

#include "support/analysis_run.h"
#include "support/test_paths.h"
#include "support/text_files.h"
#include "util/matrix.h"

// tests/fixtures/analysis/<name> as text.
inline std::string read_fixture(const std::string& name) { return read_text(fixture_path("analysis/" + name)); }

// An n x m matrix read in free format, row after row.
inline Matrix read_matrix_text(std::istream& in, int n, int m) {
  Matrix x(n, m, 0.0);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= m; ++j) in >> x(i, j);
  return x;
}
