// Reading and export of the stored estimates: the export block layout (the
// nine flags, ten E15.5 values to a line, the remainder on the last line,
// non-finite values as R reads them), the records that belong to each data
// set, the tables filled from them, and the stops on missing, short and
// mis-sized records, which name the file and the record.
#include "bootstrap/summaries/estimate_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <sstream>

#include "summaries_test_support.h"
#include "util/fatal_stop.h"

namespace {

// A record whose value c of the stream is base + c / 1000.
FitResultRecord counted_record(const ModelRecordSizes& s, double base) {
  std::vector<double> v(static_cast<std::size_t>(stream_length(s)));
  // Each position of the stream gets its own value, so a field taken from the wrong place shows:
  // base 0.5 gives 0.5, 0.501, 0.502 and so on.
  for (std::size_t c = 0; c < v.size(); ++c) v[c] = base + static_cast<double>(c) / 1000.0;
  return record_of(v, s);
}

// Holds the two record files and catches the export texts in memory. scratch is declared before
// the files, so the directory exists when they are opened and is destroyed only after them.
struct ResultsFiles {
  ScratchDirectory scratch;
  RecordFile spb, bpb;
  std::ostringstream spk, bpk, console;
  ResultsFiles() {
    EXPECT_TRUE(spb.open_create_for_read_write(scratch.path("run.spb")));
    EXPECT_TRUE(bpb.open_create_for_read_write(scratch.path("run.bpb")));
  }
  // Needed between writing and reading, which share one file object: otherwise a read would start
  // after the last record written.
  void rewind() {
    spb.rewind();
    bpb.rewind();
  }
  // Takes one data set: one record from spb and B from bpb. Nothing is rewound here, so a second
  // call goes on with the records of the next data set, and the export texts grow from call to
  // call.
  void read(const ModelRecordSizes& s, int B, EstimateTables& tables) {
    read_and_export_estimates(spb, bpb, spk, bpk, s, B, console, tables);
  }
};

// The values of the blocks of an export text, block by block, with the
// number of value lines of each block.
struct ExportBlock {
  std::string flags;
  std::vector<std::string> lines;
  std::vector<double> values;
};

// The text does not mark where a block ends, so the caller gives the number of values. With 11, a
// block takes its flag line, a line of ten values and a line of one; the line after that is read
// as the flags of the next block.
std::vector<ExportBlock> export_blocks(const std::string& text, int values_per_block) {
  std::vector<ExportBlock> blocks;
  const std::vector<std::string> lines = lines_of(text);
  std::size_t at = 0;
  while (at < lines.size()) {
    ExportBlock b;
    b.flags = lines[at++];
    while (static_cast<int>(b.values.size()) < values_per_block && at < lines.size()) {
      const std::string& line = lines[at++];
      b.lines.push_back(line);
      // Fields are cut by width, not at blanks, so a full line of 150 characters gives ten values.
      for (std::size_t f = 0; f + 15 <= line.size(); f += 15) b.values.push_back(std::strtod(line.substr(f, 15).c_str(), nullptr));
    }
    blocks.push_back(b);
  }
  return blocks;
}

TEST(ReadAndExportEstimates, ABlockOfTenValuesTakesOneValueLine) {
  // mv = 2, nf = 1, nar = 1, nma = 0, nlag = 1: 1 + 2 + 2 + 1 + 1 + 2 + 1 values.
  const ModelRecordSizes s{2, 1, 1, 0, 1};
  ASSERT_EQ(stream_length(s), 10);
  ResultsFiles files;
  FitResultRecord sample = counted_record(s, 0.5);
  // The two-digit flag shows that the flags are right-aligned in five columns each. The replicates
  // keep nine zeros.
  sample.NFLAG = {0, 1, 0, 0, 0, 0, 1, 12, 3};
  write_fit_result_record(files.spb, sample, s, std::cout);
  for (int b = 1; b <= 5; ++b) write_fit_result_record(files.bpb, counted_record(s, -b), s, std::cout);
  files.rewind();
  EstimateTables tables;
  files.read(s, 5, tables);

  const std::vector<std::string> spk = lines_of(files.spk.str());
  // One flag line and one value line: a count that is an exact multiple of ten must not add an
  // empty line.
  ASSERT_EQ(spk.size(), 2u);
  EXPECT_EQ(spk[0], "    0    1    0    0    0    0    1   12    3");
  EXPECT_EQ(spk[1].substr(0, 30), "    0.50000E+00    0.50100E+00");
  EXPECT_EQ(spk[1].size(), 150u);
  const std::vector<ExportBlock> bpk = export_blocks(files.bpk.str(), 10);
  ASSERT_EQ(bpk.size(), 5u);
  for (int b = 1; b <= 5; ++b) {
    SCOPED_TRACE(b);
    const ExportBlock& block = bpk[static_cast<std::size_t>(b - 1)];
    EXPECT_EQ(block.flags, "    0    0    0    0    0    0    0    0    0");
    EXPECT_EQ(block.lines.size(), 1u);
    const std::vector<double> written = stream_of(counted_record(s, -b));
    ASSERT_EQ(block.values.size(), written.size());
    // The text holds fewer digits than a double, so the written value is passed through
    // exported_value before the exact comparison.
    for (std::size_t c = 0; c < written.size(); ++c) EXPECT_EQ(block.values[c], exported_value(written[c]));
  }
}

TEST(ReadAndExportEstimates, ElevenValuesLeaveOneValueOnTheSecondLine) {
  // The single MA weight is the eleventh value.
  const ModelRecordSizes s{2, 1, 1, 1, 1};
  ASSERT_EQ(stream_length(s), 11);
  ResultsFiles files;
  write_fit_result_record(files.spb, counted_record(s, 1.0), s, std::cout);
  for (int b = 1; b <= 5; ++b) write_fit_result_record(files.bpb, counted_record(s, 2.0), s, std::cout);
  files.rewind();
  EstimateTables tables;
  files.read(s, 5, tables);
  const std::vector<std::string> spk = lines_of(files.spk.str());
  ASSERT_EQ(spk.size(), 3u);
  EXPECT_EQ(spk[1].size(), 150u);
  // The last value is 1.0 + 10 / 1000 = 1.01.
  EXPECT_EQ(spk[2], "    0.10100E+01");
  // Five replicates of three lines each: flags, ten values, one value.
  EXPECT_EQ(lines_of(files.bpk.str()).size(), 15u);
}

TEST(ReadAndExportEstimates, NonFiniteValuesAreWrittenAsRReadsThem) {
  const ModelRecordSizes s{2, 1, 1, 0, 1};
  ResultsFiles files;
  FitResultRecord sample = counted_record(s, 1.0);
  // F and the two loadings are the first three values of the stream, so the first 45 columns of
  // the value line show all three special values.
  sample.F = std::numeric_limits<double>::quiet_NaN();
  sample.loadings(1, 1) = std::numeric_limits<double>::infinity();
  sample.loadings(2, 1) = -std::numeric_limits<double>::infinity();
  write_fit_result_record(files.spb, sample, s, std::cout);
  for (int b = 1; b <= 5; ++b) write_fit_result_record(files.bpb, counted_record(s, 2.0), s, std::cout);
  files.rewind();
  EstimateTables tables;
  files.read(s, 5, tables);
  EXPECT_EQ(lines_of(files.spk.str())[1].substr(0, 45), "            NaN            Inf           -Inf");
  // The NaN must reach the table as well as the text. It needs isnan, because NaN compares unequal
  // even to itself.
  EXPECT_TRUE(std::isnan(tables.E_test));
}

TEST(ReadAndExportEstimates, EachDataSetReadsItsOwnRecordsAndNeverTheSecondModels) {
  // Two data sets, B = 3; the second model's records (another size) follow
  // all of model 1's in both files, as in a nested-model run.
  const ModelRecordSizes s{3, 1, 1, 0, 2};
  const ModelRecordSizes second{3, 1, 0, 1, 2};
  ResultsFiles files;
  // The first value of a record equals its base, so E_test and BS_test tell which record was read.
  for (int d = 1; d <= 2; ++d) write_fit_result_record(files.spb, counted_record(s, d), s, std::cout);
  for (int d = 1; d <= 2; ++d) write_fit_result_record(files.spb, counted_record(second, 9.0), second, std::cout);
  for (int r = 1; r <= 6; ++r) write_fit_result_record(files.bpb, counted_record(s, 100 + r), s, std::cout);
  for (int r = 1; r <= 6; ++r) write_fit_result_record(files.bpb, counted_record(second, 9.0), second, std::cout);
  files.rewind();
  EstimateTables tables;
  for (int d = 1; d <= 2; ++d) {
    SCOPED_TRACE(d);
    files.read(s, 3, tables);
    EXPECT_EQ(tables.E_test, d);
    // Data set 2 must start at the fourth bootstrap record: d = 2, b = 1 gives 100 + 3 + 1 = 104.
    for (int b = 1; b <= 3; ++b) EXPECT_EQ(tables.BS_test(b), 100 + 3 * (d - 1) + b);
  }
  // Two sample blocks and six bootstrap blocks: the records of the second model, though present in
  // both files, are not exported.
  EXPECT_EQ(export_blocks(files.spk.str(), stream_length(s)).size(), 2u);
  EXPECT_EQ(export_blocks(files.bpk.str(), stream_length(s)).size(), 6u);
  EXPECT_TRUE(files.console.str().empty());
}

TEST(ReadAndExportEstimates, TablesHoldTheFieldsWithTheReplicatesOfAnElementTogether) {
  const ModelRecordSizes s{3, 2, 1, 1, 2};
  ResultsFiles files;
  const FitResultRecord sample = counted_record(s, 0.25);
  write_fit_result_record(files.spb, sample, s, std::cout);
  std::vector<FitResultRecord> boot;
  for (int b = 1; b <= 5; ++b) {
    boot.push_back(counted_record(s, 10.0 * b));
    write_fit_result_record(files.bpb, boot.back(), s, std::cout);
  }
  files.rewind();
  EstimateTables t;
  files.read(s, 5, t);
  // The tables keep the full doubles of the records, unlike the export text, so they are compared
  // without rounding.
  EXPECT_EQ(t.E_L, sample.loadings);
  EXPECT_EQ(t.E_eps, sample.eps);
  EXPECT_EQ(t.E_Psi, sample.psi);
  EXPECT_EQ(t.E_A, sample.A);
  EXPECT_EQ(t.E_B, sample.B);
  EXPECT_EQ(t.E_Phi, sample.phi);
  EXPECT_EQ(t.E_Theta11, sample.Theta11);
  for (int b = 1; b <= 5; ++b) {
    SCOPED_TRACE(b);
    const FitResultRecord& r = boot[static_cast<std::size_t>(b - 1)];
    // A BS table has one row per replicate and one column per element. element_position gives the
    // column, counted from 1, while the replicates found there are indexed from 0. The elements
    // chosen are mostly off the diagonal, where exchanged indices would pick another value.
    EXPECT_EQ(replicates_of(t.BS_L, element_position(t.E_L, 3, 2))[b - 1], r.loadings(3, 2));
    EXPECT_EQ(replicates_of(t.BS_eps, 2)[b - 1], r.eps(2));
    EXPECT_EQ(replicates_of(t.BS_Psi, element_position(t.E_Psi, 1, 2))[b - 1], r.psi(1, 2));
    EXPECT_EQ(replicates_of(t.BS_A, element_position(t.E_A, 1, 2, 1))[b - 1], r.A(1, 2, 1));
    EXPECT_EQ(replicates_of(t.BS_B, element_position(t.E_B, 1, 1, 2))[b - 1], r.B(1, 1, 2));
    EXPECT_EQ(replicates_of(t.BS_Phi, element_position(t.E_Phi, 2, 2, 1))[b - 1], r.phi(2, 2, 1));
    EXPECT_EQ(replicates_of(t.BS_Theta11, element_position(t.E_Theta11, 2, 2))[b - 1], r.Theta11(2, 2));
  }
}

TEST(ElementPosition, IsTheStorageOffsetPlusOne) {
  // L has more rows than columns, so exchanged dimensions would show.
  const Matrix L(4, 3);
  const Matrix3 A(2, 3, 3);
  const LaggedArray Phi(2, 3, 3);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) {
      // The expected position comes from the element's address, so the test assumes no storage
      // order. i + 1 makes the loop reach the fourth row of L.
      EXPECT_EQ(element_position(L, i + 1, j), &L(i + 1, j) - L.data() + 1);
      for (int l = 1; l <= 2; ++l) EXPECT_EQ(element_position(A, l, i, j), &A(l, i, j) - A.data() + 1);
      // Lags of a LaggedArray start at 0, those of the weights above at 1.
      for (int k = 0; k <= 2; ++k) EXPECT_EQ(element_position(Phi, k, i, j), &Phi(k, i, j) - Phi.data() + 1);
    }
}

