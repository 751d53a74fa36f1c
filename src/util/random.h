#pragma once
// The run's one random stream: a Wichmann-Hill uniform generator on three
// integer seeds, and standard normal deviates drawn from it.

struct RandomGeneratorState {
  int seeds[3] = {0, 0, 0};  // (x, y, z); (0, 0, 0) until the driver seeds it
};
