// The pedal drive's circuits without an effect id: types 1, 2, 3, 5, 7, 8 and
// 10 to 18. Their fixed sections, clipper shapes and knob laws; the class,
// its signal path and types 0, 4, 6 and 9 are in PedalDriveEngine.cpp.
#include <algorithm>
#include <cmath>

#include "effects/engines/drive/PedalDriveEngine.h"

namespace {

// Types 14 and 15: −1 … 1 with a 1.5 power, the sign of n − 0.5.
float shelfBend(float n)
{
    // The power is taken of the magnitude because a negative base with exponent 1.5 gives NaN. n =
    // 0.75 gives 0.5^1.5 = 0.354, which the callers multiply by 18 dB to get about 6.4 dB.
    const float b = std::pow(std::fabs(2.0f * n - 1.0f), 1.5f);
    return n < 0.5f ? -b : b;
}

}  // namespace

void PedalDriveEngine::setHighPass1(int32_t cascade, int32_t k, float hz)
{
    // firstOrder_ is a shared designer: its coefficients are copied into the section at once, so
    // the next call may overwrite it.
    firstOrder_.setHighPass(hz);
    setFirstOrder(cascade, k, firstOrder_.coefficients());
}

void PedalDriveEngine::setLowPass1(int32_t cascade, int32_t k, float hz)
{
    firstOrder_.setLowPassMatched(hz);
    setFirstOrder(cascade, k, firstOrder_.coefficients());
}

