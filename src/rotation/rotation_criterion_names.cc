// ROT codes and criterion names.
#include "rotation/rotation_criterion_names.h"

#include <ostream>

#include "util/fatal_stop.h"
#include "util/fortran_format.h"

namespace {

inline constexpr int kCriterionNameLength = 12;

}  // namespace

std::string rotation_criterion_name(int code) {
  const char* name = rotation_criterion_text(code);
  if (name == nullptr) return std::string();
  std::string text(name);
  // Resizing fills a short name with blanks and cuts a longer one, so a named code gives exactly
  // 12 characters.
  text.resize(kCriterionNameLength, ' ');
  return text;
}

std::string orthogonal_criterion_name(int code) {
  // The range is tested before the lookup, so a code past the orthogonal limit gives an empty text
  // even if it has a name.
  if (code < 1 || code > kLastOrthogonalCriterion) return std::string();
  return rotation_criterion_name(code);
}

void stop_on_invalid_criterion(std::ostream& console) {
  stop_with_lines(console,
                  free_format_line({std::string("Specified rotation function is beyond the legitimate region!")}));
}
