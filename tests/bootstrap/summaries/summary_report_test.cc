// The standard-error and confidence-interval report of one data set: golden
// output files for PRINT = 2 and PRINT = 20 (made by this test with
// CORVANTIDE_UPDATE_GOLDEN=1 and checked against the layouts: the column
// tests below pin the table, the matrix printers have tests of their own),
// the tou rows, the scale each kind of quantity is summarised on, the index
// tables, the section that CITYPE and CILEVEL choose, and the notes on the
// bootstrap fits that their flags mark and on samples shorter than twice
// the memory of the process they simulate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bootstrap/summaries/bootstrap_summaries.h"
#include "bootstrap/tests/density_ci_limits.h"
#include "summaries_test_support.h"
#include "support/seeded_replicates.h"
#include "support/golden_report.h"

namespace {

// The confirmatory model of the golden files: simple-structure loadings,
// uncorrelated shocks, ARMA(1, 1) factors.
ModelSpecification golden_model() {
  // Four variables and two factors: Y1 and Y2 load on the first, Y3 and Y4 on the second. With the
  // elements fixed below, the blocks hold 4 loadings, 3 AR and 3 MA weights, 2 Psi, 4 eps, 3
  // Theta11, 1 lag-0 and 4 lag-1 correlations, so Ncount is 24.
  ModelSpecification s = summary_model(kConfirmatory, 4, 2, 1, 1, 1);
  s.loadfix(3, 1) = s.loadfix(4, 1) = s.loadfix(1, 2) = s.loadfix(2, 2) = 0;
  s.psifix(1, 2) = s.psifix(2, 1) = 0;
  s.Afix(1, 1, 2) = 0;
  s.Bfix(1, 2, 1) = 0;
  return s;
}

// Writes ISAMPLE synthetic data sets, rewinds the files and numbers the quantities, so that a test
// need only call summarize_dataset once per data set. The member summaries is built on the base
// class's run before the constructor body writes any record. Tests may still change settings in
// run between construction and the first summarize_dataset.
struct ReportRun : SummariesRun {
  explicit ReportRun(const ModelSpecification& model, int B = 20, int ISAMPLE = 1) : SummariesRun(model, B, ISAMPLE) {
    // The seed depends on the data set, 8 for the first and 9 for the second, so the sets differ
    // from one another while a repeated run gives the same numbers.
    for (int d = 1; d <= ISAMPLE; ++d) write_data_set(*this, synthetic_estimates(model, B, 7u + static_cast<unsigned>(d)));
    // Writing leaves the files at their end; without the rewind the summaries would find no record
    // to read.
    rewind();
    summaries.number_model_parameters();
  }
  BootstrapSummaries summaries{run};
};

// PRINT goes into the model before the run is built from it. The returned text is the output file
// of one data set with the default 20 replicates.
std::string output_of(int PRINT) {
  ModelSpecification model = golden_model();
  model.printtype = PRINT;
  ReportRun r(model);
  r.summaries.summarize_dataset();
  return r.output.str();
}

// The comparison can be made line by line because the estimates come from a fixed seed.
TEST(PrintBootstrapSummaries, OutputFileMatchesTheGoldenFileAtDefaultPrint) {
  compare_with_golden_file(lines_of(output_of(2)), summaries_fixture("report_print2.txt"));
}

TEST(PrintBootstrapSummaries, OutputFileMatchesTheGoldenFileAtPrint20) {
  compare_with_golden_file(lines_of(output_of(20)), summaries_fixture("report_print20.txt"));
}

// Returns the index of the first line that contains the text, or lines.size() when there is none.
// Callers therefore compare with the size to test presence or absence, and must do so before they
// use the index.
std::size_t line_of(const std::vector<std::string>& lines, const std::string& text) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos) return i;
  return lines.size();
}

// The markers that start with an asterisk are titles of matrix sections, which both print settings
// produce; the others belong to the detailed part and must be missing at PRINT = 2.
TEST(PrintBootstrapSummaries, Print20PutsNumbersTableAndLegendBeforeTheMatrices) {
  const std::vector<std::string> detailed = lines_of(output_of(20));
  const std::vector<std::string> plain = lines_of(output_of(2));
  const std::vector<std::string> order = {"Indices for Model Parameters", "Indices for Functions of Model Parameters",
                                          "Standard Errors and C.I.s", "DUpper95  = The upper limit",
                                          "* Point Estimates *", "* Bootstrap Standard Errors *",
                                          "* 90%   Bias corrected CIs *"};
  std::size_t previous = 0;
  for (const std::string& marker : order) {
    SCOPED_TRACE(marker);
    const std::size_t at = line_of(detailed, marker);
    ASSERT_LT(at, detailed.size());
    // Because previous moves along with each marker found, the loop checks the order of the
    // sections and not just their presence.
    EXPECT_GE(at, previous);
    previous = at;
    // One comparison covers both outcomes: a starred marker must be found in the plain output, and
    // an unstarred one must not.
    EXPECT_EQ(line_of(plain, marker) < plain.size(), marker[0] == '*');
  }
  // The matrix sections are the same whatever PRINT is.
  const std::size_t from = line_of(detailed, "* Point Estimates *") - 5;
  // Five lines precede the title within its section, so the tail starts at the section's first
  // line. Comparing it with the whole plain output also shows that PRINT = 2 writes nothing ahead
  // of the matrices for these data.
  EXPECT_EQ(std::vector<std::string>(detailed.begin() + static_cast<long>(from), detailed.end()),
            std::vector<std::string>(plain.begin(), plain.end()));
}

