// Whole-pad loading and the names of a pad's velocity layers, for offline
// work on one pad (the bounce of its layers to files).
#include "sampler/PadBack.h"

int32_t PadBack::loadEnabledLayers()
{
    // loadRequested takes the pad's lock and its sound source's; a last-row
    // mode would load one row only, so it is ended first.
    endLastRowMode();
    return loadRequested();
}

LayerLabel PadBack::layerLabel(int32_t row) const
{
    LayerLabel label;
    label.name = padName;
    const int32_t l = layers.layerOfRow(row);
    if (l < 0)
        return label;
    const Layer& layer = layers.layer(l);
    label.letter = char(layer.code);
    const int32_t i = row - layer.firstRow;
    label.number = i >= 0 && i < layer.listedTakes() ? layer.take(i) : i + 1;
    return label;
}
