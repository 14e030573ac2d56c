// Double-precision design math shared by the first- and second-order
// sections: the bilinear transform (K = 2·rate, no prewarping), the matched
// first-order prototype, products of first-order sections and magnitude
// responses.
#pragma once

namespace dsp {

// (a·s + b)/(c·s + d)
struct AnalogFirstOrder
{
    double a, b, c, d;
};

// y = b0·x + b1·x1 + a1·y1 (feedback added)
struct DigitalFirstOrder
{
    double b0, b1, a1;
};

// y = b0·x + b1·x1 + b2·x2 + a1·y1 + a2·y2 (feedback added)
struct DigitalSecondOrder
{
    double b0, b1, b2, a1, a2;
};

inline constexpr DigitalFirstOrder kFirstOrderPassThrough{1.0, 0.0, 0.0};
inline constexpr DigitalSecondOrder kSecondOrderPassThrough{1.0, 0.0, 0.0, 0.0, 0.0};

// Bilinear transform of (a·s + b)/(c·s + d); c = 0 gives pass-through.
DigitalFirstOrder bilinearFirstOrder(const AnalogFirstOrder& h, double sampleRate);

// Bilinear transform of (a·s² + b·s + c)/(d·s² + e·s + f).
DigitalSecondOrder bilinearSecondOrder(double a, double b, double c, double d, double e, double f,
                                       double sampleRate);

// How the matched prototype treats the overall gain: the float sections
// normalise by the larger of the DC and high-frequency gains first and floor
// the numerator s-coefficient at 1e-8; the double twin skips the
// normalisation and floors at 1e-9.
enum class MatchedForm { Normalized, Plain };

// The analog first-order prototype whose bilinear transform follows
// (a·s + b)/(c·s + d) up to the Nyquist frequency: the s-coefficient of the
// numerator sets the digital gain at Nyquist to the analog one there, and the
// pole is pulled down to offset the frequency warping near Nyquist. The result
// always has c = 1.
AnalogFirstOrder matchedPrototype(const AnalogFirstOrder& h, double sampleRate,
                                  MatchedForm form = MatchedForm::Normalized);

// The second-order section that equals two first-order sections in series.
DigitalSecondOrder multiplyFirstOrder(const DigitalFirstOrder& p, const DigitalFirstOrder& r);

// |H| at freq in Hz.
double firstOrderMagnitude(const DigitalFirstOrder& h, double freq, double sampleRate);
double secondOrderMagnitude(const DigitalSecondOrder& h, double freq, double sampleRate);

}  // namespace dsp