TEST(PrintBootstrapSummaries, TableColumnsStandWhereTheLayoutPutsThem) {
  ModelSpecification model = golden_model();
  model.printtype = 20;
  ReportRun r(model);
  r.summaries.summarize_dataset();
  const std::vector<std::string> lines = lines_of(r.output.str());
  const std::size_t title = line_of(lines, "Standard Errors and C.I.s");
  ASSERT_LT(title + 3, lines.size());
  // The header stands two lines below the title and the row of quantity k follows k lines after
  // it, which is where the offsets title + 2 + k come from.
  const std::string& header = lines[title + 2];
  const std::vector<std::pair<int, std::string>> heads = {
      {1, "Par."},       {6, "Estimate"},   {16, "     SE"},  {28, "NLower90"},  {38, "NUpper90"},
      {50, "PLower90"},  {60, "PUpper90"},  {72, "BLower90"}, {82, "Bupper90"},  {94, "DLower90"},
      {104, "DUpper90"}, {116, "NLower95"}, {126, "NUpper95"}, {138, "PLower95"}, {148, "PUpper95"},
      {160, "BLower95"}, {170, "Bupper95"}, {182, "DLower95"}, {192, "DUpper95"}};
  // The columns in the list count from 1 as in a print layout, while substr counts from 0.
  for (const auto& [column, text] : heads) EXPECT_EQ(header.substr(static_cast<std::size_t>(column - 1), text.size()), text);
  const Matrix& P = r.summaries.all_parameters();
  const int K = r.summaries.index().Ncount;
  // Value columns: the number in 1-4, then 8-character fields from 6, 16, 28, 38, 50, ...
  const int columns[] = {1, 2, 3, 7, 4, 8, 5, 9, 6, 10, 11, 15, 12, 16, 13, 17, 14, 18};
  for (int k = 1; k <= K; ++k) {
    SCOPED_TRACE(k);
    const std::string& row = lines[title + 2 + static_cast<std::size_t>(k)];
    EXPECT_EQ(row.substr(0, 4), format_I(k, 4));
    EXPECT_EQ(row.substr(5, 8), format_F(P(k, 1), 8, 2));
    EXPECT_EQ(row.substr(15, 8), format_F(P(k, 2), 8, 2));
    // The limits come in eight lower and upper pairs, 22 characters apart. Pair 0 starts at offset
    // 27 and shows columns 3 and 7 of P; pair 7 starts at 181 and shows 14 and 18, and its upper
    // limit ends at character 199, the row length checked below.
    for (int pair = 0; pair < 8; ++pair) {
      const std::size_t lower_at = static_cast<std::size_t>(27 + 22 * pair);
      EXPECT_EQ(row.substr(lower_at, 8), format_F(P(k, columns[2 + 2 * pair]), 8, 2));
      EXPECT_EQ(row.substr(lower_at + 10, 8), format_F(P(k, columns[3 + 2 * pair]), 8, 2));
    }
    EXPECT_EQ(row.size(), 199u);
  }
  // The legend starts right after row K, so an extra or missing quantity row would shift it and
  // fail here.
  EXPECT_EQ(lines[title + 3 + static_cast<std::size_t>(K)], " Par.      = Parameter Numbers ");
}

