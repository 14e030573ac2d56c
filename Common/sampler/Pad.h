// One playable articulation of a drum piece (a snare centre hit, an open
// hi-hat): its sample matrix (PadBack), its settings values
// (PadSettingValues), what a key of the key map reaches (MidiTarget with its
// velocity transform), the owner of its voices (BeatOwner) and its
// voice-group membership (Member). This is where a note
// becomes a hit: mute and solo, velocity window and gate, substitute and
// alternative pads, deferred and gathered hits, layer and take, envelope,
// fades, polyphony, revival of fading voices.
//
// Note handling runs on the audio thread. Settings and sample changes run on
// the GUI or loader thread; a change of samples blocks the pad, waits until
// the audio thread has left its block, and cuts the pad's voices first.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/PadEntry.h"
#include "sampler/Beat.h"
#include "sampler/Member.h"
#include "sampler/MidiTarget.h"
#include "sampler/PadBack.h"
#include "sampler/PadSettingValues.h"
#include "sampler/PadView.h"

class AudioClock;
struct PadSetting;
class TextStream;

class Pad : public PadBack, public PadSettingValues, public MidiTarget, public BeatOwner, public Member, public PadView
{
public:
    // A pad of a kit: its samples come from micSet, `loadOwner` hears of its
    // load requests, `knowledge` is the group engine's member list, and
    // soloCount the holder's shared solo count (none for a default pad).
    Pad(MicSet& micSet, PadLoadOwner* loadOwner, GroupsKnowledge* knowledge, int* soloCount);
    ~Pad() override;

    // --- MidiTarget and PadView ---------------------------------------------------
    const char* name() const override { return padName.c_str(); }
    Pad* noteOn(int32_t velocity, int32_t bypass) override;
    Pad* noteOnFiltered(int32_t velocity, int32_t bypass) override;
    Pad* noteOff(int32_t velocity) override;
    Pad* pad() override { return this; }
    PadView* padView() override { return this; }
    bool handlesChoke() override;
    int32_t key() const override { return key_; }

    // --- PadView ---------------------------------------------------------------------
    int32_t kitPosition() const override { return position; }
    int32_t sampleLayerCount() const override;
    bool anyRowLoaded() const override;
    bool distributionChoice(int* selected, int* count) const override;
    PadView* aliasView() const override { return aliasOf; }
    PadView* soundSourceView() override { return resolveSoundSourcePad(); }
    float playbackPitchRatio() const override { return pitchRatio(); }

    // --- Member ----------------------------------------------------------------------
    int query(int kind, double* inout) override;
    void play(int velocity, HitInfo* hit, float start) override;
    void stop(float fadeSeconds, int closeMicsOnly) override;
    Member* forward(bool flag) override;
    // Hands the pad's sounding voices over to `into` (a sustain pad's voices
    // to the pad whose pedal was released, a transmute group's members to
    // the member hit): each goes on as a hit of `into` at its level or its
    // place in time, and fades out here over the time (seconds).
    void receive(Member* into, const TransferInfo* info, float timeSeconds) override;
    void ramp(int kind, float timeSeconds, float value) override;
    int currentVelocity() override { return currentVel; }
    int kind() override { return kPadKind; }

    // --- BeatOwner -----------------------------------------------------------------
    void voiceFinished(Beat* beat) override;

    // --- PadBack -------------------------------------------------------------------
    void initialize(bool keep) override;
    void setSamplePattern(const std::string& pattern) override;
    void setRowStatistics(int32_t row, const Farray& sample, SampleEnvelope* envelope) override;

    // --- hits ------------------------------------------------------------------------
    void release(int32_t velocity);
    // The pad's pedals (sustain or sostenuto) went down or up together.
    void pedalChanged(bool down);
    // The pitch ratio as set and as hits play it (PadPitch.h).
    void setPitchRatio(float ratio);
    float pitchRatio() const;
    // Cuts every voice at once (audio thread, or with the audio thread away).
    void stopAllVoices();
    // Starts the voices of one row (a velocity layer with its take) alone,
    // at the given gain, as an offline render wants it: no mute, solo,
    // velocity map, envelope or humanising. take -1 plays the row itself;
    // another take plays that take of the row's layer. Answers false when
    // nothing could be started. Runs with the audio thread away.
    bool playLayer(int32_t row, int32_t take, float gain, int32_t options);
    // The voices of the pad go back to their microphones (they stop).
    void releaseQueuedVoices() { stopAllVoices(); }
    // 1 + the row of the newest voice that is not fading; 0 when none.
    int32_t soundingRow() const;
    bool currentPosition(int32_t* out) const;
    void resetPlayState();
    int32_t layerForVelocity(int32_t velocity);
    Pad* resolveSoundSourcePad();
    void limitPolyphony(int32_t extra);
    bool reviveFaded(int32_t velocity);
    void autoAttack(float* out, const float* in, int32_t row, float gain);
    double voiceEnergy(double reference);
    void phaseSync(float* out, const float* in, int32_t row);
    bool playGathered();
    int32_t chooseFutureLayer(int32_t velocity, float* gain, float* envelopeOut);
    void applyEnvelope(Beat* voice, float onset);
    void registerVoice(Beat* voice, HitInfo* hit);
    // The voices marked for a cut at the next block are cut (audio thread).
    bool cutPending() const { return cutMark.load(std::memory_order_acquire) != 0; }
    void performCut();
    Beat* voices() const { return voiceList; }
    int32_t voiceCount() const;

