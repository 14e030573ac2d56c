// Analog prototypes of order 0 to 5 as ratios of polynomials in s, turned
// into digital filters by the bilinear transform; recognising and measuring
// second-order sections for the response matching.
#pragma once

#include <cstdint>

namespace dsp {

inline constexpr int32_t kMaxAnalogOrder = 5;

// What kind of second-order section a prototype is, from which numerator
// coefficients are zero (exactly; NaN counts as zero). 4 and 5 are never
// produced.
enum class AnalogSectionKind : int32_t {
    HighPass = 0,          // N2·s²
    LowPass = 1,           // N0
    BandPass = 2,          // N1·s
    Notch = 3,             // N2·s² + N0
    General = 6,           // N2·s² + N1·s + N0
    LowPassWithZero = 7,   // N1·s + N0
    HighPassWithZero = 8,  // N2·s² + N1·s
    Unsupported = 9,       // a zero numerator
};

// What AnalogFilterDesign::analyse measures of a second-order prototype.
struct AnalogSectionParams
{
    double gain = 1.0;              // the factor the numerator was divided by (see the kinds)
    double zeroParameter = 0.0;     // kind-dependent measure of the numerator
    double numeratorDamping = 0.0;  // N1 / (√N2·√D0), general kind only
    double damping = 0.0;           // D1 / √D0 (1/Q when D2 = 1)
    double naturalFrequency = 0.0;  // √D0, rad/s
    double nyquistMagnitude = 0.0;  // |N(jω)|/|D(jω)| of the gain-normalised numerator at ω = π·rate
};

// A design object: an analog numerator and denominator of order N (ascending
// powers of s), their bilinear transform (ascending powers of z^−1) and the
// history of a filter that runs on the result.
//
// Storage is fixed (order ≤ 5), so a design allocates nothing and may live on
// the stack of an audio-thread redesign; an order outside 0..5 is held as the
// nearest of those, and a state length outside 0..5 likewise.
class AnalogFilterDesign
{
public:
    // stateLength < 0 means the order.
    explicit AnalogFilterDesign(int32_t order, int32_t stateLength = -1);
    virtual ~AnalogFilterDesign() = default;

    AnalogFilterDesign(const AnalogFilterDesign&) = delete;
    AnalogFilterDesign& operator=(const AnalogFilterDesign&) = delete;

    // The storage is fixed: these clear the coefficients (all four arrays) and
    // the histories for the current order and state length.
    virtual void allocateCoefficients();
    virtual void allocateState();
    virtual void clearCoefficients();
    virtual void clearState();
    // Copies both histories from a design of the same state length (any other
    // length changes nothing), so that a replacement continues seamlessly.
    virtual void copyState(const AnalogFilterDesign& other);
    // out[i] = processSample(in[i]).
    virtual void processArray(const double* in, double* out, int32_t count);
    virtual double processSample(double x) = 0;

    // The kind of the (second-order) analog numerator.
    AnalogSectionKind classify() const;
    // Gain, zero parameter, dampings, natural frequency and Nyquist magnitude
    // of the second-order prototype at `rate` Hz. The prototype is unchanged.
    AnalogSectionParams analyse(double rate) const;
    // Rewrites the second-order prototype so that its bilinear transform
    // follows the analog response up to the Nyquist frequency (the correction
    // set of its kind). False, with the prototype's response unchanged, for a
    // prototype the correction cannot describe: a zero numerator, D2 = 0, a
    // natural frequency, damping or zero level that is not a positive finite
    // number, or correction tables that could not be loaded.
    bool matchSecondOrder(double rate);

    int32_t order = 2;        // N
    int32_t stateLength = 2;  // M
    double analogDenominator[kMaxAnalogOrder + 1] = {};  // D0 .. DN
    double analogNumerator[kMaxAnalogOrder + 1] = {};    // N0 .. NN
    double digitalDenominator[kMaxAnalogOrder + 1] = {}; // a0 .. aN
    double digitalNumerator[kMaxAnalogOrder + 1] = {};   // b0 .. bN
    double inputHistory[kMaxAnalogOrder + 1] = {};       // x[n−1] at 1, x[n−2] at 2, …
    double outputHistory[kMaxAnalogOrder + 1] = {};      // y[n−1] at 1, y[n−2] at 2, …
};

// A second-order section in double precision, direct form I on the
// normalised digital polynomials (a0 = 1).
class AnalogFilterSection : public AnalogFilterDesign
{
public:
    explicit AnalogFilterSection(int32_t order = 2, int32_t stateLength = -1)
        : AnalogFilterDesign(order, stateLength)
    {
    }
    double processSample(double x) override;
};

// Fills the digital polynomials of order 0..5 from the analog ones by the
// bilinear transform with K = 2·rate and no prewarping; with `normalise`
// both are then divided by a0. False, with the digital arrays untouched, for
// an order outside 0..5; false after the transform (not normalised) when a0
// is 0 or not finite.
bool bilinearTransform(double rate, const double* analogDenominator, const double* analogNumerator,
                       double* digitalDenominator, double* digitalNumerator, int32_t order,
                       bool normalise);

// Divides entries 0..order of both arrays by the digital denominator's a0.
void normalizeDigitalPolynomials(double* digitalDenominator, double* digitalNumerator,
                                 int32_t order);

// The first-order response matching: rewrites the design's first-order
// prototype (N1·s + N0)/(D1·s + D0) so that its bilinear transform keeps the
// DC level, the analog level at the Nyquist frequency and the corner. False,
// with nothing changed, when D1 or D0 is 0 or a value is not finite.
bool matchFirstOrder(AnalogFilterDesign& design, double rate);

}  // namespace dsp
