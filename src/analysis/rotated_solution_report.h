#pragma once
// Pieces shared by the reports of rotated and identified solutions: the
// heading over a rotation's trace, the title boxes of a solution, and the
// views of a whole dynamic solution that the printout and the record take.
#include <iosfwd>
#include <string>

#include "analysis/solution_printout.h"
#include "rotation/dynamic_transformation.h"
#include "util/matrix.h"

// Three empty lines, the boxed "Rotation iteration information" at PRINT 3
// and 20 (the rotation writes its trace under it), three empty lines.
void print_rotation_trace_heading(std::ostream& report, int printtype);

// A dash line, the run title and text each in a star box, three empty lines.
void print_solution_title(std::ostream& report, const std::string& title, const std::string& text);

// "Estimates after <kind> " + the criterion name without trailing blanks +
// " rotation" + suffix, e.g. ("oblique", "GEOMIN", "").
std::string estimates_title(const std::string& kind, const std::string& criterion_name, const std::string& suffix);

// The solution as print_solution takes it: A and B when the model has them
// (non-empty), Phi always. The views refer to solution.
SolutionToPrint solution_to_print(const DynamicSolution& solution);

// Phi(0) - Psi of a solution: the covariance of the factors predicted from
// their past.
Matrix predicted_factor_covariance(const LaggedArray& phi, const Matrix& psi);

// The stationarity (AR) and identification (MA) conditions of a solution,
// as its printout judges them (largest companion modulus below 1), without
// printing; a set that is absent passes.
SolutionConditions weight_conditions(const DynamicSolution& solution);

// True when some cell of a loading target differs from 9.0 by more than 1e-10.
bool any_target_cell_specified(const Matrix& mtarget);
