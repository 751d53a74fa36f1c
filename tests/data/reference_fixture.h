#pragma once
// The committed reference tables of tests/fixtures/data, read by
// support/reference_rows.h.
#include <string>

#include "support/reference_rows.h"
#include "support/test_paths.h"

inline std::string data_fixture_path(const std::string& name) { return fixture_path("data/" + name); }
