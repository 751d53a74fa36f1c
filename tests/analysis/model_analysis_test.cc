/*
 * Runs analyses on input text built in memory and compares the resulting lagged correlations with
 * numpy's. A ModelAnalysis works on one model of a shared run: its data phase takes matrices or
 * series from the input text, or from a record unit when one is named, and leaves individual and
 * pooled matrices to be inspected. The run carries state from call to call: deleted variables,
 * adjusted lags, the position in the input and in the record files, and a growing report. Records
 * that a phase has written must be reopened before another phase can read them.
 */
#include "analysis/model_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/lagged_matrix_record.h"
#include "analysis_test_support.h"
#include "support/test_paths.h"
#include "support/text_files.h"
#include "support/text_lines.h"
#include "util/fatal_stop.h"

// The fixtures come from tests/fixtures/analysis/make_reference.py: two
// individuals' raw series (NT = 40, three variables) and their lagged
// correlations of lags 0..3 computed with numpy, with the smallest
// eigenvalue of each individual's block-Toeplitz matrix of lags 0..2.
namespace {

// The options land before the semicolon of the OPTIONS line, so callers pass bare KEY=VALUE pairs.
// The data are appended by the caller directly after the *** line, which makes model and data one
// input text.
std::string specification(const std::string& options, const std::string& paragraphs = "") {
  return "TITLE = analysis test\n"
         "OPTIONS = TYPE=2, MV=3, NF=1, NAR=1, NLAG=2, NT=40, " + options + ";\n"
         "MNAMES = Y1, Y2, Y3;\n"
         "FNAMES = F;\n"
         "LAMBDA =\n?\n?\n?\n"
         "AR1 =\n*0.5\n" + paragraphs + "***\n";
}

// With no unit named, the data come from the input text, the results unit is left to its default
// and no lagged matrices are stored.
const AnalysisUnits kObserved{};

// The numpy correlations of one individual, lags 0..3.
LaggedArray reference_correlations(int individual) {
  // The file is a plain stream of numbers, column index fastest, so individual 2 is reached by
  // reading through the 36 values of individual 1 (4 lags of 3 x 3) and dropping them.
  std::istringstream in(read_fixture("cor_two_individuals.txt"));
  LaggedArray r(3, 3, 3);
  for (int s = 1; s <= 2; ++s)
    for (int k = 0; k <= 3; ++k)
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
          double v = 0.0;
          in >> v;
          if (s == individual) r(k, i, j) = v;
        }
  return r;
}

// The largest lags must agree, not just the shared values, so callers cut the reference to the
// lags they expect. A failure prints the indices run together: 212 is lag 2, row 1, column 2.
void expect_near(const LaggedArray& a, const LaggedArray& b, double tolerance) {
  ASSERT_EQ(a.max_lag(), b.max_lag());
  ASSERT_EQ(a.rows(), b.rows());
  for (int j = 1; j <= a.cols(); ++j)
    for (int i = 1; i <= a.rows(); ++i)
      for (int k = 0; k <= a.max_lag(); ++k) EXPECT_NEAR(a(k, i, j), b(k, i, j), tolerance) << k << i << j;
}

// The entries of kept are 1-based variable numbers; just the vector lookup is shifted by one. With
// kept = {1, 3}, out(k, 1, 2) is a(k, 1, 3). K may not exceed the largest lag of a. Keeping all
// variables turns this into a plain cut of the lags.
LaggedArray rows_and_columns(const LaggedArray& a, const std::vector<int>& kept, int K) {
  LaggedArray out(K, static_cast<int>(kept.size()), static_cast<int>(kept.size()));
  for (int b = 1; b <= out.cols(); ++b)
    for (int c = 1; c <= out.rows(); ++c)
      for (int k = 0; k <= K; ++k) out(k, c, b) = a(k, kept[static_cast<std::size_t>(c - 1)], kept[static_cast<std::size_t>(b - 1)]);
  return out;
}

// L can be at most 3, the largest lag in the fixture.
LaggedArray mean_of_individuals(int L) {
  const LaggedArray one = reference_correlations(1);
  const LaggedArray two = reference_correlations(2);
  LaggedArray mean(L, 3, 3);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i)
      for (int k = 0; k <= L; ++k) mean(k, i, j) = (one(k, i, j) + two(k, i, j)) * 0.5;
  return mean;
}

