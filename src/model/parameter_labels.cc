// Parameter labels and the coded-pattern listing
// (ProcessModel::print_parameter_list).
#include <ostream>
#include <string>
#include <vector>

#include "model/process_model.h"
#include "util/fortran_format.h"

namespace {

inline constexpr std::size_t kLabelLength = 20;

// Pads a short text with blanks and cuts a long one, so every label has the same width as the
// blank entries that write_labels starts from.
std::string label(std::string text) {
  text.resize(kLabelLength, ' ');
  return text;
}

// Lag, row and column in that order: matrix 'A' with l = 1, i = 2, j = 3 gives "A1: 2, 3" before
// padding.
std::string weight_label(char matrix, int l, int i, int j) {
  return label(std::string(1, matrix) + fitted_I(l, 1) + ":" + fitted_I(i, 2) + "," + fitted_I(j, 2));
}

std::string pair_label(const char* head, int i, int j) { return label(head + fitted_I(i, 4) + fitted_I(j, 4)); }

std::string index_label(const char* head, int i) { return label(head + fitted_I(i, 3)); }

// Row i and column j of element p of a strict lower triangle held row by row.
void strict_lower_position(int p, int& i, int& j) {
  // Row i of a strict lower triangle holds i - 1 elements, so whole rows are taken off p until the
  // rest fits. For p = 5, rows 2 and 3 take 1 and 2, leaving 2 in row 4: the position is (4, 2). p
  // must be at least 1.
  i = 2;
  while (p > i - 1) {
    p -= i - 1;
    ++i;
  }
  j = p;
}

void write_heading(std::ostream& out, const std::string& text) { write_free(out, {text}); }

void write_integers(std::ostream& out, const std::vector<int>& values) {
  std::vector<FormatItem> items(values.begin(), values.end());
  // The repeat count equals the number of values, so three values use "(3I10)" and one call prints
  // one complete row.
  write_formatted(out, "(" + std::to_string(values.size()) + "I10)", items);
}

void write_values(std::ostream& out, const std::vector<double>& values, const std::string& format) {
  std::vector<FormatItem> items(values.begin(), values.end());
  write_formatted(out, format, items, Overflow::fit);
}

void write_values(std::ostream& out, const std::vector<double>& values) {
  write_values(out, values, "(" + std::to_string(values.size()) + "F8.2)");
}

template <typename T>
std::vector<T> whole(const Array1<T>& v) {
  return std::vector<T>(v.begin(), v.end());
}

template <typename T>
std::vector<T> matrix_row(const Array2<T>& a, int i) {
  // Collects along the columns, so that a printed line is a matrix row whatever the storage order
  // of the array.
  std::vector<T> row;
  for (int j = 1; j <= a.cols(); ++j) row.push_back(a(i, j));
  return row;
}

template <typename T>
std::vector<T> lag_row(const Array3<T>& a, int l, int i) {
  std::vector<T> row;
  for (int j = 1; j <= a.dim3(); ++j) row.push_back(a(l, i, j));
  return row;
}

// Fix codes, equality groups and values of one vector pattern, each on one line.
void write_vector_pattern(std::ostream& out, const char* name, const IntVector& fix, const IntVector& equ,
                          const Vector& val) {
  write_heading(out, "fixed for " + std::string(name));
  write_integers(out, whole(fix));
  write_heading(out, "equal for " + std::string(name));
  write_integers(out, whole(equ));
  write_heading(out, "values for " + std::string(name));
  write_values(out, whole(val));
}

// The same for the AR or MA weights, one line per lag and row.
void write_weight_pattern(std::ostream& out, const char* name, const IntMatrix3& fix, const IntMatrix3& equ,
                          const Matrix3& val) {
  write_heading(out, "fixed parameters for " + std::string(name));
  for (int l = 1; l <= fix.dim1(); ++l) {
    for (int i = 1; i <= fix.dim2(); ++i) write_integers(out, lag_row(fix, l, i));
  }
  write_heading(out, "next for equality constraints");
  for (int l = 1; l <= equ.dim1(); ++l) {
    for (int i = 1; i <= equ.dim2(); ++i) write_integers(out, lag_row(equ, l, i));
  }
  write_heading(out, "next for values");
  for (int l = 1; l <= val.dim1(); ++l) {
    for (int i = 1; i <= val.dim2(); ++i) write_values(out, lag_row(val, l, i));
  }
}

void write_lag_target(std::ostream& out, const char* name, const Matrix3& target) {
  write_heading(out, name);
  for (int l = 1; l <= target.dim1(); ++l) {
    // Uses a fixed format of ten fields, unlike the value blocks of the patterns, whose format is
    // sized to the row.
    for (int i = 1; i <= target.dim2(); ++i) write_values(out, lag_row(target, l, i), "(10F8.2)");
  }
}

}  // namespace

void ProcessModel::print_parameter_list(std::ostream& report) {
  // The labels are written at every print level, and before the listing, which prints them at its
  // end.
  write_labels();
  if (spec.printtype == kPrintLevelTrace) write_pattern_listing(report);
}

