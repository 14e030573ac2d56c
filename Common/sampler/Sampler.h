// The sampler's MIDI entry and audio block: MIDI events become timed key
// events of the 384-key space (notes 0-127, controllers 128-255, poly
// aftertouch 256-383) with per-key state; once per engine block the queued
// events are handed to the key map's targets at their frames, and the voices
// of every microphone are rendered in chunks of at most 2048 frames between
// them. The sampler is a base of the instrument object; the kit model (pads,
// pad holder, setup) joins it there.
//
// Threads: everything here runs on the audio thread (or on the export thread
// while processing is suspended); the GUI reaches it only while processing
// is suspended or front-locked.
#pragma once

#include "kit/InstrumentSetup.h"
#include "kit/PosHolder.h"
#include "sampler/KeyEventQueue.h"
#include "mixer/MicChannelSet.h"
#include "mixer/QueuedVoicePart.h"
#include "sampledata/MicSet.h"
#include "sampler/MidiTarget.h"
#include "sampler/PadHolder.h"
#include "sampler/TimedRequest.h"

#include <array>
#include <atomic>
#include <cstdint>

class AudioThreadLog;
class Mic;
class MicChannel;

class Sampler : public ProcessRequestListener, public QueuedVoicePart::Settler
{
public:
    static constexpr int kKeys = 384;
    static constexpr int kControllerKeys = 128;      // key of controller c: 128 + c
    static constexpr int kAftertouchKeys = 256;      // key of poly aftertouch on note n: 256 + n
    static constexpr int kPitchBendKey = 137;
    static constexpr int kChunkFrames = 2048;        // voice rendering works in chunks of this size

    struct KeyState
    {
        int32_t lastOnTime = -1;   // host frames; key 128 holds the last note-on of any key
        int8_t value = 0;          // last poly-aftertouch value of a note key
        uint8_t held = 0;
    };

    Sampler();
    ~Sampler() override;
    Sampler(const Sampler&) = delete;
    Sampler& operator=(const Sampler&) = delete;

    // One MIDI event: status with channel, data bytes, offset in host frames
    // from the start of the block, ratio = host rate / library rate,
    // insideBlock selects the queue of events entered during the block.
    // Answers 1 when the event was consumed, 0 when it was not handled.
    int32_t processMidiEvent(int32_t status, int32_t data1, int32_t data2, int32_t offset, float ratio,
                             bool insideBlock);

    // The block routine: m engine frames; dispatches the key events and timed
    // requests that fall into the block at their frames with renderBlock for
    // the frames between them. With noEvents the whole block is rendered and
    // nothing is taken. hostFrames is the host block the engine block serves.
    // Events whose frame lies beyond the block stay queued for the next one.
    void runBlock(int32_t frames, bool noEvents, double ratio, int32_t hostFrames);
    // After every host block (or piece of one): the host's position moves on
    // by hostFrames, the engine's by the engine frames made for it (0 when
    // the sampler core's carry covered the block). Called whether or not an
    // engine block ran, so that events keep their place on the host's time line.
    void hostFramesPassed(int32_t hostFrames, int32_t engineFrames);
    // The engine starts again from the host's position (the sampler core
    // dropped its carry and resampler input): both positions go back to 0.
    void restartEventClock() { hostPosition_ = enginePosition_ = 0; }
    // Engine frames by which every event is placed after its host frame: at
    // least the most the engine can render ahead of the host, so that no
    // event falls into frames already rendered. The sampler core reports the
    // same delay to the host.
    void setEventLatency(int32_t frames) { eventLatency_ = frames > 0 ? frames : 0; }
    int32_t eventLatency() const { return eventLatency_; }
    // Engine frames the engine has rendered beyond the host's position.
    double engineLead(double ratio) const;
    // Renders frames frames of all voices from *offset and advances it and the
    // sample clock. The product renders its click sounds after the main set.
    virtual void renderBlock(int32_t* offset, int32_t frames);

    // Per-key state and queues.
    void clearKeyState();
    void clearEventQueues();
    void resetPlayingState();

    // Schedules a request at its dueTime (engine frames of the sample clock).
    void scheduleRequest(TimedRequest* request) { timedRequests.insert(request); }
    void cancelRequest(TimedRequest* request) { timedRequests.remove(request); }
    bool shutUpScheduled() const { return shutUpEvent.scheduled; }
    uint32_t shutUpTime() const { return shutUpEvent.dueTime; }

