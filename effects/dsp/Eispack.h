// The EISPACK eigenvalue procedures behind the polynomial root finder:
// balancing, reduction to upper Hessenberg form and the shifted QR method,
// with the transformation accumulators and the driver for a real general
// matrix.
#pragma once

#include <cstdint>

namespace dsp::eispack {

// The procedures keep their published argument lists: matrices are stored
// column by column with leading dimension nm (element (i, j) of an n × n
// matrix, 1-based, at a[(j − 1)·nm + (i − 1)]), vectors are 1-based in the
// same way (element i at v[i − 1]), and low and igh are 1-based bounds. No
// procedure allocates; they run on the caller's arrays.

// Balances the matrix (radix 16, acceptance factor 0.95) and isolates
// eigenvalues where it can. low and igh receive the bounds of the balanced
// submatrix; scale the permutations and scaling factors.
void balanc(int32_t nm, int32_t n, double* a, int32_t& low, int32_t& igh, double* scale);

// Reduces rows and columns low..igh to upper Hessenberg form by stabilised
// elementary similarity transformations; the multipliers stay below the
// subdiagonal and the row interchanges in `intch` (1-based, igh entries).
void elmhes(int32_t nm, int32_t n, int32_t low, int32_t igh, double* a, int32_t* intch);

// Accumulates the transformations of elmhes into z (n × n, starting from the
// identity).
void eltran(int32_t nm, int32_t n, int32_t low, int32_t igh, const double* a, const int32_t* intch,
            double* z);

// Eigenvalues of the upper Hessenberg matrix h by the shifted QR method
// (30·n iterations in all, exceptional shifts after 10 and 20 on one
// eigenvalue). Each eigenvalue is stored at the index where it deflates; a
// complex pair takes two consecutive indexes, positive imaginary part first.
// ierr = 0 on success, else the index of the eigenvalue that did not
// converge: eigenvalues ierr + 1 .. n are valid, the others untouched.
void hqr(int32_t nm, int32_t n, int32_t low, int32_t igh, double* h, double* wr, double* wi,
         int32_t& ierr);

// Undoes balanc's scaling and permutations on m columns of z (nothing when m
// is 0).
void balbak(int32_t nm, int32_t n, int32_t low, int32_t igh, const double* scale, int32_t m,
            double* z);

// Driver for a real general matrix: n > nm sets ierr = 10·n and does nothing
// else. Otherwise balanc (scale in fv1), elmhes (interchanges in iv1) and,
// when matz is 0, hqr into wr and wi. With matz nonzero it accumulates the
// transformations into z (eltran) and, when ierr is 0, undoes the balancing
// on them (balbak); no eigenvalues are computed then.
void rg(int32_t nm, int32_t n, double* a, double* wr, double* wi, int32_t matz, double* z,
        int32_t* iv1, double* fv1, int32_t& ierr);

}  // namespace dsp::eispack
