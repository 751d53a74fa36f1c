#include "model/start_loading_rotation.h"

#include <cassert>

// The rotation engines are not part of the program yet: until they are, the
// rotation takes its failure path and leaves both outputs as the caller set
// them, which hands back the unrotated loadings.
void oblique_rotate_start_loadings(int nf, int mv, int printtype, const IntMatrix& pattern,
                                   const Matrix& loadings_in, Matrix& loadings_out, Matrix& phi_out,
                                   std::ostream& report, std::ostream& console) {
  assert(pattern.rows() == mv && pattern.cols() == nf);
  assert(loadings_in.rows() == mv && loadings_in.cols() == nf);
  assert(loadings_out.rows() == mv && phi_out.rows() == nf);
  (void)printtype;
  (void)report;
  (void)console;
}