TEST(ReadAndExportEstimates, AModelWithoutWeightsReadsNothing) {
  const ModelRecordSizes s{3, 1, 0, 0, 1};
  ResultsFiles files;
  EstimateTables tables;
  // Both files are empty, yet the read must not stop: with neither AR nor MA weights no record is
  // asked for. The tables are still sized and filled with zeros.
  files.read(s, 5, tables);
  EXPECT_TRUE(files.spk.str().empty());
  EXPECT_TRUE(files.bpk.str().empty());
  EXPECT_EQ(tables.E_L, Matrix(3, 1, 0.0));
  // B = 5 rows, and one column for each of the lags 0 and 1 of the single factor.
  EXPECT_EQ(tables.BS_Phi, Matrix(5, 2, 0.0));
}

// The console text of a read that must stop, from both channels that
// report damaged records.
std::string stop_message(ResultsFiles& files, const ModelRecordSizes& s, int B) {
  std::ostringstream out;
  // Some messages go to std::cout and not to console, so its buffer is replaced during the read.
  // It is put back after the catch, whether or not the read stopped, since out is destroyed when
  // the function returns.
  std::streambuf* saved = std::cout.rdbuf(out.rdbuf());
  EstimateTables tables;
  bool stopped = false;
  try {
    files.read(s, B, tables);
  } catch (const FatalStop&) {
    stopped = true;
  }
  std::cout.rdbuf(saved);
  // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
  EXPECT_TRUE(stopped);
  return files.console.str() + out.str();
}

