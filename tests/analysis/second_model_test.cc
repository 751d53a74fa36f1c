// The second model of the nested-model test: its own analysis instance on
// the first model's stored lagged correlations. The fits are compared with
// each other (either order of the two models gives the same records, and
// neither fit touches the other model's records) and with a separate run of
// the program on the same correlations given as DATA = COR, where the same
// specification is the first model and reads its data from the input file;
// the refusals of a second specification are run through the program itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/fit_result_record.h"
#include "analysis/lagged_matrix_record.h"
#include "analysis/model_analysis.h"
#include "analysis_test_support.h"
#include "run/analysis_details.h"
#include "run/specification_reader.h"
#include "support/program_run.h"
#include "support/test_paths.h"
#include "support/text_files.h"
#include "support/text_lines.h"

namespace {

std::string nested_example() { return read_text(example_path("nested_models.inp")); }

// The example's text with `with` put in place of the first `what` found
// after position `from`.
std::string replaced(std::string text, const std::string& what, const std::string& with, std::size_t from = 0) {
  const std::size_t at = text.find(what, from);
  EXPECT_NE(at, std::string::npos) << what;
  if (at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

// Where the second model's paragraphs begin: after the first "***" line.
std::size_t second_model_start(const std::string& text) { return text.find("***\n") + 4; }

// The example with extra options on the second model's OPTIONS line.
std::string with_second_options(const std::string& text, const std::string& extra) {
  const std::size_t at = text.find(';', text.find("OPTIONS", second_model_start(text)));
  std::string changed = text;
  changed.insert(at, extra);
  return changed;
}

// The side files stay, for the records to be read afterwards.
std::string keeping_side_files(const std::string& text) { return replaced(text, "BOOTTEST=2", "BOOTTEST=2, KILLFILE=3"); }

// The program run as a user would, on study.inp in a scratch directory of its own.
ProgramRun study_run(const std::string& input) { return ProgramRun("study", input); }

// Both models of the example have these sizes: MV 6, NF 2, NAR 1, NMA 0, L 1.
const ModelRecordSizes kExampleSizes{6, 2, 1, 0, 1};

// The records of a results file, one per entry of sizes, and no more.
std::vector<FitResultRecord> fit_results(const std::string& path, const std::vector<ModelRecordSizes>& sizes) {
  RecordFile file;
  EXPECT_TRUE(file.open_existing_for_reading(path)) << path;
  std::ostringstream console;
  std::vector<FitResultRecord> records;
  for (const ModelRecordSizes& each : sizes) records.push_back(read_fit_result_record(file, each, console));
  RecordReader beyond;
  EXPECT_FALSE(file.read_record(beyond, std::cout)) << "more than " << sizes.size() << " records in " << path;
  return records;
}

void expect_close(const double* a, const double* b, int n, double tolerance, const char* what) {
  for (int e = 0; e < n; ++e) EXPECT_NEAR(a[e], b[e], tolerance) << what << " element " << e;
}

void expect_same_fit(const FitResultRecord& a, const FitResultRecord& b, double tolerance) {
  EXPECT_EQ(a.NFLAG, b.NFLAG);
  EXPECT_NEAR(a.F, b.F, tolerance);
  expect_close(a.loadings.data(), b.loadings.data(), a.loadings.size(), tolerance, "loadings");
  expect_close(a.eps.data(), b.eps.data(), a.eps.size(), tolerance, "unique variances");
  expect_close(a.psi.data(), b.psi.data(), a.psi.size(), tolerance, "Psi");
  expect_close(a.A.data(), b.A.data(), a.A.size(), tolerance, "AR weights");
  expect_close(a.phi.data(), b.phi.data(), a.phi.size(), tolerance, "Phi");
  expect_close(a.Theta11.data(), b.Theta11.data(), a.Theta11.size(), tolerance, "Theta11");
}

bool same_record(const FitResultRecord& a, const FitResultRecord& b) {
  return a.NFLAG == b.NFLAG && a.F == b.F && a.loadings == b.loadings && a.eps == b.eps && a.psi == b.psi &&
         a.A == b.A && a.B == b.B && a.phi == b.phi && a.Theta11 == b.Theta11;
}

// Model 1 fixes the cross-lagged AR weights at 0, model 2 frees them.
void expect_records_of_the_two_models(const FitResultRecord& first, const FitResultRecord& second) {
  EXPECT_EQ(first.A(1, 1, 2), 0.0);
  EXPECT_EQ(first.A(1, 2, 1), 0.0);
  EXPECT_NE(second.A(1, 1, 2), 0.0);
  EXPECT_NE(second.A(1, 2, 1), 0.0);
  // The first model is the second with two weights fixed: it cannot fit better.
  EXPECT_GE(first.F, second.F - 1e-12);
}

// A COR data section holding the lagged matrices as the program reads them:
// lag by lag, row by row, with every digit a double carries.
std::string correlation_data(const LaggedArray& sigma) {
  std::string data;
  char number[32];
  for (int k = 0; k <= sigma.max_lag(); ++k)
    for (int i = 1; i <= sigma.rows(); ++i) {
      for (int j = 1; j <= sigma.cols(); ++j) {
        std::snprintf(number, sizeof number, " %.17g", sigma(k, i, j));
        data += number;
      }
      data += '\n';
    }
  return data;
}

// Exploratory models on the example's data: the first a P-technique
// analysis (its fit value takes the sum of squares of lags 1..L), the
// second on the Yule-Walker path of its own, whose fit value does not.
std::string yule_walker_pair() {
  const std::string example = nested_example();
  const std::size_t data = example.find("***\n", second_model_start(example)) + 4;
  return "TITLE = Yule-Walker solutions of both models;\n"
         "OPTIONS = DATA=RAW, TYPE=1, MV=6, NF=2, NAR=1, NLAG=1, NT=200, NSUB=1,\n"
         "OPTIONS = BNUMBER=50, RSEED=53, ROT=9, RTYPE=2, PFACTOR=YES, BOOTTEST=2;\n"
         "MNAMES = A1, A2, A3, B1, B2, B3;\n***\n"
         "OPTIONS = DATA=COR, TYPE=1, MV=6, NF=2, NAR=1, NLAG=1, NT=200, NSUB=1, ROT=9, RTYPE=2, ROTSTART=1;\n"
         "MNAMES = A1, A2, A3, B1, B2, B3;\n***\n" +
         example.substr(data);
}

// The example's first model and a one-factor second model with its own
// shock-factor representation.
std::string one_factor_second_model() {
  const std::string example = nested_example();
  const std::size_t start = second_model_start(example);
  const std::size_t data = example.find("***\n", start) + 4;
  return example.substr(0, start) +
         "OPTIONS = DATA=COR, TYPE=2, MV=6, NF=1, NAR=1, NLAG=1, NT=200, NSUB=1, SHOCK=3;\n"
         "MNAMES = A1, A2, A3, B1, B2, B3;\nFNAMES = F;\nLAMBDA =\n*0.7\n*0.7\n*0.7\n*0.7\n*0.7\n*0.7\n"
         "AR1 =\n*0.5\n***\n" +
         example.substr(data);
}

struct NestedCase {
  const char* name;
  std::string input;
  bool cross_lags_fixed;  // the example: model 1 fixes model 2's free cross-lagged weights
  bool first_stores_loadings;  // model 1's rotation leaves BootOrderMatrix
  ModelRecordSizes second_sizes;
  int shock_sections;     // shock-factor representations in the report
};

std::vector<NestedCase> nested_cases() {
  return {{"example", nested_example(), true, false, kExampleSizes, 0},
          {"yule_walker", yule_walker_pair(), false, true, kExampleSizes, 0},
          {"one_factor", one_factor_second_model(), false, false, ModelRecordSizes{6, 1, 1, 0, 1}, 1}};
}

// The first line of the echo of a lag-0 matrix in the layout (6F8.3).
std::string lag0_dump_first_line(const LaggedArray& sigma) {
  std::string line;
  char number[16];
  for (int j = 1; j <= 6; ++j) {
    std::snprintf(number, sizeof number, "%8.3f", sigma(0, 1, j));
    line += number;
  }
  return line;
}

std::vector<std::string> shock_difference_lines(const std::string& report) {
  std::vector<std::string> found;
  for (const std::string& line : lines_of(report))
    if (line.rfind("After ", 0) == 0 && line.find(" lags = ") != std::string::npos) found.push_back(line);
  return found;
}

TEST(SecondModel, ResultsFileHoldsBothModelsAndTheSecondEqualsASeparateCorrelationRun) {
  for (const NestedCase& c : nested_cases()) {
    SCOPED_TRACE(c.name);
    const ProgramRun nested = study_run(keeping_side_files(c.input));
    ASSERT_EQ(nested.status, 0) << nested.console;
    EXPECT_NE(nested.console.find(" Estimate the Model\n"), std::string::npos);
    // One fit-result record per model, the first model's first.
    const std::vector<FitResultRecord> records = fit_results(nested.path("spb"), {kExampleSizes, c.second_sizes});
    // The second model's fit of the data and of the 50 bootstrap samples.
    EXPECT_EQ(count_of(nested.report, "Shock-factor representation of process factor analysis model"),
              c.shock_sections * (1 + 50));
    if (c.cross_lags_fixed) expect_records_of_the_two_models(records[0], records[1]);
    // The second model writes no fitted-model record of its own.
    RecordFile sps;
    ASSERT_TRUE(sps.open_existing_for_reading(nested.path("sps")));
    RecordReader record;
    EXPECT_TRUE(sps.read_record(record, std::cout));
    EXPECT_FALSE(sps.read_record(record, std::cout));

    // The correlations the second model was fitted to.
    RecordFile slc;
    ASSERT_TRUE(slc.open_existing_for_reading(nested.path("slc")));
    std::ostringstream console;
    const LaggedArray stored = read_lagged_matrix_record(slc, 1, {6}, console);
    EXPECT_FALSE(slc.read_record(record, std::cout));

    // The second specification alone, as the first model of a run of its own.
    const std::size_t start = second_model_start(c.input);
    const std::size_t end = c.input.find("***\n", start) + 4;
    std::string alone = c.input.substr(start, end - start);
    alone.insert(alone.find(';'), ", BNUMBER=5, KILLFILE=3");
    const ProgramRun separate = study_run("TITLE = The second model on its own;\n" + alone + correlation_data(stored));
    ASSERT_EQ(separate.status, 0) << separate.console;
    const std::vector<FitResultRecord> own = fit_results(separate.path("spb"), {c.second_sizes});
    EXPECT_EQ(count_of(separate.report, "Shock-factor representation of process factor analysis model"),
              c.shock_sections * (1 + 5));
    // Its largest difference from the fit's implied correlations, as the
    // separate run reports it; the observed data's fits come first.
    const std::vector<std::string> nested_lines = shock_difference_lines(nested.report);
    const std::vector<std::string> separate_lines = shock_difference_lines(separate.report);
    ASSERT_EQ(nested_lines.size(), static_cast<std::size_t>(c.shock_sections * (1 + 50)));
    ASSERT_EQ(separate_lines.size(), static_cast<std::size_t>(c.shock_sections * (1 + 5)));
    EXPECT_TRUE(std::equal(nested_lines.begin(), nested_lines.begin() + c.shock_sections, separate_lines.begin()));
    expect_same_fit(records[1], own[0], 1e-8);

    // A run on correlation data echoes its lag-0 matrix six values to a
    // line; the second model reads stored matrices and echoes nothing.
    const std::string first_line = lag0_dump_first_line(stored);
    const std::vector<std::string> separate_report = lines_of(separate.report);
    EXPECT_EQ(std::count(separate_report.begin(), separate_report.end(), first_line), 1);
    const std::vector<std::string> nested_report = lines_of(nested.report);
    EXPECT_EQ(std::count(nested_report.begin(), nested_report.end(), first_line), 0);
  }
}

// Every field of a specification, compared exactly.
void expect_same_specification(const ModelSpecification& a, const ModelSpecification& b) {
#define SAME(field) EXPECT_TRUE(a.field == b.field) << #field
  SAME(dtype); SAME(fatype); SAME(mv); SAME(nf); SAME(nma); SAME(nar); SAME(nt); SAME(nlag); SAME(spear);
  SAME(nsubject); SAME(rot_criterion); SAME(printtype); SAME(shock); SAME(load_free); SAME(rotstart);
  SAME(rotate_type); SAME(inbina); SAME(outbina); SAME(MAXIT); SAME(NLCF); SAME(NDECIMAL); SAME(psi_diagonal);
  SAME(options_seen); SAME(write_fit_record); SAME(PWEIGHT); SAME(PFACTOR); SAME(CSD); SAME(rotate_parameter);
  SAME(MERRORBL); SAME(rot_criterion_name); SAME(mnames); SAME(fnames); SAME(tfnames); SAME(Dmnames);
  SAME(Deleted_variables); SAME(mtarget); SAME(Atarget); SAME(Btarget); SAME(column_sign); SAME(RegWeight);
  SAME(LagWeight);
  SAME(loadfix); SAME(loadequ); SAME(loadval); SAME(Afix); SAME(Aequ); SAME(Aval); SAME(Bfix); SAME(Bequ);
  SAME(Bval); SAME(psifix); SAME(psiequ); SAME(psival); SAME(epsfix); SAME(epsequ); SAME(epsval); SAME(rhofix);
  SAME(rhoequ); SAME(rhoval); SAME(xifix); SAME(xiequ); SAME(xival); SAME(dpsifix); SAME(dpsiequ); SAME(dpsival);
  SAME(kpsifix); SAME(kpsiequ); SAME(kpsival); SAME(dthetafix); SAME(dthetaequ); SAME(dthetaval);
  SAME(kthetafix); SAME(kthetaequ); SAME(kthetaval);
#undef SAME
}

void expect_same_fit_state(const ModelFitState& a, const ModelFitState& b) {
  EXPECT_TRUE(a.para == b.para);
  EXPECT_TRUE(a.paraname == b.paraname);
  EXPECT_TRUE(a.phival == b.phival);
  EXPECT_TRUE(a.theta1 == b.theta1);
  EXPECT_TRUE(a.whole_derivative == b.whole_derivative);
  EXPECT_TRUE(a.loadfix_fake == b.loadfix_fake);
}

// Both models of the example read as the driver reads them, with an analysis
// each, fitted one call at a time as the driver fits them.
struct NestedRun : AnalysisRun {
  explicit NestedRun(const std::string& text) : AnalysisRun(text) {
    EXPECT_TRUE(run.units.fitted_models.open_create_for_writing(path("sps")));
    EXPECT_TRUE(run.units.sample_results.open_create_for_read_write(path("spb")));
    print_analysis_details(run, 1);
    read_input_specification(run, 2);
    print_analysis_details(run, 2);
    run.model1.outbina = 1;
    run.model1.write_fit_record = 1;
  }
  // The observed data set, storing its lagged matrices when asked to.
  void fit_first_model(bool store_lagged) {
    AnalysisUnits units;
    if (store_lagged) units.lagged_out_unit = kSampleLaggedUnit;
    first.run_model_analysis(true, units);
    run.fit1.release_parameter_arrays();
  }
  void fit_second_model() {
    second.run_model_analysis(false, AnalysisUnits{kSampleLaggedUnit, kSampleResultsUnit, std::nullopt});
    run.fit2.release_parameter_arrays();
  }
  // The stored lagged matrices, ready for the second model.
  void read_lagged_from(const std::string& slc) {
    run.units.sample_lagged.close();
    std::filesystem::copy_file(slc, path("slc"), std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(run.units.sample_lagged.open_existing_for_reading(path("slc")));
  }
  std::vector<FitResultRecord> results(const std::vector<ModelRecordSizes>& sizes) {
    run.units.sample_results.close();
    return fit_results(path("spb"), sizes);
  }
  ModelAnalysis first{run, 1};
  ModelAnalysis second{run, 2};
};

TEST(SecondModel, NeitherModelsFitChangesTheOtherModelInEitherOrder) {
  for (const NestedCase& c : nested_cases()) {
    SCOPED_TRACE(c.name);
    NestedRun usual(c.input);
    usual.fit_first_model(true);
    usual.reopen(usual.run.units.sample_lagged);
    const ModelSpecification first_spec = usual.run.model1;
    const ModelFitState first_fit = usual.run.fit1;
    // The P-technique fit stores its rotated loadings for the bootstrap.
    const Matrix boot_order = usual.run.context.BootOrderMatrix;
    EXPECT_EQ(boot_order.empty(), !c.first_stores_loadings);
    usual.fit_second_model();
    {
      SCOPED_TRACE("the first model after the second model's fit");
      expect_same_specification(usual.run.model1, first_spec);
      expect_same_fit_state(usual.run.fit1, first_fit);
      EXPECT_TRUE(usual.run.context.BootOrderMatrix == boot_order);
    }
    const std::vector<FitResultRecord> usual_records = usual.results({kExampleSizes, c.second_sizes});
    if (c.cross_lags_fixed) expect_records_of_the_two_models(usual_records[0], usual_records[1]);

    // The second model first, on the same stored matrices.
    NestedRun reversed(c.input);
    reversed.read_lagged_from(usual.path("slc"));
    reversed.fit_second_model();
    EXPECT_TRUE(reversed.run.context.BootOrderMatrix.empty());
    const ModelSpecification second_spec = reversed.run.model2;
    const ModelFitState second_fit = reversed.run.fit2;
    reversed.fit_first_model(false);
    {
      SCOPED_TRACE("the second model after the first model's fit");
      expect_same_specification(reversed.run.model2, second_spec);
      expect_same_fit_state(reversed.run.fit2, second_fit);
    }
    // Each model's record is the same whichever model was fitted first.
    const std::vector<FitResultRecord> reversed_records = reversed.results({c.second_sizes, kExampleSizes});
    EXPECT_TRUE(same_record(reversed_records[0], usual_records[1]));
    EXPECT_TRUE(same_record(reversed_records[1], usual_records[0]));
  }
}

// The second model deletes a variable of its own: the first model keeps all
// six, and a later call of the second model, reading the stored matrices at
// their full width again, drops the same variable. (The data phase alone: a
// whole fit after a deletion still stops at the unique-variance patterns,
// which keep the old width.)
TEST(SecondModel, DeletionInTheSecondModelChangesOnlyTheSecondModel) {
  const std::string pair = yule_walker_pair();
  const std::size_t names_end = pair.find('\n', pair.find("MNAMES", second_model_start(pair))) + 1;
  NestedRun r(pair.substr(0, names_end) + "DMNAMES = B3;\n" + pair.substr(names_end));
  r.fit_first_model(true);
  r.reopen(r.run.units.sample_lagged);
  const ModelSpecification first_spec = r.run.model1;
  const AnalysisUnits stored{kSampleLaggedUnit, kSampleResultsUnit, std::nullopt};
  r.second.run_data_phase(false, stored);
  expect_same_specification(r.run.model1, first_spec);
  EXPECT_EQ(r.run.model2.mv, 5);
  std::string kept;
  for (int i = 1; i <= r.run.model2.mnames.size(); ++i) kept += r.run.model2.mnames(i).substr(0, 2);
  EXPECT_EQ(kept, "A1A2A3B1B2");
  const LaggedArray once = r.second.pooled_sigma();

  RecordFile slc;
  ASSERT_TRUE(slc.open_existing_for_reading(r.path("slc")));
  std::ostringstream console;
  const LaggedArray full = read_lagged_matrix_record(slc, 1, {6}, console);
  ASSERT_EQ(once.rows(), 5);
  for (int k = 0; k <= 1; ++k)
    for (int j = 1; j <= 5; ++j)
      for (int i = 1; i <= 5; ++i) EXPECT_DOUBLE_EQ(once(k, i, j), full(k, i, j));

  r.run.units.sample_lagged.rewind();
  r.second.run_data_phase(false, stored);
  EXPECT_TRUE(r.second.pooled_sigma() == once);
  expect_same_specification(r.run.model1, first_spec);
}

// A second specification that the stored records cannot serve is refused
// while the options are read: nothing is fitted and no results file opened.
TEST(SecondModel, SecondSpecificationThatCannotReadTheStoredMatricesIsRefused) {
  struct Case {
    const char* name;
    const char* from;  // in the second model's OPTIONS line
    const char* to;
    const char* message;
  };
  const Case cases[] = {
      {"raw data", "DATA=COR", "DATA=RAW",
       "The option DATA is 1; the second model of a nested-model test must give DATA = COR (2)."},
      {"ordinal data", "DATA=COR", "DATA=POLYCHOR",
       "The option DATA is 3; the second model of a nested-model test must give DATA = COR (2)."},
      {"fewer variables", "MV=6", "MV=5", "The option MV is 5; the second model must have the first model's MV = 6."},
      {"more lags", "NLAG=1", "NLAG=2",
       "The option NLAG is 2; the second model must have the first model's NLAG = 1."},
      {"more individuals", "NSUB=1", "NSUB=2",
       "The option NSUB is 2; the second model must have the first model's NSUB = 1."},
      {"more reported lags", "NSUB=1;", "NSUB=1, NLCF=3;",
       "The second model reads lags 0 to 3 (NLCF = 3, NLAG = 1, NAR + NMA = 1), but the first model's stored "
       "matrices hold lags 0 to 1."},
  };
  const std::string example = keeping_side_files(nested_example());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = replaced(example, c.from, c.to, second_model_start(example));
    const ProgramRun refused = study_run(input);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.report.find(std::string(" ") + c.message + "\n"), std::string::npos) << refused.report;
    EXPECT_NE(refused.console.find(" Error Stop, Look at your output file\n"), std::string::npos);
    EXPECT_EQ(refused.console.find(" Estimate the Model"), std::string::npos) << refused.console;
    EXPECT_FALSE(std::filesystem::exists(refused.path("spb")));
  }
}

TEST(SecondModel, SecondModelNeverWritesFittedModelRecords) {
  AnalysisRun r(with_second_options(nested_example(), ", OUTBINA=1"));
  print_analysis_details(r.run, 1);
  read_input_specification(r.run, 2);
  EXPECT_EQ(r.run.model2.outbina, 0);
}

}  // namespace
