#include "util/random.h"

#include <cassert>
#include <cmath>

namespace {

constexpr int kMultiplierX = 171;
constexpr int kMultiplierY = 172;
constexpr int kMultiplierZ = 170;
constexpr int kModulusX = 30269;
constexpr int kModulusY = 30307;
constexpr int kModulusZ = 30323;

// The sum multiplies by the nearest doubles to the reciprocals rather than
// dividing by the moduli: the stream's last bits depend on it.
constexpr double kReciprocalX = 1.0 / kModulusX;
constexpr double kReciprocalY = 1.0 / kModulusY;
constexpr double kReciprocalZ = 1.0 / kModulusZ;

}  // namespace

double uniform_random(RandomGeneratorState& state) {
  int& x = state.seeds[0];
  int& y = state.seeds[1];
  int& z = state.seeds[2];
  // The products stay below 2^31 while the seeds stay below their moduli.
  x = (kMultiplierX * x) % kModulusX;
  y = (kMultiplierY * y) % kModulusY;
  z = (kMultiplierZ * z) % kModulusZ;
  const double s = x * kReciprocalX + y * kReciprocalY + z * kReciprocalZ;
  return s - std::trunc(s);
}

double normal_random(RandomGeneratorState& state) {
  // The unseeded state (0, 0, 0) draws 0 for ever, so no pair would pass.
  assert(state.seeds[0] != 0 || state.seeds[1] != 0 || state.seeds[2] != 0);
  for (;;) {
    const double a = 2.0 * uniform_random(state) - 1.0;
    const double b = 2.0 * uniform_random(state) - 1.0;
    const double r = a * a + b * b;
    // r = 0 (both draws exactly 0.5) has no finite deviate: draw again, as
    // for a pair outside the unit circle.
    if (r > 1.0 || r == 0.0) continue;
    return b * std::sqrt(-2.0 * std::log(r) / r);
  }
}
