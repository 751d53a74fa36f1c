/*
 * Builds 1-based views over vectors and matrix rows, searches and swaps through them, fills
 * arithmetic progressions, and ends the run on a failed check. A view points into the caller's
 * storage, so writing through it changes that vector or matrix, and it must not outlive it. The
 * two assertions share one stop routine while nrerror composes its own lines; both paths write the
 * text to the console and then throw FatalStop with the same text.
 */
#include "bootstrap/tests/array_utilities.h"

#include <algorithm>
#include <limits>
#include <ostream>
#include <string>

#include "util/fatal_stop.h"
#include "util/fortran_format.h"

namespace bootstrap {

namespace {

[[noreturn]] void stop_with(std::string_view line, std::string_view what, std::string_view stop_text,
                            std::ostream& console) {
  const std::string lines =
      free_format_line({std::string(line), std::string(what)}) + free_format_line({std::string(stop_text)});
  console << lines;
  throw FatalStop{lines};
}

}  // namespace

RealView view_of(Vector& v) { return RealView{v.data(), v.size(), 1}; }

RealView row_of(Matrix& a, int i) {
  assert(1 <= i && i <= a.rows());
  // Columns are stored one after another, so neighbours in a row lie a.rows() apart: row 2 of a 3
  // x 2 matrix starts at offset 1 and its second element is at offset 4.
  return RealView{a.data() + (i - 1), a.cols(), a.rows()};
}

void swap_reals(double& a, double& b) {
  const double t = a;
  a = b;
  b = t;
}

void swap_real_vectors(const RealView& a, const RealView& b) {
  assert(a.size() == b.size());
  Vector work(a.size());
  for (int k = 1; k <= a.size(); ++k) work(k) = a(k);
  for (int k = 1; k <= a.size(); ++k) a(k) = b(k);
  for (int k = 1; k <= a.size(); ++k) b(k) = work(k);
}

int index_of_max_real(const RealView& v) {
  double best = std::numeric_limits<double>::lowest();
  int index = 0;
  // Going down with >= lets an earlier equal element take over: for 3, 5, 5 the index is 3, then
  // 2, and stays 2. A NaN fails the comparison and is passed over.
  for (int k = v.size(); k >= 1; --k) {
    if (v(k) >= best) {
      best = v(k);
      index = k;
    }
  }
  return index;
}

int index_of_min_real(const RealView& v) {
  double best = std::numeric_limits<double>::max();
  int index = 0;
  for (int k = v.size(); k >= 1; --k) {
    if (v(k) <= best) {
      best = v(k);
      index = k;
    }
  }
  return index;
}

void assert1(bool condition, std::string_view tag, std::ostream& console) {
  if (condition) return;
  stop_with("nrerror: an assertion failed with this tag:", tag, "program terminated by assert1", console);
}

int assert_eq3(int a, int b, int c, std::string_view tag, std::ostream& console) {
  if (a == b && b == c) return a;
  stop_with("nrerror: an assert_eq failed with this tag:", tag, "program terminated by assert_eq3", console);
}

void nrerror(std::string_view message, std::ostream& console) {
  const std::string lines =
      free_format_line({"nrerror: " + std::string(message)}) + free_format_line({std::string("program terminated by nrerror")});
  console << lines;
  throw FatalStop{lines};
}

Vector arithmetic_progression_real(double first, double increment, int n) {
  constexpr int kRunningSumLimit = 16;
  constexpr int kFirstBlock = 8;
  Vector v(std::max(n, 0));
  if (n <= 0) return v;
  v(1) = first;
  if (n <= kRunningSumLimit) {
    for (int k = 2; k <= n; ++k) v(k) = v(k - 1) + increment;
    return v;
  }
  for (int k = 2; k <= kFirstBlock; ++k) v(k) = v(k - 1) + increment;
  // Each block adds one offset to the elements already made, so that an
  // element costs one addition however far it lies from the first.
  double offset = kFirstBlock * increment;
  // With n = 20, k = 8 fills 9..16 from 1..8 at offset 8 increment; k = 16 then fills 17..20 from
  // 1..4 at offset 16 increment, min() cutting the last block at n.
  for (int k = kFirstBlock; k < n; k *= 2) {
    const int m = std::min(2 * k, n) - k;
    for (int i = 1; i <= m; ++i) v(k + i) = offset + v(i);
    offset = offset + offset;
  }
  return v;
}

}  // namespace bootstrap
