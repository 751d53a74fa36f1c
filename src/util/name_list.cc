/*
 * Builds the text that stands for a variable in a message, falling back on its number when its
 * name is blank.
 */
#include "util/name_list.h"

#include "util/text_file.h"

namespace {

// An index past the end of the list counts as a blank name; i must be at least 1.
std::string given_name(const NameList& names, int i) {
  return i <= names.size() ? trim_trailing_blanks(names(i)) : std::string();
}

}  // namespace

std::string name_or_number(const NameList& names, int i) {
  const std::string name = given_name(names, i);
  return name.empty() ? "number " + std::to_string(i) : name;
}

std::string variable_label(const NameList& names, int i) {
  const std::string name = given_name(names, i);
  return name.empty() ? "number " + std::to_string(i) : name + " (number " + std::to_string(i) + ")";
}