TEST(ReadAndExportEstimates, DamagedRecordsStopTheRunNamingFileAndRecord) {
  const ModelRecordSizes s{2, 1, 1, 0, 1};
  // One lag more than s, so its records hold one more factor correlation.
  const ModelRecordSizes wrong{2, 1, 1, 0, 2};
  struct Case {
    const char* what;
    int sample_records;
    int bootstrap_records;
    int wrong_bootstrap_record;  // 0: none
    const char* file;
    // The blank at the end keeps "record 1 " from matching a longer number such as 10.
    const char* record;
  };
  const Case cases[] = {
      {"no sample record", 0, 5, 0, "run.spb", "record 1 "},
      {"a bootstrap record short", 1, 4, 0, "run.bpb", "record 5 "},
      {"a bootstrap record of other sizes", 1, 5, 2, "run.bpb", "record 2 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResultsFiles files;
    for (int r = 1; r <= c.sample_records; ++r)
      write_fit_result_record(files.spb, counted_record(s, 1.0), s, std::cout);
    for (int r = 1; r <= c.bootstrap_records; ++r) {
      if (r == c.wrong_bootstrap_record)
        write_fit_result_record(files.bpb, counted_record(wrong, 1.0), wrong, std::cout);
      else
        write_fit_result_record(files.bpb, counted_record(s, 1.0), s, std::cout);
    }
    files.rewind();
    // B is 5 in each case, so four bootstrap records make the read fail at the fifth, while the
    // record of other sizes stops it at the second.
    const std::string message = stop_message(files, s, 5);
    EXPECT_NE(message.find(c.file), std::string::npos) << message;
    EXPECT_NE(message.find(c.record), std::string::npos) << message;
  }
}

}  // namespace
