/*
 * Supplies the headings, titles and views with which rotated solutions are reported, and judges
 * their AR and MA weights. The functions keep no state: they write to the given stream or derive a
 * value from the solution passed in.
 */
#include "analysis/rotated_solution_report.h"

#include <cmath>
#include <ostream>

#include "model/companion_modulus.h"
#include "run/model_specification.h"
#include "util/fortran_format.h"
#include "util/report_headings.h"

namespace {

constexpr double kSpecifiedTargetGap = 1e-10;

// 1 when the AR weights (ma = false) are not stationary or the MA weights
// not invertible, or their eigenvalues are not found.
int fails_condition(const Matrix3& W, bool ma) {
  // An absent set passes here, before any eigenvalue is sought.
  if (W.dim1() == 0) return 0;
  double rho = 0.0;
  // The failure code is tested before rho is used, because a rho left at its starting 0.0 would
  // pass as below 1.
  if ((ma ? ma_max_modulus(W, rho) : companion_max_modulus(W, rho)) == kModulusEigenFailure) return 1;
  // A modulus of exactly 1, a unit root, fails.
  return rho < 1.0 ? 0 : 1;
}

}  // namespace

void print_rotation_trace_heading(std::ostream& report, int printtype) {
  write_formatted(report, "(//)", {});
  if (prints_detailed_sections(printtype)) print_boxed_heading(report, "Rotation iteration information");
  write_formatted(report, "(//)", {});
}

void print_solution_title(std::ostream& report, const std::string& title, const std::string& text) {
  print_dash_line(report);
  print_star_box_title(report, title);
  print_star_box_title(report, text);
  write_formatted(report, "(//)", {});
}

std::string estimates_title(const std::string& kind, const std::string& criterion_name, const std::string& suffix) {
  // Only trailing blanks go, inner ones stay. A wholly blank name gives npos and becomes an empty
  // string.
  const std::size_t end = criterion_name.find_last_not_of(' ');
  const std::string name = end == std::string::npos ? std::string() : criterion_name.substr(0, end + 1);
  return "Estimates after " + kind + " " + name + " rotation" + suffix;
}

// Holds pointers into solution, so the solution must outlive the view. An empty A or B becomes a
// null pointer, which marks the set as absent.
SolutionToPrint solution_to_print(const DynamicSolution& solution) {
  return SolutionToPrint{solution.loadings, solution.psi, solution.A.dim1() > 0 ? &solution.A : nullptr,
                         solution.B.dim1() > 0 ? &solution.B : nullptr, &solution.phi};
}

Matrix predicted_factor_covariance(const LaggedArray& phi, const Matrix& psi) {
  const int m = psi.rows();
  Matrix theta11(m, m, 0.0);
  for (int j = 1; j <= m; ++j)
    for (int i = 1; i <= m; ++i) theta11(i, j) = phi(0, i, j) - psi(i, j);
  // A factor with variance 1.0 and shock variance 0.36 has 0.64 predicted from its past.
  return theta11;
}

SolutionConditions weight_conditions(const DynamicSolution& solution) {
  return SolutionConditions{fails_condition(solution.A, false), fails_condition(solution.B, true)};
}

// One specified cell is enough and ends the search; an empty target gives false.
bool any_target_cell_specified(const Matrix& mtarget) {
  for (int j = 1; j <= mtarget.cols(); ++j)
    for (int i = 1; i <= mtarget.rows(); ++i)
      if (std::abs(mtarget(i, j) - kUnspecifiedTarget) > kSpecifiedTargetGap) return true;
  return false;
}
