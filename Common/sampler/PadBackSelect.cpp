// Layer and take selection: the velocity map, the soft slope, the choice of
// a row for a hit with its gain, and the load requests it makes.
#include <algorithm>
#include <cmath>

#include "foundation/AudioThreadLog.h"
#include "sampler/PadBack.h"
#include "sampledata/SampleClock.h"

namespace {

// The most a soft layer's velocity gain may lift it: +24 dB, linear.
constexpr float kMaxLayerGain = 16.0f;

// Velocities [from, to) of part i of a zone of `width` velocities cut into n
// parts. Half-open bounds: neighbouring parts never overlap, whatever the step.
int32_t partStart(int32_t i, int32_t width, int32_t n)
{
    return int32_t(float(i) * float(width) / float(n));
}

}  // namespace

void PadBack::resetSelection()
{
    randomState = uint32_t(randomSeed);
    for (int32_t i = 0; i < layers.layerCount(); ++i) {
        layers.layer(i).currentTake = 0;
        layers.layer(i).lastPlayed = -1;
    }
    altA1 = altA2 = -1;
    altSV = 0;
    altPV = 0;
    lastRow = {-1, -1};
    repeatMarker = 1;
}

void PadBack::buildVelocityMap()
{
    const int32_t n = layers.layerCount();
    if (rowCount() == 0 || n == 0)
        return;
    if (hiKnee < loKnee)
        loKnee = hiKnee;
    int32_t h = hiKnee, l = loKnee;
    if (softLevelOn && softLevel != 0.0f && softSlope != 0.0f) {
        const float f = float(l) / float(h - l + 1) - std::log(softLevel) / softSlope;
        // A slope near 0 sends f towards infinity, where the knee would be
        // NaN: f / (f + 1) is 1 long before this bound.
        if (!(f <= 1e6f))
            l = std::clamp(h + 1, 1, 126);
        else if (f <= 0.0f)
            l = 1;
        else
            l = std::clamp(int32_t(float(h + 1) * f / (f + 1.0f) + 0.5f), 1, 126);
    }
    layerTable.fill(0);
    rowTable.fill(0);
    const int32_t last = n - 1;
    int32_t k = 0;   // the first middle layer
    if (nSoft != 0) {
        for (int32_t i = 0; i < nSoft; ++i)
            for (int32_t v = partStart(i, l, nSoft); v < partStart(i + 1, l, nSoft); ++v)
                rowTable[size_t(v)] = uint8_t(layers.layer(0).firstRow + i);
        layers.layer(0).centreVelocity = l;
        k = 1;
    }
    if (nMid != 0) {
        const float step = float(h - l) / float(nMid);
        for (int32_t i = 0; i < nMid && k + i <= last; ++i) {
            Layer& layer = layers.layer(k + i);
            const int32_t low = l + int32_t(float(i) * step);
            const int32_t end = l + int32_t(float(i + 1) * step);   // exclusive
            layer.lowVelocity = low;
            layer.highVelocity = end - 1;
            layer.centreVelocity = l + int32_t((float(i) + 0.5f) * step);
            for (int32_t v = low; v < end && v < 128; ++v)
                layerTable[size_t(v)] = uint8_t(k + i);
            if (!namedLayers) {
                // The layer's takes spread over its own range.
                const int32_t width = end - low;
                for (int32_t j = 0; j < layer.takeCount; ++j)
                    for (int32_t v = low + partStart(j, width, layer.takeCount);
                         v < low + partStart(j + 1, width, layer.takeCount) && v < 128; ++v)
                        rowTable[size_t(v)] = uint8_t(layer.firstRow + j);
            }
        }
        if (namedLayers) {
            const int32_t width = h - l;
            for (int32_t j = 0; j < nMid; ++j)
                for (int32_t v = l + partStart(j, width, nMid); v < l + partStart(j + 1, width, nMid); ++v)
                    rowTable[size_t(v)] = uint8_t(layers.layer(k).firstRow + j);
        }
    } else {
        if (nSoft != 0 && nLoud != 0) {
            h = (h + l) / 2;
            layers.layer(0).centreVelocity = h;
        }
        int32_t start = l;
        if (nSoft != 0) {
            for (int32_t v = l; v < h; ++v) {
                rowTable[size_t(v)] = uint8_t(layers.layer(0).firstRow);
                layerTable[size_t(v)] = 0;
            }
            start = h;
        }
        if (nLoud != 0 && start < h && k <= last) {
            for (int32_t v = start; v < h; ++v) {
                rowTable[size_t(v)] = uint8_t(layers.layer(k).firstRow);
                layerTable[size_t(v)] = uint8_t(k);
            }
        }
    }
    const int32_t hardWidth = 128 - h;
    if (nLoud != 0) {
        for (int32_t j = 0; j < nLoud; ++j)
            for (int32_t v = h + partStart(j, hardWidth, nLoud); v < h + partStart(j + 1, hardWidth, nLoud); ++v)
                rowTable[size_t(v)] = uint8_t(layers.layer(last).firstRow + j);
        layers.layer(last).centreVelocity = h;
    } else {
        for (int32_t v = h; v < 128; ++v)
            rowTable[size_t(v)] = uint8_t(rowCount() - 1);
    }
    for (int32_t v = h; v < 128; ++v)
        layerTable[size_t(v)] = uint8_t(last);
    lo = uint8_t(l);
    hi = uint8_t(h);
}

