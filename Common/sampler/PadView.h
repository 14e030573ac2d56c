// What the editor reads of a pad, without its playback: its key and name,
// the kit position it plays in, its sample layers and whether any row is
// loaded, its distribution group's choice, the pad it is an alias of, the
// pad that sounds for it and its pitch ratio. Read on the GUI thread; the sampler
// never calls a pad through this.
#pragma once

#include <cstdint>

class PadView
{
public:
    virtual ~PadView() = default;

    virtual const char* name() const = 0;
    // The pad's own key (0: none).
    virtual int32_t key() const = 0;
    // The kit position the pad plays in (negative: none).
    virtual int32_t kitPosition() const = 0;
    virtual int32_t sampleLayerCount() const = 0;
    virtual bool anyRowLoaded() const = 0;
    // For a pad that triggers a distribution group (a hi-hat's openings):
    // the selected member and the number of members; false for any other.
    virtual bool distributionChoice(int* selected, int* count) const = 0;
    // For an alias pad, the pad it stands for; null otherwise.
    virtual PadView* aliasView() const = 0;
    // The pad whose samples sound for this one (itself, or along its
    // substitutes); null when none has samples.
    virtual PadView* soundSourceView() = 0;
    // The ratio its samples play at (1 with pitch off).
    virtual float playbackPitchRatio() const = 0;
};

// Whether there is a pad and it has sample layers.
inline bool padHasSampleLayers(const PadView* pad)
{
    return pad && pad->sampleLayerCount() > 0;
}
