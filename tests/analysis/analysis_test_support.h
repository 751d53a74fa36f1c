#pragma once
// For the tests of the analysis: a run whose text units are string streams
// and whose record files sit in a scratch directory, with a specification
// read by the real reader; the fixtures of tests/fixtures/analysis and the
// matrices written in them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run/run_state.h"
#include "run/side_files.h"
#include "run/specification_reader.h"
#include "support/scratch_directory.h"
#include "support/stream_run.h"
#include "support/test_paths.h"
#include "support/text_files.h"
#include "util/text_file.h"

// tests/fixtures/analysis/<name> as text.
inline std::string read_fixture(const std::string& name) { return read_text(fixture_path("analysis/" + name)); }

// An n x m matrix read in free format, row after row.
inline Matrix read_matrix_text(std::istream& in, int n, int m) {
  Matrix x(n, m, 0.0);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= m; ++j) in >> x(i, j);
  return x;
}

struct AnalysisRun : StreamRun {
  ScratchDirectory scratch;
  std::filesystem::path dir = scratch.dir();

  explicit AnalysisRun(const std::string& text) : StreamRun(text) {
    EXPECT_TRUE(run.units.raw_series.open_create_for_writing(path("srd")));
    EXPECT_TRUE(run.units.thresholds.open_create_for_writing(path("ste")));
    EXPECT_TRUE(run.units.sample_lagged.open_create_for_writing(path("slc")));
    EXPECT_TRUE(run.units.bootstrap_samples.open_create_for_writing(path("blc")));
    read_input_specification(run, 1);
  }
  std::string path(const std::string& extension) const { return (dir / ("run." + extension)).string(); }

  // Closes the record file of the unit and opens it again for reading.
  void reopen(RecordFile& file) {
    const std::string name = file.path();
    file.close();
    ASSERT_TRUE(file.open_existing_for_reading(name));
  }
};
