#include "run/random_seeds.h"

namespace {

constexpr int kStartSeeds[3] = {15117, 18609, 28243};
constexpr int kClockStreams = 1000;
constexpr double kSeedRange = 30000.0;

}  // namespace

void init_random_seeds(RunState& run) {
  RandomGeneratorState& random = run.random;
  for (int k = 0; k < 3; ++k) random.seeds[k] = kStartSeeds[k];
  const int n = run.boot.RSEED == kDefaultToClock ? run.read_clock() % kClockStreams : run.boot.RSEED;
  for (int draw = 0; draw < n; ++draw) uniform_random(random);
  // The three new seeds come from the stream itself, so all three draws are
  // made from the warmed-up state before any seed is replaced.
  int new_seeds[3];
  for (int k = 0; k < 3; ++k) new_seeds[k] = static_cast<int>(kSeedRange * uniform_random(random));
  for (int k = 0; k < 3; ++k) random.seeds[k] = new_seeds[k];
}
