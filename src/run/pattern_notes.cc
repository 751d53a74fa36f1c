#include "run/pattern_notes.h"

#include <functional>
#include <map>
#include <ostream>
#include <utility>
#include <vector>

#include "run/specification_defaults.h"
#include "util/fortran_format.h"
#include "util/text_file.h"

namespace {

// Elements (row, column) of one paragraph, in the order of its lines.
using Cells = std::vector<std::pair<int, int>>;

std::string cell_text(int i, int j) { return "(" + std::to_string(i) + ", " + std::to_string(j) + ")"; }

bool paren_syntax(const std::string& head) { return head.rfind("PARA:", 0) == 0 || head.rfind("LOADINGS", 0) == 0; }

// The cell that gives an element the same meaning as no cell: (*, *) in the
// (E, V) paragraphs, ? in the compact ones.
const char* free_cell(const std::string& head) { return paren_syntax(head) ? "(*, *)" : "?"; }

// The elements of a rows x columns pattern (with lower, its lower triangle,
// the part a symmetric paragraph gives) that are still not given.
Cells not_given(const std::function<int(int, int)>& fix, int rows, int columns, bool lower) {
  Cells cells;
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= (lower ? i : columns); ++j)
      if (fix(i, j) == kNotGiven) cells.emplace_back(i, j);
  return cells;
}

void note_not_given(std::ostream& out, const std::string& head, const Cells& cells) {
  if (cells.empty()) return;
  std::string list;
  for (const auto& [i, j] : cells) list += (list.empty() ? "" : ", ") + cell_text(i, j);
  const bool one = cells.size() == 1;
  out << "Note: The " << trim_trailing_blanks(head) << " paragraph gives no cell for the element" << (one ? " " : "s ") << list
      << (one ? "; it is" : "; they are") << " free, as with " << free_cell(head) << ".\n";
}

// An (E, V) paragraph's fixed cell whose V is "*" fixes its element at the
// not-given value, 100: one note per paragraph names such elements. (A cell
// (0, 100) gives the same element, and the same note does it no harm.)
void note_fixed_at_not_given(std::ostream& out, const std::string& head, const Cells& cells) {
  if (cells.empty() || !paren_syntax(head)) return;
  std::string list;
  for (const auto& [i, j] : cells) list += (list.empty() ? "" : ", ") + cell_text(i, j);
  const bool one = cells.size() == 1;
  out << "Note: The " << trim_trailing_blanks(head) << " paragraph fixes the element" << (one ? " " : "s ") << list
      << " at 100: a fixed cell (0, *) means the value 100, not a default.\n";
}

// The elements of a rows x columns pattern (lower: its lower triangle) fixed
// at the not-given value.
Cells fixed_at_not_given(const std::function<int(int, int)>& fix, const std::function<double(int, int)>& val,
                         int rows, int columns, bool lower) {
  Cells cells;
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= (lower ? i : columns); ++j)
      if (fix(i, j) == kFixFixed && val(i, j) == kValueNotGiven) cells.emplace_back(i, j);
  return cells;
}

// One AR (MA) pattern, lag by lag: a lag-1 paragraph creates every lag not
// given, so a lag without its own paragraph is free as a whole.
void note_weight_lags(std::ostream& out, const std::array<std::string, kMaxWeightOrder>& heads, int order,
                      const IntMatrix3& fix, const Matrix3& val, int nf, const char* weights, const char* paren_head,
                      const char* compact_head) {
  for (int l = 1; l <= order; ++l) {
    const std::string& head = heads[static_cast<std::size_t>(l - 1)];
    if (head.empty()) {
      out << "Note: No " << paren_head << l << " or " << compact_head << l << " paragraph gives the " << weights
          << " of lag " << l << "; they are all free.\n";
      continue;
    }
    note_not_given(out, head, not_given([&](int i, int j) { return fix(l, i, j); }, nf, nf, false));
    note_fixed_at_not_given(out, head,
                            fixed_at_not_given([&](int i, int j) { return fix(l, i, j); },
                                               [&](int i, int j) { return val(l, i, j); }, nf, nf, false));
  }
}

