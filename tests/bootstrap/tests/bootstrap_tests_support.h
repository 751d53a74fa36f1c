#pragma once
// A run of the bootstrap tests alone: the output file, the report and the
// console in string streams, the results files either the committed ones of
// a seeded run (tests/fixtures/bootstrap/tests/statistics, made by
// make_statistics_fixtures.py) or written by the test, and the tts and r
// files in a scratch directory.
#include <gtest/gtest.h>

#include <cassert>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/fit_result_record.h"
#include "support/scratch_directory.h"
#include "support/stream_run.h"
#include "support/summaries_run.h"
#include "support/test_paths.h"
#include "support/text_files.h"
#include "support/text_lines.h"
#include "util/text_file.h"

inline std::string statistics_fixture(const std::string& name) {
  return fixture_path("bootstrap/tests/statistics/" + name);
}

// The model sizes of the committed runs: MV 4, NF 1, NLAG 2, model 1 AR(1),
// model 2 (nested run) AR(2).
inline ModelSpecification fixture_model(int nar, int nsubject) {
  ModelSpecification s;
  s.mv = 4;
  s.nf = 1;
  s.nar = nar;
  s.nma = 0;
  s.nlag = 2;
  s.nsubject = nsubject;
  s.printtype = 2;
  return s;
}

struct TestsRun {
  ScratchDirectory scratch;
  StreamRun streams;
  RunState& run = streams.run;

  // A run of the test with the option defaults of the smoothing (FTARGET 1,
  // FORDER 5, SIMPLEX 1); the results files are opened by the caller.
  TestsRun(int BOOTTEST, int ISAMPLE, int BNUMBER, const ModelSpecification& model1,
           const ModelSpecification& model2 = ModelSpecification()) {
    run.model1 = model1;
    run.model2 = model2;
    run.boot.BOOTTEST = BOOTTEST;
    run.boot.ISAMPLE = ISAMPLE;
    run.boot.BNUMBER = BNUMBER;
    run.smoothing.FTARGET = 1;
    run.smoothing.FORDER = 5;
    run.smoothing.SIMPLEX = 1;
    run.smoothing.start_mode = -10;
    run.files.side[static_cast<int>(SideFile::r)] = pad_to(path("r"), 256);
    const bool opened = run.units.test_values.open_replace_for_writing(path("tts")) &&
                        run.units.r_script.open_replace_for_writing(path("r"));
    assert(opened && "a scratch directory takes every file");
    (void)opened;
  }

  std::string path(const std::string& extension) const { return scratch.path("run." + extension); }

  // The committed results files of the named seeded run, read in place.
  void use_fixture_records(const std::string& name) {
    EXPECT_TRUE(run.units.sample_results.open_existing_for_reading(statistics_fixture(name + ".spb")));
    EXPECT_TRUE(run.units.bootstrap_results.open_existing_for_reading(statistics_fixture(name + ".bpb")));
  }

  // Results files of the test's own, filled by write_F and rewound by
  // rewind_records, as the driver leaves them.
  void create_records() {
    EXPECT_TRUE(run.units.sample_results.open_create_for_read_write(path("spb")));
    EXPECT_TRUE(run.units.bootstrap_results.open_create_for_read_write(path("bpb")));
  }
  void rewind_records() {
    run.units.sample_results.rewind();
    run.units.bootstrap_results.rewind();
  }

  std::string tts() {
    run.units.test_values.io().flush();
    return read_text(path("tts"));
  }
  std::string r_script() {
    run.units.r_script.io().flush();
    return read_text(path("r"));
  }
  std::string output() const { return streams.output.str(); }
  std::string console() const { return streams.console.str(); }
};

// A fit-result record of the sizes, all zeros but its fit value.
inline void write_F(RecordFile& file, double F, const ModelRecordSizes& s) {
  std::vector<double> values(static_cast<std::size_t>(stream_length(s)), 0.0);
  values[0] = F;
  write_fit_result_record(file, record_of(values, s), s, std::cout);
}

// The results files of a test, written in the order the driver stores the
// fits and rewound: F1(k, b) is the fit value of model 1 (all individuals at
// once), F2(k, b) that of model 2 (BOOTTEST 2) or the sum of the separate
// fits of the NSUB individuals (BOOTTEST 3, F2 / NSUB each); b = 0 is the
// sample of data set k. BOOTTEST 1 writes F1 alone.
inline void write_test_records(TestsRun& t, const std::function<double(int, int)>& F1,
                               const std::function<double(int, int)>& F2) {
  const int BOOTTEST = t.run.boot.BOOTTEST;
  const int ISAMPLE = t.run.boot.ISAMPLE;
  const int BNUMBER = t.run.boot.BNUMBER;
  const int NSUB = t.run.model1.nsubject;
  const ModelRecordSizes model1 = sizes_of(t.run.model1);
  const ModelRecordSizes second = BOOTTEST == 2 ? sizes_of(t.run.model2) : model1;
  RecordFile& spb = t.run.units.sample_results;
  RecordFile& bpb = t.run.units.bootstrap_results;
  const int parts = BOOTTEST == 3 ? NSUB : 1;
  const auto write_second = [&](RecordFile& file, int k, int b) {
    for (int i = 1; i <= parts; ++i) write_F(file, F2(k, b) / parts, second);
  };
  t.create_records();
  for (int k = 1; k <= ISAMPLE; ++k) {
    write_F(spb, F1(k, 0), model1);
    if (BOOTTEST == 1)
      for (int b = 1; b <= BNUMBER; ++b) write_F(bpb, F1(k, b), model1);
  }
  if (BOOTTEST != 1) {
    for (int k = 1; k <= ISAMPLE; ++k) write_second(spb, k, 0);
    for (int k = 1; k <= ISAMPLE; ++k)
      for (int b = 1; b <= BNUMBER; ++b) write_F(bpb, F1(k, b), model1);
    for (int k = 1; k <= ISAMPLE; ++k)
      for (int b = 1; b <= BNUMBER; ++b) write_second(bpb, k, b);
  }
  t.rewind_records();
}

// The statistics of a .statistics file: "sample k value" and
// "boot k b value" lines, as (k, 0) and (k, b).
inline std::map<std::pair<int, int>, double> recomputed_statistics(const std::string& name) {
  std::map<std::pair<int, int>, double> values;
  std::istringstream in(read_required_text(statistics_fixture(name + ".statistics")));
  for (std::string kind; in >> kind;) {
    int k = 0, b = 0;
    double value = 0.0;
    in >> k;
    if (kind == "boot") in >> b;
    in >> value;
    values[{k, b}] = value;
  }
  return values;
}

// The values of a tts file, block after block: the sample value first,
// then the bootstrap values; NA read as NaN.
inline std::vector<std::vector<std::string>> tts_blocks(const std::string& text, int BNUMBER) {
  std::vector<std::vector<std::string>> blocks;
  std::istringstream in(text);
  for (std::string token; in >> token;) {
    if (blocks.empty() || static_cast<int>(blocks.back().size()) == BNUMBER + 1) blocks.emplace_back();
    blocks.back().push_back(token);
  }
  return blocks;
}
