// Pad sets built from samples in memory rather than from a library's files:
// the metronome's click pad is one.
#pragma once

#include <cstdint>
#include <vector>

class Farray;
class MicSet;
class PadHolder;

// Builds pads into the pad set over micSet. With both keys 0: one pad whose
// velocity layers are the samples in list order (softest first). Otherwise
// one pad per key from lowKey to highKey, pad i playing sample i. Every pad
// uses every mic of the set as its own. A null sample leaves its layer or pad
// out. flags bit 0: the samples play reversed. Answers the pads made.
int buildPadSet(PadHolder& padSet, MicSet& micSet, const std::vector<Farray*>& samples, int32_t lowKey,
                int32_t highKey, uint32_t flags);
