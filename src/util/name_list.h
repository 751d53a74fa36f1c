#pragma once
// Names of variables and factors: 8-character, blank-padded texts, 1-based.
#include <string>

#include "util/matrix.h"

inline constexpr int kNameLength = 8;  // the width of every name

using NameList = Array1<std::string>;

// A variable in a message: its name, or "number i" when it has none (no
// MNAMES leaves every name blank).
std::string name_or_number(const NameList& names, int i);

// Likewise, with its number after a name: "V3 (number 3)" or "number 3".
std::string variable_label(const NameList& names, int i);
