/*
 * Turns samples held in memory into pads of a holder, either one layered pad or one pad per key.
 * Each pad is made with its name, key and mic flags, then given its layers, and only then listed.
 * The configuration is ended once, after the last pad is in the list.
 */
#include "sampler/PadSet.h"

#include <string>

#include "sampler/Pad.h"
#include "sampler/PadHolder.h"

namespace {

Pad* makeSetPad(PadHolder& set, MicSet& micSet, const std::string& name, int32_t key)
{
    Pad* pad = set.makePad(true);
    pad->padName = name;
    pad->key_ = key;
    for (int32_t m = 0; m < pad->micCount(); ++m)
        pad->setMicFlags(m, pad->micFlags(m) | PadBack::kCloseMic | (1u << 1) | (1u << 5));
    (void)micSet;
    return pad;
}

}  // namespace

int buildPadSet(PadHolder& padSet, MicSet& micSet, const std::vector<Farray*>& samples, int32_t lowKey,
                int32_t highKey, uint32_t flags)
{
    const bool reverse = (flags & 1u) != 0;
    int made = 0;
    if (lowKey == 0 && highKey == 0) {
        std::vector<SampleGroup> groups;
        for (Farray* sample : samples)
            if (sample != nullptr)
                groups.push_back({SampleGroupEntry{sample, nullptr}});
        // With no usable sample the holder stays untouched, and endOfConfiguration() is not
        // called.
        if (groups.empty())
            return 0;
        Pad* pad = makeSetPad(padSet, micSet, "Set", 0);
        pad->buildLayersFrom(groups, reverse);
        padSet.padList().add(pad);
        made = 1;
    } else {
        for (int32_t key = lowKey; key <= highKey; ++key) {
            const size_t i = size_t(key - lowKey);
            // A gap does not shift later keys: from lowKey 60, sample 2 lands on key 62 even if
            // sample 1 is null.
            if (i >= samples.size() || samples[i] == nullptr)
                continue;
            Pad* pad = makeSetPad(padSet, micSet, "Set " + std::to_string(key), key);
            pad->buildLayersFrom({SampleGroup{SampleGroupEntry{samples[i], nullptr}}}, reverse);
            padSet.padList().add(pad);
            ++made;
        }
    }
    padSet.endOfConfiguration();
    return made;
}