TEST(DataPhase, CorrelationMatricesOfTwoIndividualsPoolToTheirMean) {
  AnalysisRun a(specification("DATA=COR, NLCF=3, NSUB=2") + read_fixture("cor_two_individuals.txt"));
  ModelAnalysis analysis(a.run, 1);
  analysis.run_data_phase(true, kObserved);

  // NLCF = 3 governs the lags read and NLAG = 2 the lags fitted. That is why the individual
  // matrices below are compared over lags 0 to 3 and the pooled ones over lags 0 to 2.
  EXPECT_EQ(analysis.largest_fit_lag(), 2);
  EXPECT_EQ(a.run.model1.nlag, 2);
  EXPECT_EQ(a.run.model1.NLCF, 3);
  EXPECT_EQ(analysis.results_unit(), kSampleResultsUnit);
  ASSERT_EQ(analysis.individual_sigma().size(), 2u);
  expect_near(analysis.individual_sigma()[0], reference_correlations(1), 1e-12);
  expect_near(analysis.individual_sigma()[1], reference_correlations(2), 1e-12);
  expect_near(analysis.pooled_sigma(), mean_of_individuals(2), 1e-12);

  // The printout and the check cover the fitted lags; the eigenvalues are numpy's.
  const std::string report = a.report.str();
  EXPECT_EQ(count_of(report, "Manifest variable autocorrelation matrices"), 2);
  EXPECT_EQ(count_of(report, " lag  2\n"), 2);
  EXPECT_EQ(count_of(report, " lag  3\n"), 0);
  // Three lags (0 to 2) of three variables make the 9 rows of the block matrix.
  EXPECT_NE(report.find("Smallest eigenvalue of    9 by    9 block Toeplitz matrix =   0.1729E+00\n"
                        "Number of negative eigenvalues =    0\n"),
            std::string::npos);
  EXPECT_NE(report.find("Smallest eigenvalue of    9 by    9 block Toeplitz matrix =   0.2153E+00"),
            std::string::npos);
}

TEST(DataPhase, RawSeriesGiveTheCorrelationsOfTheirCorrelationVersion) {
  AnalysisRun raw(specification("DATA=RAW, NLCF=3, NSUB=2") + read_fixture("raw_two_individuals.txt"));
  AnalysisRun cor(specification("DATA=COR, NLCF=3, NSUB=2") + read_fixture("cor_two_individuals.txt"));
  ModelAnalysis from_raw(raw.run, 1);
  ModelAnalysis from_cor(cor.run, 1);
  from_raw.run_data_phase(true, kObserved);
  from_cor.run_data_phase(true, kObserved);
  // The raw values are stored with 10 decimals.
  expect_near(from_raw.pooled_sigma(), from_cor.pooled_sigma(), 1e-8);
  expect_near(from_raw.individual_sigma()[1], reference_correlations(2), 1e-8);

  EXPECT_NE(raw.report.str().find("\nThe cutoff for Standard deviations is   0.10E-09\n"), std::string::npos);
  EXPECT_EQ(count_of(raw.report.str(), "Means and Standard Deviations of Manifest Variables"), 2);
  // numpy: means 1.288174 2.283094 -0.643576, SDs 1.288608 1.119109 1.031510.
  EXPECT_NE(raw.report.str().find("   Mean           1.288       2.283      -0.644\n"
                                  "   SD             1.289       1.119       1.032\n"
                                  "\nThe smallest SD is    1.03151\n\n\n"),
            std::string::npos)
      << raw.report.str();
  // The same matrices print the same.
  const std::string from = "Manifest variable autocorrelation matrices";
  // The slice runs from the first matrix heading to the next "Number", so text outside it, such as
  // the means and SDs of the raw run, takes no part in the comparison.
  std::size_t at_raw = raw.report.str().find(from);
  std::size_t at_cor = cor.report.str().find(from);
  const std::string first_raw = raw.report.str().substr(at_raw, raw.report.str().find("Number", at_raw) - at_raw);
  const std::string first_cor = cor.report.str().substr(at_cor, cor.report.str().find("Number", at_cor) - at_cor);
  EXPECT_EQ(first_raw, first_cor);
  // One raw-series record per individual: 40 occasions of 3 values.
  raw.reopen(raw.run.units.raw_series);
  RecordReader record;
  int records = 0;
  while (raw.run.units.raw_series.read_record(record, std::cout)) {
    EXPECT_EQ(record.size(), 120u * sizeof(double));
    ++records;
  }
  EXPECT_EQ(records, 2);
}

}  // namespace

