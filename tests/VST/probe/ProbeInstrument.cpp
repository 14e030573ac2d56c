// A probe build of the instrument for the tests of the processing road: the
// real instrument, with a kit seam that plays no samples but marks, on the
// mixer's outputs, where each key event, all-sound-off and click fell, and a
// tone that follows the engine's sample clock. Entered like Marovia.so.
//
// Outputs: 0 note-on (velocity / 127), 1 release (0.5), 2 choke (-0.5),
// 3 all-sound-off (0.75), 4 and 5 a 441 Hz tone at the library rate (0.25),
// 6 click (key / 127). Outputs 8 to 31 stay silent.
//
// With MAROVIA_PROBE_SONG naming a file of song track text, that song is on
// the song track and plays from the start; with MAROVIA_PROBE_GROOVE naming a
// MIDI file, the groove player plays it (the song sequencer's tests).
#include "platform/vst2/AEffect.h"
#include "plugin/Gorvik.h"
#include "midi/MidiFile.h"
#include "midi/MidiLoop.h"
#include "midi/MvMidiPlayer.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/Zod2Idiz.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>

namespace {

class ProbeInstrument;

class ProbeTarget : public MidiTarget
{
public:
    explicit ProbeTarget(ProbeInstrument& owner) : owner_(owner) {}
    const char* name() const override { return "probe"; }
    Pad* noteOn(int32_t velocity, int32_t) override;
    Pad* noteOff(int32_t velocity) override;
    bool handlesChoke() override { return true; }

private:
    ProbeInstrument& owner_;
};

class ProbeInstrument : public Zod2Idiz
{
public:
    explicit ProbeInstrument(audioMasterCallback host) : Zod2Idiz(host), target_(*this)
    {
        for (int32_t key = 1; key < 128; ++key)
            setKeyTarget(key, &target_);
        for (int k = 0; k < 8; ++k)
            getMixer().output(k)->setHasSources(true);
        setClickEnabled(true);
        if (const char* song = std::getenv("MAROVIA_PROBE_SONG")) {
            std::ifstream file(song);
            std::stringstream text;
            text << file.rdbuf();
            songTrack->readState(text.str());
            songTrack->setPlaying(true);
        }
        if (const char* groove = std::getenv("MAROVIA_PROBE_GROOVE")) {
            MidiFile file;
            if (file.Read(groove) && (grooveLoop_ = file.toMidiLoop(false))) {
                groovePlayer->SetMidiLoop(grooveLoop_.get());
                groovePlayer->setPlaying(MvMidiPlayer::kPlaying);
            }
        }
    }

    ~ProbeInstrument() override
    {
        if (groovePlayer)
            groovePlayer->SetMidiLoop(nullptr);
    }

    bool hasPads() override { return true; }

    void renderEngine(int32_t frames, bool noEvents, double ratio, int32_t hostFrames) override
    {
        // The marks are written straight into the outputs, which no mixer
        // routing feeds: keep them active whatever order is in force.
        for (int k = 0; k < 8; ++k)
            getMixer().output(k)->setHasSources(true);
        engineFrames_ = frames;
        for (int i = 0; i < deferredCount_; ++i)
            getMixer().output(deferred_[i].output)->data[0] += deferred_[i].value;
        deferredCount_ = 0;
        Zod2Idiz::renderEngine(frames, noEvents, ratio, hostFrames);
    }

    void renderBlock(int32_t* offset, int32_t frames) override
    {
        const int32_t start = *offset;
        const uint32_t clock = sampleClock();
        Zod2Idiz::renderBlock(offset, frames);
        float* left = getMixer().output(4)->data;
        float* right = getMixer().output(5)->data;
        for (int32_t i = 0; i < frames; ++i) {
            const uint32_t n = (clock + uint32_t(i)) % 100u;   // 441 Hz at 44.1 kHz
            const float value = 0.25f * float(std::sin(2.0 * M_PI * double(n) / 100.0));
            left[start + i] = value;
            right[start + i] = value;
        }
    }

    void silenceAllVoices() override { mark(3, 0.75f); }
    void playClick(int32_t key) override { mark(6, float(key) / 127.0f); }

    void mark(int output, float value)
    {
        const int32_t frame = currentFrame();
        if (frame < engineFrames_) {
            getMixer().output(output)->data[frame] += value;
        } else if (deferredCount_ < kDeferred) {
            // Dispatched behind the block's last frame: it sounds at the next block's first.
            deferred_[deferredCount_++] = {output, value};
        }
    }

private:
    static constexpr int kDeferred = 64;
    struct Deferred
    {
        int output;
        float value;
    };
    ProbeTarget target_;
    std::unique_ptr<MidiLoop> grooveLoop_;
    int32_t engineFrames_ = 0;
    Deferred deferred_[kDeferred] = {};
    int deferredCount_ = 0;
};

Pad* ProbeTarget::noteOn(int32_t velocity, int32_t)
{
    owner_.mark(0, float(velocity) / 127.0f);
    return nullptr;
}

Pad* ProbeTarget::noteOff(int32_t velocity)
{
    owner_.mark(velocity == -2 ? 2 : 1, velocity == -2 ? -0.5f : 0.5f);
    return nullptr;
}

}  // namespace

extern "C" VST_EXPORT AEffect* VSTPluginMain(audioMasterCallback host)
{
    if (!host || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    auto* effect = new (std::nothrow) ProbeInstrument(host);
    return effect ? effect->getAeffect() : nullptr;
}
