#pragma once
// A function of one double, as the one-dimensional searches take it.
#include <functional>

namespace bootstrap {

using RealFunction = std::function<double(double)>;

}  // namespace bootstrap