namespace {

// Callers may repeat an option that is already fixed here, for example NT or NLCF: theirs stands
// later in the line and replaces the earlier value.
std::string exploratory(const std::string& options, const std::string& paragraphs = "") {
  return "TITLE = analysis test\n"
         "OPTIONS = TYPE=1, MV=3, NF=1, NAR=1, NLAG=2, NLCF=3, NT=40, NSUB=1, ROT=2, RTYPE=2, " + options + ";\n"
         "MNAMES = Y1, Y2, Y3;\n" + paragraphs + "***\n";
}

// Writes lagged matrices as a bootstrap sample would: covariances, to be scaled.
void write_covariance_record(RecordFile& file, const LaggedArray& correlations, double scale) {
  // One factor for all lags leaves the correlations unchanged. With scale 4 the variances are 4
  // and the SDs 2, so an entry 4r is scaled back to 4r / (2 * 2) = r, and the reference can still
  // be expected.
  LaggedArray sample = correlations;
  for (int j = 1; j <= sample.cols(); ++j)
    for (int i = 1; i <= sample.rows(); ++i)
      for (int k = 0; k <= sample.max_lag(); ++k) sample(k, i, j) *= scale;
  write_lagged_matrix_record(file, sample, std::cout);
}

TEST(DataPhase, DmnamesDeletesOnceAndLaterDataAndRecordsDropTheSameVariables) {
  // ISAMPLE=2 with NSUB=1 turns the fixture's two individuals into two successive data sets, so
  // each later call on observed data moves on to the next series.
  AnalysisRun a(exploratory("DATA=RAW, ISAMPLE=2", "DMNAMES = Y2;\n") + read_fixture("raw_two_individuals.txt"));
  ModelSpecification& spec = a.run.model1;
  ModelAnalysis analysis(a.run, 1);
  // The third unit makes both calls on observed data add their matrices to sample_lagged, which is
  // read back at the end of the test.
  const AnalysisUnits storing{std::nullopt, std::nullopt, kSampleLaggedUnit};
  const std::vector<int> kept = {1, 3};

  analysis.run_data_phase(true, storing);
  EXPECT_EQ(spec.mv, 2);
  // Names are held padded with blanks to eight characters, so the comparison needs the blanks.
  EXPECT_EQ(spec.mnames(2), "Y3      ");
  // The arrays with one row per variable must shrink along with mv; otherwise their second row
  // would still belong to Y2 while variable 2 is already Y3.
  EXPECT_EQ(spec.loadval.rows(), 2);
  EXPECT_EQ(a.run.fit1.loadfix_fake.rows(), 2);
  expect_near(analysis.pooled_sigma(), rows_and_columns(reference_correlations(1), kept, 2), 1e-8);
  EXPECT_NE(a.report.str().find("\nY2      \n"), std::string::npos) << a.report.str();

  // The second data set holds all three variables and loses Y2 again, so
  // its records have the width of the first.
  analysis.run_data_phase(true, storing);
  EXPECT_EQ(spec.mv, 2);
  expect_near(analysis.pooled_sigma(), rows_and_columns(reference_correlations(2), kept, 2), 1e-8);
  EXPECT_EQ(count_of(a.report.str(), "The following variables will be deleted"), 2);

  // A bootstrap record at the new width: Y3 now sits where Y2 was, and
  // nothing more is deleted.
  write_covariance_record(a.run.units.bootstrap_samples, rows_and_columns(reference_correlations(2), kept, 3), 4.0);
  a.reopen(a.run.units.bootstrap_samples);
  // The earlier calls read raw series, but the record holds matrices, so the data type has to
  // change before the next phase.
  spec.dtype = 2;
  analysis.run_data_phase(false, AnalysisUnits{kBootstrapSamplesUnit, std::nullopt, std::nullopt});
  EXPECT_EQ(analysis.results_unit(), kBootstrapResultsUnit);
  EXPECT_EQ(spec.mv, 2);
  EXPECT_EQ(spec.mnames(1), "Y1      ");
  EXPECT_EQ(spec.mnames(2), "Y3      ");
  expect_near(analysis.pooled_sigma(), rows_and_columns(reference_correlations(2), kept, 2), 1e-8);
  EXPECT_EQ(count_of(a.report.str(), "The following variables will be deleted"), 2);

  // The stored records of both data sets read back at the new width.
  a.reopen(a.run.units.sample_lagged);
  for (int d = 1; d <= 2; ++d) {
    SCOPED_TRACE(d);
    // Each pass takes the next record, so d follows the order in which the data sets were stored.
    analysis.run_data_phase(false, AnalysisUnits{kSampleLaggedUnit, kSampleResultsUnit, std::nullopt});
    EXPECT_EQ(analysis.results_unit(), kSampleResultsUnit);
    // K is 3 here, not 2: the stored matrices keep the NLCF lags that were read, beyond the
    // largest lag fitted.
    expect_near(analysis.individual_sigma()[0], rows_and_columns(reference_correlations(d), kept, 3), 1e-8);
  }
}

TEST(DataPhase, ARawVariableBelowTheCutoffIsDeleted) {
  std::string data;
  // The third column is constant, so its SD is zero and its correlations would need a division by
  // zero.
  for (int t = 1; t <= 10; ++t)
    data += std::to_string(std::sin(t * 1.3)) + " " + std::to_string(std::cos(t * 0.7)) + " 5.0\n";
  AnalysisRun a(exploratory("DATA=RAW, NT=10, NLCF=0") + data);
  ModelAnalysis analysis(a.run, 1);
  analysis.run_data_phase(true, kObserved);
  EXPECT_EQ(a.run.model1.mv, 2);
  // NLCF = 0 is below the fitted lag and is raised to NLAG = 2.
  EXPECT_EQ(a.run.model1.NLCF, 2);
  EXPECT_DOUBLE_EQ(analysis.pooled_sigma()(0, 2, 2), 1.0);
  const std::string report = a.report.str();
  EXPECT_NE(report.find("   SD    "), std::string::npos);
  // The smallest SD is taken over all three variables before the deletion, hence the zero of Y3
  // and not the SD of a variable that stays.
  EXPECT_NE(report.find("The smallest SD is    0.00000"), std::string::npos) << report;
  EXPECT_NE(report.find(" The following variables will be deleted upon user request or because their SDs are "
                        "smaller than     0.00\nY3      \n"),
            std::string::npos)
      << report;
}

TEST(DataPhase, PTechniqueWeighsLagZeroAndHoldsTheSquaresOfTheOtherLags) {
  AnalysisRun a(specification("DATA=COR, NLCF=3, NSUB=2, PFACTOR=YES") + read_fixture("cor_two_individuals.txt"));
  ModelAnalysis analysis(a.run, 1);
  analysis.run_data_phase(true, kObserved);
  // The weights are indexed from 1 while lags start at 0, so the four slots stand for lags 0 to 3
  // and slot 1 is lag 0.
  Vector weights(4, 0.0);
  weights(1) = 1.0;
  EXPECT_EQ(a.run.model1.LagWeight, weights);
  // The expected sum has 36 terms: two individuals, lags 1 and 2, nine entries each. Squares are
  // added per individual, with no averaging; squaring the pooled matrix would give another number.
  double expected = 0.0;
  for (int s = 1; s <= 2; ++s) {
    const LaggedArray r = reference_correlations(s);
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i)
        for (int k = 1; k <= 2; ++k) expected += r(k, i, j) * r(k, i, j);
  }
  EXPECT_NEAR(analysis.lagged_sum_of_squares(), expected, 1e-12);
}