// Psi = L D L' with D always free, and L either free below the diagonal or,
// when psi_diagonal is set, the identity: a fixed cell is held only when it
// lies below the diagonal of a diagonal Psi and its value is 0.
void note_unheld_psi_cells(std::ostream& out, const ModelSpecification& s, const std::string& head) {
  for (int i = 1; i <= s.nf; ++i)
    for (int j = 1; j <= i; ++j) {
      if (s.psifix(i, j) != kFixFixed) continue;
      const double value = s.psival(i, j);
      const std::string cell = "Psi" + cell_text(i, j);
      const std::string fixed = "Note: The " + trim_trailing_blanks(head) + " paragraph fixes " + cell + " at " +
                                free_format_number(value) + ", which is not held: ";
      if (i == j)
        out << fixed << "the shock variances on the diagonal of Psi are always free.\n";
      else if (s.psi_diagonal == 0)
        out << fixed << "a cell below the diagonal is free or fixed above 0, so every element below the diagonal "
                        "is free.\n";
      else if (value < -kDiagonalPsiBound)
        out << fixed << "every cell below the diagonal is fixed at 0 or below, so Psi is diagonal and " << cell
            << " is 0.\n";
    }
}

// Psi is estimated through its L D L' parts, which no equality group
// joins: one note per group of Psi cells (the lower triangle, which the
// paragraph gives) names its cells.
void note_unheld_psi_groups(std::ostream& out, const ModelSpecification& s, const std::string& head) {
  std::map<int, Cells> groups;
  for (int i = 1; i <= s.nf; ++i)
    for (int j = 1; j <= i; ++j)
      if (s.psiequ(i, j) != 0) groups[s.psiequ(i, j)].emplace_back(i, j);
  for (const auto& [group, cells] : groups) {
    std::string list;
    for (std::size_t k = 0; k < cells.size(); ++k)
      list += std::string(k == 0 ? "" : k + 1 == cells.size() ? " and " : ", ") + "Psi" +
              cell_text(cells[k].first, cells[k].second);
    out << "Note: The " << trim_trailing_blanks(head) << " paragraph puts " << list << " in equality group " << group
        << ", which is not held: Psi is estimated through its L D L' parts, which no equality group joins, so "
        << (cells.size() == 1 ? "this element is" : "these elements are") << " estimated on "
        << (cells.size() == 1 ? "its own" : "their own") << ".\n";
  }
}

}  // namespace

void note_pattern_cells(RunState& run, int model, const PatternHeads& heads) {
  const ModelSpecification& s = run.spec(model);
  if (s.fatype != kConfirmatory) return;
  std::ostream& out = run.output_unit();
  if (!heads.loadings.empty()) {
    note_not_given(out, heads.loadings,
                   not_given([&](int i, int j) { return s.loadfix(i, j); }, s.mv, s.nf, false));
    note_fixed_at_not_given(out, heads.loadings,
                            fixed_at_not_given([&](int i, int j) { return s.loadfix(i, j); },
                                               [&](int i, int j) { return s.loadval(i, j); }, s.mv, s.nf, false));
  }
  note_weight_lags(out, heads.ar, s.nar, s.Afix, s.Aval, s.nf, "AR weights", "PARA:A", "AR");
  note_weight_lags(out, heads.ma, s.nma, s.Bfix, s.Bval, s.nf, "MA weights", "PARA:B", "MA");
  if (heads.psi.empty()) return;
  note_not_given(out, heads.psi, not_given([&](int i, int j) { return s.psifix(i, j); }, s.nf, s.nf, true));
  note_fixed_at_not_given(out, heads.psi,
                          fixed_at_not_given([&](int i, int j) { return s.psifix(i, j); },
                                             [&](int i, int j) { return s.psival(i, j); }, s.nf, s.nf, true));
  note_unheld_psi_cells(out, s, heads.psi);
  note_unheld_psi_groups(out, s, heads.psi);
}
