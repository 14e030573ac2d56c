// One velocity layer of a pad played alone (offline renders).
#include "sampler/Pad.h"

bool Pad::playLayer(int32_t row, int32_t take, float gain, int32_t)
{
    const MatrixStorage& m = matrix();
    if (row < 0 || row >= m.rowCount)
        return false;
    // A negative take plays the given row itself. Otherwise row only selects its layer: with
    // firstRow 8, take 2 plays row 10.
    if (take >= 0) {
        const int32_t l = layers.layerOfRow(row);
        if (l < 0)
            return false;
        const Layer& layer = layers.layer(l);
        if (take >= layer.takeCount)
            return false;
        row = layer.firstRow + take;
    }
    Beat* voice = newBeat(row, 127, gain, pitchRatio(), nullptr, -1.0f, nullptr);
    if (voice == nullptr)
        return false;
    // Read before finishHit() is given the voice, so the answer does not depend on what that call
    // leaves of it.
    const bool sounding = voice->hasParts();
    finishHit(voice, nullptr, nullptr);
    return sounding;
}
