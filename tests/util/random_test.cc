#include "util/random.h"

#include <gtest/gtest.h>

#include <array>

// Reference values: an independent Python transcription of the generator
// (integer steps, then x*(1/30269) + y*(1/30307) + z*(1/30323) and its
// fractional part; the polar method b*sqrt(-2 ln r / r)), printed with repr.

namespace {

std::array<int, 3> seeds_of(const RandomGeneratorState& state) {
  return {state.seeds[0], state.seeds[1], state.seeds[2]};
}

}  // namespace

TEST(UniformRandom, FollowsTheWichmannHillStream) {
  RandomGeneratorState state{{15117, 18609, 28243}};
  EXPECT_DOUBLE_EQ(uniform_random(state), 0.35087013004579815);
  EXPECT_EQ(seeds_of(state), (std::array<int, 3>{12142, 18513, 10276}));
  const double expected[] = {0.2707565416160689, 0.7549982172979681, 0.693776021106913, 0.49182302417609547};
  for (const double u : expected) EXPECT_DOUBLE_EQ(uniform_random(state), u);
  EXPECT_EQ(seeds_of(state), (std::array<int, 3>{18462, 14421, 12313}));
}

TEST(UniformRandom, ZeroSeedsStayZero) {
  RandomGeneratorState all_zero;
  for (int k = 0; k < 3; ++k) EXPECT_EQ(uniform_random(all_zero), 0.0);
  EXPECT_EQ(seeds_of(all_zero), (std::array<int, 3>{0, 0, 0}));

  // One zero component: the other two still move and the draws still vary.
  RandomGeneratorState one_zero{{0, 18609, 28243}};
  const double expected[] = {0.9497336537829549, 0.6764191006698862, 0.12329581550074997};
  for (const double u : expected) EXPECT_DOUBLE_EQ(uniform_random(one_zero), u);
  EXPECT_EQ(seeds_of(one_zero), (std::array<int, 3>{0, 10795, 23261}));
}

TEST(UniformRandom, StaysInTheUnitInterval) {
  // The largest seeds of each component, and a long run from the usual start.
  RandomGeneratorState state{{30268, 30306, 30322}};
  for (int k = 0; k < 100000; ++k) {
    const double u = uniform_random(state);
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
}

TEST(NormalRandom, DrawsPolarDeviatesFromTheUniformStream) {
  // The sixth deviate throws three pairs away (r > 1) and uses the fourth:
  // each rejected pair costs two fresh uniform draws.
  struct Case {
    double value;
    std::array<int, 3> seeds_after;
  };
  const Case cases[] = {
      {-1.3022415092980972, {17990, 2001, 18509}}, {0.8076227567159154, {639, 8013, 12380}},
      {-1.2954089106665918, {9026, 25545, 923}},   {0.4185931480631781, {13855, 18235, 20783}},
      {-0.6759299231359943, {13759, 29947, 21039}}, {-0.02566204708490684, {29588, 17422, 28561}},
      {-0.3617554066941976, {3881, 11606, 20840}},  {-1.4780518142095025, {5840, 3901, 574}},
  };
  RandomGeneratorState state{{15117, 18609, 28243}};
  int draw = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(++draw);
    EXPECT_DOUBLE_EQ(normal_random(state), c.value);
    EXPECT_EQ(seeds_of(state), c.seeds_after);
  }
}
