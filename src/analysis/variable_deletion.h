#pragma once
// Removal of manifest variables from an analysis: those flagged for the
// current individual (a raw-series SD below CSD, or named by DMNAMES). Only
// a single-individual exploratory analysis deletes; a deletion shrinks every
// variable-indexed field of the model for the rest of the run, keeping the
// order of the remaining variables.
#include <iosfwd>
#include <vector>

#include "run/model_specification.h"
#include "util/matrix.h"

// Deletes the variables flagged in SmallSD (non-zero = delete; mv entries)
// when NSUB = 1, TYPE = 1 and at least one is flagged: writes the deletion
// message, shrinks mnames, mtarget, loadval, loadfix, loadequ (rows of the
// kept variables), the eps, rho and xi patterns, loadfix_fake (created anew, zero), column_sign
// (renumbered to the kept rows, 0 for a marker on a deleted variable), mv,
// Sigma (rows and columns of the kept variables at every lag) and Tsigma
// (every individual created anew at the new shape, zero, for the caller to
// fill). SmallSD is released in every case. Returns the old numbers of the
// deleted variables, ascending; empty when nothing was deleted.
std::vector<int> delete_manifest_variables(ModelSpecification& spec, IntMatrix& loadfix_fake, IntVector& SmallSD,
                                           LaggedArray& Sigma, std::vector<LaggedArray>& Tsigma,
                                           std::ostream& report);

// The deletion message: two empty lines, the cutoff line with CSD in F8.2,
// the names ten to a line (A8 each, 12 columns apart), two empty lines after
// every full line of ten, then " The number of manifest variables becomes "
// with the new count as a free-format line.
void write_deletion_message(std::ostream& report, double CSD, const std::vector<std::string>& deleted_names,
                            int remaining);

// Sigma with only the variables kept (old numbers, ascending), at every lag.
LaggedArray keep_variables(const LaggedArray& Sigma, const std::vector<int>& kept);

// The sign markers after deleting the flagged variables (flags has the old
// number of variables): a marker on a deleted variable becomes 0, one above
// it moves down by the number of deleted variables below it.
IntVector renumber_column_sign(const IntVector& column_sign, const IntVector& flags);
