#pragma once
// The ROT codes of a specification and the 12-character, blank-padded
// criterion names the rotation engines take.
#include <iosfwd>
#include <string>

#include "run/model_specification.h"

// The name of ROT code `code` (rotation_criterion_text) padded to 12
// characters; an empty text for a code that names no criterion.
std::string rotation_criterion_name(int code);

// The name for an orthogonal rotation: codes 1..10 only, else an empty text.
std::string orthogonal_criterion_name(int code);

// Writes "Specified rotation function is beyond the legitimate region!" to
// the console as a free-format line and stops the run.
[[noreturn]] void stop_on_invalid_criterion(std::ostream& console);
