// The static gain law of the feed-forward compressor model: a knee one
// natural-log unit wide around the threshold, in natural-log level units.
#pragma once

// y(c) = c below T − 0.5; T + (c − T)·slope from T + 0.5; between them the
// quadratic k2·c² + k1·c + k0 that meets both lines with equal value and
// slope. Levels are natural logarithms of linear amplitudes.
class SoftKnee
{
public:
    // Stores the threshold in dB, derives T = ln(10^(dB/20)) and the knee.
    void setThreshold(float thresholdDb);
    // Stores the slope (1/ratio; 0 holds the output at the threshold, below 0
    // turns louder input into quieter output) and re-derives T and the knee.
    void setSlope(float slope);
    // Re-derives T from the stored dB value and the knee from the stored slope.
    void update();
    // y(c), the quadratic evaluated as (k2·c + k1)·c + k0.
    float curve(float c) const
    {
        if (c < threshold_ - 0.5f)
            return c;
        if (c >= threshold_ + 0.5f)
            return threshold_ + (c - threshold_) * slope_;
        return (k2_ * c + k1_) * c + k0_;
    }

    float threshold() const { return threshold_; }
    float thresholdDb() const { return thresholdDb_; }
    float slope() const { return slope_; }
    float k2() const { return k2_; }
    float k1() const { return k1_; }
    float k0() const { return k0_; }

private:
    float threshold_ = 0.0f;    // T, natural-log units
    float thresholdDb_ = 0.0f;
    float slope_ = 1.0f;
    // With slope 1 the knee continues the identity: k2 = 0, k1 = 1, k0 = 0.
    float k2_ = 0.0f;
    float k1_ = 1.0f;
    float k0_ = 0.0f;
};
