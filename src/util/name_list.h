#pragma once
// Names of variables and factors: 8-character, blank-padded texts, 1-based.
#include <string>

#include "util/matrix.h"

using NameList = Array1<std::string>;