// configureCircuit calls this after turning all twelve sections into plain wires and resetting the
// clipper shape and flags, so a case states only what differs. Sections that depend on a knob stay
// wires until applyKnobs runs.
void PedalDriveEngine::configureOtherCircuit()
{
    using Shape = dsp::SoftClipper::Shape;
    switch (type_) {
    case 1:
        // The arguments run from b2 down to a0, so the gain is 2431660 / 2970000 = 0.82 at DC and
        // 0.18 at the top.
        setAnalog(kA, 0, 0.18287f, 1932.16f, 2431660.0f, 1.0f, 13537.0f, 2970000.0f);
        secondOrder_.setHighPass(88.0f, 2.0f);
        setSection(kA, 1, secondOrder_.coefficients());
        secondOrder_.setPeak(4.5f, 150.0f, 2.5f);
        setSection(kB, 1, secondOrder_.coefficients());
        // The unequal positive and negative figures make the two half-waves clip differently.
        clipper_.setShape(Shape::kSineKnee, 1.2f, -0.8f, 0.3f, -0.2f);
        break;
    case 2:
        // A band-pass of a 40 Hz high-pass and a 2800 Hz low-pass, gain 1.
        setAnalog(kA, 0, 0.0f, 17592.4f, 0.0f, 1.0f, 17843.72f, 4421322.0f);
        setHighPass1(kB, 2, 40.0f);
        biasDrift_ = true;
        break;
    case 5:
        setAnalog(kA, 0, 0.00676f, 247.32f, 41020.0f, 0.0565f, 183.0014f, 2051000.0f);  // type 4's A0
        setHighPass1(kA, 2, 105.0f);
        secondOrder_.setPeak(9.8f, 6800.0f, 1.1f);
        setSection(kB, 0, secondOrder_.coefficients());
        secondOrder_.setPeak(5.0f, 60.0f, 1.2f);
        setSection(kB, 1, secondOrder_.coefficients());
        setHighPass1(kB, 2, 40.0f);
        break;
    case 7:
        // The denominator splits into 628.3 and 10681.1 rad/s: a 100 Hz high-pass times a 1700 Hz
        // low-pass.
        setAnalog(kA, 0, 0.0f, 10681.1f, 0.0f, 1.0f, 11309.4f, 6710935.0f);
        secondOrder_.setHighPass(100.0f, 2.0f);
        setSection(kA, 1, secondOrder_.coefficients());
        secondOrder_.setHighPass(90.0f, 2.0f);
        setSection(kB, 1, secondOrder_.coefficients());
        break;
    case 8:
        setHighPass1(kB, 2, 40.0f);
        biasDrift_ = true;
        break;
    case 10:
        // Likewise a high-pass near 95 Hz times a low-pass near 6900 Hz.
        setAnalog(kA, 0, 0.0f, 43352.7f, 0.0f, 1.0f, 43949.586f, 25876576.0f);
        firstOrder_.setHighShelf(20000.0f, 0.4f);
        setFirstOrder(kB, 2, firstOrder_.coefficients());
        break;
    case 11:
        setHighPass1(kA, 2, 35.0f);
        break;
    case 12:
        // A 3700 Hz low-pass times a 100 Hz high-pass.
        secondOrder_.setFromFirstOrderPair(0.0f, 23247.1f, 1.0f, 23247.1f, 1.0f, 0.0f, 1.0f, 628.3f);
        setSection(kA, 0, secondOrder_.coefficients());
        // 35184.8 rad/s is a 5600 Hz low-pass; the one in cascade C, 28273.5 rad/s, sits at 4500
        // Hz.
        firstOrder_.setFromAnalogMatched(0.0f, 35184.8f, 1.0f, 35184.8f);
        setFirstOrder(kA, 3, firstOrder_.coefficients());
        firstOrder_.setLowShelf(58.0f, 2.5f);
        setFirstOrder(kB, 0, firstOrder_.coefficients());
        firstOrder_.setFromAnalogMatched(0.0f, 28273.5f, 1.0f, 28273.5f);
        setFirstOrder(kC, 0, firstOrder_.coefficients());
        break;
    case 13:
        setHighPass1(kA, 2, 723.0f);
        setHighPass1(kA, 3, 88.0f);
        clipper_.setShape(Shape::kSineKnee, 1.2f, -0.6f, 0.74f, -0.37f);
        // Makes process add the signal from before the clipper back to the clipped one.
        addDry_ = true;
        break;
    case 14:
        setHighPass1(kA, 2, 310.0f);
        clipper_.setShape(Shape::kQuadraticKnee, 0.5f, -0.5f, 0.15f, -0.15f);
        addDry_ = true;
        setLowPass1(kB, 0, 1900.0f);
        firstOrder_.setHighShelf(11000.0f, 0.45f);
        setFirstOrder(kB, 1, firstOrder_.coefficients());
        break;
    case 15:
        setHighPass1(kA, 2, 220.0f);
        clipper_.setShape(Shape::kQuadraticKnee, 1.0f, -0.4f, 0.5f, -0.2f);
        firstOrder_.setLowPass(1700.0f);
        setFirstOrder(kB, 0, firstOrder_.coefficients());
        break;
    case 16:
        setHighPass1(kA, 2, 102.6f);
        clipper_.setShape(Shape::kQuadraticKnee, 3.6f, -3.6f, 1.8f, -1.6f);
        addDry_ = true;
        break;
    case 17:
        setHighPass1(kA, 0, 42.6f);
        setLowPass1(kA, 1, 4000.6f);
        setHighPass1(kB, 0, 720.0f);
        setLowPass1(kB, 1, 7000.0f);
        break;
    case 18:
        setLowPass1(kA, 1, 10000.0f);
        // Drive tops out at 0.69 · 29 = 20 for this type, so a sample of 1 stays far below these
        // figures and passes almost unshaped.
        clipper_.setShape(Shape::kQuadraticKnee, 100.0f, -100.0f, 99.0f, -99.0f);
        // setOtherLevel leaves the gain alone for this type, so without this line it would stay at
        // the 0 the constructor settled it to.
        level_.setValue(1.0f);
        break;
    default:  // type 3: nothing fixed
        break;
    }
}

