/*
 * Reduces a sample to one RMS value per window plus its peak, energy, loudest window and end, and
 * answers questions about level and fade from those numbers. measure does the reading; analyse
 * calls it when the sample's keeper has nothing kept for that window, then hands the keeper the
 * result. figures and restore turn an analysis into plain data and back. fromStatistics builds one
 * without a table, which valueAt, and through it findFade, answers from peak and length.
 * analyseHarmonic stands apart and works on the frames themselves.
 */
#include "sampledata/SampleEnvelope.h"

#include <algorithm>
#include <cmath>

#include "sampledata/SampleStore.h"
#include "sampledata/SampleView.h"

SampleEnvelope* SampleEnvelope::analyse(const SampleView& sample, int window)
{
    const EnvelopeKeeper* keeper = sample.sharedAnalysis();
    // The lookup clamps the window just as measure does, so a request for window 0 asks for the
    // analysis stored under window 1.
    if (keeper != nullptr)
        if (SampleEnvelope* kept = keeper->envelope(std::max(1, window)))
            return kept;
    SampleEnvelope* e = measure(sample, window);
    if (keeper != nullptr)
        keeper->keepEnvelope(e);
    return e;
}

SampleEnvelope* SampleEnvelope::restore(const EnvelopeFigures& f)
{
    // The table must hold exactly length values, so figures taken from a fromStatistics analysis
    // of a non-empty sample (a length but no table) give null.
    if (f.window < 1 || f.length < 0 || size_t(f.length) != f.table.size() || f.attack < 0 || f.attack > f.length)
        return nullptr;
    auto* e = new SampleEnvelope();
    e->window_ = f.window;
    e->length_ = f.length;
    e->attack_ = f.attack;
    e->endBound_ = f.endBound;
    e->peak_ = f.peak;
    e->loudness_ = f.loudness;
    e->table_ = f.table;
    return e;
}

EnvelopeFigures SampleEnvelope::figures() const
{
    EnvelopeFigures f;
    f.window = window_;
    f.length = length_;
    f.attack = attack_;
    f.endBound = endBound_;
    f.peak = peak_;
    f.loudness = loudness_;
    f.table = table_;
    return f;
}

SampleEnvelope* SampleEnvelope::measure(const SampleView& sample, int window)
{
    auto* e = new SampleEnvelope();
    e->window_ = std::max(1, window);
    const uint32_t frames = sample.frames();
    const uint32_t w = uint32_t(e->window_);
    // Rounds up so that a short last window counts: 1000 frames at window 512 make 2 windows, the
    // second averaged over its own 488 frames.
    e->length_ = int((frames + w - 1) / w);
    e->table_.resize(size_t(e->length_));
    // Float frames are read where they lie; packed ones a window at a time.
    const float* plain = sample.isPacked() ? nullptr : sample.data();
    std::vector<float> buffer(plain != nullptr ? 0 : w);
    DecodePos pos;
    double energy = 0.0;
    float best = 0.0f;
    for (int i = 0; i < e->length_; ++i) {
        const uint32_t first = uint32_t(i) * w;
        const uint32_t n = std::min(w, frames - first);
        const float* x = plain != nullptr ? plain + first : buffer.data();
        if (plain == nullptr)
            sample.decode(buffer.data(), first, n, &pos);
        double sum = 0.0;
        for (uint32_t k = 0; k < n; ++k) {
            sum += double(x[k]) * x[k];
            e->peak_ = std::max(e->peak_, std::abs(x[k]));
        }
        energy += sum;
        e->table_[size_t(i)] = float(std::sqrt(sum / n));
        // The strict comparison keeps the first of equally loud windows; a silent sample keeps
        // attack 0.
        if (e->table_[size_t(i)] > best) {
            best = e->table_[size_t(i)];
            e->attack_ = i;
        }
    }
    e->loudness_ = float(energy);
    const float floor = best * 1e-4f;   // -80 dB
    int last = e->length_ - 1;
    // Never steps back past the loudest window. In silence the floor is 0, no level lies below it,
    // and the end bound stays at the full length.
    while (last > e->attack_ && e->table_[size_t(last)] < floor)
        --last;
    e->endBound_ = std::min(frames, uint32_t(last + 1) * w);
    return e;
}