TEST(DataPhase, PrintOneLeavesOutTheMatricesAndTheCheckButNotTheDump) {
  AnalysisRun a(specification("DATA=COR, NLCF=3, NSUB=2, PRINT=1") + read_fixture("cor_two_individuals.txt"));
  ModelAnalysis analysis(a.run, 1);
  analysis.run_data_phase(true, kObserved);
  const std::string report = a.report.str();
  EXPECT_EQ(report.find("Subject No."), std::string::npos);
  EXPECT_EQ(report.find("block Toeplitz"), std::string::npos);
  // The ones counted are the unit diagonals in the dump of lag 0: three variables for each of two
  // individuals. With the matrix printout off, no other ones of this form may appear.
  EXPECT_EQ(count_of(report, "   1.000"), 2 * 3) << report;
  expect_near(analysis.pooled_sigma(), mean_of_individuals(2), 1e-12);
}

TEST(RunModelAnalysis, LagOptionsPersistAndEveryCallEndsAtTheFittedLag) {
  const std::string cor = read_fixture("cor_two_individuals.txt");
  // NLAG = 0 is below NAR = 1, so the data are read with lags 0..1: the
  // fixture's first two lags of each individual, here two data sets.
  const std::vector<std::string> lines = lines_of(cor);
  std::string two_lags;
  for (int s = 0; s < 2; ++s)
    for (int n = 0; n < 6; ++n) two_lags += lines[static_cast<std::size_t>(12 * s + n)] + "\n";
  std::string text = specification("DATA=COR, NSUB=1, ISAMPLE=2");
  text.replace(text.find("NLAG=2"), 6, "NLAG=0");
  AnalysisRun a(text + two_lags);
  ModelAnalysis analysis(a.run, 1);
  const AnalysisUnits storing{std::nullopt, std::nullopt, kSampleLaggedUnit};
  // This call raises nlag to 1 in the shared specification. The next call starts from that value,
  // finds it large enough for NAR = 1 and has nothing to announce.
  analysis.run_model_analysis(true, storing);
  EXPECT_EQ(a.run.model1.nlag, 1);
  EXPECT_EQ(a.run.model1.NLCF, 1);
  EXPECT_EQ(count_of(a.report.str(), "Note: The largest lag, L, is too small and has been changed to   1= nar + nma"),
            1);
  analysis.run_model_analysis(true, storing);
  EXPECT_EQ(a.run.model1.nlag, 1);
  EXPECT_EQ(count_of(a.report.str(), "Note: The largest lag"), 1) << "later calls print no note";
  // run_data_phase leaves its matrices in place for inspection, but the full call ends by emptying
  // them, so the stored records are what remains to compare.
  EXPECT_TRUE(analysis.pooled_sigma().empty()) << "the work arrays are released";

  // Two records, one per call, of lags 0..1; each data set's own matrices.
  a.reopen(a.run.units.sample_lagged);
  std::ostringstream console;
  // Successive reads return the records in the order of the calls. The reference is cut to lag 1
  // because no further lag was in the input.
  for (int s = 1; s <= 2; ++s)
    expect_near(read_lagged_matrix_record(a.run.units.sample_lagged, 1, {3}, console),
                rows_and_columns(reference_correlations(s), {1, 2, 3}, 1), 1e-12);
}

