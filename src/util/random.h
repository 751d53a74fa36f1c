#pragma once
// The run's one random stream: a Wichmann-Hill uniform generator on three
// integer seeds, and standard normal deviates drawn from it.
//
// The state is a run-wide record: the driver seeds it once and every draw of
// the run advances the same state, so the stream depends only on the seeding
// and on the order of the draws.

struct RandomGeneratorState {
  int seeds[3] = {0, 0, 0};  // (x, y, z); (0, 0, 0) until the driver seeds it
};

// One uniform deviate in [0, 1). Advances each seed by one step of its
// multiplicative congruential component (171 mod 30269, 172 mod 30307,
// 170 mod 30323) and returns the fractional part of x/30269 + y/30307 +
// z/30323, formed with the stored reciprocals. Seeds must lie below their
// moduli; a seed of 0 stays 0.
double uniform_random(RandomGeneratorState& state);

// One standard normal deviate by the polar method: pairs (a, b) = (2u1 - 1,
// 2u2 - 1) are drawn until r = a² + b² is at most 1 and not 0, and the result
// is b·sqrt(-2 ln r / r). Only the second draw of the accepted pair enters the
// result; the partner value is not kept.
double normal_random(RandomGeneratorState& state);