void ProcessModel::write_labels() {
  const int mv = spec.mv;
  const int nf = spec.nf;
  // Starts from blanks, so names of an earlier call do not survive and a parameter that no pattern
  // element refers to stays blank.
  fit.paraname.assign(fit.npar(), std::string(kLabelLength, ' '));
  auto put = [this](int fix, const std::string& text) {
    // Code 0 marks an element that is not a free parameter and gets no name. Other codes must lie
    // in kFirstCode + 1 .. kFirstCode + npar, as paraname counts from 1. When several elements
    // carry the same code the last one visited gives the name, so the order of the loops below
    // decides which label is shown.
    if (fix != 0) fit.paraname(fix - kFirstCode) = text;
  };
  // Rows vary fastest, so for loadings with a common code the name comes from the last column that
  // has it, and there from the lowest row.
  for (int j = 1; j <= nf; ++j) {
    for (int i = 1; i <= mv; ++i) put(spec.loadfix(i, j), pair_label("Lambda ", i, j));
  }
  for (int l = 1; l <= spec.nar; ++l) {
    for (int j = 1; j <= nf; ++j) {
      for (int i = 1; i <= nf; ++i) put(spec.Afix(l, i, j), weight_label('A', l, i, j));
    }
  }
  for (int l = 1; l <= spec.nma; ++l) {
    for (int j = 1; j <= nf; ++j) {
      for (int i = 1; i <= nf; ++i) put(spec.Bfix(l, i, j), weight_label('B', l, i, j));
    }
  }
  for (int i = 1; i <= nf; ++i) put(spec.dpsifix(i), index_label("D-Psi", i));
  // The off-diagonal elements are held as one vector, so the row and column for the label are
  // recovered from the position p.
  if (spec.psi_diagonal == 0) {
    for (int p = 1; p <= spec.kpsifix.size(); ++p) {
      int i = 0;
      int j = 0;
      strict_lower_position(p, i, j);
      put(spec.kpsifix(p), pair_label("L-Psi", i, j));
    }
  }
  // The same condition guards the rho and xi blocks of the listing; change both together, or names
  // and patterns will no longer match.
  if (spec.spear == kSpearYes) {
    for (int i = 1; i <= mv; ++i) put(spec.rhofix(i), index_label("Rho", i));
    for (int i = 1; i <= mv; ++i) put(spec.xifix(i), index_label("Xi", i));
  }
  for (int i = 1; i <= mv; ++i) put(spec.epsfix(i), index_label("Epsilon", i));
  // The bounds come from the vectors themselves, so empty Theta patterns simply add no labels.
  for (int i = 1; i <= spec.dthetafix.size(); ++i) put(spec.dthetafix(i), index_label("D-Theta", i));
  for (int p = 1; p <= spec.kthetafix.size(); ++p) {
    int i = 0;
    int j = 0;
    strict_lower_position(p, i, j);
    put(spec.kthetafix(p), pair_label("L-Theta", i, j));
  }
}

// Needs the labels of write_labels and changes nothing in the model. The blocks follow the order
// in which the labels are assigned, with the names and then the targets at the end.
void ProcessModel::write_pattern_listing(std::ostream& report) const {
  report << "\n\n";
  write_formatted(report, "(A20)", {std::string("The second round")});
  report << "\n\n";

  write_heading(report, "fixed parameters for loadings");
  for (int i = 1; i <= spec.mv; ++i) write_integers(report, matrix_row(spec.loadfix, i));
  write_heading(report, "next for equality constraints");
  for (int i = 1; i <= spec.mv; ++i) write_integers(report, matrix_row(spec.loadequ, i));
  write_heading(report, "next for values");
  for (int i = 1; i <= spec.mv; ++i) write_values(report, matrix_row(spec.loadval, i));

  if (spec.nar != 0) write_weight_pattern(report, "A", spec.Afix, spec.Aequ, spec.Aval);
  if (spec.nma != 0) write_weight_pattern(report, "B", spec.Bfix, spec.Bequ, spec.Bval);
  write_vector_pattern(report, "dpsi", spec.dpsifix, spec.dpsiequ, spec.dpsival);
  // With one factor there is no element below the diagonal, so the block would have headings but
  // no values. The label loop needs no such test because it then runs zero times.
  if (spec.psi_diagonal == 0 && spec.nf != 1) {
    write_vector_pattern(report, "kpsi", spec.kpsifix, spec.kpsiequ, spec.kpsival);
  }
  if (spec.spear == kSpearYes) {
    write_vector_pattern(report, "rho", spec.rhofix, spec.rhoequ, spec.rhoval);
    write_vector_pattern(report, "xi", spec.xifix, spec.xiequ, spec.xival);
  }
  write_vector_pattern(report, "eps", spec.epsfix, spec.epsequ, spec.epsval);
  // Without AR and MA weights Theta has no parameters; its blocks are left out.
  if (!spec.dthetafix.empty()) {
    write_vector_pattern(report, "dtheta", spec.dthetafix, spec.dthetaequ, spec.dthetaval);
  }
  if (!spec.kthetafix.empty()) {
    write_vector_pattern(report, "ktheta", spec.kthetafix, spec.kthetaequ, spec.kthetaval);
  }

  write_heading(report, "the paranames?");
  // The number printed is the position k; in the fix-code blocks above the same parameter appears
  // as k + kFirstCode.
  for (int k = 1; k <= fit.npar(); ++k) write_free(report, {k, fit.paraname(k)});

  // Targets are optional, so whether each array is empty decides if it is listed, not nar or nma.
  if (!spec.mtarget.empty()) {
    write_heading(report, "targetL");
    for (int i = 1; i <= spec.mtarget.rows(); ++i) write_values(report, matrix_row(spec.mtarget, i), "(10F8.2)");
  }
  if (!spec.Atarget.empty()) write_lag_target(report, "targetA", spec.Atarget);
  if (!spec.Btarget.empty()) write_lag_target(report, "targetB", spec.Btarget);
}