    // --- settings (PadSettings.cpp) --------------------------------------------------
    int readEntry(ReaderContext& ctx) override;
    void resetSettings();
    void resetAdjustable();
    void resetEnvelopeGroup();
    void resetHumanizeGroup();
    void resetDefaultHumanizeGroup();
    void resetSoftVelocityGroup();
    void resetArticulationVolumeGroup();
    void resetMaxPolyphonyGroup();
    void resetPitchGroup();
    void resetGatherGroup();
    void writeEnvelopeGroup(TextStream& out) const;
    void writeHumanizeGroup(TextStream& out) const;
    void writeDefaultHumanizeGroup(TextStream& out) const;
    void writeSoftVelocityGroup(TextStream& out) const;
    void writeArticulationVolumeGroup(TextStream& out) const;
    void writeMaxPolyphonyGroup(TextStream& out) const;
    void writePitchGroup(TextStream& out) const;
    void writeGatherGroup(TextStream& out) const;
    void writeAdjustable(TextStream& out) const;
    void copySettingsFrom(const Pad& other);
    void copyNamedFrom(const Pad& other);
    void copyAdjustableFrom(const Pad& other);
    void copyEnvelopeFrom(const Pad& other);
    void setSolo(bool on);
    bool isSoloed() const { return solo != 0; }
    // Muted, or another pad is soloed: a note-on is taken but sounds nothing.
    bool silenced() const;
    int32_t effectiveLayerLimit(int k) const;

    // --- sample changes under the pad lock (PadSettings.cpp) -----------------------
    int32_t loadSampleFiles(const std::string* pattern, bool reverseStereo);
    void setLayerLimits(int32_t a, int32_t b, int32_t c);
    int32_t buildLayersFrom(const std::vector<SampleGroup>& samples, bool reverse);
    void releaseSamples();
    void blockSounds(bool on);
    // Who answers for the audio thread while samples change (may be null).
    void setAudioClock(AudioClock* clock) { audioClock = clock; }
    bool isBlocked() const { return blocked.load(std::memory_order_acquire) != 0; }

    // Key and key map bookkeeping.
    int32_t key_ = 0;
    int32_t publishedKey = 0;
    uint8_t selected = 0;
    uint8_t touched = 0;
    uint8_t hitCounter = 0;
    uint8_t currentVel = 0;
    uint8_t lastVel = 0;
    uint8_t sustainPedal = 0;
    uint8_t sostenutoPedal = 0;
    int32_t position = -1;           // the kit position it belongs to (negative: none)
    Pad* aliasOf = nullptr;          // for an alias pad, the pad it stands for
    // Where a hit on this pad goes while its kit position plays a drum of
    // another library: the pad of that drum, how it was found (1 best), newest
    // first. Changed only with the audio thread kept away.
    struct RelayLink
    {
        Pad* target = nullptr;
        uint8_t mode = 0;
        int32_t kind = 0;
    };
    std::vector<RelayLink> relayLinks;

    // Run-time state.
    int32_t visiting = 0;
    int32_t alternateToggle = 0;
    int32_t alternating = 0;
    uint8_t swallowed = 0;
    int32_t deferredVelocity = 0;
    int32_t deferredTime = 0;
    int32_t deferredPending = 0;
    int32_t lastDeferredTime = 0;
    float gatherEnergy = 0.0f;
    float gatherPeak = 0.0f;
    float gatherStart = 0.0f;
    float gatherShape = 0.0f;
    int32_t gatherLength = 0;
    int32_t lastPlayedRow = -1;
    Beat* relevelVoice = nullptr;
    int32_t relevelRow = -1;
    int32_t relevelPosition = 0;
    float variationRatio = 1.0f;
    std::vector<float> shapeValues;   // per row, for shape-sensitive gathering
    // One period of a handed-over voice's waveform and of its stereo partner
    // (99 at index 128: none), read by the target's new voice at once.
    static constexpr int kSnapshotSamples = 128;
    std::array<float, 2 * kSnapshotSamples> handOverSnapshot{};

protected:
    int* soloCount;
    std::atomic<uint8_t> blocked{0};
    std::atomic<uint8_t> cutMark{0};
    Beat* voiceList = nullptr;        // newest first
    AudioClock* audioClock = nullptr;

    // The change frame around a change of samples or rows.
    bool enterChange();
    void leaveChange(bool wasBlocked);
    void finishHit(Beat* voice, Beat* chorus, HitInfo* hit);
    Pad* findPad(ReaderContext& ctx, const char* keyword);
    // One keyword of the settings table (PadSettingTable.h), its groups'
    // resets and writes.
    bool readSetting(const PadSetting& setting, ReaderContext& ctx);
    void resetSettingsOf(uint8_t groups);
    void writeSettingsOf(TextStream& out, uint8_t group) const;
    void resetVariPitchNodes();
    int readWaveLength(ReaderContext& ctx, bool forShape);
    float* envelopeFor(HitInfo* hit, std::array<float, Beat::kEnvelopeValues>& scratch);
};

// Connects a kit articulation to its pad (none: leaves it silent): the
// entry's pad, view, matrix and settings are all this one pad.
inline void connectEntry(PadEntry& entry, Pad* pad)
{
    entry.pad = pad;
    entry.view = pad;
    entry.matrix = pad;
    entry.settings = pad;
}