TEST(PrintBootstrapSummaries, TouHoldsOneRowPerQuantityPerDataSetWhateverPrint) {
  ReportRun r(golden_model(), 20, 2);
  const int K = r.summaries.index().Ncount;
  // P keeps its limits grouped by bound: 3 to 6 are the lower 90% limits of the normal,
  // percentile, bias corrected and density methods, 7 to 10 the upper ones, and 11 to 18 repeat
  // this for 95%. The tou file puts each lower limit beside its upper one, and this list gives
  // that order.
  const int columns[] = {1, 2, 3, 7, 4, 8, 5, 9, 6, 10, 11, 15, 12, 16, 13, 17, 14, 18};
  for (int d = 1; d <= 2; ++d) {
    SCOPED_TRACE(d);
    // A call handles the next data set in the files and appends its K rows to tou, whereas P holds
    // the set just summarised. The rows must therefore be compared with P before the next call.
    r.summaries.summarize_dataset();
    const std::vector<std::string> rows = lines_of(r.tou());
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(d * K));
    const Matrix& P = r.summaries.all_parameters();
    for (int k = 1; k <= K; ++k) {
      // Rows of earlier data sets come first: with K = 24, quantity 1 of the second set is at
      // index 24.
      const std::string& row = rows[static_cast<std::size_t>((d - 1) * K + k - 1)];
      // Five characters for the number and its blank plus 18 fields of 15 make 275.
      ASSERT_EQ(row.size(), 275u);
      EXPECT_EQ(row.substr(0, 5), format_I(k, 4) + " ");
      for (int f = 0; f < 18; ++f)
        EXPECT_EQ(row.substr(static_cast<std::size_t>(5 + 15 * f), 15), format_E(P(k, columns[f]), 15, 4));
    }
  }
  // The table itself is absent from the output file at this model's print setting, while tou has
  // received its rows all the same.
  EXPECT_EQ(line_of(lines_of(r.output.str()), "Standard Errors and C.I.s"), lines_of(r.output.str()).size());
}

// Recomputes single rows straight from the replicate tables with bootstrap_parameter_summary and
// compares them with P. A wrong scale code, or a replicate column taken from another element,
// would show up as a different row.
TEST(PrintBootstrapSummaries, EachKindOfQuantityIsSummarisedOnItsScale) {
  ReportRun r(golden_model());
  r.summaries.summarize_dataset();
  const QuantityIndex& x = r.summaries.index();
  const EstimateTables& t = r.summaries.estimates();
  const Matrix& P = r.summaries.all_parameters();
  // Takes the quantity number, the estimate, the replicate table with the element's position in
  // it, and the scale code. Number 0 marks an unreported element and has no row in P, hence the
  // assertion before P is read.
  const auto expect_row = [&](int k, double e, const ReplicateTable& BS, int position, std::optional<int> code) {
    ASSERT_NE(k, 0);
    Vector expected;
    (void)bootstrap_parameter_summary(r.run, e, replicates_of(BS, position), expected, code);
    // Exact equality is right here because the same function gets the same inputs on both sides.
    for (int c = 1; c <= kSummaryLength; ++c) EXPECT_EQ(P(k, c), expected(c)) << "quantity " << k << " column " << c;
  };
  // Loadings and the AR and MA weights are passed without a scale code, as they are not confined
  // to a fixed range. The diagonal elements of Psi and Theta11 and the eps values use the logit
  // scale, and the off-diagonal Theta11 and the factor correlations use Fisher's z.
  expect_row(x.INDEX_L(2, 1), t.E_L(2, 1), t.BS_L, element_position(t.E_L, 2, 1), std::nullopt);
  expect_row(x.INDEX_A(1, 2, 1), t.E_A(1, 2, 1), t.BS_A, element_position(t.E_A, 1, 2, 1), std::nullopt);
  expect_row(x.INDEX_B(1, 1, 2), t.E_B(1, 1, 2), t.BS_B, element_position(t.E_B, 1, 1, 2), std::nullopt);
  expect_row(x.INDEX_Psi(2, 2), t.E_Psi(2, 2), t.BS_Psi, element_position(t.E_Psi, 2, 2), kLogitScale);
  // The eps values form a vector, so the index itself is the position in the replicate table.
  expect_row(x.Index_eps(3), t.E_eps(3), t.BS_eps, 3, kLogitScale);
  expect_row(x.INDEX_Theta11(1, 1), t.E_Theta11(1, 1), t.BS_Theta11, element_position(t.E_Theta11, 1, 1), kLogitScale);
  expect_row(x.INDEX_Theta11(1, 2), t.E_Theta11(1, 2), t.BS_Theta11, element_position(t.E_Theta11, 1, 2), kFisherZScale);
  expect_row(x.INDEX_Phi(0, 1, 2), t.E_Phi(0, 1, 2), t.BS_Phi, element_position(t.E_Phi, 0, 1, 2), kFisherZScale);
  expect_row(x.INDEX_Phi(1, 2, 1), t.E_Phi(1, 2, 1), t.BS_Phi, element_position(t.E_Phi, 1, 2, 1), kFisherZScale);

  // An exploratory model reports the shock covariance too, on Fisher's z.
  ReportRun e(summary_model(kExploratory, 4, 2, 1, 0, 1));
  e.summaries.summarize_dataset();
  const QuantityIndex& y = e.summaries.index();
  const EstimateTables& u = e.summaries.estimates();
  Vector expected;
  (void)bootstrap_parameter_summary(e.run, u.E_Psi(1, 2), replicates_of(u.BS_Psi, element_position(u.E_Psi, 1, 2)),
                                    expected, kFisherZScale);
  // The golden model fixes this covariance and gives it no row, which is why a second run is
  // needed. Column 3, the lower 90% normal-theory limit, stands for the row.
  EXPECT_EQ(e.summaries.all_parameters()(y.INDEX_Psi(1, 2), 3), expected(3));
}

