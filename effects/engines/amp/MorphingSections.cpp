#include "effects/engines/amp/MorphingSections.h"

#include <algorithm>
#include <cmath>

namespace amp {

namespace {

// A coefficient in (−1, 1) as an angle in (0, π/2), and back.
double toAngle(double v)
{
    return std::atan((1.0 + v) / (1.0 - v));
}

double fromAngle(double theta)
{
    const double t = std::tan(theta);
    return (t - 1.0) / (t + 1.0);
}

// How close to z = −1 a morphed pole may come.
constexpr float kNyquistMargin = 1e-4f;

float flushTiny(double v)
{
    return std::fabs(v) < 1e-7 ? 0.0f : float(v);
}

// ln(b/a), 0 where the ratio is not a positive finite number (the value
// then stays at a for every x instead of turning into NaN).
double logRatio(double a, double b)
{
    const double r = b / a;
    return r > 0.0 && std::isfinite(r) ? std::log(r) : 0.0;
}

float logRatioF(float a, float b)
{
    const float r = b / a;
    return r > 0.0f && std::isfinite(r) ? std::log(r) : 0.0f;
}

float signedRoot(float v)
{
    const float r = std::sqrt(std::fabs(v));
    return v < 0.0f ? -r : r;
}

}  // namespace

FirstOrderMorph::FirstOrderMorph()
{
    prototypeA.setPassThrough();
    prototypeB.setPassThrough();
    prepare();
    dirty = 1;
}

void FirstOrderMorph::setTargets(dsp::OnePoleFilter* target1, dsp::OnePoleFilter* target2,
                                 int32_t lane, CoefficientListener* listener1,
                                 CoefficientListener* listener2)
{
    target1_ = target1;
    target2_ = target2;
    lane_ = lane;
    listener1_ = listener1;
    listener2_ = listener2;
}

void FirstOrderMorph::prepare()
{
    double gA = prototypeA.b0, pA = gA != 0.0 ? prototypeA.b1 / gA : 0.0, nA = -double(prototypeA.a1);
    double gB = prototypeB.b0, pB = gB != 0.0 ? prototypeB.b1 / gB : 0.0, nB = -double(prototypeB.a1);
    if (prototypeA.a1 == 0.0f) {
        // A flat section whose zero and pole sit on B's pole.
        gA = 1.0;
        pA = nA = -double(prototypeB.a1);
    } else if (prototypeB.a1 == 0.0f) {
        gB = 1.0;
        pB = nB = -double(prototypeA.a1);
    }
    const auto clamp = [](double v) { return std::clamp(v, -0.997, 0.997); };
    const double zA = toAngle(clamp(pA)), zB = toAngle(clamp(pB));
    const double qA = toAngle(clamp(nA)), qB = toAngle(clamp(nB));
    zeroAngle_ = zA;
    zeroLog_ = logRatio(zA, zB);
    poleAngle_ = qA;
    poleLog_ = logRatio(qA, qB);
    gain_ = gA;
    gainLog_ = logRatio(gA, gB);
}

void FirstOrderMorph::update(float x)
{
    if (dirty != 0) {
        prepare();
        dirty = 0;
    }
    double b0, b1, a1;
    if (x == 0.0f) {
        b0 = prototypeA.b0;
        b1 = prototypeA.b1;
        a1 = prototypeA.a1;
    } else if (x == 1.0f) {
        b0 = prototypeB.b0;
        b1 = prototypeB.b1;
        a1 = prototypeB.a1;
    } else {
        b0 = gain_ * std::exp(x * gainLog_);
        if (prototypeA.b1 == -prototypeA.b0 && prototypeB.b1 == -prototypeB.b0)
            b1 = -b0;  // both zeros at DC: keep it there exactly
        else
            b1 = b0 * fromAngle(zeroAngle_ * std::exp(x * zeroLog_));
        const double t = std::tan(poleAngle_ * std::exp(x * poleLog_));
        a1 = (1.0 - t) / (1.0 + t);
    }
    out_[0] = flushTiny(b0);
    out_[1] = flushTiny(b1);
    out_[2] = flushTiny(a1);
    for (dsp::OnePoleFilter* t : {target1_, target2_})
        if (t != nullptr) {
            t->b0 = out_[0];
            t->b1 = out_[1];
            t->a1 = out_[2];
        }
    for (CoefficientListener* l : {listener1_, listener2_})
        if (l != nullptr)
            l->firstOrderChanged(lane_, out_);
}

BiquadMorph::BiquadMorph()
{
    prototypeA.setPassThrough();
    prototypeB.setPassThrough();
    prepare();
    dirty = 0;
}

void BiquadMorph::setTargets(dsp::Biquad* target1, dsp::Biquad* target2, int32_t lane,
                             CoefficientListener* listener1, CoefficientListener* listener2)
{
    target1_ = target1;
    target2_ = target2;
    lane_ = lane;
    listener1_ = listener1;
    listener2_ = listener2;
}

void BiquadMorph::prepare()
{
    struct Shape
    {
        float g, c, d, e, t;
    };
    const auto shapeOf = [](const dsp::Biquad& p) {
        const float g = p.b0;
        const float c = g != 0.0f ? p.b1 / g : 0.0f;
        const float d = g != 0.0f ? p.b2 / g : 0.0f;
        return Shape{g, c, d, c * c - 4.0f * d, p.a1 * p.a1 + 4.0f * p.a2};
    };
    const Shape a = shapeOf(prototypeA);
    const Shape b = shapeOf(prototypeB);
    if (a.e >= 0.0f && a.t >= 0.0f && b.e >= 0.0f && b.t >= 0.0f) {
        const auto factor = [](const Shape& s, const dsp::Biquad& p, dsp::OnePoleFilter& one,
                               dsp::OnePoleFilter& two) {
            const float re = std::sqrt(s.e);
            const float rt = std::sqrt(s.t);
            one.b0 = s.g;
            one.b1 = s.g * (s.c + re) * 0.5f;
            one.a1 = (p.a1 - rt) * 0.5f;
            two.b0 = 1.0f;
            two.b1 = (s.c - re) * 0.5f;
            two.a1 = (p.a1 + rt) * 0.5f;
        };
        factor(a, prototypeA, first_.prototypeA, second_.prototypeA);
        factor(b, prototypeB, first_.prototypeB, second_.prototypeB);
        first_.dirty = second_.dirty = 1;
        factored_ = 1;
        return;
    }
    struct Polar
    {
        float zeroAngle, zeroZeta, poleAngle, poleZeta, gain;
    };
    const auto polarOf = [](const Shape& s, const dsp::Biquad& p) {
        const float h = -p.a1;
        const float l = -p.a2;
        const float r = std::clamp(signedRoot(s.d), -0.999f, 0.999f);
        const float rho = std::clamp(signedRoot(l), -0.999f, 0.999f);
        return Polar{std::atan((1.0f + r) / (1.0f - r)), std::max((1.0f + s.c + s.d) * 0.25f, 1e-5f),
                     std::atan((1.0f + rho) / (1.0f - rho)), std::max((1.0f + h + l) * 0.25f, 1e-5f),
                     s.g};
    };
    const Polar pa = polarOf(a, prototypeA);
    const Polar pb = polarOf(b, prototypeB);
    prepared_[0] = pa.zeroAngle;
    prepared_[1] = logRatioF(pa.zeroAngle, pb.zeroAngle);
    prepared_[2] = pa.zeroZeta;
    prepared_[3] = logRatioF(pa.zeroZeta, pb.zeroZeta);
    prepared_[4] = pa.poleAngle;
    prepared_[5] = logRatioF(pa.poleAngle, pb.poleAngle);
    prepared_[6] = pa.poleZeta;
    prepared_[7] = logRatioF(pa.poleZeta, pb.poleZeta);
    prepared_[8] = pa.gain;
    prepared_[9] = logRatioF(pa.gain, pb.gain);
    factored_ = 0;
}

void BiquadMorph::update(float x)
{
    if (dirty != 0) {
        prepare();
        dirty = 0;
    }
    float v[5];
    if (factored_ != 0) {
        first_.setTargets(&firstOut_, nullptr, 0, nullptr, nullptr);
        second_.setTargets(&secondOut_, nullptr, 0, nullptr, nullptr);
        first_.update(x);
        second_.update(x);
        const dsp::OnePoleFilter& p = firstOut_;
        const dsp::OnePoleFilter& q = secondOut_;
        v[0] = p.b0 * q.b0;
        v[1] = p.b1 * q.b0 + q.b1 * p.b0;
        v[2] = p.b1 * q.b1;
        v[3] = p.a1 + q.a1;
        v[4] = -p.a1 * q.a1;
    } else if (x == 0.0f || x == 1.0f) {
        const dsp::Biquad& p = x == 0.0f ? prototypeA : prototypeB;
        v[0] = p.b0;
        v[1] = p.b1;
        v[2] = p.b2;
        v[3] = p.a1;
        v[4] = p.a2;
    } else {
        const float* c = prepared_;
        const float b0 = c[8] * std::exp(x * c[9]);
        float t = std::tan(c[0] * std::exp(x * c[1]));
        const float r = (t - 1.0f) / (t + 1.0f);
        const float b2 = b0 * r * std::fabs(r);
        const float b1 = (4.0f * c[2] * std::exp(x * c[3]) - 1.0f) * b0 - b2;
        t = std::tan(c[4] * std::exp(x * c[5]));
        const float rho = (t - 1.0f) / (t + 1.0f);
        const float dc = 4.0f * c[6] * std::exp(x * c[7]);  // 1 − a1 − a2
        // The radius and the DC level alone can move a real pole past z = −1
        // between two stable prototypes: keep the denominator inside the
        // stability triangle (1 + a1 − a2 > 0; |a2| < 1 and 1 − a1 − a2 > 0
        // hold by construction) by lowering a2, which keeps the DC level.
        float a2 = -rho * std::fabs(rho);
        a2 = std::min(a2, (2.0f - dc - kNyquistMargin) * 0.5f);
        const float a1 = 1.0f - dc - a2;
        v[0] = b0;
        v[1] = b1;
        v[2] = b2;
        v[3] = a1;
        v[4] = a2;
    }
    for (int i = 0; i < 5; ++i)
        out_[i] = flushTiny(v[i]);
    for (dsp::Biquad* t : {target1_, target2_})
        if (t != nullptr) {
            t->b0 = out_[0];
            t->b1 = out_[1];
            t->b2 = out_[2];
            t->a1 = out_[3];
            t->a2 = out_[4];
        }
    for (CoefficientListener* l : {listener1_, listener2_})
        if (l != nullptr)
            l->secondOrderChanged(lane_, out_);
}

}  // namespace amp
