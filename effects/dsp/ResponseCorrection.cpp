/*
 * Adjusts second-order analog filter designs with factors interpolated from built-in tables, ahead
 * of a bilinear transform. The tables are parsed on first use into one set per section kind and
 * kept in a shared registry. A set turns a section's frequency, damping and zero parameters into
 * table coordinates, reads a factor from each grid there, and either rebuilds the design's
 * coefficients or scales a parameter struct. When the tables are absent or damaged no set exists,
 * and callers get null or false.
 */
#include "effects/dsp/ResponseCorrection.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#include "foundation/Log.h"
#include "foundation/Resources.h"

namespace dsp {

namespace {

// Compared with the first eight bytes of the resource; a mismatch rejects the whole table.
constexpr char kMagic[8] = {'M', 'R', 'V', 'R', 'C', 'T', '0', '1'};
constexpr int32_t kKindSlots = 10;  // AnalogSectionKind values 0..9
// Far more points than any table has; guards the size arithmetic.
constexpr uint32_t kMaxAxisPoints = 4096;

// Maps 1 to 0 and 1000 to 1. Fed with 1000·f0/rate, it puts a thousandth of the sample rate at 0
// and the sample rate itself at 1.
double log1000(double x)
{
    return std::log(x) / std::log(1000.0);
}

// Maps 1 to 0 and 100 to 1. Fed with ten times the damping, it puts 0.1 at 0, 1 at 0.5 and 10 at
// 1.
double log100(double x)
{
    return std::log(x) / std::log(100.0);
}

// Kinds whose second table axis is the zero parameter in decibels, which moves the damping to the
// third axis.
bool zeroFactorKind(AnalogSectionKind kind)
{
    return kind == AnalogSectionKind::Notch || kind == AnalogSectionKind::LowPassWithZero
           || kind == AnalogSectionKind::HighPassWithZero;
}

// Reads little-endian numbers from the resource bytes.
class Reader
{
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool take(void* out, size_t size)
    {
        // position_ never passes the end, so the subtraction cannot wrap. A failed read leaves the
        // position and the output untouched.
        if (size > bytes_.size() - position_)
            return false;
        std::memcpy(out, bytes_.data() + position_, size);
        position_ += size;
        return true;
    }
    bool u32(uint32_t& v) { return take(&v, sizeof v); }
    bool f64(double& v) { return take(&v, sizeof v); }
    bool floats(std::vector<float>& out, size_t count)
    {
        // Dividing the remaining bytes avoids overflow in count · 4, and testing before the resize
        // keeps a damaged count from causing a huge allocation.
        if (count > (bytes_.size() - position_) / sizeof(float))
            return false;
        out.resize(count);
        return take(out.data(), count * sizeof(float));
    }
    bool atEnd() const { return position_ == bytes_.size(); }

private:
    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
};

static_assert(std::endian::native == std::endian::little,
              "the correction tables are stored little-endian");

// A slot stays null when the resource has no set for that kind; available only says that at least
// one set was loaded.
struct Registry
{
    std::unique_ptr<ResponseCorrectionSet> byKind[kKindSlots];
    bool available = false;
};

Registry loadRegistry()
{
    Registry registry;
    const std::span<const uint8_t> bytes = findResource("DspTable", "ResponseCorrection");
    if (bytes.empty()) {
        logError("Response matching: no built-in correction tables; analog designs use the plain "
                 "bilinear transform\n");
        return registry;
    }
    auto sets = parseResponseCorrection(bytes);
    registry.available = !sets.empty();
    for (auto& set : sets) {
        // The parser rejects kinds outside the slots and repeated kinds, so the index is in range
        // and no set replaces another.
        const auto slot = static_cast<int32_t>(set->kind());
        registry.byKind[slot] = std::move(set);
    }
    return registry;
}

// The first caller pays for finding, parsing and allocating the tables, and a failure is logged
// only that once.
const Registry& registry()
{
    // Built once (thread-safe static initialisation), freed at exit.
    static const Registry instance = loadRegistry();
    return instance;
}

}  // namespace

// Two axes are frequency and damping. Three put the zero level between them, and four add the
// numerator damping after the zero level. The order must match the coordinates built in factorsAt.
int32_t ResponseCorrectionSet::axisCountFor(AnalogSectionKind kind)
{
    switch (kind) {
    case AnalogSectionKind::HighPass:
    case AnalogSectionKind::LowPass:
    case AnalogSectionKind::BandPass:
        return 2;
    case AnalogSectionKind::General:
        return 4;
    case AnalogSectionKind::Unsupported:
        return 0;
    default:
        return 3;
    }
}

// Factors are stored as frequency, middle, damping. A high-pass has no first-order numerator term
// to correct, so it lacks the middle one and its damping factor comes second.
int32_t ResponseCorrectionSet::factorCountFor(AnalogSectionKind kind)
{
    switch (kind) {
    case AnalogSectionKind::HighPass:
        return 2;
    case AnalogSectionKind::Unsupported:
        return 0;
    default:
        return 3;
    }
}

// Expects the values factor after factor, each block holding one value per grid point. Axes beyond
// the fourth are ignored.
ResponseCorrectionSet::ResponseCorrectionSet(AnalogSectionKind kind,
                                             std::span<const CorrectionAxis> axes,
                                             std::span<const float> values)
    : kind_(kind),
      axisCount_(static_cast<int32_t>(std::min<size_t>(axes.size(), 4))),
      factorCount_(factorCountFor(kind))
{
    size_t size = 1;
    int32_t n[4] = {};
    for (int32_t a = 0; a < axisCount_; ++a) {
        n[a] = axes[a].points;
        size *= static_cast<size_t>(n[a]);
        axes_[a].resize(static_cast<size_t>(n[a]));
        // Each point is computed from its index rather than by repeated addition, so rounding does
        // not build up. First 0 and step 0.25 with five points give 0 to 1.
        for (int32_t i = 0; i < n[a]; ++i)
            axes_[a][i] = axes[a].first + axes[a].step * i;
    }
    // Too few values leave a set without factors; factorsAt then returns false, so no grid is ever
    // read. Surplus values are ignored.
    if (values.size() < size * static_cast<size_t>(factorCount_)) {
        factorCount_ = 0;
        return;
    }
    for (int32_t f = 0; f < factorCount_; ++f) {
        // For 20 × 10 points, size is 200 and the third factor starts at value 400. The floats are
        // widened to double in values_.
        const float* begin = values.data() + size * f;
        values_[f].assign(begin, begin + size);
        const double* v = values_[f].data();
        const double* a0 = axes_[0].data();
        const double* a1 = axes_[1].data();
        switch (axisCount_) {
        case 2:
            grid2_[f] = std::make_unique<TableGrid2>(a0, n[0], a1, n[1], v);
            break;
        case 3:
            grid3_[f] = std::make_unique<TableGrid3>(a0, n[0], a1, n[1], axes_[2].data(), n[2], v);
            break;
        case 4:
            grid4_[f] = std::make_unique<TableGrid4>(a0, n[0], a1, n[1], axes_[2].data(), n[2],
                                                     axes_[3].data(), n[3], v);
            break;
        default:
            break;
        }
    }
}

ResponseCorrectionSet::~ResponseCorrectionSet() = default;

// Expects one bracket per axis, in axis order. A missing grid answers 1.0, which leaves a
// multiplied parameter unchanged.
double ResponseCorrectionSet::lookup(int32_t factor, const TableBracket* at) const
{
    switch (axisCount_) {
    case 2:
        return grid2_[factor] ? grid2_[factor]->valueAt(at) : 1.0;
    case 3:
        return grid3_[factor] ? grid3_[factor]->valueAt(at) : 1.0;
    case 4:
        return grid4_[factor] ? grid4_[factor]->valueAt(at) : 1.0;
    default:
        return 1.0;
    }
}

// Writes factors only on success; on false the caller's struct keeps its contents.
bool ResponseCorrectionSet::factorsAt(const AnalogSectionParams& p, double rate,
                                      ResponseFactors& factors) const
{
    if (factorCount_ == 0)
        return false;
    // naturalFrequency is in rad/s, while the table axis uses hertz relative to the rate. 1 kHz at
    // 48 kHz gives u = log1000(20.83), about 0.44.
    const double f0 = p.naturalFrequency / (2.0 * std::numbers::pi);
    const double u = log1000(1000.0 * f0 / rate);
    const double v = log100(10.0 * p.damping);
    double coordinates[4] = {u, v, 0.0, 0.0};
    if (kind_ == AnalogSectionKind::General) {
        coordinates[1] = 40.0 * std::log10(p.zeroParameter);
        // The logarithm needs a magnitude, so the sign is dropped here; apply and correctParams
        // keep it by multiplying the signed value.
        coordinates[2] = log100(10.0 * std::fabs(p.numeratorDamping));
        coordinates[3] = v;
    } else if (zeroFactorKind(kind_)) {
        // The same zero parameter lands at a different level by kind: 2 is about 12.04 dB for a
        // notch and 6.02 dB for the other two.
        const double levelScale = kind_ == AnalogSectionKind::Notch ? 40.0 : 20.0;
        coordinates[1] = levelScale * std::log10(p.zeroParameter);
        coordinates[2] = v;
    }
    // The factor grids share their axes: each coordinate is located once.
    TableBracket at[4];
    for (int32_t a = 0; a < axisCount_; ++a) {
        // The logarithm of zero is minus infinity and that of a negative number is NaN, so such
        // parameters end here instead of reaching the axis search.
        if (!std::isfinite(coordinates[a]))
            return false;
        at[a] = locateOnAxis(coordinates[a], axes_[a].data(), int32_t(axes_[a].size()));
    }
    factors.frequency = lookup(0, at);
    // The last index is 2 with three factors and 1 with two, which finds the damping factor in
    // both layouts.
    factors.damping = lookup(factorCount_ - 1, at);
    factors.middle = factorCount_ == 3 ? lookup(1, at) : 0.0;
    return true;
}

// Rewrites the analog coefficients, indexed by power of s, and returns true. On false the filter's
// response is unchanged, though its coefficients may already have been divided by d[2]. The
// negated rate test also turns away NaN.
bool ResponseCorrectionSet::apply(AnalogFilterDesign& design, double rate) const
{
    if (design.classify() != kind_ || !(rate > 0.0))
        return false;
    double* n = design.analogNumerator;
    double* d = design.analogDenominator;
    const double d2 = d[2];
    if (d2 == 0.0 || !std::isfinite(d2))
        return false;
    // Dividing numerator and denominator by the same number leaves the response alone and makes
    // the s² term of the denominator 1, the form in which the result is written below.
    for (int32_t i = 0; i <= 2; ++i) {
        n[i] /= d2;
        d[i] /= d2;
    }
    const AnalogSectionParams p = design.analyse(rate);
    ResponseFactors k;
    if (!factorsAt(p, rate, k))
        return false;
    const double w1 = k.frequency * p.naturalFrequency;  // rad/s
    const double m = p.nyquistMagnitude;
    const double g = p.gain;
    const double rootM = std::sqrt(m);
    double middle = 0.0;  // the new N1 before the gain
    // With w1² in both constant terms, the gain at DC stays g for the kinds that keep this value.
    // Those that set it to zero block DC.
    double constant = w1 * w1;
    switch (kind_) {
    case AnalogSectionKind::HighPass:
        constant = 0.0;
        break;
    case AnalogSectionKind::BandPass:
    case AnalogSectionKind::HighPassWithZero:
        constant = 0.0;
        middle = rootM * w1 * k.middle;
        break;
    // The table factor scales the section's own numerator damping here, sign included; the other
    // kinds with a middle term take its size from the table alone.
    case AnalogSectionKind::General:
        middle = rootM * w1 * k.middle * p.numeratorDamping;
        break;
    default:  // LowPass, Notch, LowPassWithZero
        middle = rootM * w1 * k.middle;
        break;
    }
    // With natural frequency 1000, damping 1.4 and factors 1.1 and 0.9, w1 is 1100, the constant
    // term 1210000 and this term 1386.
    const double newD1 = k.damping * p.damping * w1;
    const double rebuilt[5] = {constant * g, middle * g, m * g, w1 * w1, newD1};
    // A positive constant and first-order term keep the poles in the left half-plane, so the
    // section stays stable. The finite check also catches a NaN from the square root of a negative
    // magnitude wherever rootM is used.
    bool usable = k.frequency > 0.0 && k.damping > 0.0 && newD1 > 0.0;
    for (double c : rebuilt)
        usable = usable && std::isfinite(c);
    if (!usable)
        return false;
    // Written only once all five values have passed, so a rejected correction never leaves a mix
    // of old and new coefficients.
    n[0] = rebuilt[0];
    n[1] = rebuilt[1];
    n[2] = rebuilt[2];
    d[0] = rebuilt[3];
    d[1] = rebuilt[4];
    d[2] = 1.0;
    return true;
}

// Counterpart of apply for callers that hold parameters rather than coefficients. It changes
// params in place and returns the resulting damping; if the lookup fails, params stays as it was
// and its current damping is returned. The kind is not checked, so params must describe a section
// of this set's kind.
double ResponseCorrectionSet::correctParams(AnalogSectionParams& params, double rate) const
{
    ResponseFactors k;
    if (!factorsAt(params, rate, k))
        return params.damping;
    params.naturalFrequency *= k.frequency;
    params.damping *= k.damping;
    // The middle factor is relative for General but is the value itself for other three-factor
    // kinds. Two-factor sets leave numeratorDamping alone.
    if (kind_ == AnalogSectionKind::General)
        params.numeratorDamping *= k.middle;
    else if (factorCount_ == 3)
        params.numeratorDamping = k.middle;
    return params.damping;
}

// Layout: magic, set count, then for each set its kind, axis count and factor count, the axes
// (points, first, step) and the float values. The result is all or nothing: one bad set discards
// those already read, and an empty vector means failure or a count of zero.
std::vector<std::unique_ptr<ResponseCorrectionSet>> parseResponseCorrection(
    std::span<const uint8_t> bytes)
{
    std::vector<std::unique_ptr<ResponseCorrectionSet>> sets;
    auto damaged = [&sets](const char* why) {
        logError("Response matching: the correction tables are damaged (%s); analog designs use "
                 "the plain bilinear transform\n",
                 why);
        sets.clear();
        return std::vector<std::unique_ptr<ResponseCorrectionSet>>{};
    };
    Reader in(bytes);
    char magic[8];
    uint32_t setCount = 0;
    if (!in.take(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0)
        return damaged("unknown format");
    if (!in.u32(setCount) || setCount > kKindSlots)
        return damaged("set count");
    bool seen[kKindSlots] = {};
    std::vector<float> values;
    for (uint32_t s = 0; s < setCount; ++s) {
        uint32_t kindValue = 0, axisCount = 0, factorCount = 0;
        if (!in.u32(kindValue) || !in.u32(axisCount) || !in.u32(factorCount))
            return damaged("set header");
        const auto kind = static_cast<AnalogSectionKind>(kindValue);
        // The range test comes first because the next one indexes seen with this value. Requiring
        // the expected axis count also bounds the writes to axes[4] below.
        if (kindValue >= kKindSlots || seen[kindValue] || kind == AnalogSectionKind::Unsupported
            || ResponseCorrectionSet::axisCountFor(kind) == 0
            || int32_t(axisCount) != ResponseCorrectionSet::axisCountFor(kind)
            || int32_t(factorCount) != ResponseCorrectionSet::factorCountFor(kind))
            return damaged("set kind or shape");
        seen[kindValue] = true;
        CorrectionAxis axes[4];
        size_t size = 1;
        for (uint32_t a = 0; a < axisCount; ++a) {
            uint32_t points = 0;
            if (!in.u32(points) || !in.f64(axes[a].first) || !in.f64(axes[a].step))
                return damaged("axis");
            // Two points are the least that enclose an interval, and a positive step makes the
            // axis ascend. Written as a negation, the step test rejects NaN too.
            if (points < 2 || points > kMaxAxisPoints || !(axes[a].step > 0.0)
                || !std::isfinite(axes[a].first) || !std::isfinite(axes[a].step))
                return damaged("axis");
            axes[a].points = static_cast<int32_t>(points);
            // Even four axes of 4096 points with three factors come to 3 · 2^48 values, which fits
            // a 64-bit size_t.
            size *= points;
        }
        if (!in.floats(values, size * factorCount))
            return damaged("values");
        for (float v : values)
            if (!std::isfinite(v))
                return damaged("values");
        sets.push_back(std::make_unique<ResponseCorrectionSet>(
            kind, std::span<const CorrectionAxis>(axes, axisCount), values));
    }
    // Leftover bytes mean the counts and the data disagree, so the sets read so far are not used
    // either.
    if (!in.atEnd())
        return damaged("trailing bytes");
    return sets;
}

// The registry keeps ownership, and the pointer stays valid until static objects are destroyed at
// exit. Null means that the kind is out of range or has no table.
const ResponseCorrectionSet* responseCorrectionSet(AnalogSectionKind kind)
{
    const auto slot = static_cast<int32_t>(kind);
    if (slot < 0 || slot >= kKindSlots)
        return nullptr;
    return registry().byKind[slot].get();
}

// Calling this early moves the loading cost and allocations away from the first lookup. True means
// at least one kind has a table, so a lookup for a given kind can still return null.
bool prepareResponseMatching()
{
    return registry().available;
}

}  // namespace dsp
