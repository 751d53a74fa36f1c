#pragma once
// The seeding of the run's one random stream.
#include "run/run_state.h"

// Seeds run.random once per run, before the first sample is drawn: the seeds
// start at (15117, 18609, 28243); n = RSEED, or the clock reading (run.read_clock)
// modulo 1000 when RSEED is -100; n > 0 uniform draws are discarded; three
// more draws u1, u2, u3 give the new seeds int(30000 u1), int(30000 u2),
// int(30000 u3), which replace the old ones only after the third draw.
// RSEED = 7 gives (22343, 8274, 4095); RSEED = 0 or a negative value other
// than -100 gives (10526, 8122, 22649).
void init_random_seeds(RunState& run);
