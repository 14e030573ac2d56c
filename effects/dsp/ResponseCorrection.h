// The correction sets of the second-order response matching: per kind of
// section, factors for the natural frequency, the damping and the numerator's
// middle term, read from fixed tables over the section's frequency, damping
// and zero level.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "effects/dsp/AnalogFilterDesign.h"
#include "effects/dsp/TableGrid.h"

namespace dsp {

// The factors at one prototype: F (natural frequency), the middle factor (Z
// for the kinds with a zero factor, W for the general kind; unused by the
// high-pass set) and R (damping).
struct ResponseFactors
{
    double frequency = 1.0;
    double middle = 0.0;
    double damping = 1.0;
};

// An evenly spaced table axis.
struct CorrectionAxis
{
    double first = 0.0;
    double step = 0.0;
    int32_t points = 0;
};

// One kind's tables. The axes, in lookup order: u = log1000(1000·f0/rate)
// with f0 = natural frequency/2π; for the notch and the zero kinds the zero
// level g in dB; for the general kind g and w = log100(10·|numerator
// damping|); last the damping v = log100(10·damping). Coordinates beyond a
// grid are extrapolated linearly.
//
// Built once at start-up and read-only afterwards: any thread may use it.
class ResponseCorrectionSet
{
public:
    // `values` holds the factor grids one after another (F, then Z or W,
    // then R; F and R for the high-pass set), each row-major over `axes`,
    // first axis slowest. The caller checks that the sizes agree.
    ResponseCorrectionSet(AnalogSectionKind kind, std::span<const CorrectionAxis> axes,
                          std::span<const float> values);
    ~ResponseCorrectionSet();

    ResponseCorrectionSet(const ResponseCorrectionSet&) = delete;
    ResponseCorrectionSet& operator=(const ResponseCorrectionSet&) = delete;

    AnalogSectionKind kind() const { return kind_; }
    // Axes and factor grids this set expects for its kind.
    static int32_t axisCountFor(AnalogSectionKind kind);
    static int32_t factorCountFor(AnalogSectionKind kind);

    // The rewrite of AnalogFilterDesign::matchSecondOrder for a design of
    // this set's kind: divides by D2, analyses, reads the factors and rebuilds
    // the prototype. False, with the response unchanged, for a design of
    // another kind or one the tables cannot describe (see matchSecondOrder),
    // and when a factor comes out not positive or not finite (extrapolation
    // far beyond a grid): the rebuilt section could be unstable.
    bool apply(AnalogFilterDesign& design, double rate) const;

    // Applies the factors to measured parameters instead of a design: natural
    // frequency × F, damping × R (answered); the general set multiplies the
    // numerator damping by W, the sets with a zero factor store Z there.
    // Parameters the tables cannot describe are left as they are.
    double correctParams(AnalogSectionParams& params, double rate) const;

    // The factors for measured parameters; false when a coordinate is not a
    // finite number (a zero or negative frequency, damping or zero level).
    bool factorsAt(const AnalogSectionParams& params, double rate, ResponseFactors& factors) const;

private:
    double lookup(int32_t factor, const TableBracket* at) const;

    AnalogSectionKind kind_;
    int32_t axisCount_ = 0;
    int32_t factorCount_ = 0;
    std::vector<double> axes_[4];
    std::vector<double> values_[3];
    std::unique_ptr<TableGrid2> grid2_[3];
    std::unique_ptr<TableGrid3> grid3_[3];
    std::unique_ptr<TableGrid4> grid4_[3];
};

// The built-in sets, read from the resource DspTable/ResponseCorrection on
// first use: the set of a kind, or null for Unsupported and when the tables
// could not be loaded (logged once; designs then use the plain bilinear
// transform).
const ResponseCorrectionSet* responseCorrectionSet(AnalogSectionKind kind);

// Builds the sets now, if not yet built; true when they are available.
// Start-up and engine constructors call it, so that the first design never
// reads the tables on the audio thread.
bool prepareResponseMatching();

// Parses correction tables in the resource's format (tests feed their own);
// the sets in file order, or an empty list (with a log line) when the data is
// damaged.
std::vector<std::unique_ptr<ResponseCorrectionSet>> parseResponseCorrection(
    std::span<const uint8_t> bytes);

}  // namespace dsp
