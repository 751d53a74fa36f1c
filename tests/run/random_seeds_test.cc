#include "run/random_seeds.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Reference seeds from an independent Wichmann-Hill generator written in
// Python (start (15117, 18609, 28243), n discarded draws, then
// int(30000 u) of the next three draws).
struct SeedCase {
  const char* what;
  int RSEED;
  int clock;  // the time of day the run reads
  std::array<int, 3> seeds;
};

TEST(InitRandomSeeds, SeedsFollowRseedOrTheClock) {
  const SeedCase cases[] = {
      {"RSEED 7", 7, 0, {22343, 8274, 4095}},
      {"RSEED 0 discards nothing", 0, 0, {10526, 8122, 22649}},
      {"RSEED -1 as 0", -1, 0, {10526, 8122, 22649}},
      {"RSEED -99 as 0", -99, 0, {10526, 8122, 22649}},
      {"RSEED -101 as 0", -101, 0, {10526, 8122, 22649}},
      {"RSEED 1", 1, 0, {8122, 22649, 20813}},
      {"clock 1234999 discards 999", kDefaultToClock, 1234999, {1532, 18539, 21574}},
      {"clock 8639456 discards 456", kDefaultToClock, 8639456, {23863, 24097, 13767}},
      {"clock 7007 as RSEED 7", kDefaultToClock, 7007, {22343, 8274, 4095}},
      {"clock multiple of 1000 as RSEED 0", kDefaultToClock, 5000, {10526, 8122, 22649}},
      // The third draw is 2.83e-5, below 1/30000: that seed is 0 for the run.
      {"a draw below 1/30000 gives seed 0", 3534, 0, {12449, 11088, 0}},
  };
  for (const SeedCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunState run;
    run.boot.RSEED = c.RSEED;
    int readings = 0;
    run.read_clock = [&] {
      ++readings;
      return c.clock;
    };
    run.random.seeds[0] = 1;  // whatever the state held before, the seeding starts afresh
    init_random_seeds(run);
    EXPECT_EQ(run.random.seeds[0], c.seeds[0]);
    EXPECT_EQ(run.random.seeds[1], c.seeds[1]);
    EXPECT_EQ(run.random.seeds[2], c.seeds[2]);
    EXPECT_LE(readings, 1);
  }
}

TEST(InitRandomSeeds, TheSameRseedGivesTheSameStream) {
  RunState first, second;
  first.boot.RSEED = second.boot.RSEED = 7;
  init_random_seeds(first);
  init_random_seeds(second);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(uniform_random(first.random), uniform_random(second.random));
}

}  // namespace
