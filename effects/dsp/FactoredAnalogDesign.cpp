#include "effects/dsp/FactoredAnalogDesign.h"

#include <atomic>
#include <cmath>
#include <utility>

#include "foundation/Log.h"
#include "effects/dsp/PolynomialRoots.h"

namespace dsp {

namespace {

// A root counts as complex when its imaginary part exceeds this.
constexpr double kComplexThreshold = 1e-6;

// One bit per AnalogDesignRefusal: set where a converter refused (any
// thread), logged once per process by logAnalogDesignRefusals.
std::atomic<uint32_t> refusedDesigns{0};
std::atomic<uint32_t> loggedRefusals{0};

void noteRefusal(AnalogDesignRefusal kind)
{
    refusedDesigns.fetch_or(1u << uint32_t(kind), std::memory_order_relaxed);
}

bool isComplex(double im)
{
    return std::fabs(im) > kComplexThreshold;
}

// Up to eight roots, taken from the front.
struct RootList
{
    double re[8] = {};
    double im[8] = {};
    int32_t count = 0;

    bool append(const AnalogPolynomial& p)
    {
        const int32_t n = p.usedCount() - 1;
        if (n < 1)
            return true;
        if (count + n > 8 || !findPolynomialRoots(p, re + count, im + count))
            return false;
        count += n;
        return true;
    }

    // A stable exchange sort by ascending real part.
    void sortByRealPart()
    {
        for (int32_t pass = 0; pass + 1 < count; ++pass)
            for (int32_t i = 0; i + 1 < count - pass; ++i)
                if (re[i + 1] < re[i]) {
                    std::swap(re[i], re[i + 1]);
                    std::swap(im[i], im[i + 1]);
                }
    }

    void removeAt(int32_t index)
    {
        for (int32_t i = index; i + 1 < count; ++i) {
            re[i] = re[i + 1];
            im[i] = im[i + 1];
        }
        --count;
    }

    // The index of the conjugate partner of root 0, or −1.
    int32_t partnerOfFirst() const
    {
        int32_t best = -1;
        double distance = 0.0;
        for (int32_t i = 1; i < count; ++i) {
            if (!isComplex(im[i]))
                continue;
            const double d = std::fabs(re[i] - re[0]) + std::fabs(im[i] + im[0]);
            if (best < 0 || d < distance) {
                best = i;
                distance = d;
            }
        }
        return best;
    }