// Returns whether the type has a law here; setDrive ignores the answer. Several laws also move
// filters, because the circuit's bandwidth changes with its gain.
bool PedalDriveEngine::setOtherDrive(float n)
{
    switch (type_) {
    case 1:
        // From n = 0 to 1 the high-pass falls from 560 to 300 Hz, the low-pass after the clipper
        // falls from 3200 to 1360 Hz, and the gain rises from 33 to 427.
        setHighPass1(kA, 2, 560.0f - 260.0f * n);
        firstOrder_.setLowPass(3200.0f - 1840.0f * n);
        setFirstOrder(kB, 2, firstOrder_.coefficients());
        drive_.setValue(std::pow(10.0f, 1.11f * n + 1.52f));
        return true;
    case 2: {
        const float e = std::pow(10.0f, 2.3f * n);
        // The 45 Hz floor holds up to about n = 0.48, where 3.6 · e passes it; at n = 1 the corner
        // is about 718 Hz.
        setHighPass1(kA, 2, std::max(3.6f * e, 45.0f));
        drive_.setValue(1.667f * e);
        return true;
    }
    case 3: {
        // r runs from 1000 to 99000 ohms, so g runs from 21.3 to 2106. At n = 1 the low-pass below
        // comes down to about 7300 Hz.
        const float r = 1420.2899f * (std::pow(70.0f, n) - 1.0f) + 1000.0f;  // ohms
        const float g = 0.021276595f * r;
        // The section's DC gain is 1/g while drive_ carries g, so the lows keep a net gain of
        // 1.667 at every setting and only the band above them is driven harder. Changing one of
        // the two alone would break that balance.
        setAnalog(kA, 0, 6.2763794e-9f * r + 2.7214878e-7f, 6.9e-6f * r + 0.0027354f, 1.0f, 2.7214878e-7f * g,
                  0.0027354f * g, g);
        firstOrder_.setLowPass(723452860.0f / r);
        setFirstOrder(kA, 2, firstOrder_.coefficients());
        drive_.setValue(1.667f * g);
        return true;
    }
    case 5: {
        // p falls from 100000 rad/s at n = 0 to 9091 rad/s (about 1450 Hz) at n = 1; the other
        // pole stays at 4253.591 rad/s, or 677 Hz.
        const float p = 1.0f / (1e-4f * n + 1e-5f);  // rad/s
        setAnalog(kA, 1, 0.0f, 0.0f, 4253.591f * p, 1.0f, p + 4253.591f, 4253.591f * p);
        drive_.setValue(875.17505f * std::pow(10.0f, n));
        return true;
    }
    case 7:
        drive_.setValue(1.667f * std::pow(10.0f, 2.0f * n + 0.1f));
        return true;
    case 8: {
        // The 1.047 keeps the divisor above zero at n = 1, where the gain reaches 93.35 · 22.28 =
        // 2080.
        drive_.setValue(93.352005f * (n / (1.047f - n) + 1.0f));
        // The cap of 125660 rad/s (20 kHz) applies up to about n = 0.31; without it n = 0 would
        // ask for 4 million rad/s. At n = 1 the pole is 39604 rad/s, about 6300 Hz.
        const float g = std::min(1.0f / (2.5e-5f * n + 2.5e-7f), 125660.0f);
        setAnalog(kA, 0, 0.0f, g, 0.0f, 1.0f, g + 4649.42f, 4649.42f * g);
        return true;
    }
    case 10:
        drive_.setValue(0.25f * std::pow(10.0f, n + 1.875f));
        return true;
    case 11: {
        // a falls from 547000 to 47000, which takes b from 2.83 to 22.3. The section has gain 1/b
        // at DC and 1 at the top, so with drive_ the lows stay at 1.667 and the highs reach 1.667
        // · b.
        const float a = 500000.0f * (1.0f - n) + 47000.0f;
        const float b = 1000000.0f / a + 1.0f;
        firstOrder_.setFromAnalog(5e-8f * a + 0.05f, 1.0f, 5e-8f * a * b, b);
        setFirstOrder(kA, 0, firstOrder_.coefficients());
        drive_.setValue(1.66667f * b);
        return true;
    }
    case 12: {
        // r runs from 6790 to 495810 and g from 4.1 to 302. As for type 3, the section's 1/g at DC
        // cancels the g in drive_, here to a net 0.667.
        const float r = 34930.0f * (std::pow(15.0f, n) - 1.0f) + 6790.0f;
        const float g = 0.0006097561f * r;
        setAnalog(kA, 1, 4.18528e-10f * r + 2.21892e-7f, 2.282e-6f * r + 0.00336724f, 1.0f, 2.21892e-7f * g,
                  0.00336724f * g, g);
        const float k = 8.3333335e9f / r;  // rad/s
        firstOrder_.setFromAnalogMatched(0.0f, k, 1.0f, k);
        setFirstOrder(kA, 2, firstOrder_.coefficients());
        drive_.setValue(0.667f * g);
        return true;
    }
    case 13:
        drive_.setValue(14.893618f * (std::pow(15.0f, n) - 1.0f) + 9.148936f);
        return true;
    case 14:
        drive_.setValue(55.555557f * n + 0.8888889f);
        // The corner drops to about 3070 Hz at n = 1.
        setLowPass1(kA, 3, 1.0f / (0.00032044246f * n + 5.127079e-6f));
        return true;
    case 15:
        drive_.setValue(35.714287f * n * n + 3.357143f);
        return true;
    case 16:
        // Takes no argument because it reads the Drive and switch positions from knobs_, which
        // must therefore be stored first.
        setSustain16();
        return true;
    case 17: {
        // The positive and negative figures drift apart with the knob: ±1 and ±0.8 at n = 0, but
        // 1.6, −0.4, 1.28 and −0.32 at n = 1.
        const float d = 0.6f * n;
        clipper_.setShape(dsp::SoftClipper::kQuadraticKnee, d + 1.0f, d - 1.0f, 0.8f * d + 0.8f, 0.8f * d - 0.8f);
        // Runs from 0 to 100, so at n = 0 the clipper gets no signal.
        drive_.setValue(3.4482758f * (std::pow(30.0f, n) - 1.0f));
        return true;
    }
    case 18:
        drive_.setValue(0.6896552f * (std::pow(30.0f, n) - 1.0f));
        return true;
    default:
        return false;
    }
}