TEST(RunModelAnalysis, TheResultsUnitFollowsTheDataUnlessGiven) {
  struct Case {
    const char* what;
    bool is_original_data;
    std::optional<int> results_unit;
    int expected;
  };
  // The first two rows leave the unit open, so it follows is_original_data; the last two name the
  // opposite unit and show that a given unit wins.
  const Case cases[] = {
      {"observed data", true, std::nullopt, kSampleResultsUnit},
      {"stored matrices", false, std::nullopt, kBootstrapResultsUnit},
      {"stored matrices, 104 given", false, kSampleResultsUnit, kSampleResultsUnit},
      {"observed data, 105 given", true, kBootstrapResultsUnit, kBootstrapResultsUnit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnalysisRun a(specification("DATA=COR, NLCF=3, NSUB=1") + read_fixture("cor_two_individuals.txt"));
    // The record repeats individual 1, the one that NSUB=1 takes from the text, so one expected
    // matrix serves both sources.
    write_lagged_matrix_record(a.run.units.bootstrap_samples, reference_correlations(1), std::cout);
    a.reopen(a.run.units.bootstrap_samples);
    ModelAnalysis analysis(a.run, 1);
    analysis.run_data_phase(c.is_original_data,
                            AnalysisUnits{c.is_original_data ? std::nullopt : std::optional<int>(kBootstrapSamplesUnit),
                                          c.results_unit, std::nullopt});
    EXPECT_EQ(analysis.results_unit(), c.expected);
    expect_near(analysis.pooled_sigma(), rows_and_columns(reference_correlations(1), {1, 2, 3}, 2), 1e-12);
  }
}

TEST(RunModelAnalysis, SimultaneousRecordsServeTheSeparateFitsAndTheSecondModel) {
  AnalysisRun a(specification("DATA=COR, NLCF=3, NSUB=2") + read_fixture("cor_two_individuals.txt"));
  ModelAnalysis first(a.run, 1);
  // This single call stores one record per individual, which is what lets the later fits take them
  // apart or together.
  first.run_model_analysis(true, AnalysisUnits{std::nullopt, std::nullopt, kSampleLaggedUnit});
  a.reopen(a.run.units.sample_lagged);

  // The separate fits of the individuals: NSUB 1 and DATA = COR.
  a.run.model1.nsubject = 1;
  a.run.model1.dtype = 2;
  // With NSUB at 1 a call consumes one record, so pass s sees individual s without any
  // repositioning.
  for (int s = 1; s <= 2; ++s) {
    SCOPED_TRACE(s);
    first.run_data_phase(false, AnalysisUnits{kSampleLaggedUnit, kSampleResultsUnit, std::nullopt});
    expect_near(first.individual_sigma()[0], reference_correlations(s), 1e-12);
  }

  // The second model reads the same records; it writes no dump of lag 0 and
  // always writes its fit-result records.
  a.run.model2 = a.run.model1;
  // The copy was made after model 1 had been set to one individual, so the count goes back to 2
  // for the pooled fit.
  a.run.model2.nsubject = 2;
  // Cleared so that the 1 expected below has to come from the second model's own run and not from
  // the copy.
  a.run.model2.write_fit_record = 0;
  // The separate fits have read both records, so without this the second model would start at the
  // end of the file.
  a.run.units.sample_lagged.rewind();
  // Both analyses write to one report; cutting at this length keeps the first model's output out
  // of the counts.
  const std::size_t before = a.report.str().size();
  ModelAnalysis second(a.run, 2);
  second.run_data_phase(false, AnalysisUnits{kSampleLaggedUnit, kSampleResultsUnit, std::nullopt});
  expect_near(second.pooled_sigma(), mean_of_individuals(2), 1e-12);
  EXPECT_EQ(a.run.model2.write_fit_record, 1);
  EXPECT_EQ(count_of(a.report.str().substr(before), "   1.000   0."), 0);
  EXPECT_EQ(count_of(a.report.str().substr(before), "Subject No."), 2);
}

TEST(RunModelAnalysis, ARecordWithFewerLagsThanReadStops) {
  AnalysisRun a(specification("DATA=COR, NLCF=3, NSUB=1"));
  // Lags 0 to 2 would be enough for the fit with NLAG = 2, yet the call must stop: the requirement
  // is the NLCF = 3 lags that are read.
  write_lagged_matrix_record(a.run.units.bootstrap_samples, rows_and_columns(reference_correlations(1), {1, 2, 3}, 2),
                             std::cout);
  a.reopen(a.run.units.bootstrap_samples);
  ModelAnalysis analysis(a.run, 1);
  EXPECT_THROW(analysis.run_model_analysis(false, AnalysisUnits{kBootstrapSamplesUnit, kBootstrapResultsUnit,
                                                                std::nullopt}),
               FatalStop);
  EXPECT_NE(a.console.str().find("holds lags 0 to 2, but lags 0 to 3 are needed"), std::string::npos)
      << a.console.str();
}

TEST(DataPhase, OrdinalDataWriteOneThresholdRecordPerIndividual) {
  const std::string example = read_text(example_path("ordinal_polychor.inp"));
  AnalysisRun plain(example);
  std::string weighted_text = example;
  // The replaced text is the 6 characters of NSUB=1, so the two runs differ in the weighting
  // option alone.
  weighted_text.replace(weighted_text.find("NSUB=1"), 6, "NSUB=1, PWEIGHT=YES");
  AnalysisRun weighted(weighted_text);
  ModelAnalysis one(plain.run, 1);
  ModelAnalysis two(weighted.run, 1);
  one.run_data_phase(true, kObserved);
  two.run_data_phase(true, kObserved);
  // NT = 200: lag 1 weighs 199/200, lag 0 is unchanged.
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 4; ++i) {
      // Exact equality is intended, since lag 0 keeps its full weight and the two runs share the
      // same data.
      EXPECT_EQ(two.pooled_sigma()(0, i, j), one.pooled_sigma()(0, i, j));
      EXPECT_DOUBLE_EQ(two.pooled_sigma()(1, i, j), one.pooled_sigma()(1, i, j) * 0.995);
    }
  EXPECT_NE(plain.report.str().find("Polychoric autocorrelation matrices for manifest variables"), std::string::npos);
  plain.reopen(plain.run.units.thresholds);
  RecordReader record;
  ASSERT_TRUE(plain.run.units.thresholds.read_record(record, std::cout));
  // Four variables with 11 slots each give 44 doubles. The variable index runs fastest, so the
  // four values read next are the lower bounds in slot 1.
  EXPECT_EQ(record.size(), 44u * sizeof(double));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(record.get_double(), -1e10);
  // NSUB=1 leaves a single record, so the second read meets the end of the file.
  EXPECT_FALSE(plain.run.units.thresholds.read_record(record, std::cout));
}

}  // namespace