    // The key map: the pad holder points the sampler at its live map; until
    // one does, the sampler's own (empty) map is used.
    void setKeyMap(MidiTarget** map) { keyMap = map ? map : ownKeyMap.data(); }
    MidiTarget* keyTarget(int32_t key) const { return key > 0 && key < kKeys ? keyMap[key] : nullptr; }
    void setKeyTarget(int32_t key, MidiTarget* target);
    void setMonitor(KeyMonitor* m) { monitor = m; }
    void setPendingLearnTarget(LearnTarget* target) { pendingLearnTarget = target; }

    // After a kit's pad configuration has been read: every pad of the kit
    // rebuilds its sample matrix, the kit's pad entries are connected to
    // their pads (which are put to use), and the holder is marked connected.
    void connectAndDeduce();
    // The kit: its setup (positions, drums, tools; microphones read into the
    // master set) and its pads with the key map.
    InstrumentSetup& kitSetup() { return kitSetup_; }
    PosHolder& kitPositions() { return kitSetup_.positions(); }
    const PosHolder& kitPositions() const { return kitSetup_.positions(); }
    PadHolder& pads() { return padHolder; }
    const PadHolder& pads() const { return padHolder; }

    MicSet& micSet() { return masterMicSet; }
    // The mixer's share of the master set (its microphone channels).
    MicChannelSet& micChannels() { return masterChannels; }
    const MicSet& micSet() const { return masterMicSet; }
    uint32_t sampleClock() const { return masterMicSet.getSampleClock(); }
    float libraryRate() const { return masterMicSet.getSampleRate(); }
    // The frame inside the engine block that rendering has reached (valid
    // while a block routine runs): where a voice started now begins.
    int32_t currentFrame() const { return renderOffset; }
    void setAudioLog(AudioThreadLog* log) { eventLog = log; }
    const KeyState& keyStateOf(int32_t key) const { return keyState[size_t(key)]; }
    uint32_t droppedKeyEvents() const { return queueA.dropped() + queueB.dropped(); }

    // Pad operations that the layers above override (the kit's pads answer).
    virtual void positionNoteOn(MidiTarget* target, int32_t key, int32_t velocity, bool quiet);
    virtual void positionNoteOff(MidiTarget* target, int32_t key, int32_t velocity, bool quiet);
    // A pad addressed by its index (the editor's pads): the pad plays or is
    // released; false when there is no such pad.
    virtual bool padNoteOn(int32_t padIndex, int32_t velocity, bool quiet);
    virtual bool padNoteOff(int32_t padIndex, int32_t velocity, bool quiet);
    // Silences every voice (the all-sound-off falling due).
    virtual void silenceAllVoices();
    // The activation pass over the kit's pads: each pad's group membership is
    // armed again (the pads answer).
    virtual void activationPass() {}
    // A timed request fell due. The sampler's own all-sound-off is handled
    // here; others go to their listener.
    void requestDue(TimedRequest* request) override;
    // Told every queued key event (key, value, time, choke companion).
    virtual void keyEventQueued(int32_t key, int32_t value, uint32_t time, bool companion);
    // Moves every part its mics rendered ahead to the frame it sounds at
    // (runBlock settles inside its block: see QueuedVoicePart::SettleScope).
    void settleParts() override;
    // Renders the voices queued on one microphone for one chunk; answers the
    // number of voice parts visited. mic: the channel's Mic when the caller
    // knows it (null: found from the channel).
    virtual int32_t renderMicVoices(MicChannel& channel, Mic* mic, int32_t offset, int32_t frames, float rate,
                                    float gain);
    // Whether the queue walks of a chunk of `frames` ask the parts ahead of
    // them to prefetch (Mic::renderVoices).
    static bool prefetchesAhead(int32_t frames);