// Type 16's Sustain law, which its Octave/Sustain switch scales by 10.
void PedalDriveEngine::setSustain16()
{
    // f runs from 0 to 29, which takes g from 1 to 99.
    const float f = std::pow(30.0f, knobs_[kDrive]) - 1.0f;
    const float g = 3.3793104f * f + 1.0f;
    const float h = 1.1530883e-10f * f + 3.4122e-11f;
    // The numerator is divided by g and drive_ multiplies by it again, so the net DC gain stays at
    // 0.4, or 4 with the switch on, whatever the Sustain.
    setAnalog(kA, 0, h / g, (0.0074355984f * f + 0.00230373f) / g, 1.0f / g, h, 1.1151724e-6f * f + 1.0373e-4f, 1.0f);
    drive_.setValue((knobs_[kControl3] > 0.5f ? 4.0f : 0.4f) * g);
}

bool PedalDriveEngine::setOtherTone(float n)
{
    switch (type_) {
    case 1: {
        // The small exponent puts most of the travel at the start: n = 0.1 already gives d = 0.63.
        // The gain is 0.5 at DC for every n and 0.5 · d at the top, so turning down removes treble
        // only.
        const float d = std::pow(n, 0.2f);
        setAnalog(kB, 0, 5.6447997e-9f * d, 1.8e-4f * d + 3.136e-5f, 1.0f, 1.1289599e-8f, 0.00040624f, 2.0f);
        return true;
    }
    case 2:
    case 11:
        // The shelf factor runs from 0.25 to 3.98 (±12 dB) and is 1 at n = 0.5.
        firstOrder_.setHighShelf(3500.0f, std::pow(10.0f, 1.2f * (n - 0.5f)));
        setFirstOrder(kB, 0, firstOrder_.coefficients());
        return true;
    case 3: {
        // a is 69 at n = 0 and 0 at n = 1, which moves the low-pass corner from about 520 Hz to
        // about 13.8 kHz.
        const float a = std::pow(70.0f, std::pow(1.0f - n, 0.4f)) - 1.0f;
        firstOrder_.setFromAnalog(0.0f, 1000000.0f, 4.686957f * a + 11.55f, 1420.2899f * a + 1003500.0f);
        setFirstOrder(kB, 2, firstOrder_.coefficients());
        return true;
    }
    case 5: {
        // "Low", flat at n = 0.5; the pot stops at 0.94.
        const float m = std::min(n, 0.94f);
        const float u = 100000.0f * m;
        const float v = 100000.0f * (1.0f - m);
        // p and q are equal at n = 0.5, so numerator and denominator match and the section passes
        // the signal unchanged.
        const float p = (v + 22000.0f) * u;
        const float q = (u + 22000.0f) * v;
        setAnalog(kC, 2, 1.551e-11f * p + 0.1551f, 3.3e-7f * p + 37.7f, 100000.0f, 1.551e-11f * q + 0.1551f,
                  3.3e-7f * q + 37.7f, 100000.0f);
        return true;
    }
    case 7: {
        // As n goes from 0 to 1 the treble gain rises from 0.10 to 1.0 while the DC gain falls
        // from 0.62 to 0.37, so the knob tilts the sound.
        const float d = 50000.0f * (1.0f - std::pow(n, 0.2f));
        const float e = 54700.0f - d;
        setAnalog(kB, 0, 0.3141f * e + 0.0069795f * d + 153.549f, 297.07425f * d + 8651000.0f + 300.34125f * e,
                  9.00225e10f, (6.98e-6f * e + 0.3174897f) * d + 0.3140775f * e + 153.549f,
                  (0.00667425f * e + 445.57755f) * d + 2415.3413f * e + 102744630.0f, 2022500.0f * e + 1.350235e11f);
        return true;
    }
    case 8: {
        // a and d always add up to 20000. The DC gain falls from 0.70 at n = 0 to 0.18 at n = 1,
        // while the gain at the top rises from 0 to 0.42.
        const float a = 20000.0f * n;
        const float d = 20000.0f * (1.0f - n);
        setAnalog(kB, 0, 0.0102f * a, 19.8f * d + 14.96f * a + 134640.0f, 100000.0f * d + 6.8e8f,
                  (2.1111e-7f * a + 0.0211f) * d + 0.0216f * a + 52.001f,
                  (0.0011f * a + 116.7511f) * d + 121.4182f * a + 828310.0f, (d + 106800.0f) * a + 109000.0f * d + 1.6412e9f);
        return true;
    }
    case 10: {
        // The numerator has no constant term, so DC is blocked; the gain at the top rises from
        // 0.25 to 0.64.
        const float u = 100000.0f * std::pow(n, 0.4f);
        const float e = 100000.0f - u;
        setAnalog(kB, 0, 0.189f * u + 1215.0f + 0.0675f * e, 450.0f * e + 6390000.0f, 0.0f,
                  (6.48e-7f * e + 0.2933f) * u + 0.296f * e + 2197.8f, (0.0032f * e + 1472.0f) * u + 1468.5f * e + 27452800.0f,
                  32000.0f * e + 1.472e10f);
        return true;
    }
    case 12:
        // From 7 to 14 dB, so this is a boost at every setting and has no flat position.
        secondOrder_.setPeak(7.0f * (n + 1.0f), 100.0f, 0.6f);
        setSection(kB, 3, secondOrder_.coefficients());
        return true;
    case 13: {
        // The exponent stays within 0.01 and 0.99, so r runs from about 234 to 20870 and q never
        // reaches zero. r + q is always 22000, which fixes the DC gain at 0.5.
        const float r = 312.46378f * (std::pow(70.0f, 0.98f * n + 0.01f) - 1.0f) + 220.0f;
        const float q = 22000.0f - r;
        const float t = r + q;
        setAnalog(kB, 0, 2.7e-8f * (r * q + 470.0f * t), 10000.0f * ((1e-4f + 1.269e-5f) * t + 2.7e-8f * r * q + 2.7e-4f * r),
                  10000.0f * t, 4.86e-8f * (r * q + 470.0f * t),
                  470.0f * 5.4e-4f * (r + q) + 2.7f * q + 5.4e-4f * r * q + 1.8f * t, 20000.0f * t);
        setLowPass1(kB, 1, 1591.5494f);
        setHighPass1(kB, 2, 11.0f);
        return true;
    }
    case 14:
    case 15: {
        const float b = shelfBend(n);
        secondOrder_.setLowShelf(18.0f * b, 75.0f, 0.43f, 0.43f);
        setSection(kC, 0, secondOrder_.coefficients());
        return true;
    }
    case 16: {
        // DC is blocked; the gain at the top grows from 0.011 at n = 0 to 0.86 at n = 1.
        const float d = std::pow(n, 1.4f);
        setAnalog(kB, 0, 3.445288e-6f * d + 3.5156e-8f, 0.01034f, 0.0f, 7.3603877e-7f * d + 3.3121746e-6f,
                  3.332e-4f * d + 0.0037084f, 1.0f);
        return true;
    }
    case 18:
        setHighPass1(kA, 0, 32.0f * std::pow(30.0f, n));
        return true;
    default:  // type 17: no tone law
        return false;
    }
}