    // The first later real root, or −1.
    int32_t nextRealAfterFirst() const
    {
        for (int32_t i = 1; i < count; ++i)
            if (!isComplex(im[i]))
                return i;
        return -1;
    }
};

// s² + q1·s + q0 (or fewer terms) from the front of a root list.
struct Quadratic
{
    double q2 = 0.0, q1 = 0.0, q0 = 0.0;
};

// Takes the section's roots from the front: none left → the constant 1, one
// → (s − r), else a complex pair or two real roots. False when a real root has
// no real partner.
bool takeSectionRoots(RootList& roots, Quadratic& out)
{
    if (roots.count == 0) {
        out = {0.0, 0.0, 1.0};
        return true;
    }
    if (roots.count == 1) {
        out = {0.0, 1.0, -roots.re[0]};
        roots.removeAt(0);
        return true;
    }
    if (isComplex(roots.im[0])) {
        const int32_t partner = roots.partnerOfFirst();
        if (partner < 0)
            return false;
        const double re = roots.re[0];
        const double im = roots.im[0];
        out = {1.0, -2.0 * re, re * re + im * im};
        roots.removeAt(partner);
        roots.removeAt(0);
        return true;
    }
    const int32_t partner = roots.nextRealAfterFirst();
    if (partner < 0)
        return false;
    const double r1 = roots.re[0];
    const double r2 = roots.re[partner];
    out = {1.0, -(r1 + r2), r1 * r2};
    roots.removeAt(partner);
    roots.removeAt(0);
    return true;
}

struct BiquadPrototype
{
    float n2, n1, n0, d2, d1, d0;
};

// The cubic's roots split as the cascade wants them: a quadratic (the first
// complex root's pair, else the second and third real roots) and the
// remaining real root.
void splitCubicRoots(const double* re, const double* im, Quadratic& quadratic, double& real)
{
    int32_t complexAt = -1;
    for (int32_t i = 0; i < 3; ++i)
        if (isComplex(im[i])) {
            complexAt = i;
            break;
        }
    if (complexAt >= 0) {
        const double r = re[complexAt];
        const double i = im[complexAt];
        quadratic = {1.0, -2.0 * r, r * r + i * i};
        real = complexAt == 0 ? re[2] : re[0];
    } else {
        quadratic = {1.0, -(re[1] + re[2]), re[1] * re[2]};
        real = re[0];
    }
}

void setBiquad(Biquad& section, const BiquadPrototype& p, int32_t flag)
{
    if (flag != 0)
        section.designFromAnalog(section.sampleRate, p.n2, p.n1, p.n0, p.d2, p.d1, p.d0);
    else
        section.setFromAnalog(p.n2, p.n1, p.n0, p.d2, p.d1, p.d0);
}

bool finite(const BiquadPrototype& p)
{
    return std::isfinite(p.n2) && std::isfinite(p.n1) && std::isfinite(p.n0)
           && std::isfinite(p.d2) && std::isfinite(p.d1) && std::isfinite(p.d0);
}

// The biquad and first-order section of K·Π(s − z)/(L·(s − p0)(s − p1)(s − p2))
// from its roots (zeros: `zeroCount` of up to three): the poles split as
// splitCubicRoots says, the zeros likewise, fewer than three zeros leaving the
// first-order section unity gain at DC.
bool designCubicSplit(Biquad& section, OnePoleFilter& firstOrder, const double* zeroRe,
                      const double* zeroIm, int32_t zeroCount, const double* poleRe,
                      const double* poleIm, double k, double lead, int32_t flag)
{
    Quadratic poleQuadratic;
    double pole = 0.0;  // the first-order section's real pole, rad/s
    splitCubicRoots(poleRe, poleIm, poleQuadratic, pole);

    Quadratic zeroQuadratic{0.0, 0.0, 1.0};
    double scale = k;
    float firstN1 = 0.0f;
    float firstN0 = float(-pole);  // unity gain at DC
    switch (zeroCount) {
    case 0:
    case 2:
        if (pole == 0.0)
            return false;
        scale = k / -pole;
        if (zeroCount == 2) {
            if (isComplex(zeroIm[0]))
                zeroQuadratic = {1.0, -2.0 * zeroRe[0], zeroRe[0] * zeroRe[0] + zeroIm[0] * zeroIm[0]};
            else
                zeroQuadratic = {1.0, -(zeroRe[0] + zeroRe[1]), zeroRe[0] * zeroRe[1]};
        }
        break;
    case 1:
        firstN1 = 1.0f;
        firstN0 = float(-zeroRe[0]);
        break;
    case 3: {
        double zero = 0.0;
        splitCubicRoots(zeroRe, zeroIm, zeroQuadratic, zero);
        firstN1 = 1.0f;
        firstN0 = float(-zero);
        break;
    }
    default:
        return false;
    }
    const BiquadPrototype p{float(scale * zeroQuadratic.q2), float(scale * zeroQuadratic.q1),
                            float(scale * zeroQuadratic.q0), float(lead),
                            float(lead * poleQuadratic.q1), float(lead * poleQuadratic.q0)};
    if (!finite(p) || !std::isfinite(firstN0) || !std::isfinite(pole))
        return false;
    setBiquad(section, p, flag);
    firstOrder.setFromAnalogMatched(firstN1, firstN0, 1.0f, float(-pole));
    return true;
}

// The four factors of a biquad pair made monic, their roots in the order
// found and the overall gain: the common start of both pair converters.
struct PairRoots
{
    RootList zeros;
    RootList poles;
    double gain = 1.0;
    int32_t numeratorDegree = 0;
    int32_t denominatorDegree = 0;

    // False for a zero denominator or a failed root search.
    bool find(const AnalogPolynomial& numeratorA, const AnalogPolynomial& numeratorB,
              const AnalogPolynomial& denominatorA, const AnalogPolynomial& denominatorB)
    {
        AnalogPolynomial factors[4] = {numeratorA, numeratorB, denominatorA, denominatorB};
        float leads[4];
        for (int32_t i = 0; i < 4; ++i) {
            factors[i].trimOrder();
            leads[i] = factors[i].makeMonic();
        }
        numeratorDegree = factors[0].usedCount() + factors[1].usedCount() - 2;
        denominatorDegree = factors[2].usedCount() + factors[3].usedCount() - 2;
        if (leads[2] == 0.0f || leads[3] == 0.0f)
            return false;
        gain = (double(leads[0]) / leads[2]) * (double(leads[1]) / leads[3]);
        return zeros.append(factors[0]) && zeros.append(factors[1]) && poles.append(factors[2])
               && poles.append(factors[3]);
    }

