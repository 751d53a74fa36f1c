/*
 * Gives C++ code direct access to dense factorisation, solving, eigenvalue and product routines.
 * The routines work on column-major storage, so a Matrix can be passed through data() with rows()
 * as its leading dimension. Some calls form chains: the factors and pivots of dgetrf_ feed dgetri_
 * or dgetrs_, and the Hessenberg form of dgehrd_ feeds dhseqr_.
 */
#pragma once
// Our own declarations of the LAPACK and BLAS routines the program calls
// (Fortran calling convention: every argument by address, hidden string
// lengths for character arguments). Only these routines are used.
#include <cstddef>

extern "C" {
// Only the triangle named by uplo is read and overwritten with the factor; a positive info means
// the matrix is not positive definite.
void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info, std::size_t uplo_len);
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
// Needs a and ipiv just as dgetrf_ left them; lwork = -1 only asks for the best work size,
// returned in work[0].
void dgetri_(const int* n, double* a, const int* lda, const int* ipiv, double* work, const int* lwork, int* info);
// Overwrites a with its LU factors and b with the solution, so copy either one first if it is
// needed later.
void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b, const int* ldb,
            int* info);
void dgetrs_(const char* trans, const int* n, const int* nrhs, const double* a, const int* lda, const int* ipiv,
             double* b, const int* ldb, int* info, std::size_t trans_len);
void dgehrd_(const int* n, const int* ilo, const int* ihi, double* a, const int* lda, double* tau, double* work,
             const int* lwork, int* info);
void dhseqr_(const char* job, const char* compz, const int* n, const int* ilo, const int* ihi, double* h,
             const int* ldh, double* wr, double* wi, double* z, const int* ldz, double* work, const int* lwork,
             int* info, std::size_t job_len, std::size_t compz_len);
// Destroys ap. With uplo "U" its packed order matches packed_index, since element (i, j) of the
// lower triangle equals (j, i) of the upper.
void dspevx_(const char* jobz, const char* range, const char* uplo, const int* n, double* ap, const double* vl,
             const double* vu, const int* il, const int* iu, const double* abstol, int* m, double* w, double* z,
             const int* ldz, double* work, int* iwork, int* ifail, int* info, std::size_t jobz_len,
             std::size_t range_len, std::size_t uplo_len);
double dlamch_(const char* cmach, std::size_t cmach_len);
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k, const double* alpha,
            const double* a, const int* lda, const double* b, const int* ldb, const double* beta, double* c,
            const int* ldc, std::size_t transa_len, std::size_t transb_len);
void dgemv_(const char* trans, const int* m, const int* n, const double* alpha, const double* a, const int* lda,
            const double* x, const int* incx, const double* beta, double* y, const int* incy, std::size_t trans_len);
}
