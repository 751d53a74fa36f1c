// The report of the exploratory example's fit to its observed data against
// golden files, from the report of the rotated solution to the end of the
// analysis: oblique (RTYPE = 2, with the shock-factor representation) and
// with the orthogonal identifications (RTYPE = 1, PRINT = 3, so that the
// rotation traces and the third identification appear). Lines must match
// exactly or, token by token, hold the same texts and numbers within 1e-8
// (free-format lines, whose spacing is free).
//
// The golden files in tests/fixtures/analysis/explore were written by this test
// with CORVANTIDE_UPDATE_GOLDEN=1 and checked section by section: the
// rotated loadings against the oblique record, each identification's
// implied manifest correlations against the fit's, and the layouts against
// their report formats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "explore_test_support.h"
#include "support/golden_report.h"
#include "support/program_run.h"
#include "support/test_paths.h"
#include "support/text_files.h"
#include "support/text_lines.h"

namespace {

void compare_with_golden(const std::vector<std::string>& lines, const std::string& name) {
  compare_with_golden_file(lines, fixture_path("analysis/explore/" + name));
}

std::string example_with(const std::string& options) {
  return with_options(read_text(example_path("exploratory_raw.inp")), options);
}

}  // namespace

TEST(ExploratoryReportGolden, ObliqueRotationWithShockFactorRepresentation) {
  ExploreRun a(example_with(", SHOCK=4"));
  a.fit();
  // From the dash line over the title boxes of the rotated solution.
  compare_with_golden(lines_from_marker(a.report.str(), " * Estimates after oblique GEOMIN rotation *", 5),
                      "exploratory_oblique_report.txt");
}

TEST(ExploratoryReportGolden, OrthogonalIdentificationsAtPrintThree) {
  std::string text = example_with(", PRINT=3");
  text.replace(text.find("RTYPE=2"), 7, "RTYPE=1");
  ExploreRun a(text);
  a.fit();
  // From the heading over the trace of the oblique rotation, which follows
  // the measurement-error variances of the fit.
  const std::string report = a.report.str();
  compare_with_golden(lines_from_marker(report.substr(report.find("| Measurement error variances |")),
                                  " | Rotation iteration information |", 1),
                      "exploratory_orthogonal_report.txt");
}