TEST(PrintBootstrapSummaries, MirrorsTheNumbersOfTheSymmetricTables) {
  ReportRun r(golden_model());
  r.summaries.summarize_dataset();
  const QuantityIndex& x = r.summaries.index();
  EXPECT_EQ(x.INDEX_Psi(1, 2), 0);  // fixed: 0 in both mirror positions
  EXPECT_EQ(x.INDEX_Psi(2, 1), 0);
  EXPECT_NE(x.INDEX_Theta11(1, 2), 0);
  // The mirror cell repeats the number of its partner and does not get one of its own, so a lookup
  // works with the indices in either order.
  EXPECT_EQ(x.INDEX_Theta11(2, 1), x.INDEX_Theta11(1, 2));
  EXPECT_EQ(x.INDEX_Phi(0, 2, 1), x.INDEX_Phi(0, 1, 2));
  EXPECT_EQ(x.INDEX_Phi(0, 1, 1), 0);
  EXPECT_EQ(x.INDEX_L(3, 1), 0);
  // Mirrored numbers point to an existing row, so neither P nor the tou file grows beyond Ncount.
  EXPECT_EQ(r.summaries.all_parameters().rows(), x.Ncount);
  EXPECT_EQ(lines_of(r.tou()).size(), static_cast<std::size_t>(x.Ncount));
}

TEST(PrintBootstrapSummaries, AValueTooWideForTheTableKeepsItsDigits) {
  ModelSpecification model = golden_model();
  model.printtype = 20;
  SummariesRun r(model, 20);
  DataSetEstimates e = synthetic_estimates(model, 20, 3u);
  e.sample.eps(1) = 123456.0;
  // Adding the replicate's own eps(2) keeps the values near 123456 yet different from one another,
  // so there is a spread to summarise.
  for (FitResultRecord& b : e.boot) b.eps(1) = 123456.0 + b.eps(2);
  write_data_set(r, e);
  r.rewind();
  BootstrapSummaries summaries(r.run);
  summaries.number_model_parameters();
  summaries.summarize_dataset();
  const int k = summaries.index().Index_eps(1);
  const std::vector<std::string> lines = lines_of(r.output.str());
  const std::size_t title = line_of(lines, "Standard Errors and C.I.s");
  // With two decimals, 123456.00 needs nine characters and the field has eight. The table gives up
  // one decimal instead of the number.
  EXPECT_EQ(lines[title + 2 + static_cast<std::size_t>(k)].substr(5, 8), "123456.0");
  // The tou field has an exponent and keeps four significant digits, so 123456 appears as
  // 0.1235E+06 and needs no special handling.
  EXPECT_EQ(lines_of(r.tou())[static_cast<std::size_t>(k - 1)].substr(5, 15), "     0.1235E+06");
}

// The note lines at PRINT = 2: all that precedes the two empty lines, the
// two dash lines and the box of the first matrix section.
std::vector<std::string> lines_before_the_matrices(const std::string& output) {
  const std::vector<std::string> lines = lines_of(output);
  const std::size_t matrices = line_of(lines, "* Point Estimates *");
  // These are EXPECT checks because the ASSERT macros cannot be used in a function that returns a
  // value. The condition below then stops the subtraction of 5 from wrapping around and returns
  // the full output, which makes the caller's comparison fail visibly.
  EXPECT_LT(matrices, lines.size());
  EXPECT_GE(matrices, 5u);
  if (matrices >= lines.size() || matrices < 5) return lines;
  return std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(matrices - 5));
}

