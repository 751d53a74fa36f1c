#pragma once
// The ROT codes of a specification and the 12-character, blank-padded
// criterion names the rotation engines take.
#include <iosfwd>
#include <string>

// Largest ROT code that an orthogonal rotation can serve (1..10).
inline constexpr int kLastOrthogonalCriterion = 10;

// The name of ROT code `code` padded to 12 characters: 1 CRAWFER, 2 CF-VARIMAX,
// 3 CF-QUARTIMAX, 4 CF-FACPARSIM, 5 CF-EQUAMAX, 6 CF-PARSIMAX, 7 MINENT1,
// 8 INFOMAX, 9 GEOMIN, 10 TARGET, 11 EPARSIMAX, 20 MPARSIMAX; an empty text
// for every other code.
std::string rotation_criterion_name(int code);

// The name for an orthogonal rotation: codes 1..10 only, else an empty text.
std::string orthogonal_criterion_name(int code);

// Writes "Specified rotation function is beyond the legitimate region!" to
// the console as a free-format line and stops the run.
[[noreturn]] void stop_on_invalid_criterion(std::ostream& console);
