// Runs the program on every example as a user would, from a scratch copy
// that keeps its side files, and looks at the data sections of the report.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../scratch_directory.h"

namespace {

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

struct ExampleRun {
  ScratchDirectory scratch;
  std::filesystem::path dir = scratch.dir();
  int status = -1;
  std::string report;

  explicit ExampleRun(const std::string& name) {
    std::string text = read_text(std::filesystem::path(CORVANTIDE_EXAMPLES) / (name + ".inp"));
    // Keep the side files, so that the report can be read afterwards.
    const std::size_t options = text.find("OPTIONS");
    const std::size_t end = text.find(';', options);
    text.insert(end, ", KILLFILE=3");
    std::ofstream(dir / (name + ".inp")) << text;
    std::ofstream(dir / "answers") << name << ".inp\n" << name << ".out\n";
    const std::string command = "cd '" + dir.string() + "' && '" + CORVANTIDE_BINARY +
                                "' < answers > console.txt 2>&1";
    status = std::system(command.c_str());
    report = read_text(dir / (name + ".gof"));
  }
};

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
    const ExampleRun run(c.name);
    EXPECT_EQ(run.status, 0) << read_text(run.dir / "console.txt");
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
    const ExampleRun run("nested_models");
    // One individual, lags 0..1 of 6 x 6, framed by two length words.
    EXPECT_EQ(std::filesystem::file_size(run.dir / "nested_models.slc"), 2u * 36u * 8u + 8u);
    // 200 occasions of 6 values.
    EXPECT_EQ(std::filesystem::file_size(run.dir / "nested_models.srd"), 1200u * 8u + 8u);
  }
  const ExampleRun ordinal("ordinal_polychor");
  EXPECT_EQ(std::filesystem::file_size(ordinal.dir / "ordinal_polychor.ste"), 44u * 8u + 8u);
  const ExampleRun cor("lagged_cor");
  // The lag-0 matrix as read, six values to a line: 16 values in 3 lines.
  EXPECT_NE(cor.report.find("   1.000   0.563   0.515   0.505   0.563   1.000\n"), std::string::npos);
}

}  // namespace
