#pragma once
// Name lists of variables and factors: as given, or each blank-padded (or
// cut) to 8 characters as the specification reader stores names.
#include <initializer_list>
#include <string>

#include "util/name_list.h"
#include "util/text_file.h"

inline NameList name_list(std::initializer_list<const char*> names) {
  NameList list(static_cast<int>(names.size()));
  int i = 0;
  for (const char* name : names) list(++i) = name;
  return list;
}

inline NameList padded_name_list(std::initializer_list<const char*> names) {
  NameList list = name_list(names);
  for (std::string& name : list) name = pad_to(name, 8);
  return list;
}

// stem1, stem2, ..., stem<count>.
inline NameList numbered_names(const std::string& stem, int count) {
  NameList list(count);
  for (int i = 1; i <= count; ++i) list(i) = stem + std::to_string(i);
  return list;
}

inline NameList padded_numbered_names(const std::string& stem, int count) {
  NameList list = numbered_names(stem, count);
  for (std::string& name : list) name = pad_to(name, 8);
  return list;
}
