// The engine's constrained step: the general STPCON on the engine's system.
#include "estimation/estimation_engine.h"

void EstimationEngine::STPCON(Vector& H, Vector& D, Vector& x, const Vector& Plo, const Vector& Pup, int n, int nc,
                              Vector& V, StpconCounters& counters, IntVector& INA, IntVector& INB,
                              std::ostream& report) {
  ::STPCON(H, D, x, Plo, Pup, n, nc, V, counters, INA, INB, report);
}