SampleEnvelope* SampleEnvelope::fromStatistics(float peak, float energy, uint32_t frames, int window)
{
    auto* e = new SampleEnvelope();
    e->window_ = std::max(1, window);
    e->peak_ = peak;
    e->loudness_ = energy;
    e->length_ = int((frames + uint32_t(e->window_) - 1) / uint32_t(e->window_));
    e->endBound_ = frames;
    return e;
}

float SampleEnvelope::valueAt(float position, float scale) const
{
    // Written as a negation so that NaN lands here too and gives 0; a negative position gives the
    // level at the start.
    if (length_ <= 0 || !(position >= 0.0f))
        return position < 0.0f && length_ > 0 ? (table_.empty() ? peak_ : table_[0]) * scale : 0.0f;
    if (table_.empty())
        return position >= float(length_) ? 0.0f : peak_ * (1.0f - position / float(length_)) * scale;
    const size_t i = size_t(position);
    if (i + 1 >= table_.size())
        return i < table_.size() ? table_[i] * scale : 0.0f;
    const float f = position - float(i);
    return (table_[i] + f * (table_[i + 1] - table_[i])) * scale;
}

float releaseFadeGain(float x, float length, float timeConstant)
{
    if (length - x <= 0.0f)
        return 0.0f;
    if (x <= 0.0f)
        return 1.0f;
    if (timeConstant <= 0.0f || timeConstant > length)
        return 1.0f - x / length;
    if (timeConstant < length - x)
        return std::exp(-x / timeConstant);
    // The line starts at the value the exponential has reached, so the gain does not jump. With
    // length 100 and constant 25 the curve is exp(-3), about 0.05, at x = 75, and falls straight
    // from there to 0 at 100.
    return std::exp(-(length - timeConstant) / timeConstant) * (1.0f - (x - (length - timeConstant)) / timeConstant);
}

int SampleEnvelope::findFade(float x, float a, float b, float t) const
{
    b = std::max(b, 1.0f);
    for (int p = 0; p < length_; ++p) {
        const float fade = float(p) < a ? 1.0f : releaseFadeGain(float(p) - a, b, t);
        if (valueAt(float(p)) * fade <= x)
            return p;
    }
    return length_;
}

double analyseHarmonic(const SampleView& sample, int harmonic, uint32_t length, DecodePos* state, uint32_t start)
{
    const uint32_t n = std::min<uint32_t>(length, 2048);
    if (n == 0)
        return 1.0;
    // A nextFrame of 0 counts as no position, so a fresh state begins at the caller's start.
    if (state != nullptr && state->nextFrame != 0)
        start = state->nextFrame;
    float window[2048];
    DecodePos local;
    sample.decode(window, start, n, state != nullptr ? state : &local);
    const double first = window[0];
    const double slope = n > 1 ? (double(window[n - 1]) - first) / double(n - 1) : 0.0;
    if (harmonic <= 0) {
        double sum = 0.0;
        for (uint32_t i = 0; i < n; ++i) {
            const double v = window[i] - (first + slope * i);
            sum += v * v;
        }
        return std::sqrt(sum / n);
    }
    const double step = 2.0 * M_PI * (double(harmonic) / 47.0) / double(n);
    double c = 0.0, s = 0.0;
    for (uint32_t i = 0; i < n; ++i) {
        const double v = window[i] - (first + slope * i);
        c += v * std::cos(step * i);
        s += v * std::sin(step * i);
    }
    return 2.0 * std::sqrt(c * c + s * s) / n;
}