    // The two sections from the front of the lists: the first with gain 1,
    // the second with the overall gain.
    bool takeSections(BiquadPrototype (&sections)[2])
    {
        for (int32_t s = 0; s < 2; ++s) {
            const double g = s == 0 ? 1.0 : gain;
            Quadratic num, den;
            if (!takeSectionRoots(zeros, num) || !takeSectionRoots(poles, den) || den.q2 != 1.0)
                return false;
            sections[s] = {float(g * num.q2), float(g * num.q1), float(g * num.q0),
                           1.0f, float(den.q1), float(den.q0)};
            if (!finite(sections[s]))
                return false;
        }
        return true;
    }
};

}  // namespace

bool designBiquadPairFromFactors(Biquad& biquadA, Biquad& biquadB,
                                 const AnalogPolynomial& numeratorA,
                                 const AnalogPolynomial& numeratorB,
                                 const AnalogPolynomial& denominatorA,
                                 const AnalogPolynomial& denominatorB)
{
    PairRoots roots;
    if (!roots.find(numeratorA, numeratorB, denominatorA, denominatorB))
        return false;
    if (roots.poles.count != 4 || roots.zeros.count > 4)
        return false;
    roots.zeros.sortByRealPart();
    roots.poles.sortByRealPart();
    BiquadPrototype sections[2];
    if (!roots.takeSections(sections))
        return false;
    biquadA.designFromAnalog(biquadA.sampleRate, sections[0].n2, sections[0].n1, sections[0].n0,
                             1.0f, sections[0].d1, sections[0].d0);
    biquadB.designFromAnalog(biquadB.sampleRate, sections[1].n2, sections[1].n1, sections[1].n0,
                             1.0f, sections[1].d1, sections[1].d0);
    return true;
}

bool splitAnalogDesign(Biquad& section, OnePoleFilter& firstOrder,
                       const AnalogPolynomial& numerator, const AnalogPolynomial& denominator,
                       int32_t flag)
{
    AnalogPolynomial num = numerator;
    AnalogPolynomial den = denominator;
    num.trimOrder();
    den.trimOrder();
    const int32_t n = num.usedCount() - 1;
    const int32_t m = den.usedCount() - 1;
    const float* nc = num.coefficients;
    const float* dc = den.coefficients;
    if (n > m || dc[m] == 0.0f || !std::isfinite(dc[m]))
        return false;

    if (m <= 1) {
        // First order (or a constant): all in the first-order section.
        if (m == 1) {
            firstOrder.setFromAnalogMatched(n == 1 ? nc[1] : 0.0f, nc[0], dc[1], dc[0]);
        } else {
            firstOrder.setPassThrough();
            firstOrder.b0 = nc[0] / dc[0];
        }
        section.setPassThrough();
        return true;
    }
    if (m == 2) {
        const BiquadPrototype p{n == 2 ? nc[2] : 0.0f, n >= 1 ? nc[1] : 0.0f, nc[0],
                                dc[2], dc[1], dc[0]};
        setBiquad(section, p, flag);
        firstOrder.setPassThrough();
        return true;
    }

    double poleRe[3], poleIm[3];
    if (!findPolynomialRoots(den, poleRe, poleIm))
        return false;
    double zeroRe[3] = {}, zeroIm[3] = {};
    if (n >= 1 && !findPolynomialRoots(num, zeroRe, zeroIm))
        return false;
    return designCubicSplit(section, firstOrder, zeroRe, zeroIm, n, poleRe, poleIm, nc[n], dc[3], flag);
}

bool designCascadeFromFactors(Biquad& section, OnePoleFilter& firstOrder,
                              const AnalogPolynomial& numeratorA,
                              const AnalogPolynomial& numeratorB,
                              const AnalogPolynomial& denominatorA,
                              const AnalogPolynomial& denominatorB, bool prewarp)
{
    AnalogPolynomial factors[4] = {numeratorA, numeratorB, denominatorA, denominatorB};
    for (AnalogPolynomial& f : factors)
        f.trimOrder();
    const int32_t n = factors[0].usedCount() + factors[1].usedCount() - 2;
    const int32_t m = factors[2].usedCount() + factors[3].usedCount() - 2;
    if (n > 3) {
        noteRefusal(AnalogDesignRefusal::cascadeNumerator);
        return false;
    }
    if (m != 3) {
        if (m > 3) {
            noteRefusal(AnalogDesignRefusal::cascadeDenominator);
            return false;
        }
        // Second order or less: no pole to choose, the product goes whole.
        return splitAnalogDesign(section, firstOrder, factors[0].product(factors[1]),
                                 factors[2].product(factors[3]), prewarp ? 1 : 0);
    }
    const double k = double(factors[0].coefficients[factors[0].usedCount() - 1])
                     * factors[1].coefficients[factors[1].usedCount() - 1];
    const double lead = double(factors[2].coefficients[factors[2].usedCount() - 1])
                        * factors[3].coefficients[factors[3].usedCount() - 1];
    if (lead == 0.0 || !std::isfinite(lead))
        return false;
    // Factor by factor: the first factor's roots first.
    RootList zeros;
    RootList poles;
    if (!zeros.append(factors[0]) || !zeros.append(factors[1]) || !poles.append(factors[2])
        || !poles.append(factors[3]))
        return false;
    return designCubicSplit(section, firstOrder, zeros.re, zeros.im, zeros.count, poles.re, poles.im,
                            k, lead, prewarp ? 1 : 0);
}

bool designBiquadPairFromOrderedFactors(Biquad& first, Biquad& second,
                                        const AnalogPolynomial& numeratorA,
                                        const AnalogPolynomial& numeratorB,
                                        const AnalogPolynomial& denominatorA,
                                        const AnalogPolynomial& denominatorB)
{
    PairRoots roots;
    const bool found = roots.find(numeratorA, numeratorB, denominatorA, denominatorB);
    if (roots.denominatorDegree != 4) {
        noteRefusal(AnalogDesignRefusal::pairDenominator);
        return false;
    }
    if (roots.numeratorDegree == 1 || roots.numeratorDegree > 4) {
        noteRefusal(AnalogDesignRefusal::pairNumerator);
        return false;
    }
    if (!found)
        return false;
    if (roots.numeratorDegree == 3)
        for (int32_t i = 0; i < 3; ++i)
            if (isComplex(roots.zeros.im[i])) {
                // Its real root would find no real partner.
                noteRefusal(AnalogDesignRefusal::pairNumerator);
                return false;
            }
    BiquadPrototype sections[2];
    if (!roots.takeSections(sections))
        return false;
    first.setFromAnalog(sections[0].n2, sections[0].n1, sections[0].n0, 1.0f, sections[0].d1,
                        sections[0].d0);
    second.setFromAnalog(sections[1].n2, sections[1].n1, sections[1].n0, 1.0f, sections[1].d1,
                         sections[1].d0);
    return true;
}

uint32_t analogDesignRefusals()
{
    return refusedDesigns.load(std::memory_order_relaxed);
}

void logAnalogDesignRefusals()
{
    static const char* const kWhat[] = {
        "a cascade numerator above third order",
        "a cascade denominator above third order",
        "a biquad pair numerator of first order, above fourth order, or of third order with a "
        "complex pair",
        "a biquad pair denominator not of fourth order",
    };
    const uint32_t refused = refusedDesigns.load(std::memory_order_relaxed);
    const uint32_t fresh = refused & ~loggedRefusals.fetch_or(refused, std::memory_order_relaxed);
    for (uint32_t kind = 0; kind < 4; ++kind)
        if ((fresh & (1u << kind)) != 0)
            logError("Analog filter design: %s was refused; the sections keep their design\n",
                     kWhat[kind]);
}

float CubicPolynomial::bisectRoot(float low, float high) const
{
    float valueLow = valueAt(low);
    float valueHigh = valueAt(high);
    if (valueLow * valueHigh > 0.0f)
        return 1000.0f;
    while (high - low > 0.1f) {
        const float mid = 0.5f * (low + high);
        const float valueMid = valueAt(mid);
        if (valueMid * valueLow < 0.0f) {
            high = mid;
            valueHigh = valueMid;
        } else if (valueMid * valueHigh >= 0.0f) {
            return mid;  // no sign change left on either side: mid is a root
        } else {
            low = mid;
            valueLow = valueMid;
        }
    }
    // The middle of the last bracket: within 0.05 of the root.
    return 0.5f * (low + high);
}

float CubicPolynomial::deflate(float root)
{
    const float oldC2 = c2;
    const float oldC1 = c1;
    c2 = c3;
    c1 = c3 * root + oldC2;
    c0 = root != 0.0f ? -c0 / root : oldC1;
    return c0;
}

}  // namespace dsp
