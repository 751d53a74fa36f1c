#pragma once
// The small array routines and fatal stops on which the reference fits and
// the simplex search of the smoothing rest. Vectors are 1-based views (first
// element, length, stride), so that a row of a column-major matrix is passed
// without a copy; a negative length counts as 0.
#include <cassert>
#include <cstddef>
#include <iosfwd>
#include <string_view>

#include "util/matrix.h"

namespace bootstrap {

struct RealView {
  double* first = nullptr;
  int length = 0;
  int stride = 1;

  int size() const { return length > 0 ? length : 0; }
  double& operator()(int k) const {
    assert(1 <= k && k <= size());
    return first[static_cast<std::ptrdiff_t>(k - 1) * stride];
  }
};

RealView view_of(Vector& v);
RealView row_of(Matrix& a, int i);

void swap_reals(double& a, double& b);

// Element k of a and of b exchanged for every k, through a work copy of a;
// the two views have the same length.
void swap_real_vectors(const RealView& a, const RealView& b);

// The index within the view of the first element holding the largest
// (smallest) value; 0 for an empty view. The search runs from the last
// element to the first with a non-strict comparison, from the most negative
// (largest) finite double, so a view of nothing but -inf (+inf) also gives 0.
int index_of_max_real(const RealView& v);
int index_of_min_real(const RealView& v);

// Fatal stops: a console line with the tag or message, then the stop text
// ("program terminated by assert1", "... by assert_eq3", "... by nrerror")
// on the console, and FatalStop. assert1 returns at once when the condition
// holds; assert_eq3 returns the common value when a = b = c.
void assert1(bool condition, std::string_view tag, std::ostream& console);
int assert_eq3(int a, int b, int c, std::string_view tag, std::ostream& console);
[[noreturn]] void nrerror(std::string_view message, std::ostream& console);

// first, first + increment, ... (n elements, none when n <= 0): a running sum
// up to 16 elements; beyond, elements 2..8 by the running sum and then
// blocks that add 8 increment, 16 increment, ... to the elements already made.
Vector arithmetic_progression_real(double first, double increment, int n);

}  // namespace bootstrap
