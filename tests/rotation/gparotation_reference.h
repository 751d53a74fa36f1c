#pragma once
// Reads tests/fixtures/rotation/gparotation_reference.txt, the criterion values of
// R's GPArotation on two loading matrices (made by make_gparotation_reference.R
// beside it): the matrices and targets, the criterion values of the
// unrotated loadings ("value") and the values GPForth and GPFoblq reach from
// the identity start ("orthogonal", "oblique"), all on our criteria's scale.
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_paths.h"
#include "util/matrix.h"

struct ReferenceValue {
  std::string kind;       // value, orthogonal or oblique
  std::string matrix;     // L6x2 or L9x3
  std::string criterion;  // criterion name
  double parameter = 0.0;
  double value = 0.0;
};

struct GPArotationReference {
  std::map<std::string, Matrix> loadings;
  std::map<std::string, Matrix> targets;  // 9 marks an unspecified cell
  std::vector<ReferenceValue> values;
};

inline GPArotationReference read_gparotation_reference() {
  GPArotationReference ref;
  std::ifstream in(fixture_path("rotation/gparotation_reference.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind, name;
    words >> kind >> name;
    if (kind == "matrix" || kind == "target") {
      int p = 0, m = 0;
      words >> p >> m;
      Matrix X(p, m);
      for (int i = 1; i <= p; ++i) {
        std::getline(in, line);
        std::istringstream row(line);
        for (int j = 1; j <= m; ++j) row >> X(i, j);
      }
      (kind == "matrix" ? ref.loadings : ref.targets)[name] = X;
    } else if (!kind.empty()) {
      ReferenceValue v;
      v.kind = kind;
      v.matrix = name;
      words >> v.criterion >> v.parameter >> v.value;
      ref.values.push_back(v);
    }
  }
  return ref;
}

// The mask of the specified cells of a target (9 marks an unspecified one).
inline IntMatrix target_mask(const Matrix& T) {
  IntMatrix M(T.rows(), T.cols());
  for (int j = 1; j <= T.cols(); ++j) {
    for (int i = 1; i <= T.rows(); ++i) M(i, j) = (T(i, j) < 9.0 - 1e-9 || T(i, j) > 9.0 + 1e-9) ? 1 : 0;
  }
  return M;
}
