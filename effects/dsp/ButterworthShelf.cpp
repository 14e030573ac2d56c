#include "effects/dsp/ButterworthShelf.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "effects/dsp/DspConstants.h"

namespace dsp {

namespace {

using Complex = std::complex<double>;

// The analog low-shelf prototype: pairs[i] stands for the conjugate pair
// (pole, conj(pole)) with zeros (zero, conj(zero)); an odd order adds the real
// pole and zero.
struct AnalogPrototype
{
    Complex pairPoles[ButterworthShelf::kMaxOrder / 2];
    Complex pairZeros[ButterworthShelf::kMaxOrder / 2];
    int32_t pairCount = 0;
    bool hasReal = false;
    double realPole = 0.0;
    double realZero = 0.0;
};

AnalogPrototype lowShelfPrototype(int32_t order, double gainDb, double angleFactor)
{
    AnalogPrototype proto;
    const double n2 = 2.0 * order;
    const double g = std::pow(std::pow(10.0, gainDb / 20.0), 1.0 / n2);
    // Poles on the circle of radius 1/g, zeros on radius g, both in the left
    // half plane at the Butterworth angles.
    const double poleRadius = 1.0 / g;
    const double zeroRadius = g;
    proto.pairCount = order / 2;
    for (int32_t i = 1; i <= proto.pairCount; ++i) {
        double theta = kPiDouble * (0.5 - (2.0 * i - 1.0) / n2);
        if (i == 1)
            theta *= angleFactor;
        const Complex direction = -std::polar(1.0, theta);
        proto.pairPoles[i - 1] = poleRadius * direction;
        proto.pairZeros[i - 1] = zeroRadius * direction;
    }
    if (order % 2 != 0) {
        proto.hasReal = true;
        proto.realPole = -poleRadius;
        proto.realZero = -zeroRadius;
    }
    return proto;
}

// One digital stage as two poles and two zeros; a first-order stage has
// `single` set and uses the first pole and zero only.
struct DigitalStage
{
    Complex poles[2];
    Complex zeros[2];
    bool single = false;
};

struct DigitalLayout
{
    DigitalStage stages[ButterworthShelf::kMaxStages];
    int32_t count = 0;
    double normalW = 0.0;     // radians per sample where the gain is normalGain
    double normalGain = 1.0;

    void addConjugatePairs(Complex pole, Complex zero)
    {
        stages[count++] = {{pole, std::conj(pole)}, {zero, std::conj(zero)}, false};
    }
    void addSingle(Complex pole, Complex zero)
    {
        stages[count++] = {{pole, 0.0}, {zero, 0.0}, true};
    }
    void addTwo(Complex pole1, Complex pole2, Complex zero1, Complex zero2)
    {
        stages[count++] = {{pole1, pole2}, {zero1, zero2}, false};
    }
};

// (1 + f·c)/(1 − f·c): the bilinear transform of the prototype scaled to
// a corner at tan(π·fc) (f = tan) or, for the high-pass transform, of
// the prototype at 1/s (f = 1/tan, negated result).
Complex bilinear(Complex c, double f)
{
    c *= f;
    return (1.0 + c) / (1.0 - c);
}

DigitalLayout lowPassTransform(const AnalogPrototype& proto, double fc)
{
    DigitalLayout digital;
    const double f = std::tan(kPiDouble * fc);
    for (int32_t i = 0; i < proto.pairCount; ++i)
        digital.addConjugatePairs(bilinear(proto.pairPoles[i], f), bilinear(proto.pairZeros[i], f));
    if (proto.hasReal)
        digital.addSingle(bilinear(proto.realPole, f), bilinear(proto.realZero, f));
    // The shelf is flat (gain 1) at Nyquist.
    digital.normalW = kPiDouble;
    digital.normalGain = 1.0;
    return digital;
}

DigitalLayout highPassTransform(const AnalogPrototype& proto, double fc)
{
    DigitalLayout digital;
    const double f = 1.0 / std::tan(kPiDouble * fc);
    for (int32_t i = 0; i < proto.pairCount; ++i)
        digital.addConjugatePairs(-bilinear(proto.pairPoles[i], f),
                                  -bilinear(proto.pairZeros[i], f));
    if (proto.hasReal)
        digital.addSingle(-bilinear(proto.realPole, f), -bilinear(proto.realZero, f));
    digital.normalW = 0.0;
    digital.normalGain = 1.0;
    return digital;
}

// The low-pass to band-pass transform in the digital domain: the prototype
// goes through the bilinear transform with its corner at a quarter of the
// rate (tan(π/4) = 1), then every digital low-pass root z becomes the two
// roots Z of Z²(1 + γz) − βZ(1 + z) + (γ + z) = 0 (the allpass substitution
// for band edges wl, wh), written here with a = cos((wh + wl)/2)/cos((wh − wl)/2)
// and b = 1/tan((wh − wl)/2).
class BandPassTransform
{
public:
    BandPassTransform(double fc, double fw)
    {
        const double ww = 2.0 * kPiDouble * fw;
        wl_ = 2.0 * kPiDouble * fc - ww / 2.0;
        wh_ = wl_ + ww;
        // Keep both edges strictly inside (0, π).
        wl_ = std::max(wl_, 1e-8);
        wh_ = std::min(wh_, kPiDouble - 1e-8);
        const double a = std::cos((wh_ + wl_) * 0.5) / std::cos((wh_ - wl_) * 0.5);
        b_ = 1.0 / std::tan((wh_ - wl_) * 0.5);
        a2b2_ = b_ * b_ * (a * a - 1.0);
        ab2_ = 2.0 * a * b_;
    }

