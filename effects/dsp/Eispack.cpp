/*
 * Reduces a real general matrix in stages that rg runs in order on the caller's arrays. balanc
 * permutes and scales the matrix and passes on the bounds low and igh, elmhes brings that range to
 * Hessenberg form, and hqr deflates eigenvalues from its lower end upwards into wr and wi. With
 * matz nonzero, eltran and balbak instead build the transformation matrix from the multipliers
 * elmhes left in a, the interchanges in iv1 and the scale array in fv1. Those arrays must
 * therefore reach the later stages unaltered.
 */
#include "effects/dsp/Eispack.h"

#include <algorithm>
#include <cmath>

namespace dsp::eispack {

namespace {

// 1-based, column-major access with leading dimension nm.
struct Matrix
{
    double* data;
    int32_t nm;
    // With nm = 4, element (2, 3) lies at 2·4 + 1 = 9. Stepping by nm rather than n lets a smaller
    // matrix sit inside a larger array.
    double& operator()(int32_t i, int32_t j) const { return data[(j - 1) * nm + (i - 1)]; }
};

struct ConstMatrix
{
    const double* data;
    int32_t nm;
    double operator()(int32_t i, int32_t j) const { return data[(j - 1) * nm + (i - 1)]; }
};

// A sign of zero counts as positive, so a nonzero magnitude keeps its size when the reference
// value is 0; hqr relies on this for a reflection whose p is 0.
double withSignOf(double magnitude, double sign)
{
    return sign >= 0.0 ? std::fabs(magnitude) : -std::fabs(magnitude);
}

}  // namespace

void balanc(int32_t nm, int32_t n, double* aData, int32_t& low, int32_t& igh, double* scaleData)
{
    const Matrix a{aData, nm};
    double* scale = scaleData - 1;  // 1-based
    constexpr double kRadix = 16.0;
    constexpr double kRadixSquared = kRadix * kRadix;
    int32_t k = 1;
    int32_t l = n;

    // Exchanges row and column j with m, recording j in scale(m).
    auto exchange = [&](int32_t j, int32_t m) {
        // The index is stored as a double because scale also holds factors: entries low..igh are
        // factors, the others are permutation indexes that balbak casts back.
        scale[m] = j;
        if (j == m)
            return;
        // Both swaps together form a similarity transformation, so the eigenvalues stay. The
        // lambda reads k and l by reference, so callers must change these bounds only after the
        // exchange.
        for (int32_t i = 1; i <= l; ++i)
            std::swap(a(i, j), a(i, m));
        for (int32_t i = k; i <= n; ++i)
            std::swap(a(j, i), a(m, i));
    };

    // Rows that isolate an eigenvalue go to the bottom.
    bool found = true;
    while (found && l >= 1) {
        found = false;
        for (int32_t j = l; j >= 1; --j) {
            bool isolated = true;
            for (int32_t i = 1; i <= l; ++i) {
                // If row j is zero off the diagonal within columns 1..l, a(j, j) is an eigenvalue
                // and can leave the active range.
                if (i != j && a(j, i) != 0.0) {
                    isolated = false;
                    break;
                }
            }
            if (!isolated)
                continue;
            exchange(j, l);
            // The whole matrix has been permuted to triangular form here, so no submatrix is left
            // to scale and both bounds are 1.
            if (l == 1) {
                low = k;
                igh = l;
                return;
            }
            // Shrinking the range can isolate rows that were not isolated before, so the search
            // starts again from the new last row.
            --l;
            found = true;
            break;
        }
    }

    // Columns that isolate an eigenvalue go to the left.
    found = true;
    while (found) {
        found = false;
        for (int32_t j = k; j <= l; ++j) {
            bool isolated = true;
            for (int32_t i = k; i <= l; ++i) {
                if (i != j && a(i, j) != 0.0) {
                    isolated = false;
                    break;
                }
            }
            if (!isolated)
                continue;
            exchange(j, k);
            ++k;
            found = true;
            break;
        }
    }

    // Balance the submatrix in rows k to l.
    for (int32_t i = k; i <= l; ++i)
        scale[i] = 1.0;
    bool converged = false;
    while (!converged) {
        converged = true;
        for (int32_t i = k; i <= l; ++i) {
            double c = 0.0;
            double r = 0.0;
            for (int32_t j = k; j <= l; ++j) {
                if (j == i)
                    continue;
                c += std::fabs(a(j, i));
                r += std::fabs(a(i, j));
            }
            // Guards against zero c or r due to underflow, and against a row
            // that is not finite: its scaling test never passes, and the
            // balancing would never end.
            if (c == 0.0 || r == 0.0 || !std::isfinite(c + r))
                continue;
            // Looks for a power of 16 that brings the column sum c near the row sum r. With c = 1
            // and r = 256, g is 16, so one pass gives f = 16 and c = 256. Powers of 16 change only
            // the binary exponent, so the scaling adds no rounding error short of underflow or
            // overflow.
            double g = r / kRadix;
            double f = 1.0;
            const double s = c + r;
            while (c < g) {
                f *= kRadix;
                c *= kRadixSquared;
            }
            g = r * kRadix;
            while (c >= g) {
                f /= kRadix;
                c /= kRadixSquared;
            }
            // c already carries f², so (c + r) / f is the sum of both norms after scaling. In the
            // example it is 512 / 16 = 32 against 0.95 · 257, so the step is taken. Requiring a
            // gain of over 5 % keeps the sweeps from repeating for tiny improvements.
            if ((c + r) / f >= 0.95 * s)
                continue;
            g = 1.0 / f;
            scale[i] *= f;
            converged = false;
            // The row is divided by f and the column multiplied by it, which preserves the
            // eigenvalues. Both loops reach beyond k..l, because the coupling blocks outside the
            // submatrix must follow the same transformation.
            for (int32_t j = k; j <= n; ++j)
                a(i, j) *= g;
            for (int32_t j = 1; j <= l; ++j)
                a(j, i) *= f;
        }
    }
    low = k;
    igh = l;
}

void elmhes(int32_t nm, int32_t n, int32_t low, int32_t igh, double* aData, int32_t* intchData)
{
    const Matrix a{aData, nm};
    int32_t* intch = intchData - 1;
    const int32_t la = igh - 1;
    const int32_t kp1 = low + 1;
    // Each pass clears column m − 1 below its subdiagonal. A range of fewer than three rows is
    // already Hessenberg, so the loop does not run and intch stays unwritten.
    for (int32_t m = kp1; m <= la; ++m) {
        const int32_t mm1 = m - 1;
        double x = 0.0;
        int32_t i = m;
        for (int32_t j = m; j <= igh; ++j) {
            // Taking the largest element as pivot keeps every multiplier y at magnitude 1 or less,
            // which limits error growth. On a tie the upper row stays.
            if (std::fabs(a(j, mm1)) > std::fabs(x)) {
                x = a(j, mm1);
                i = j;
            }
        }
        intch[m] = i;
        if (i != m) {
            // Starts at column m − 1 because the columns to its left hold the multipliers of
            // earlier steps, which eltran expects unswapped.
            for (int32_t j = mm1; j <= n; ++j)
                std::swap(a(i, j), a(m, j));
            for (int32_t j = 1; j <= igh; ++j)
                std::swap(a(j, i), a(j, m));
        }
        // The column is already zero below the subdiagonal, and dividing by this pivot would be
        // undefined.
        if (x == 0.0)
            continue;
        for (int32_t r = m + 1; r <= igh; ++r) {
            double y = a(r, mm1);
            if (y == 0.0)
                continue;
            y /= x;
            // The multiplier takes the place of the element it eliminates. The row update
            // therefore starts at column m, and hqr has to treat this area as zero.
            a(r, mm1) = y;
            for (int32_t j = m; j <= n; ++j)
                a(r, j) -= y * a(m, j);
            // Adding y times column r to column m applies the inverse of the row operation, which
            // completes the similarity.
            for (int32_t j = 1; j <= igh; ++j)
                a(j, m) += y * a(j, r);
        }
    }
}

void eltran(int32_t nm, int32_t n, int32_t low, int32_t igh, const double* aData,
            const int32_t* intchData, double* zData)
{
    const ConstMatrix a{aData, nm};
    const Matrix z{zData, nm};
    const int32_t* intch = intchData - 1;
    for (int32_t j = 1; j <= n; ++j) {
        for (int32_t i = 1; i <= n; ++i)
            z(i, j) = 0.0;
        z(j, j) = 1.0;
    }
    const int32_t kl = igh - low - 1;
    // Goes through the steps of elmhes backwards, from igh − 1 down to low + 1, so each earlier
    // transformation is applied on the left of those already accumulated.
    for (int32_t mm = 1; mm <= kl; ++mm) {
        const int32_t mp = igh - mm;
        for (int32_t i = mp + 1; i <= igh; ++i)
            z(i, mp) = a(i, mp - 1);
        const int32_t i = intch[mp];
        if (i == mp)
            continue;
        // Row mp is still a unit row in these columns, so moving row i up and writing a unit row
        // in its place amounts to a full interchange.
        for (int32_t j = mp; j <= igh; ++j) {
            z(mp, j) = z(i, j);
            z(i, j) = 0.0;
        }
        z(i, mp) = 1.0;
    }
}

void hqr(int32_t nm, int32_t n, int32_t low, int32_t igh, double* hData, double* wrData,
         double* wiData, int32_t& ierr)
{
    const Matrix h{hData, nm};
    double* wr = wrData - 1;
    double* wi = wiData - 1;
    ierr = 0;
    double norm = 0.0;
    int32_t k = 1;
    // Roots isolated by balanc, and the norm of the Hessenberg matrix.
    for (int32_t i = 1; i <= n; ++i) {
        // k trails i by one, so the sum starts at the subdiagonal and leaves out the multipliers
        // stored below it.
        for (int32_t j = k; j <= n; ++j)
            norm += std::fabs(h(i, j));
        k = i;
        if (i >= low && i <= igh)
            continue;
        wr[i] = h(i, i);
        wi[i] = 0.0;
    }

    int32_t en = igh;
    // t collects the shifts subtracted from the diagonal and is added back to each root found in
    // the active range.
    double t = 0.0;
    int32_t itn = 30 * n;
    double p = 0.0, q = 0.0, r = 0.0, s = 0.0, w = 0.0, x = 0.0, y = 0.0, zz = 0.0;

    // Search for the next eigenvalues.
    while (en >= low) {
        int32_t its = 0;
        const int32_t na = en - 1;
        const int32_t enm2 = na - 1;
        for (;;) {
            // Look for a single small subdiagonal element.
            int32_t l = en;
            for (; l > low; --l) {
                // A subdiagonal element is negligible when adding it to its diagonal neighbours
                // changes nothing in double precision. If both neighbours are 0, the matrix norm
                // serves as the scale. The loop ends with l at the top of the block that can be
                // treated separately.
                s = std::fabs(h(l - 1, l - 1)) + std::fabs(h(l, l));
                if (s == 0.0)
                    s = norm;
                const double tst1 = s;
                const double tst2 = tst1 + std::fabs(h(l, l - 1));
                if (tst2 == tst1)
                    break;
            }
            // Form the shift.
            x = h(en, en);
            if (l == en) {
                // One root found.
                wr[en] = x + t;
                wi[en] = 0.0;
                en = na;
                break;
            }
            y = h(na, na);
            w = h(en, na) * h(na, en);
            if (l == na) {
                // Two roots found.
                p = (y - x) / 2.0;
                q = p * p + w;
                zz = std::sqrt(std::fabs(q));
                x += t;
                if (q >= 0.0) {
                    // Giving the root the sign of p avoids cancellation. The second eigenvalue
                    // follows from w / zz, since the two offsets from x multiply to −w; zz = 0
                    // means both are equal.
                    zz = p + withSignOf(zz, p);
                    wr[na] = x + zz;
                    wr[en] = wr[na];
                    if (zz != 0.0)
                        wr[en] = x - w / zz;
                    wi[na] = 0.0;
                    wi[en] = 0.0;
                } else {
                    wr[na] = x + p;
                    wr[en] = x + p;
                    wi[na] = zz;
                    wi[en] = -zz;
                }
                en = enm2;
                break;
            }
            if (itn == 0) {
                // Not all eigenvalues converged after 30·n iterations.
                ierr = en;
                return;
            }
            if (its == 10 || its == 20) {
                // Exceptional shift.
                t += x;
                for (int32_t i = low; i <= en; ++i)
                    h(i, i) -= x;
                s = std::fabs(h(en, na)) + std::fabs(h(na, enm2));
                x = 0.75 * s;
                y = x;
                w = -0.4375 * s * s;
            }
            ++its;
            --itn;
            // Look for two consecutive small subdiagonal elements.
            int32_t m = enm2;
            for (; m >= l; --m) {
                zz = h(m, m);
                r = x - zz;
                s = y - zz;
                // p, q and r are proportional to the first column of the doubly shifted matrix,
                // which lets a complex pair of shifts be applied in real arithmetic. Dividing by
                // their sum guards against overflow and underflow.
                p = (r * s - w) / h(m + 1, m) + h(m, m + 1);
                q = h(m + 1, m + 1) - zz - r - s;
                r = h(m + 2, m + 1);
                s = std::fabs(p) + std::fabs(q) + std::fabs(r);
                p /= s;
                q /= s;
                r /= s;
                if (m == l)
                    break;
                const double tst1 =
                    std::fabs(p) * (std::fabs(h(m - 1, m - 1)) + std::fabs(zz) + std::fabs(h(m + 1, m + 1)));
                const double tst2 = tst1 + std::fabs(h(m, m - 1)) * (std::fabs(q) + std::fabs(r));
                if (tst2 == tst1)
                    break;
            }
            const int32_t mp2 = m + 2;
            for (int32_t i = mp2; i <= en; ++i) {
                // Clears the multipliers left by elmhes and remnants of earlier steps, as the
                // sweep uses these places for its bulge.
                h(i, i - 2) = 0.0;
                if (i != mp2)
                    h(i, i - 3) = 0.0;
            }
            // Double QR step on rows l to en and columns m to en.
            for (int32_t kk = m; kk <= na; ++kk) {
                const bool notLast = kk != na;
                if (kk != m) {
                    // After the first step, the reflection is built from the bulge in column kk −
                    // 1 and pushes it one row down. The last step has only two rows, so r is 0.
                    p = h(kk, kk - 1);
                    q = h(kk + 1, kk - 1);
                    r = notLast ? h(kk + 2, kk - 1) : 0.0;
                    x = std::fabs(p) + std::fabs(q) + std::fabs(r);
                    if (x == 0.0)
                        continue;
                    p /= x;
                    q /= x;
                    r /= x;
                }
                s = withSignOf(std::sqrt(p * p + q * q + r * r), p);
                if (kk != m)
                    h(kk, kk - 1) = -s * x;
                else if (l != m)
                    h(kk, kk - 1) = -h(kk, kk - 1);
                // s has the sign of p, so this sum cannot cancel. With p = 0.6, q = 0.8 and r = 0,
                // s = 1 and p becomes 1.6; x = 1.6, y = 0.8 and q = 0.5 then turn the pair (0.6,
                // 0.8) into (−1, 0).
                p += s;
                x = p / s;
                y = q / s;
                zz = r / s;
                q /= p;
                r /= p;
                // Below row kk + 3 these columns are still zero, so the column update can stop
                // there.
                const int32_t jEnd = std::min(en, kk + 3);
                if (!notLast) {
                    for (int32_t j = kk; j <= en; ++j) {
                        p = h(kk, j) + q * h(kk + 1, j);
                        h(kk, j) -= p * x;
                        h(kk + 1, j) -= p * y;
                    }
                    for (int32_t i = l; i <= jEnd; ++i) {
                        p = x * h(i, kk) + y * h(i, kk + 1);
                        h(i, kk) -= p;
                        h(i, kk + 1) -= p * q;
                    }
                } else {
                    for (int32_t j = kk; j <= en; ++j) {
                        p = h(kk, j) + q * h(kk + 1, j) + r * h(kk + 2, j);
                        h(kk, j) -= p * x;
                        h(kk + 1, j) -= p * y;
                        h(kk + 2, j) -= p * zz;
                    }
                    for (int32_t i = l; i <= jEnd; ++i) {
                        p = x * h(i, kk) + y * h(i, kk + 1) + zz * h(i, kk + 2);
                        h(i, kk) -= p;
                        h(i, kk + 1) -= p * q;
                        h(i, kk + 2) -= p * r;
                    }
                }
            }
        }
    }
}

void balbak(int32_t nm, int32_t n, int32_t low, int32_t igh, const double* scaleData, int32_t m,
            double* zData)
{
    if (m == 0)
        return;
    const Matrix z{zData, nm};
    const double* scale = scaleData - 1;
    // In balanc's results the bounds are equal only after a full permutation to triangular form;
    // scale[low] is then an index, not a factor.
    if (igh != low) {
        for (int32_t i = low; i <= igh; ++i) {
            const double s = scale[i];
            for (int32_t j = 1; j <= m; ++j)
                z(i, j) *= s;
        }
    }
    // For i = low − 1 down to 1, then igh + 1 up to n.
    for (int32_t ii = 1; ii <= n; ++ii) {
        int32_t i = ii;
        if (i >= low && i <= igh)
            continue;
        // Undoes the exchanges in reverse order: with low = 3, ii = 1 and 2 give i = 2 and 1, then
        // the rows after igh follow upwards. Another order would mix up rows that took part in
        // several exchanges.
        if (i < low)
            i = low - ii;
        const int32_t k = static_cast<int32_t>(scale[i]);
        if (k == i)
            continue;
        for (int32_t j = 1; j <= m; ++j)
            std::swap(z(i, j), z(k, j));
    }
}

void rg(int32_t nm, int32_t n, double* a, double* wr, double* wi, int32_t matz, double* z,
        int32_t* iv1, double* fv1, int32_t& ierr)
{
    ierr = 0;
    if (n > nm) {
        ierr = 10 * n;
        return;
    }
    int32_t low = 0;
    int32_t igh = 0;
    balanc(nm, n, a, low, igh, fv1);
    elmhes(nm, n, low, igh, a, iv1);
    if (matz == 0) {
        hqr(nm, n, low, igh, a, wr, wi, ierr);
        return;
    }
    eltran(nm, n, low, igh, a, iv1, z);
    if (ierr == 0)
        balbak(nm, n, low, igh, fv1, n, z);
}

}  // namespace dsp::eispack