void PadBack::computeSoftSlope()
{
    // One store of the slope worked out: a hit meanwhile takes the old one.
    softSlope.store(fittedSoftSlope());
}

float PadBack::fittedSoftSlope() const
{
    if (normalized != 0.0f)
        return maxSlope;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int count = 0;
    for (int32_t i = 0; i < layers.layerCount(); ++i) {
        const float loudness = rowLoudness(layers.layer(i).firstRow);
        if (!(loudness > 0.0f))
            continue;
        const double x = i, y = std::log(double(loudness));
        sx += x, sy += y, sxx += x * x, sxy += x * y;
        ++count;
    }
    if (count < 2)
        return maxSlope;
    const double d = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    return (count - 1) * d > 0.0 ? float(0.5 * (count - 1) * d) : maxSlope;
}

float PadBack::velocityGain(int32_t d, float s) const
{
    if (s < 0.0f)
        s = softSlope / float(int32_t(hiKnee) - int32_t(lo) + 1);
    return std::exp(float(d) * s);
}

int32_t PadBack::selectLayer(int32_t v, float* gain, bool forceUp)
{
    if (gain)
        *gain = 1.0f;
    if (selectionResetAsked_.load(std::memory_order_acquire) != 0
        && selectionResetAsked_.exchange(0, std::memory_order_acq_rel) != 0)
        resetSelection();
    MatrixStorage& m = matrix();
    const int32_t n = layers.layerCount();
    if (m.rowCount == 0 || n == 0)
        return -1;
    v = std::clamp(v, 1, 127);
    if (lastRowMode() != 0) {
        if (gain)
            *gain *= std::exp(softSlope / 127.0f * float(v - 127));
        return m.rowCount - 1;
    }
    const int32_t last = n - 1;
    const int32_t c = std::min<int32_t>(layerTable[size_t(v)], last);
    Layer* q = &layers.layer(c);
    uint32_t* random = ((flags & kRandom) && humanize) ? &randomState : nullptr;
    int32_t f = c;
    bool free = true;
    const uint32_t clock = sampleClock_->now();

    if (humanize && (flags & kCycleLayers)) {
        if (altSV != 0 && int32_t(altSV) - v < 17) {
            altA1 = altB1;
            altA2 = altB2;
            altSV = 0;
        } else if (altSV == 0 || altREC != 0) {
            if (v - int32_t(altPV) < -34 && c < altA1 - 1) {
                altB1 = altA1;
                altB2 = altA2;
                altSV = altPV;
                altREC = 0;
                altMIN = uint8_t(v);
            } else if (altSV != 0) {
                altMIN = uint8_t(std::min<int32_t>(altMIN, v));
            }
        } else if (v - int32_t(altMIN) > 17) {
            altREC = 1;
        } else {
            altMIN = uint8_t(std::min<int32_t>(altMIN, v));
        }
        if (n > 1) {
            bool alternate;
            if ((flags & kCycleTakes) && q->takeCount >= semiMax) {
                alternate = false;
            } else if (c == altA1 || c == altA2) {
                alternate = true;
            } else if (q->lastPlayed < 0
                       || int32_t(clock - uint32_t(q->lastTime)) >= int32_t(0.5f * sampleClock_->sampleRate())) {
                alternate = false;
            } else {
                altA1 = int8_t(c);
                altA2 = int8_t(q->lastPlayed);
                alternate = true;
            }
            if (alternate) {
                free = false;
                const int32_t l = (flags & kCycleTakes) ? q->takeCount : 1;
                int32_t count = l, offset = 0, threshold = l;
                if (c > 0 && !(noHardSemi != 0 && c == last && l >= noHardSemi)) {
                    ++count;
                    offset = -1;
                }
                if (c < last && !(noHardSemi != 0 && c == last - 1 && count >= noHardSemi))
                    ++count;
                if (count > 2) {
                    if (c == altA1) {
                        --count;
                        threshold = altA2 == c ? l - 1 : l;
                        if (altA2 < c)
                            ++offset;
                    } else if (c == altA2) {
                        count -= 2;
                        if (altA1 < c)
                            offset += 2;
                    }
                    const int32_t u =
                        count > 0 ? int32_t((nextRandom(randomState) >> 2) % uint32_t(count)) + offset : offset;
                    f = u >= threshold ? c + 1 : u < 0 ? c - 1 : c;
                } else if (count > l && c == altA1) {
                    if (repeatMarker != 0 || (nextRandom(randomState) & 0x18u) != 0) {
                        f = 2 * (c + offset) - altA2 + 1;
                        repeatMarker = 0;
                    } else {
                        f = altA2;
                        repeatMarker = 1;
                    }
                } else {
                    free = true;
                    f = c;
                }
                f = std::clamp(f, 0, last);
            }
        }
    }

    altA1 = int8_t(c);
    altA2 = int8_t(f);
    altPV = uint8_t(v);
    q->lastTime = int32_t(clock);
    q->lastPlayed = f;
    if (f <= c) {
        if (c - 1 >= 0)
            layers.layer(c - 1).lastPlayed = f;
        if (f < c && c - 2 >= 0)
            layers.layer(c - 2).lastPlayed = f;
    }
    if (f >= c) {
        if (c + 1 <= last)
            layers.layer(c + 1).lastPlayed = f;
        if (f > c && c + 2 <= last)
            layers.layer(c + 2).lastPlayed = f;
    }

    Layer* p = &layers.layer(f);
    const bool cycleTakes = (flags & kCycleTakes) != 0;
    int32_t row;
    if (humanize && cycleTakes) {
        if (free && random != nullptr && p->takeCount == 2 && repeatMarker == 0
            && (nextRandom(randomState) & 0x18u) == 0) {
            // Two takes in strict turns sound mechanical: now and then the
            // take played last time plays again.
            row = p->firstRow + (p->currentTake + p->takeCount - 1) % p->takeCount;
            repeatMarker = 1;
        } else {
            row = p->nextTake(random);
            if (free)
                repeatMarker = 0;
        }
    } else if (humanize && (flags & kCycleLayers)) {
        row = p->firstRow;
    } else {
        row = std::min<int32_t>(rowTable[size_t(v)], m.rowCount - 1);
    }

    if (gain != nullptr && humanize) {
        float g = 1.0f;
        if (v < velocityCutoff && velocityCutoff > 1)
            g *= float(v - 1) / float(velocityCutoff - 1);
        const Layer& top = layers.layer(last);
        const Layer& bottom = layers.layer(0);
        int32_t target = -1;
        if (v > top.centreVelocity) {
            target = top.centreVelocity;
        } else if (v >= bottom.centreVelocity && normalized == 0.0f) {
            target = v;
        } else if (velVolSoft == 0) {
            target = bottom.centreVelocity;
        } else {
            const float t = float(int32_t(hiKnee) - int32_t(lo) + 1);
            const float s = (nSoft != 0 && nMid == 0 && nLoud != 0) ? 4.0f / t : softSlope / t;
            const Layer& reference = normalized == 0.0f ? *p : top;
            // At most +24 dB above the reference layer whatever the slope.
            float w = std::min(std::exp(float(v - reference.centreVelocity) * s), kMaxLayerGain);
            if (normalized != 0.0f)
                w = (normalized + 1.0f) * w / (normalized * w + 1.0f);
            g *= w;
        }
        if (target >= 0) {
            int32_t o = p->centreVelocity;
            float L = rowLoudness(row);
            enum { kNone, kUp, kDown } way = kNone;
            if (o != target && L > 0.0f) {
                if (o < target) {
                    way = kUp;
                    const bool louderNext = f < last && rowLoudness(layers.layer(f + 1).firstRow) / L > 6.0f;
                    if (forceUp || (f < 2 && louderNext)) {
                        const int32_t F = layerTable[size_t(target)];
                        f = F > f ? F : (f != last ? f + 1 : F);
                        p = &layers.layer(f);
                        row = cycleTakes ? p->nextTake(random) : p->firstRow;
                        o = p->centreVelocity;
                        L = rowLoudness(row);
                        way = o == target || L <= 0.0f ? kNone : o > target ? kDown : kUp;
                    }
                } else {
                    way = kDown;
                }
            }
            if (way == kUp && f != last) {
                const float N = rowLoudness(layers.layer(f + 1).firstRow);
                const int32_t d = o - layers.layer(f + 1).centreVelocity;
                if (N > 0.0f && N > L && d != 0)
                    g *= std::exp(std::log(N / L) * 0.5f * float(o - target) / float(d));
            } else if (way == kDown && f != 0) {
                const float N = rowLoudness(layers.layer(f - 1).firstRow);
                const int32_t d = o - layers.layer(f - 1).centreVelocity;
                if (N > 0.0f && L > N && d != 0)
                    g *= std::exp(std::log(N / L) * 0.5f * float(o - target) / float(d));
            }
        }
        *gain *= g;
    }
    lastRow = {int16_t(row), int16_t(row)};

    // Ask for the row, and the rows the next hits may want, when not loaded.
    MatrixRow& chosen = m.rows[row];
    const bool pending = chosen.isLoaded()
                         || (chosen.loadRequested.load(std::memory_order_acquire)
                             && chosen.requestNotified.load(std::memory_order_acquire))
                         || chosen.loading.load(std::memory_order_acquire);
    if (!pending) {
        chosen.loadRequested.store(1, std::memory_order_release);
        chosen.requestNotified.store(1, std::memory_order_release);
        if (humanize) {
            auto want = [&](int32_t r) {
                if (r >= 0 && r < m.rowCount && !m.rows[r].isLoaded())
                    m.rows[r].loadRequested.store(1, std::memory_order_release);
            };
            auto wantLayer = [&](int32_t i) {
                if (i < 0 || i > last)
                    return;
                for (int32_t j = 0; j < layers.layer(i).takeCount; ++j)
                    want(layers.layer(i).firstRow + j);
            };
            if (cycleTakes) {
                wantLayer(c);
                if ((flags & kCycleLayers) && layers.layer(c).takeCount < semiMax) {
                    wantLayer(c - 1);
                    wantLayer(c + 1);
                }
            } else if (flags & kCycleLayers) {
                if (c - 1 >= 0)
                    want(layers.layer(c - 1).firstRow);
                if (c + 1 <= last)
                    want(layers.layer(c + 1).firstRow);
            }
        }
        loadPending_.store(1, std::memory_order_release);
        if (owner_)
            owner_->rowsRequested(*this);
    }
    return row;
}