    void transform(Complex c, Complex& first, Complex& second) const
    {
        c = (1.0 + c) / (1.0 - c);
        Complex v = 4.0 * (a2b2_ + 1.0) * c;
        v += 8.0 * (a2b2_ - 1.0);
        v *= c;
        v += 4.0 * (a2b2_ + 1.0);
        v = std::sqrt(v);
        const Complex u = ab2_ * c + ab2_ - v;
        const Complex w = ab2_ * c + ab2_ + v;
        const Complex d = 2.0 * (b_ - 1.0) * c + 2.0 * (1.0 + b_);
        first = u / d;
        second = w / d;
    }

    double lowEdge() const { return wl_; }
    double highEdge() const { return wh_; }

private:
    double wl_ = 0.0, wh_ = 0.0;
    double b_ = 0.0, a2b2_ = 0.0, ab2_ = 0.0;
};

DigitalSecondOrder stageCoefficients(const DigitalStage& stage)
{
    // Standard form 1 + a1·z⁻¹ + a2·z⁻², numerator 1 + b1·z⁻¹ + b2·z⁻² from
    // the roots; the sections add their feedback, so a1 and a2 change sign.
    if (stage.single) {
        return {1.0, -stage.zeros[0].real(), 0.0, stage.poles[0].real(), 0.0};
    }
    const double a1 = -(stage.poles[0] + stage.poles[1]).real();
    const double a2 = (stage.poles[0] * stage.poles[1]).real();
    const double b1 = -(stage.zeros[0] + stage.zeros[1]).real();
    const double b2 = (stage.zeros[0] * stage.zeros[1]).real();
    return {1.0, b1, b2, -a1, -a2};
}

Complex stageResponse(const DigitalSecondOrder& s, double w)
{
    const Complex z1 = std::polar(1.0, -w);
    const Complex z2 = std::polar(1.0, -2.0 * w);
    return (s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 - s.a1 * z1 - s.a2 * z2);
}

Complex cascadeResponse(const DigitalSecondOrder* stages, int32_t count, double w)
{
    Complex h = 1.0;
    for (int32_t k = 0; k < count; ++k)
        h *= stageResponse(stages[k], w);
    return h;
}

int32_t layOut(const DigitalLayout& digital, DigitalSecondOrder* stages)
{
    for (int32_t k = 0; k < digital.count; ++k)
        stages[k] = stageCoefficients(digital.stages[k]);
    const double scale =
        digital.normalGain / std::abs(cascadeResponse(stages, digital.count, digital.normalW));
    stages[0].b0 *= scale;
    stages[0].b1 *= scale;
    stages[0].b2 *= scale;
    return digital.count;
}

int32_t clampShelfOrder(int32_t order)
{
    return std::clamp(order, 1, ButterworthShelf::kMaxOrder);
}

}  // namespace

int32_t ButterworthShelf::designLowShelf(DigitalSecondOrder* stages, int32_t order,
                                         double sampleRate, double cutoff, double gainDb,
                                         double angleFactor)
{
    const AnalogPrototype proto = lowShelfPrototype(clampShelfOrder(order), gainDb, angleFactor);
    return layOut(lowPassTransform(proto, cutoff / sampleRate), stages);
}

int32_t ButterworthShelf::designHighShelf(DigitalSecondOrder* stages, int32_t order,
                                          double sampleRate, double cutoff, double gainDb,
                                          double angleFactor)
{
    const AnalogPrototype proto = lowShelfPrototype(clampShelfOrder(order), gainDb, angleFactor);
    return layOut(highPassTransform(proto, cutoff / sampleRate), stages);
}

int32_t ButterworthShelf::designBandShelf(DigitalSecondOrder* stages, int32_t order,
                                          double sampleRate, double centre, double width,
                                          double gainDb)
{
    order = std::min(clampShelfOrder(order), kMaxStages);
    const AnalogPrototype proto = lowShelfPrototype(order, gainDb, 1.0);
    const double fc = centre / sampleRate;
    const BandPassTransform bp(fc, width / sampleRate);

    DigitalLayout digital;
    for (int32_t i = 0; i < proto.pairCount; ++i) {
        Complex p1, p2, z1, z2;
        bp.transform(proto.pairPoles[i], p1, p2);
        bp.transform(proto.pairZeros[i], z1, z2);
        digital.addConjugatePairs(p1, z1);
        digital.addConjugatePairs(p2, z2);
    }
    if (proto.hasReal) {
        Complex p1, p2, z1, z2;
        bp.transform(proto.realPole, p1, p2);
        bp.transform(proto.realZero, z1, z2);
        digital.addTwo(p1, p2, z1, z2);
    }
    // Flat at whichever end lies farther from the band.
    digital.normalW = fc < 0.25 ? kPiDouble : 0.0;
    digital.normalGain = 1.0;
    return layOut(digital, stages);
}

double ButterworthShelf::magnitude(const DigitalSecondOrder* stages, int32_t count, double freq,
                                   double sampleRate)
{
    return std::abs(cascadeResponse(stages, count, 2.0 * kPiDouble * freq / sampleRate));
}

}  // namespace dsp
