#pragma once
// A run of the analysis whose text units are string streams and whose record
// files sit in a scratch directory, with a specification read by the real
// reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run/run_state.h"
#include "run/side_files.h"
#include "run/specification_reader.h"
#include "support/scratch_directory.h"
#include "support/stream_run.h"
#include "util/text_file.h"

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