int32_t PadBack::velocityForGain(int32_t row, float x, int32_t v)
{
    if (x <= 1.0f)
        return v;
    const int32_t n = layers.layerCount();
    const int32_t i = layers.layerOfRow(row);
    if (i < 0 || i == n - 1)
        return v;
    const float wanted = x * x * rowLoudness(row);
    int32_t j = i;
    while (j + 1 < n
           && wanted > std::sqrt(rowLoudness(layers.layer(j).firstRow) * rowLoudness(layers.layer(j + 1).firstRow)))
        ++j;
    if (j == i || layers.layer(j).centreVelocity <= v)
        return v;
    if (audioLog)
        audioLog->post("GetVolVel %d %d %g %d %d %g %g %g %s\n", row, v, double(x), i, j, double(wanted),
                       double(rowLoudness(row)), double(rowLoudness(layers.layer(j).firstRow)), padName.c_str());
    return layers.layer(j).centreVelocity;
}

bool PadBack::samplesArriving(int32_t velocity) const
{
    const PadBack* owner = this;
    if (owner->rowCount() == 0 && soundSource != nullptr)
        owner = soundSource;   // one step: the audio thread walks no longer chain
    const MatrixStorage& m = owner->matrix();
    const auto arriving = [&m](int32_t row) {
        const MatrixRow& r = m.rows[row];
        return !r.isLoaded()
               && (r.loadRequested.load(std::memory_order_acquire) != 0 || r.loading.load(std::memory_order_acquire) != 0);
    };
    if (m.rowCount == 0)
        return false;
    // While the pad loads its loudest row first, hits play that row.
    if (owner->lastRowMode() != 0)
        return arriving(m.rowCount - 1);
    const int32_t layerIndex = owner->layerTableAt(velocity);
    if (layerIndex < 0 || layerIndex >= owner->layers.layerCount())
        return false;
    const Layer& layer = owner->layers.layer(layerIndex);
    for (int32_t row = layer.firstRow; row < layer.firstRow + layer.takeCount && row < m.rowCount; ++row)
        if (arriving(row))
            return true;
    return false;
}
