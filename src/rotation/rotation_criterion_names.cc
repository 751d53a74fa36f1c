// ROT codes and criterion names.
#include "rotation/rotation_criterion_names.h"

#include <ostream>

#include "util/fatal_stop.h"
#include "util/fortran_format.h"

namespace {

inline constexpr int kNameLength = 12;
inline constexpr int kEparsimaxCode = 11;
inline constexpr int kMparsimaxCode = 20;

std::string padded(const char* name) {
  std::string text(name);
  text.resize(kNameLength, ' ');
  return text;
}

}  // namespace

std::string rotation_criterion_name(int code) {
  static const char* const names[] = {"CRAWFER", "CF-VARIMAX", "CF-QUARTIMAX", "CF-FACPARSIM", "CF-EQUAMAX",
                                      "CF-PARSIMAX", "MINENT1", "INFOMAX", "GEOMIN", "TARGET"};
  if (1 <= code && code <= kLastOrthogonalCriterion) return padded(names[code - 1]);
  if (code == kEparsimaxCode) return padded("EPARSIMAX");
  if (code == kMparsimaxCode) return padded("MPARSIMAX");
  return std::string();
}

std::string orthogonal_criterion_name(int code) {
  if (code < 1 || code > kLastOrthogonalCriterion) return std::string();
  return rotation_criterion_name(code);
}

void stop_on_invalid_criterion(std::ostream& console) {
  const std::string line = free_format_line({std::string("Specified rotation function is beyond the legitimate region!")});
  console << line;
  throw FatalStop{line};
}
