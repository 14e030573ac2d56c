// One of the 32 sends of a bus or mic channel: a tap before the effects,
// after them or after the fader, summed into a bus pair.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/ConfigFileReader.h"
#include "foundation/RelaxedAtomic.h"
#include "mixer/GainLaws.h"

class TextStream;

class AuxSend : public ConfigFileReader
{
public:
    enum Mode : uint8_t
    {
        kPost = 0,        // after the effects, before the fader
        kPre = 1,         // before the effects
        kPostFader = 2,   // after fader, pan and balance
    };
    static constexpr int kNoPendingSwitch = -1;

    AuxSend() = default;
    AuxSend(const AuxSend& other) { *this = other; }
    AuxSend& operator=(const AuxSend& other);

    // The switch that counts for routing: the pending one when set.
    bool switchedOn() const
    {
        const int pending = pendingActive.load(std::memory_order_relaxed);
        return (pending != kNoPendingSwitch ? pending : active) != 0;
    }
    // Takes a pending switch (when the mixer puts a new order in force).
    void applyPending();

    // "active", "blocked", "pan", "volume", "pre", "post [fader]", "visible";
    // other words are ignored.
    int readEntry(ReaderContext& ctx) override;
    // "send <index> { … }" with the send's settings.
    void write(TextStream& out, int index) const;

    int active = 0;
    std::atomic<int> pendingActive {kNoPendingSwitch};   // set by the editor while the audio thread runs
    uint8_t mode = kPost;
    uint8_t defaultMode = kPost;
    uint8_t blocked = 0;   // claims its target but adds nothing
    uint8_t visible = 0;
    float pan = 0.5f;
    RelaxedAtomic<float> volume = 1.0f;   // linear; the editor and host automation set it while it plays
    int keepPan = 0;       // linking or unlinking a pair leaves the pan alone
    PanLaw panLaw;         // of the pan last mixed with (audio thread)
};
