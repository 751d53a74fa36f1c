// Runs the program on every example as a user would, from a scratch copy
// that keeps its side files, and looks at the data sections of the report.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/test_paths.h"
#include "support/text_files.h"
#include "support/text_lines.h"

namespace {

// Keeps the side files, so that the report can be read afterwards.
ProgramRun example_run(const std::string& name) {
  return ProgramRun(name, with_options(read_text(example_path(name + ".inp")), ", KILLFILE=3"));
}

TEST(ExamplesDataPhase, EveryExampleReportsItsLaggedMatricesAndTheirCheck) {
  struct Case {
    const char* name;
    int subjects;        // matrix printouts of the observed data: one per individual and model
    const char* matrix;  // the heading of the printout
    bool means;          // raw data: the means and SDs
    const char* order;   // the block-Toeplitz order
    int bootstrap_fits;  // each prints its sample's matrices as well (BNUMBER 50 per pass)
  };
  const Case cases[] = {
      {"exploratory_raw", 1, "Manifest variable autocorrelation matrices", true, "  18 by   18", 50},
      {"confirmatory_patterns", 1, "Manifest variable autocorrelation matrices", true, "  18 by   18", 50},
      {"ordinal_polychor", 1, "Polychoric autocorrelation matrices for manifest variables", false, "   8 by    8", 50},
      {"lagged_cor", 1, "Manifest variable autocorrelation matrices", false, "  12 by   12", 50},
      // The second model re-reads the first model's stored matrices.
      {"nested_models", 2, "Manifest variable autocorrelation matrices", true, "  12 by   12", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = example_run(c.name);
    EXPECT_EQ(run.status, 0) << run.console;
    // The boxed heading alone: the implied matrices' heading extends the same words.
    // The samples are lagged correlations, whatever the observed data.
    const bool polychoric = std::string(c.matrix).starts_with("Polychoric");
    EXPECT_EQ(count_of(run.report, std::string("| ") + c.matrix + " |"),
              c.subjects + (polychoric ? 0 : c.bootstrap_fits));
    if (polychoric) {
      EXPECT_EQ(count_of(run.report, "| Manifest variable autocorrelation matrices |"), c.bootstrap_fits);
    }
    EXPECT_EQ(count_of(run.report, " Subject No. 1"), c.subjects + c.bootstrap_fits);
    EXPECT_EQ(count_of(run.report, "Means and Standard Deviations of Manifest Variables"), c.means ? 1 : 0);
    EXPECT_EQ(count_of(run.report, "The smallest SD is "), c.means ? 1 : 0);
    EXPECT_EQ(count_of(run.report, std::string("Smallest eigenvalue of ") + c.order + " block Toeplitz matrix = "),
              c.subjects + c.bootstrap_fits);
    EXPECT_EQ(count_of(run.report, "Number of negative eigenvalues =    0"), c.subjects + c.bootstrap_fits);
  }
}

TEST(ExamplesDataPhase, StoredRecordsHaveTheirSpecifiedSizes) {
  {
    const ProgramRun run = example_run("nested_models");
    // One individual, lags 0..1 of 6 x 6, framed by two length words.
    EXPECT_EQ(std::filesystem::file_size(run.path("slc")), 2u * 36u * 8u + 8u);
    // 200 occasions of 6 values.
    EXPECT_EQ(std::filesystem::file_size(run.path("srd")), 1200u * 8u + 8u);
  }
  const ProgramRun ordinal = example_run("ordinal_polychor");
  EXPECT_EQ(std::filesystem::file_size(ordinal.path("ste")), 44u * 8u + 8u);
  const ProgramRun cor = example_run("lagged_cor");
  // The lag-0 matrix as read, six values to a line: 16 values in 3 lines.
  EXPECT_NE(cor.report.find("   1.000   0.563   0.515   0.505   0.563   1.000\n"), std::string::npos);
}

}  // namespace