// True means the type's level is settled here. setLevel asks this first for every type and applies
// its common law only on false.
bool PedalDriveEngine::setOtherLevel(float n)
{
    switch (type_) {
    case 14:
        level_.setValue(1.25f * n * n);
        setHighPass1(kB, 2, 60.0f * n + 100.0f);
        return true;
    case 16: {
        // r1 runs from 50 to 3550 ohms and r2 is the rest of 5000, so the level goes from 0.0022
        // to 0.156 and does not reach silence.
        const float r1 = 700.0f * (std::pow(6.0f, n) - 1.0f) + 50.0f;  // ohms
        const float r2 = 5000.0f - r1;
        firstOrder_.setFromAnalog(51.699997f, 0.0f, 4.7e-7f * r1 * r2 + 0.01034f * (r1 + r2), r1 + r2);
        setFirstOrder(kB, 1, firstOrder_.coefficients());
        level_.setValue(4.4e-5f * r1);
        return true;
    }
    case 17:
        // (15^n − 1) / 14 gives 0, about 0.21 and 1 at n = 0, 0.5 and 1.
        level_.setValue(0.071428575f * (std::pow(15.0f, n) - 1.0f));
        return true;
    case 18:
        return true;  // fixed at 1
    default:
        return false;
    }
}

void PedalDriveEngine::setOtherControl3(float n)
{
    switch (type_) {
    case 5: {
        // "High", flat at n = 0.5.
        const float w = 80000.0f * (n - 0.5f);
        // a and b swap between the ends, 10000 and 90000, so n = 0 is the inverse of n = 1. There
        // the treble gain is 24.9 / 10.5 = 2.4, about 7.5 dB, and DC stays at 1.
        const float a = 50000.0f + w;
        const float b = 50000.0f - w;
        firstOrder_.setFromAnalog(8.2e-9f * (b + 22000.0f) * a + 1.312f, 100000.0f, 8.2e-9f * (a + 22000.0f) * b + 1.312f,
                                  100000.0f);
        setFirstOrder(kC, 1, firstOrder_.coefficients());
        break;
    }
    case 7:
        // configureCircuit clears this flag, so applyKnobs has to run after it to bring the switch
        // position back.
        rectifier_ = n > 0.5f;
        break;
    case 12:
        firstOrder_.setHighShelf(1000.0f, std::pow(10.0f, 1.3f * (n - 0.5f)));
        setFirstOrder(kB, 1, firstOrder_.coefficients());
        break;
    case 14:
    case 15: {
        const float b = shelfBend(n);
        // The corner moves with the amount, from 2000 Hz when flat to 6000 Hz at either end; n =
        // 0.75 gives about 6.4 dB at 3400 Hz.
        secondOrder_.setHighShelf(18.0f * b, 4000.0f * std::fabs(b) + 2000.0f, 0.43f, 0.43f);
        setSection(kC, 1, secondOrder_.coefficients());
        break;
    }
    case 16:
        setSustain16();
        break;
    default:
        break;
    }
}

void PedalDriveEngine::setOtherControl4(float n)
{
    if (type_ != 12)
        return;
    // From −6 to +8 dB, flat near n = 0.43 rather than at the middle, while the third figure grows
    // from 0.4 to 0.8.
    secondOrder_.setPeak(14.0f * n - 6.0f, 300.0f, 0.4f * (n + 1.0f));
    setSection(kB, 2, secondOrder_.coefficients());
}
