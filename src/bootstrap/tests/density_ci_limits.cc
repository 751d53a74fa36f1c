// stand-in until the smoothing lands
#include "bootstrap/tests/density_ci_limits.h"

std::array<double, 4> density_ci_limits(RunState&, const double*, const std::array<double, 4>&) {
  return {kLimitsUnavailable, kLimitsUnavailable, kLimitsUnavailable, kLimitsUnavailable};
}
