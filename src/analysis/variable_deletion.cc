/*
 * Removes flagged variables from the specification and from the lagged correlation arrays. The
 * flags are first split into kept and deleted old numbers, both ascending; the kept list then
 * drives the shrinking, new variable r being old variable kept[r - 1]. The deleted names are
 * collected and printed before mnames is replaced, since they are looked up by old number. Without
 * a deletion the specification and correlations stay untouched, though the flags are still
 * released.
 */
#include "analysis/variable_deletion.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "util/fortran_format.h"

namespace {

constexpr int kNamesPerLine = 10;

// An empty array is returned as it is, because it has no rows to pick from; the same holds for
// keep_entries.
template <typename T>
Array2<T> keep_rows(const Array2<T>& a, const std::vector<int>& kept) {
  if (a.empty()) return a;
  Array2<T> out(static_cast<int>(kept.size()), a.cols());
  for (int j = 1; j <= a.cols(); ++j)
    for (int r = 1; r <= out.rows(); ++r) out(r, j) = a(kept[static_cast<std::size_t>(r - 1)], j);
  return out;
}

template <typename T>
Array1<T> keep_entries(const Array1<T>& a, const std::vector<int>& kept) {
  if (a.empty()) return a;
  Array1<T> out(static_cast<int>(kept.size()));
  for (int r = 1; r <= out.size(); ++r) out(r) = a(kept[static_cast<std::size_t>(r - 1)]);
  return out;
}

// The unique parts are indexed by variable too: the fit walks them at the
// new MV, so they shrink with the loadings.
void keep_unique_parts(ModelSpecification& spec, const std::vector<int>& kept) {
  spec.epsfix = keep_entries(spec.epsfix, kept);
  spec.epsequ = keep_entries(spec.epsequ, kept);
  spec.epsval = keep_entries(spec.epsval, kept);
  spec.rhofix = keep_entries(spec.rhofix, kept);
  spec.rhoequ = keep_entries(spec.rhoequ, kept);
  spec.rhoval = keep_entries(spec.rhoval, kept);
  spec.xifix = keep_entries(spec.xifix, kept);
  spec.xiequ = keep_entries(spec.xiequ, kept);
  spec.xival = keep_entries(spec.xival, kept);
}

}  // namespace

// Rows and columns are picked by the same list: with kept = {1, 3}, new cell (1, 2) at lag k is
// old cell (1, 3) at that lag.
LaggedArray keep_variables(const LaggedArray& Sigma, const std::vector<int>& kept) {
  const int m = static_cast<int>(kept.size());
  LaggedArray work3d(Sigma.max_lag(), m, m);
  for (int b = 1; b <= m; ++b)
    for (int a = 1; a <= m; ++a)
      for (int k = 0; k <= Sigma.max_lag(); ++k)
        work3d(k, a, b) = Sigma(k, kept[static_cast<std::size_t>(a - 1)], kept[static_cast<std::size_t>(b - 1)]);
  return work3d;
}

// Take markers (2, 4, 5) over five variables with 2 and 3 deleted. The first marker becomes 0,
// while the others drop once for each deleted variable and end as 2 and 3, giving (0, 2, 3) with m
// = 3.
IntVector renumber_column_sign(const IntVector& column_sign, const IntVector& flags) {
  int m = 0;
  for (int i = 1; i <= flags.size(); ++i) m += flags(i) == 0 ? 1 : 0;
  IntVector renumbered = column_sign;
  for (int i = 1; i <= flags.size(); ++i) {
    if (flags(i) == 0) continue;
    // Compared with the markers as given, so each deleted variable below a
    // marker lowers it once.
    for (int f = 1; f <= column_sign.size(); ++f) {
      if (column_sign(f) == i) renumbered(f) = 0;
      else if (column_sign(f) > i && renumbered(f) != 0) renumbered(f) -= 1;
    }
  }
  // A marker above the old number of variables stays above m, as both fall by the number deleted,
  // and so ends as 0; a negative one is cleared as well.
  for (int f = 1; f <= renumbered.size(); ++f)
    if (renumbered(f) < 1 || renumbered(f) > m) renumbered(f) = 0;
  return renumbered;
}

void write_deletion_message(std::ostream& report, double CSD, const std::vector<std::string>& deleted_names,
                            int remaining) {
  report << "\n\n";
  write_formatted(report,
                  "(' The following variables will be deleted upon user request or because their SDs are "
                  "smaller than ',F8.2)",
                  {CSD}, Overflow::fit);
  for (std::size_t first = 0; first < deleted_names.size(); first += kNamesPerLine) {
    // 23 names give lines of 10, 10 and 3, and the short last line gets no blank lines after it.
    const std::size_t last = std::min(deleted_names.size(), first + kNamesPerLine);
    std::vector<FormatItem> line(deleted_names.begin() + static_cast<long>(first),
                                 deleted_names.begin() + static_cast<long>(last));
    write_formatted(report, "(10(A8,4X))", line);
    if (last - first == kNamesPerLine) report << "\n\n";
  }
  write_free(report, {std::string(" The number of manifest variables becomes "), remaining});
}

std::vector<int> delete_manifest_variables(ModelSpecification& spec, IntMatrix& loadfix_fake, IntVector& SmallSD,
                                           LaggedArray& Sigma, std::vector<LaggedArray>& Tsigma,
                                           std::ostream& report) {
  // Copied before the release, since the split below and the renumbering of column_sign still need
  // the flags; releasing ahead of the early return covers the case without a deletion.
  const IntVector flags = SmallSD;
  SmallSD = IntVector();
  std::vector<int> kept;
  std::vector<int> deleted;
  for (int i = 1; i <= flags.size(); ++i) (flags(i) != 0 ? deleted : kept).push_back(i);
  if (spec.nsubject != 1 || spec.fatype != kExploratory || deleted.empty()) return {};

  std::vector<std::string> deleted_names;
  for (int i : deleted) deleted_names.push_back(spec.mnames(i));
  const int m = static_cast<int>(kept.size());
  write_deletion_message(report, spec.CSD, deleted_names, m);

  // Shrunk before Tsigma is recreated below, which takes its number of lags from Sigma.
  Sigma = keep_variables(Sigma, kept);
  spec.mtarget = keep_rows(spec.mtarget, kept);
  spec.loadval = keep_rows(spec.loadval, kept);
  spec.loadfix = keep_rows(spec.loadfix, kept);
  spec.loadequ = keep_rows(spec.loadequ, kept);
  keep_unique_parts(spec, kept);
  loadfix_fake.assign(m, spec.nf, 0);
  if (!spec.column_sign.empty()) spec.column_sign = renumber_column_sign(spec.column_sign, flags);
  NameList names(m);
  // Read through the old numbers, so mnames must still be the full list here; it is replaced only
  // once the new list is complete.
  for (int a = 1; a <= m; ++a) names(a) = spec.mnames(kept[static_cast<std::size_t>(a - 1)]);
  spec.mnames = names;
  spec.mv = m;
  for (LaggedArray& individual : Tsigma) individual.assign(Sigma.max_lag(), m, m, 0.0);
  return deleted;
}
