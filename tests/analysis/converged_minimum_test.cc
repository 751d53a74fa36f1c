// A fit the iteration calls converged is a minimum of the fit function on
// the constraints, in its invertible representation.
//
// Fixtures (tests/fixtures/analysis/): two parametric bootstrap samples of
// seed 143 of make_persistent_arma.py (records 5 and 2 of its run's blc
// file, written by make_persistent_arma.py --sample).
// stationary_points_reference.txt, from the independent
// stationary_points_persistent_arma.py, holds: for sample 5, F and the
// smallest eigenvalue of the Hessian of F (constraints solved) at the point
// where the iteration used to stop, beside the ridge where the AR and MA
// weights cancel: negative, a saddle point; for sample 2, F at the point it
// used to stop at, with the MA weight 1.0029, and at its invertible twin
// (the MA weight 1 / b, psi b^2), the same, with the twin's a, b and psi.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "analysis/model_analysis.h"
#include "analysis_test_support.h"
#include "support/fit_models.h"
#include "support/text_lines.h"

namespace {

std::istringstream reference_line(const std::string& name) {
  std::istringstream in(read_fixture("stationary_points_reference.txt"));
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(name + " ", 0) == 0) return std::istringstream(line.substr(name.size()));
  ADD_FAILURE() << "no reference for " << name;
  return std::istringstream();
}

// The number after the first occurrence of the text in the report.
double number_after(const std::string& report, const std::string& text) {
  const std::size_t at = report.find(text);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no \"" << text << "\" in the report";
    return 0.0;
  }
  return std::stod(report.substr(at + text.size(), 14));
}

TEST(ConvergedMinimum, ASaddlePointIsLeftAndNeverReportedAsConverged) {
  std::istringstream reference = reference_line("persistent_arma_143_sample_5_cor.inp");
  double saddle_F = 0.0, smallest = 0.0;
  reference >> saddle_F >> smallest;
  FitRun a(read_fixture("persistent_arma_143_sample_5_cor.inp"));
  ModelAnalysis& analysis = a.fit_once();
  const std::string report = a.report.str();
  const std::string note =
      "\nNote: The convergence criteria are met at a saddle point of the fit function: its curvature\n"
      "      along the constraints is";
  ASSERT_GE(count_of(report, note), 1);
  EXPECT_NEAR(number_after(report, note), smallest, 0.01 * std::abs(smallest));
  const std::string values = "\n      The fit value is";
  EXPECT_NEAR(number_after(report, values), saddle_F, 1e-6);
  EXPECT_EQ(count_of(report, "      The iteration goes on from that point.\n"), count_of(report, values));
  // Every saddle point met was left, and the fit ends below the first.
  EXPECT_FALSE(analysis.iteration_converged());
  EXPECT_EQ(analysis.status_flags()[6], 1);
  EXPECT_LT(analysis.fitted_value(), saddle_F * (1.0 - 1e-3));
}

TEST(ConvergedMinimum, MaWeightsThatAreNotInvertibleGiveWayToTheirTwin) {
  std::istringstream reference = reference_line("persistent_arma_143_sample_2_cor.inp");
  double first_F = 0.0, twin_F = 0.0, a = 0.0, b = 0.0, psi = 0.0;
  reference >> first_F >> twin_F >> a >> b >> psi;
  ASSERT_NEAR(twin_F, first_F, 1e-12);
  FitRun a_run(read_fixture("persistent_arma_143_sample_2_cor.inp"));
  ModelAnalysis& analysis = a_run.fit_once();
  const std::string report = a_run.report.str();
  EXPECT_EQ(count_of(report,
                     "\nNote: The MA weights of the converged estimates are not invertible. The fit is iterated once\n"
                     "      more from its invertible representation (the MA roots inside the unit circle replaced by\n"
                     "      their reciprocals, the shock variance rescaled), which has the same fit value.\n"),
            1);
  EXPECT_EQ(count_of(report, "\nNote: The iteration from the invertible MA weights converged at the same fit value "
                             "or below;\n      its estimates are reported.\n"),
            1);
  EXPECT_TRUE(analysis.iteration_converged());
  EXPECT_EQ(analysis.status_flags()[5], 0);
  EXPECT_LE(analysis.fitted_value(), first_F * (1.0 + 1e-6));
  EXPECT_GT(analysis.fitted_value(), first_F * (1.0 - 1e-4));
  const ModelSpecification& fitted = a_run.run.model1;
  EXPECT_LT(std::abs(fitted.Bval(1, 1, 1)), 1.0);
  EXPECT_NEAR(fitted.Bval(1, 1, 1), b, 1e-3);
  EXPECT_NEAR(fitted.Aval(1, 1, 1), a, 1e-3);
  EXPECT_NEAR(fitted.psival(1, 1), psi, 1e-3);
}

}  // namespace