TEST(PrintBootstrapSummaries, CountsTheFlaggedBootstrapFitsEachOnceWithTheirOverlaps) {
  // The status flags set on bootstrap fits of each data set (fit number,
  // NFLAG element, value), and the note the data set gets. Element 7
  // (unconverged), 5 or 6 (AR weights not stationary, MA weights not
  // invertible; a fit with both once) and 8 of a converged fit (a parameter
  // left out as redundant) count; the sample fit's flags do not.
  struct Flag {
    // Fit 0 stands for the sample fit, and 1 to 20 for the bootstrap fits; element counts from 1.
    int fit, element, value;
  };
  struct Case {
    const char* what;
    std::vector<Flag> flags;
    std::vector<std::string> note;
  };
  // The counts go by fit, not by flag. In the first case fits 2, 5 and 9 carry six flags but count
  // as 3: fits 2 and 5 are unconverged, all three lie outside the region, and fit 5 counts there
  // once despite both its flags. In the third, fit 6 is unconverged as well as redundant and
  // counts as unconverged alone, leaving fits 3, 4 and 7 as converged with a redundant parameter.
  const Case cases[] = {
      {"unconverged fits outside the region, and one outside alone",
       {{2, 7, 1}, {2, 5, 1}, {5, 7, 1}, {5, 5, 1}, {5, 6, 1}, {9, 6, 1}},
       {" Data set 1 : 3 of 20 bootstrap fits flagged: 2 ended unconverged; 3 with AR weights that are not "
        "stationary or MA weights that are not invertible, 2 of them unconverged; 0 converged with a parameter "
        "left out as redundant",
        " Data set 1 : these fits are included in the standard errors and limits below"}},
      {"one unconverged fit inside the region", {{20, 7, 1}},
       {" Data set 2 : 1 of 20 bootstrap fits flagged: 1 ended unconverged; 0 with AR weights that are not "
        "stationary or MA weights that are not invertible; 0 converged with a parameter left out as redundant",
        " Data set 2 : these fits are included in the standard errors and limits below"}},
      {"converged fits with redundant parameters, one outside the region; an unconverged one is not counted so",
       {{3, 8, 1}, {4, 8, 2}, {4, 5, 1}, {6, 7, 1}, {6, 8, 1}, {7, 8, 2}},
       {" Data set 3 : 4 of 20 bootstrap fits flagged: 1 ended unconverged; 1 with AR weights that are not "
        "stationary or MA weights that are not invertible, 0 of them unconverged; 3 converged with a parameter left "
        "out as redundant, 1 of them with such weights",
        " Data set 3 : these fits are included in the standard errors and limits below"}},
      {"other flags and the sample fit's",
       {{0, 7, 1}, {0, 5, 1}, {0, 8, 1}, {1, 1, -1}, {3, 2, 1}, {4, 3, 1}, {6, 4, 1}, {8, 9, 3}},
       {}},
  };
  // There is one data set per case, written in the order of the table, so the number in the note
  // text is the position of the case in it.
  const int B = 20;
  SummariesRun r(golden_model(), B, static_cast<int>(std::size(cases)));
  for (std::size_t d = 0; d < std::size(cases); ++d) {
    DataSetEstimates e = synthetic_estimates(r.run.model1, B, 11u + static_cast<unsigned>(d));
    for (const Flag& f : cases[d].flags) {
      // Fit numbers and flag elements start at 1 while the containers start at 0, hence the two
      // subtractions.
      FitResultRecord& fit = f.fit == 0 ? e.sample : e.boot[static_cast<std::size_t>(f.fit - 1)];
      fit.NFLAG[static_cast<std::size_t>(f.element - 1)] = f.value;
    }
    write_data_set(r, e);
  }
  r.rewind();
  BootstrapSummaries summaries(r.run);
  summaries.number_model_parameters();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The output stream collects text over the calls. Emptying it here leaves the text of the
    // current data set, so a note from an earlier one cannot pass for this one's.
    r.output.str("");
    summaries.summarize_dataset();
    // In the last case the note is empty, so the matrix section must start the output with nothing
    // ahead of it.
    EXPECT_EQ(lines_before_the_matrices(r.output.str()), c.note);
  }
}

