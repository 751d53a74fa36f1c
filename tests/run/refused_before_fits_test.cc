// Mistakes that once surfaced late: after every bootstrap fit, as a stop that
// named a scratch file, or not at all (a series fitted unscaled among
// correlations). Each is made in a copy of a valid example and fed to the
// built program as a user runs it. The run must stop where the mistake can
// first be seen, when the specification is settled or when the data are
// read, never after a bootstrap fit; the message names the option, variable
// or paragraph and stands where the user looks. The standard deviations in
// the messages were computed from the examples' data with Python's
// statistics.pstdev (divisor NT).
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/text_files.h"
#include "support/text_lines.h"

namespace {

// Where a message must stand; it must be absent from the other places.
enum Where { kConsole = 1, kOutput = 2, kReport = 4 };

// The fits that stand in the sample-results file when the run ends: -1 when
// it stopped as the specification was settled, before the file is opened.
constexpr int kNoFitFile = -1;

struct Case {
  const char* what;
  const char* example;
  std::function<std::string(std::string)> make;  // the example's text with the mistake
  std::string message;
  int where;
  int status;
  int sample_fits;  // records of <example>.spb; unchecked for a run that ends (status 0)
};

// The text after `from` with its first `what` replaced by `with`.
std::string replace_after(std::string text, const std::string& from, const std::string& what,
                          const std::string& with) {
  const std::size_t at = text.find(what, text.find(from));
  EXPECT_NE(at, std::string::npos) << "no \"" << what << "\" in the example";
  if (at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

// The data lines after the last "***" line, first..last (1-based), with the
// value in column `column` (0-based) replaced by 0.7: a series without
// variance there.
std::string constant_series(const std::string& text, int column, int first = 1, int last = 1 << 30) {
  std::vector<std::string> lines = lines_of(text);
  std::size_t marker = 0;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find("***") != std::string::npos) marker = i;
  for (std::size_t i = marker + 1; i < lines.size(); ++i) {
    const int k = static_cast<int>(i - marker);
    if (k < first || k > last) continue;
    std::istringstream in(lines[i]);
    std::vector<std::string> values;
    for (std::string v; in >> v;) values.push_back(v);
    values.at(static_cast<std::size_t>(column)) = "0.7";
    lines[i].clear();
    for (const std::string& v : values) lines[i] += "  " + v;
  }
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

std::string exploratory_first_model(std::string text) {
  return replace_after(std::move(text), "OPTIONS", "TYPE=2,", "TYPE=1, ROT=9, RTYPE=2,");
}

const std::string kLookAtOutput = "Error Stop, Look at your output file";
const std::string kNotDeletedBy =
    " Only a single-individual exploratory analysis (NSUB = 1, TYPE = 1) deletes such a variable, and model 1 has ";
const std::string kBeyondSquare =
    "; a fixed AR or MA weight must be at most 1.34e154 in magnitude, since the fit's equations for the factor "
    "covariances multiply each weight by itself";

std::vector<Case> cases() {
  return {
      // Variables below CSD that the analysis does not delete.
      {"a constant series in a confirmatory model", "confirmatory_patterns",
       [](std::string t) { return constant_series(t, 2); },
       " ERROR: variable RELAXED (number 3) of data set 1, individual 1 has a standard deviation of 0, below CSD = "
       "1e-10.\n" +
           kNotDeletedBy +
           "NSUB = 1 and TYPE = 2: its series would be fitted unscaled among correlations. Leave the variable out of "
           "the data and the model.",
       kConsole | kOutput | kReport, 1, 0},
      {"CSD = 1 in a confirmatory model", "confirmatory_patterns",
       [](std::string t) { return with_options(t, ", CSD=1"); },
       " ERROR: variable CALM (number 1) of data set 1, individual 1 has a standard deviation of 0.92207, below CSD "
       "= 1.\n ERROR: variable CONTENT (number 2) of data set 1, individual 1 has a standard deviation of 0.93292, "
       "below CSD = 1.\n ERROR: variable ACTIVE (number 4) of data set 1, individual 1 has a standard deviation of "
       "0.94793, below CSD = 1.\n" +
           kNotDeletedBy + "NSUB = 1 and TYPE = 2",
       kConsole | kOutput | kReport, 1, 0},
      {"a constant series of two individuals", "exploratory_raw",
       [](std::string t) {
         return constant_series(replace_after(t, "OPTIONS", "NT=200, NSUB=1", "NT=100, NSUB=2"), 2);
       },
       " ERROR: variable V3 (number 3) of data set 1, individual 1 has a standard deviation of 0, below CSD = "
       "1e-10.\n" +
           kNotDeletedBy + "NSUB = 2 and TYPE = 1",
       kConsole | kOutput | kReport, 1, 0},
      {"a constant series in the second data set only", "exploratory_raw",
       [](std::string t) {
         return constant_series(with_options(replace_after(t, "OPTIONS", "NT=200", "NT=100"), ", ISAMPLE=2"), 2, 101);
       },
       " ERROR: variable V3 (number 3) of data set 2, individual 1 has a standard deviation of 0, below CSD = "
       "1e-10.\n The first data set settles the variables an analysis deletes, and a later data set drops those and "
       "no others",
       kConsole | kOutput | kReport, 1, 1},
      {"variables below CSD in an exploratory model of one individual: deleted", "exploratory_raw",
       [](std::string t) { return with_options(t, ", CSD=0.95"); },
       " The following variables will be deleted upon user request or because their SDs are smaller than     0.95\n"
       "V2          V4      \n",
       kReport, 0, 0},
      {"a nested test: a constant series in a confirmatory first model", "nested_models",
       [](std::string t) { return constant_series(t, 1); },
       " ERROR: variable A2 (number 2) of data set 1, individual 1 has a standard deviation of 0, below CSD = "
       "1e-10.\n" +
           kNotDeletedBy + "NSUB = 1 and TYPE = 2",
       kConsole | kOutput | kReport, 1, 0},
      {"a nested test: an exploratory first model deletes a constant series", "nested_models",
       [](std::string t) { return constant_series(exploratory_first_model(t), 1); },
       " ERROR: variable A2 (number 2) of data set 1, individual 1 has a standard deviation of 0, below CSD = "
       "1e-10.\n Model 1 would delete it, but the nested-model test (BOOTTEST = 2) fits model 2 to model 1's lagged "
       "matrices with all of model 2's MV = 6 variables.",
       kConsole | kOutput | kReport, 1, 0},
      {"a nested test: DMNAMES in an exploratory first model", "nested_models",
       [](std::string t) {
         return replace_after(exploratory_first_model(t), "FNAMES", "\n", "\nDMNAMES = A2;\n");
       },
       " The DMNAMES paragraph of model 1 deletes A2, but the nested-model test (BOOTTEST = 2) fits model 2 to model "
       "1's lagged matrices with all of model 2's MV = 6 variables.",
       kOutput | kReport, 1, kNoFitFile},

      // Options the smoothing, the moving blocks or the fit cannot serve.
      {"CITARGET of 0", "exploratory_raw",
       [](std::string t) { return replace_after(t, "OPTIONS", "CITYPE=PERCENT", "CITYPE=DENSITY, CITARGET=0"); },
       " The option CITARGET is 0; the density-based limits (CITYPE = DENSITY) need a target distribution: 1 "
       "(normal), 2 (gamma) or 3 (beta).",
       kOutput | kReport, 1, kNoFitFile},
      {"FTARGET of 4", "lagged_cor", [](std::string t) { return with_options(t, ", BOOTTEST=1, FTARGET=4"); },
       " The option FTARGET is 4; the smoothing of the bootstrap test statistics needs a target distribution: 1 "
       "(normal), 2 (gamma) or 3 (beta).",
       kOutput | kReport, 1, kNoFitFile},
      {"moving blocks of lagged correlation matrices", "lagged_cor",
       [](std::string t) { return with_options(t, ", BOOTTYPE=MBB"); },
       " The option BOOTTYPE is MBB; the moving-block bootstrap resamples raw series (DATA = RAW), and DATA = COR "
       "gives lagged correlation matrices, which hold no series to resample. Use the parametric bootstrap (BOOTTYPE "
       "= PB).",
       kOutput | kReport, 1, kNoFitFile},
      {"moving blocks of ordinal series", "ordinal_polychor",
       [](std::string t) { return with_options(t, ", BOOTTYPE=MBB"); },
       " The option BOOTTYPE is MBB; the moving-block bootstrap resamples raw series (DATA = RAW), and DATA = "
       "POLYCHOR gives ordinal series,",
       kOutput | kReport, 1, kNoFitFile},
      {"a default BLOCKLEN too long for MBBOPT = 2", "exploratory_raw",
       [](std::string t) { return with_options(t, ", BOOTTYPE=MBB, MBBOPT=2, NLCF=195"); },
       " The option BLOCKLEN is not given, and its default, the integer part of NT^(1/3) plus 1, is 6 for NT = 200; "
       "with MBBOPT = 2, BLOCKLEN + 195 (the largest lag of NLAG, NAR + NMA and NLCF) must be below NT = 200",
       kOutput | kReport, 1, kNoFitFile},
      {"the second model's AR weight fixed at 1e300", "nested_models",
       [](std::string t) { return replace_after(t, "***", "*0.5  *0", "1E300  *0"); },
       " The AR1 paragraph of model 2 fixes the AR weight (1, 1) at 1e+300" + kBeyondSquare,
       kOutput | kReport, 1, kNoFitFile},
      {"an MA weight fixed at -1e200", "confirmatory_patterns",
       [](std::string t) { return replace_after(t, "PARA:B1", "(0, 0)   (*, 0.2)", "(0, -1E200) (*, 0.2)"); },
       " The PARA:B1 paragraph of model 1 fixes the MA weight (2, 1) at -1e+200" + kBeyondSquare,
       kOutput | kReport, 1, kNoFitFile},
      {"the second model's AR weight fixed at 1e154", "nested_models",
       [](std::string t) { return replace_after(t, "***", "*0.5  *0", "1E154  *0"); },
       " ERROR: model 2 cannot be fitted to data set 1: the sum of squared residuals at the starting values is not "
       "finite",
       kConsole | kOutput | kReport, 1, 1},

      // A gamma location that leaves the shifted bootstrap values one number:
      // the limits are unavailable, with their cause, and the run ends.
      {"a gamma location of -1e20", "exploratory_raw",
       [](std::string t) {
         return replace_after(t, "OPTIONS", "CITYPE=PERCENT", "CITYPE=DENSITY, CITARGET=2, VALPAR1=-1E20");
       },
       " Data set 1 : density-based limits are unavailable for 37 of the 37 quantities, shown as asterisks (1e+11 in "
       "the tou file):\n 37 : the gamma shape of the target cannot be fitted to their bootstrap values",
       kOutput, 0, 0},
  };
}

bool holds(const std::string& text, const std::string& message) { return text.find(message) != std::string::npos; }

TEST(RefusedBeforeFits, EachStopsWhereTheMistakeIsSeenNamingItWhereTheUserLooks) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    const ProgramRun run(c.example, c.make(example_text(c.example)));
    const std::string output = read_text(run.path("out"));
    EXPECT_EQ(run.status, c.status) << run.console;
    EXPECT_EQ(holds(run.console, c.message), (c.where & kConsole) != 0) << c.message << "\n--- console:\n"
                                                                        << run.console;
    EXPECT_EQ(holds(output, c.message), (c.where & kOutput) != 0) << c.message << "\n--- output:\n" << output;
    EXPECT_EQ(holds(run.report, c.message), (c.where & kReport) != 0) << c.message;
    if (c.status == 0) {
      EXPECT_TRUE(holds(output, "Computing time is ")) << "the run goes on to its end";
      continue;
    }
    EXPECT_TRUE(holds(run.console, kLookAtOutput) || holds(run.console, c.message)) << run.console;
    EXPECT_EQ(run.records("spb"), c.sample_fits);
    EXPECT_EQ(run.records("blc"), -1) << "no bootstrap sample was drawn";
    EXPECT_EQ(run.records("bpb"), -1) << "no bootstrap fit was made";
  }
}

}  // namespace