    // Event-entry state (shared with the kit model and the pad holder).
    uint16_t channelMask = 0xFFFF;     // bit c: MIDI channel c+1 is accepted
    uint32_t timeBase = 0;             // host frames before the current host block (wraps)
    std::array<KeyState, kKeys> keyState{};
    std::array<uint8_t, 100> controllerValue{};   // 0xFF: no value yet
    int32_t heldCount = 0;
    int32_t sustainActive = 0;
    int32_t sostenutoActive = 0;
    int32_t notesDuringSustain = 0;
    int32_t sustainController = 64;
    int32_t sostenutoController = 66;
    int8_t channelPressure = 0;
    int32_t lastKey = 0;
    // Articulation pads: while the mode is 0 or more, pads 1 to 3 play the
    // three kit positions from positionBase on (articulations chosen by the
    // velocity of pads 2 and 3); the articulation each pad played last.
    int32_t articulationPadMode = -1;
    int32_t positionBase = 0;
    std::array<int32_t, 4> articulationPlayed{};
    int32_t noHostTransport = 0;       // the host answers no transport
    bool masterVolumeFlag = false;     // renderBlock applies masterVolume
    float masterVolume = 1.0f;
    // The engine frame, counted from the next engine frame to be rendered, at
    // which an event at a host offset from the host's position plays: the
    // host frame on the engine's time line plus the event latency. Negative
    // only for events that came too late (a front lock held them back).
    int64_t engineFrameOf(int32_t hostOffset, double ratio) const;
    // The same, never before the next frame to be rendered.
    int32_t engineOffset(int32_t hostOffset, double ratio) const;

protected:
    // One key event of step 9: per-key bookkeeping and the queue.
    int32_t noteEvent(int32_t key, int32_t value, int32_t channel, uint32_t time, bool insideBlock);
    void queueEvent(uint32_t time, int32_t key, int32_t value, int32_t channel, bool insideBlock);
    void dispatch(uint32_t event);
    // A note-on whose samples are still loading (the first notes after a kit
    // was chosen): held, false when it plays now.
    bool holdWhileLoading(MidiTarget& target, uint32_t event, int32_t velocity);
    // The held notes whose samples arrived, or that waited kNoteHoldSeconds,
    // play at the block's first frame.
    void playHeldNotes();
    void tellMonitor(int32_t key, int32_t value)
    {
        if (monitor)
            monitor->keyEvent(key, value);
    }
    void bindLearnTarget(int32_t key);

    MicSet masterMicSet;
    MicChannelSet masterChannels{masterMicSet};
    // The channels of the master set in index order, each with its Mic when
    // it is the mixer's own (null for any other channel: renderMicVoices
    // finds its Mic at every block). Gathered again on the audio thread
    // whenever the set's mic stamp moved on, so no channel that left the set
    // is ever reached through it; a mic's kind is read at every block.
    struct RenderedMic
    {
        MicChannel* channel = nullptr;
        Mic* mic = nullptr;
    };
    void gatherRenderedMics();
    std::array<RenderedMic, MicSet::kMaxMics> renderedMics_{};
    int32_t renderedMicCount_ = 0;
    uint32_t renderedMicsStamp_ = 0;   // the set's stamp they were gathered at (0 never)
    InstrumentSetup kitSetup_{masterMicSet, InstrumentSetup::UseSet{}};
    PadHolder padHolder{masterMicSet, nullptr};
    MidiTarget** keyMap = nullptr;
    std::array<MidiTarget*, kKeys> ownKeyMap{};
    LearnTarget* pendingLearnTarget = nullptr;
    KeyMonitor* monitor = nullptr;
    KeyEventQueue queueA;              // entered outside the audio block
    KeyEventQueue queueB;              // entered inside it (song, groove player)
    TimedRequestList timedRequests;
    TimedRequest shutUpEvent;
    struct HeldNote
    {
        uint32_t event = 0;
        uint32_t since = 0;   // sample clock
    };
    static constexpr int kHeldNotes = 32;
    static constexpr double kNoteHoldSeconds = 0.5;
    std::array<HeldNote, kHeldNotes> heldNotes{};
    int32_t heldNoteCount = 0;
    bool replayingHeld = false;
    AudioThreadLog* eventLog = nullptr;
    int32_t renderOffset = 0;
    // The event clock: host frames up to the current host block and engine
    // frames rendered, both since the engine last started from the host's
    // position; and the event latency in engine frames.
    int64_t hostPosition_ = 0;
    int64_t enginePosition_ = 0;
    int32_t eventLatency_ = 0;

    static std::atomic<int32_t> sMaxVoiceCount;
};