TEST(PrintBootstrapSummaries, ANoteWhenTheSimulatedProcessRemembersLongerThanHalfASample) {
  // NT (1 - m) below 2 gets the note: m = 0.9905 and NT = 200 give 1.9 and a
  // memory 1/(1 - m) of 105.3 occasions, m = 0.9895 gives 2.1.
  struct Case {
    const char* what;
    int NT;
    std::vector<double> moduli;  // run.context.sampled_ar_modulus as the generator leaves it
    std::vector<std::string> note;
  };
  // This second line goes with the memory note in both cases that produce it, so it is kept once.
  const std::string mbb =
      " Data set 1 : the moving-block bootstrap (BOOTTYPE = MBB) resamples the observed series and does not "
      "simulate from the fit";
  // In the third case 1 - m is 0.00003965, so the memory is 25221 occasions and NT (1 - m) about
  // 0.06; m needs six decimals there, as four would print it as 1.0000. The last two cases use NT
  // = 1, where a modulus of 0 gives 1, below the limit of 2. They pass because a zero modulus and
  // an empty list get no note, whatever the sample size.
  const Case cases[] = {
      {"just below 2", 200, {0.9905},
       {" Data set 1 : the parametric samples are simulated from a factor process with a memory of 105 occasions "
        "(1/(1 - m), m = 0.9905 the largest eigenvalue modulus of the companion matrix of its AR weights), longer "
        "than half a sample: samples of NT = 200 occasions cannot show the correlations this fit implies, so the "
        "standard errors and limits below deserve caution",
        mbb}},
      {"just above 2", 200, {0.9895}, {}},
      {"far below 2, m shown to two digits of 1 - m", 1500, {0.99996035},
       {" Data set 1 : the parametric samples are simulated from a factor process with a memory of 25221 "
        "occasions (1/(1 - m), m = 0.999960 the largest eigenvalue modulus of the companion matrix of its AR "
        "weights), longer than half a sample: samples of NT = 1500 occasions cannot show the correlations this fit "
        "implies, so the standard errors and limits below deserve caution",
        mbb}},
      {"no AR process simulated", 1, {0.0}, {}},
      {"moving blocks: no modulus", 1, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelSpecification model = golden_model();
    model.nt = c.NT;
    ReportRun r(model);
    // The modulus is put into the run after construction, in the place of the sample generator,
    // and is read when the data set is summarised.
    r.run.context.sampled_ar_modulus = c.moduli;
    r.summaries.summarize_dataset();
    EXPECT_EQ(lines_before_the_matrices(r.output.str()), c.note);
  }
  // Before the summaries: at PRINT = 20 ahead of the quantity numbers, and
  // ahead of the note on flagged fits.
  ModelSpecification model = golden_model();
  model.nt = 200;
  model.printtype = 20;
  SummariesRun r(model, 20);
  DataSetEstimates e = synthetic_estimates(model, 20, 3u);
  // This flag brings out the second kind of note, so that the order of the two notes can be
  // checked in one output.
  e.boot[0].NFLAG[kNflagUnconverged] = 1;
  write_data_set(r, e);
  r.rewind();
  r.run.context.sampled_ar_modulus = {0.9905};
  BootstrapSummaries summaries(r.run);
  summaries.number_model_parameters();
  summaries.summarize_dataset();
  const std::vector<std::string> lines = lines_of(r.output.str());
  // The memory note has to open the output: its two lines are at index 0 and 1, the quantity
  // numbers come next and the flagged fits after them.
  EXPECT_EQ(line_of(lines, "the parametric samples are simulated"), 0u);
  EXPECT_EQ(line_of(lines, "resamples the observed series"), 1u);
  EXPECT_LT(1u, line_of(lines, "Indices for Model Parameters"));
  EXPECT_LT(line_of(lines, "Indices for Model Parameters"), line_of(lines, "bootstrap fits flagged"));
}

// summarize_dataset fills the smoothing control from the run: the sample size from the number of
// replicates, the target and highest degree from CITARGET and CIORDER, and the print level from
// PRINT. The values 25, 2, 7 and 3 all differ, so an exchange of two settings cannot go unnoticed.
TEST(PrintBootstrapSummaries, SetsTheSmoothingJobOfTheDensityLimits) {
  ModelSpecification model = golden_model();
  model.printtype = 3;
  ReportRun r(model, 25);
  r.run.smoothing.CITARGET = 2;
  r.run.smoothing.CIORDER = 7;
  // Type 4 selects the density-based intervals, without which the density columns checked at the
  // end would not come from the smoothing.
  r.run.boot.CITYPE = 4;
  r.summaries.summarize_dataset();
  const SmoothingControl& job = r.run.smoothing;
  EXPECT_EQ(job.sample_size, 25);
  EXPECT_EQ(job.statistic_count, 1);
  EXPECT_EQ(job.Ntarget, 2);
  EXPECT_EQ(job.max_degree, 7);
  EXPECT_EQ(job.print_level, 3);
  // The density columns come from the smoothing with CITYPE = DENSITY only:
  // ordered limits, neither left at 0 nor marked unavailable.
  const Matrix& P = r.summaries.all_parameters();
  EXPECT_NE(P(1, 6), 0.0);
  // The marker for unavailable limits is a very large number, so a real upper limit has to lie
  // below it.
  EXPECT_LT(P(1, 10), kLimitsUnavailable);
  // Columns 14, 6, 10 and 18 are the lower 95%, lower 90%, upper 90% and upper 95% limits. The 95%
  // interval must enclose the 90% one, and the inner interval must have a positive width.
  EXPECT_LE(P(1, 14), P(1, 6));
  EXPECT_LT(P(1, 6), P(1, 10));
  EXPECT_LE(P(1, 10), P(1, 18));
}

TEST(PrintBootstrapSummaries, TheIntervalSectionFollowsCitypeAndCilevel) {
  struct Case {
    int CITYPE, CILEVEL;
    const char* title;
    int lower, upper;
  };
  // The column pair follows from the two settings: the lower limit is in column CITYPE + 2 at 90%
  // and CITYPE + 10 at 95%, and the upper limit is four columns further on. Type 3 at 95% thus
  // reads 13 and 17.
  const Case cases[] = {
      {1, 90, " * 90%   Normal Theory CIs *", 3, 7},   {1, 95, " * 95%   Normal Theory CIs *", 11, 15},
      {2, 90, " * 90%   Percentile CIs *", 4, 8},      {2, 95, " * 95%   Percentile CIs *", 12, 16},
      {3, 90, " * 90%   Bias corrected CIs *", 5, 9},  {3, 95, " * 95%   Bias corrected CIs *", 13, 17},
      {4, 90, " * 90%   Density based CIs *", 6, 10},  {4, 95, " * 95%   Density based CIs *", 14, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ReportRun r(golden_model());
    r.run.boot.CITYPE = c.CITYPE;
    r.run.boot.CILEVEL = c.CILEVEL;
    r.summaries.summarize_dataset();
    const std::vector<std::string> lines = lines_of(r.output.str());
    const std::size_t at = line_of(lines, c.title);
    ASSERT_LT(at, lines.size());
    // The line above the title is the top of its box: a leading blank and then as many asterisks
    // as the title has characters after its own blank.
    EXPECT_EQ(lines[at - 1], " " + std::string(std::string(c.title).size() - 1, '*'));
    // The first loading's interval under the "Factor Loadings" heading.
    std::size_t row = at;
    while (row < lines.size() && lines[row].rfind("Y1 ", 0) != 0) ++row;
    // The search stops at the end of the output if no row starts with Y1, and this assertion keeps
    // the read below within bounds.
    ASSERT_LT(row, lines.size());
    const Matrix& P = r.summaries.all_parameters();
    // The first loading is quantity 1, so its limits are in row 1 of P. The cell is 14 characters
    // wide: two brackets, a semicolon, five characters for the lower limit and six for the upper
    // one.
    EXPECT_EQ(lines[row].substr(10, 14), "(" + format_F(P(1, c.lower), 5, 2) + ";" + format_F(P(1, c.upper), 6, 2) + ")");
  }
}

// Ten factors are one more than a row of the index table holds, which makes this the smallest
// model that needs a continuation line.
TEST(PrintBootstrapSummaries, IndexRowsOfMoreThanNineFactorsContinueUnderTheirNumbers) {
  ModelSpecification model = summary_model(kExploratory, 10, 10, 1, 0, 0);
  model.printtype = 20;
  ReportRun r(model, 5);
  r.summaries.summarize_dataset();
  const std::vector<std::string> lines = lines_of(r.output.str());
  const std::size_t at = line_of(lines, "Factor Loadings");
  // Heading: the 8-character names right-aligned in 10-column fields from
  // column 15; then Y1 (columns 3-10) with nine numbers and a continuation
  // line.
  EXPECT_EQ(lines[at + 1].substr(14, 20), "  F1        F2      ");
  // Numbers run down the columns of the 10 by 10 loading matrix, so the loading of Y1 on factor j
  // has number 1 + 10 (j - 1): 1, 11, and so on to 81 for the ninth.
  EXPECT_EQ(lines[at + 2], "  Y1               1        11        21        31        41        51        61        71"
                           "        81");
  // The tenth number, 91, stands below the first one; the ten blanks replace the row label.
  EXPECT_EQ(lines[at + 3], std::string(10, ' ') + "        91");
}

// Collects the lag headings in the order they are printed. A model without AR or without MA
// weights must print no heading of that kind, and with both kinds the AR tables come first.
TEST(PrintBootstrapSummaries, IndexTablesHaveOneTablePerWeightLag) {
  struct Case {
    int nar, nma;
    std::vector<std::string> lags;
  };
  const Case cases[] = {
      {2, 0, {"AR at Lag   1", "AR at Lag   2"}},
      {0, 2, {"MA at Lag   1", "MA at Lag   2"}},
      {1, 1, {"AR at Lag   1", "MA at Lag   1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lags.front());
    ModelSpecification model = summary_model(kExploratory, 3, 2, c.nar, c.nma, 2);
    model.printtype = 20;
    ReportRun r(model, 5);
    r.summaries.summarize_dataset();
    const std::vector<std::string> lines = lines_of(r.output.str());
    std::vector<std::string> lags;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // A result of 0 from rfind with start position 0 means that the line begins with the text,
      // so mentions further along a line are not taken for headings.
      const bool ar = lines[i].rfind("AR at Lag", 0) == 0;
      const bool ma = lines[i].rfind("MA at Lag", 0) == 0;
      if (!ar && !ma) continue;
      // An empty line before each AR lag, none before an MA lag.
      EXPECT_EQ(lines[i - 1].empty(), ar);
      lags.push_back(lines[i]);
    }
    EXPECT_EQ(lags, c.lags);
    // The models have nlag = 2, so the factor correlations must have an index table at the second
    // lag too, whatever the weight orders are.
    EXPECT_LT(line_of(lines, "Lagged factor correlation matrix at Lag   2"), lines.size());
  }
}

TEST(PrintBootstrapSummaries, OutputFileCountsUnavailableDensityLimitsByCauseForEachDataSet) {
  // Seeded replicates put into the synthetic estimates: a covariance held at
  // 0 (no spread; its 20 values of rounding size repeated), and as a loading
  // replicates whose beta smoothing meets an infinite density at its stage
  // of degree 3, so that its limits come from the linear stage.
  const ModelSpecification model = golden_model();
  // The number of replicates follows the seeded loading series, so that each of its values goes to
  // one bootstrap fit.
  const int B = static_cast<int>(seeded_replicates::ar_weight_30.size());
  SummariesRun r(model, B, 2);
  // The density columns are wanted here, with the beta target that makes the seeded loading series
  // meet the infinite density.
  r.run.boot.CITYPE = kDensityIntervals;
  r.run.smoothing.CITARGET = kBetaTarget;
  r.run.smoothing.SIMPLEX = 1;
  for (int d = 1; d <= 2; ++d) {
    DataSetEstimates e = synthetic_estimates(model, B, 7u + static_cast<unsigned>(d));
    for (int b = 0; b < B; ++b) {
      FitResultRecord& fit = e.boot[static_cast<std::size_t>(b)];
      const std::vector<double>& zero = seeded_replicates::zero_covariance;
      // The shorter series is repeated by the remainder of b. Both mirror cells get the value
      // because the record holds the full symmetric matrix.
      fit.Theta11(1, 2) = fit.Theta11(2, 1) = zero[static_cast<std::size_t>(b) % zero.size()];
      // The first data set alone gets the difficult loading series. The second must then report
      // the unavailable limits without the note on the smoothing, which shows that the counts
      // start afresh for each set.
      if (d == 1) fit.loadings(1, 1) = seeded_replicates::ar_weight_30[static_cast<std::size_t>(b)];
    }
    write_data_set(r, e);
  }
  r.rewind();
  BootstrapSummaries summaries{r.run};
  summaries.number_model_parameters();
  const int K = summaries.index().Ncount;
  const std::string count = std::to_string(K);
  summaries.summarize_dataset();
  const std::vector<std::string> first = lines_of(r.output.str());
  summaries.summarize_dataset();
  const std::vector<std::string> both = lines_of(r.output.str());
  // The output grows from call to call, so the second data set's part is what follows the lines
  // present after the first call.
  const std::vector<std::string> second(both.begin() + static_cast<long>(first.size()), both.end());

  const std::string unavailable = " : density-based limits are unavailable for 1 of the " + count +
                                  " quantities, shown as asterisks (1e+11 in the tou file):";
  const std::string no_spread =
      " 1 : their bootstrap values have no spread at the scale of their values (or are not all finite)";
  const std::string not_finite =
      " Data set 1 : the density-based limits of 1 of the " + count +
      " quantities rest on a smoothing that met an objective that is not finite (an infinite density at an end of "
      "the target's support; the console's \"A Bug in the program!\"): they come from the best transformation "
      "found before it and deserve caution";
  // Four lines are expected at the end for the first set and three for the second: an empty line,
  // the count, the cause and, for the first set, the smoothing note.
  const std::vector<std::string> tail1(first.end() - 4, first.end());
  EXPECT_EQ(tail1, (std::vector<std::string>{"", " Data set 1" + unavailable, no_spread, not_finite}));
  const std::vector<std::string> tail2(second.end() - 3, second.end());
  EXPECT_EQ(tail2, (std::vector<std::string>{"", " Data set 2" + unavailable, no_spread}));
  EXPECT_NE(r.console.str().find(" A Bug in the program!"), std::string::npos);
  // The covariance's limits are the ones marked.
  const Matrix& P = summaries.all_parameters();
  const int k = summaries.index().INDEX_Theta11(1, 2);
  // These four columns are the density limits at 90% and 95%; with no spread in the replicates
  // they carry the marker together.
  for (int c : {6, 10, 14, 18}) EXPECT_EQ(P(k, c), kLimitsUnavailable) << c;
}

}  // namespace
