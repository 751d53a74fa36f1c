#pragma once
// Names of variables and factors: 8-character, blank-padded texts, 1-based.
#include <string>

#include "util/matrix.h"

inline constexpr int kNameLength = 8;  // the width of every name

using NameList = Array1<std::string>;
