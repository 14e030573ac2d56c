#include "sampler/Sampler.h"

#include "foundation/AudioThreadLog.h"
#include "foundation/Log.h"
#include "mixer/Mic.h"
#include "mixer/MicAdapter.h"
#include "sampledata/MicChannel.h"
#include "sampler/Pad.h"
#include "sampledata/SampleLibrary.h"
#include "sampler/VoicePart.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

std::atomic<int32_t> Sampler::sMaxVoiceCount{0};

namespace {

// int32 frame times wrap; a difference tells which comes first.
int32_t framesBetween(uint32_t from, uint32_t to)
{
    return int32_t(to - from);
}

// A chunk no longer than what every part asks for at the end of the one
// before needs nothing asked ahead, but for new parts, which asked for their
// start when they were queued. (Here, not only in the member, so that the
// block loop's every mic need not call out for it.)
bool asksAhead(int32_t frames)
{
    return frames > VoicePart::kEarlyFrames;
}

}  // namespace

bool Sampler::prefetchesAhead(int32_t frames)
{
    return asksAhead(frames);
}

Sampler::Sampler()
{
    keyMap = ownKeyMap.data();
    controllerValue.fill(0xFF);
    shutUpEvent.listener = this;
}

Sampler::~Sampler() = default;

void Sampler::setKeyTarget(int32_t key, MidiTarget* target)
{
    if (key > 0 && key < kKeys)
        ownKeyMap[size_t(key)] = target;
}

void Sampler::bindLearnTarget(int32_t key)
{
    if (pendingLearnTarget) {
        pendingLearnTarget->bindKey(key);
        pendingLearnTarget = nullptr;
    }
}

int32_t Sampler::processMidiEvent(int32_t status, int32_t data1, int32_t data2, int32_t offset, float ratio,
                                  bool insideBlock)
{
    const int32_t channel = status & 0x0F;
    int32_t kind = status & 0xF0;
    int32_t key = data1 & 0x7F;
    int32_t value = data2 & 0x7F;
    if (offset < 0)
        offset = 0;   // a host's negative delta plays at the block start
    if (!(ratio > 0.0f) || !std::isfinite(ratio))
        ratio = 1.0f;
    const uint32_t t = timeBase + uint32_t(offset);

    if (!(channelMask & (1u << channel)))
        return 0;
    if (kind == 0x80) {
        kind = 0x90;
        value = 0;
    }
    if (kind == 0x90)
        tellMonitor(key, value);

    // 10 ms in host frames: aftertouch this close behind a note-on belongs to the hit.
    const int32_t guard = int32_t(0.01 * double(ratio) * double(libraryRate()));

    if (kind == 0xE0) {
        tellMonitor(kControllerKeys, value);
        tellMonitor(kPitchBendKey, value);
        bool converted = false;
        if (keyMap[kPitchBendKey]) {
            kind = 0x90;
            key = kPitchBendKey;
            converted = true;
        }
        if (MidiTarget* bendTarget = keyMap[kControllerKeys]) {
            const int32_t own = bendTarget->key();
            if (own != kControllerKeys && own >= 0 && own < kControllerKeys) {
                kind = 0xA0;
                key = own;
                converted = true;
            }
        }
        if (!converted)
            return 0;
        if (kind == 0x90)
            return noteEvent(key, value, channel, t, insideBlock);
    }

    if (kind == 0xA0) {
        KeyState& note = keyState[size_t(key)];
        if (framesBetween(uint32_t(note.lastOnTime), t) <= guard)
            return 1;
        tellMonitor(key + kAftertouchKeys, value);
        bindLearnTarget(key + kAftertouchKeys);
        if (keyMap[key + kAftertouchKeys]) {
            if (note.value == value)
                return 1;
            note.value = int8_t(value);
            return noteEvent(key + kAftertouchKeys, value, channel, t, insideBlock);
        }
        const bool rises = note.value <= 64 && value > 64;
        note.value = int8_t(value);
        if (!rises)
            return 1;
        return noteEvent(key, KeyEvent::kChoke, channel, t, insideBlock);
    }

    if (kind == 0xD0) {
        const int32_t pressure = data1 & 0x7F;
        if (framesBetween(uint32_t(keyState[kControllerKeys].lastOnTime), t) <= guard)
            return 1;
        if (channelPressure <= 64 && pressure > 64) {
            for (int32_t i = 0; i < kControllerKeys; ++i) {
                MidiTarget* target = keyMap[i];
                if (!target || target->key() != i || !target->handlesChoke())
                    continue;
                queueEvent(t, i, KeyEvent::kChoke, 0, insideBlock);
                keyEventQueued(i, KeyEvent::kChoke, t, false);
                if (keyState[size_t(i)].held) {
                    keyState[size_t(i)].held = 0;
                    --heldCount;
                }
            }
        }
        channelPressure = int8_t(pressure);
        return 1;
    }

    if (kind == 0xB0) {
        const int32_t cc = key;
        if (cc == 120 || cc == 123)
            heldNoteCount = 0;   // notes still waiting for their samples go too
        if (cc == 120) {
            if (shutUpEvent.scheduled)
                timedRequests.remove(&shutUpEvent);
            shutUpEvent.dueTime = sampleClock() + uint32_t(engineOffset(offset, ratio));
            timedRequests.insert(&shutUpEvent);
            if (eventLog)
                eventLog->post("process events SHUTUP %d\n", 120);
            return 1;
        }
        if (cc == 123) {
            if (eventLog)
                eventLog->post("process events All NoteOff\n");
            for (int32_t i = 0; i < kControllerKeys; ++i) {
                if (keyState[size_t(i)].held) {
                    queueEvent(t, i, KeyEvent::kRelease, 0, false);
                    keyState[size_t(i)].held = 0;
                }
            }
            heldCount = 0;
            return 1;
        }
        if (cc == 9)
            return 1;   // key 137 serves pitch bend
        if (cc == 0 || cc > 99)
            return 0;
        if (controllerValue[size_t(cc)] == value)
            return 0;
        controllerValue[size_t(cc)] = uint8_t(value);
        const int32_t ccKey = kControllerKeys + cc;
        tellMonitor(ccKey, value);
        if (keyMap[ccKey] || cc == sustainController || cc == sostenutoController)
            return noteEvent(ccKey, value, channel, t, insideBlock);
        return 0;
    }

    if (kind == 0x90)
        return noteEvent(key, value, channel, t, insideBlock);
    return 0;   // program change is handled before this entry
}

int32_t Sampler::noteEvent(int32_t key, int32_t value, int32_t channel, uint32_t t, bool insideBlock)
{
    bool companion = false;
    if (key < kControllerKeys) {
        KeyState& note = keyState[size_t(key)];
        if (value > 0) {
            bindLearnTarget(key);
            note.lastOnTime = int32_t(t);
            keyState[kControllerKeys].lastOnTime = int32_t(t);
        }
        // A note whose aftertouch is pressed beyond half while it has no
        // aftertouch key of its own is choked right behind its note-on.
        companion = value > 0 && note.value > 64 && !keyMap[key + kAftertouchKeys];
        const bool nowHeld = value > 0 && !companion;
        // heldCount follows the held marks exactly.
        if (nowHeld && !note.held) {
            ++heldCount;
            if (sustainActive)
                ++notesDuringSustain;
        } else if (!nowHeld && note.held) {
            --heldCount;
        }
        note.held = nowHeld ? 1 : 0;
    }
    queueEvent(t, key, value, channel, insideBlock);
    if (companion)
        queueEvent(t, key, KeyEvent::kChoke, channel, insideBlock);
    keyEventQueued(key, value, t, companion);
    return 1;
}

// The boundary in time: an event from before the block (queue A) or from the
// block's own sequencer and player (queue B) waits here until runBlock
// reaches its frame and dispatches it.
void Sampler::queueEvent(uint32_t time, int32_t key, int32_t value, int32_t channel, bool insideBlock)
{
    (insideBlock ? queueB : queueA).push(time, KeyEvent::pack(key, value, channel));
}

void Sampler::keyEventQueued(int32_t, int32_t, uint32_t, bool)
{
}

void Sampler::dispatch(uint32_t event)
{
    // An event that starts voices neither reads nor changes the parts
    // already queued: what reads them (a polyphony limit, a phase) or
    // changes them (a release, a fade, a choke) says so itself, so that a
    // hit leaves the other voices' steady stretches and frames rendered
    // ahead as they are.
    const int32_t key = KeyEvent::key(event);
    if (key >= kControllerKeys && key < kAftertouchKeys) {
        // The pedals: crossing 63/64 holds or lets go of the pads' notes.
        const bool down = KeyEvent::value(event) >= 64;
        if (sustainController >= 0 && key == kControllerKeys + sustainController && bool(sustainActive) != down) {
            sustainActive = down ? 1 : 0;
            if (!down)
                notesDuringSustain = 0;
            padHolder.setSustainPedal(down);
        } else if (sostenutoController >= 0 && key == kControllerKeys + sostenutoController
                   && bool(sostenutoActive) != down) {
            sostenutoActive = down ? 1 : 0;
            padHolder.setSostenutoPedal(down);
        }
    }
    MidiTarget* target = keyTarget(key);
    if (!target)
        return;
    const int32_t value = KeyEvent::value(event);
    if (value > 0 && key < kControllerKeys && !replayingHeld && holdWhileLoading(*target, event, value))
        return;
    if (value > 0)
        positionNoteOn(target, key, value, false);
    else
        positionNoteOff(target, key, value, false);
}

bool Sampler::holdWhileLoading(MidiTarget& target, uint32_t event, int32_t velocity)
{
    // Only while notes wait already (they keep their order), or the pad's
    // samples for the velocity are on their way: a hit a few milliseconds
    // late sounds, one without its samples does not.
    Pad* pad = target.pad();
    if (heldNoteCount >= kHeldNotes || (heldNoteCount == 0 && (!pad || !pad->samplesArriving(velocity))))
        return false;
    heldNotes[size_t(heldNoteCount++)] = HeldNote{event, sampleClock()};
    return true;
}

void Sampler::playHeldNotes()
{
    if (heldNoteCount == 0)
        return;
    const uint32_t limit = uint32_t(kNoteHoldSeconds * double(libraryRate() > 0.0f ? libraryRate() : 44100.0f));
    const uint32_t now = sampleClock();
    // In order, up to the first that still waits for its samples.
    int32_t played = 0;
    replayingHeld = true;
    for (; played < heldNoteCount; ++played) {
        const HeldNote& held = heldNotes[size_t(played)];
        MidiTarget* target = keyTarget(KeyEvent::key(held.event));
        Pad* pad = target ? target->pad() : nullptr;
        if (now - held.since < limit && pad && pad->samplesArriving(KeyEvent::value(held.event)))
            break;
        dispatch(held.event);
    }
    replayingHeld = false;
    for (int32_t i = played; i < heldNoteCount; ++i)
        heldNotes[size_t(i - played)] = heldNotes[size_t(i)];
    heldNoteCount -= played;
}

void Sampler::positionNoteOn(MidiTarget* target, int32_t key, int32_t velocity, bool)
{
    lastKey = key;
    target->noteOnFiltered(velocity, 0);
}

void Sampler::positionNoteOff(MidiTarget* target, int32_t key, int32_t velocity, bool)
{
    lastKey = key;
    target->noteOff(velocity);
}

bool Sampler::padNoteOn(int32_t padIndex, int32_t velocity, bool)
{
    lastKey = padIndex;
    Pad* pad = padHolder.padAt(padIndex);
    if (pad == nullptr)
        return false;
    pad->noteOnFiltered(velocity, 0);
    return true;
}

bool Sampler::padNoteOff(int32_t padIndex, int32_t velocity, bool)
{
    Pad* pad = padHolder.padAt(padIndex);
    if (pad == nullptr)
        return false;
    pad->noteOff(velocity);
    return true;
}

void Sampler::silenceAllVoices()
{
    VoicePart::partsChanged();
    padHolder.stopAllVoices();
}

void Sampler::requestDue(TimedRequest* request)
{
    if (request == &shutUpEvent)
        silenceAllVoices();
}

void Sampler::runBlock(int32_t frames, bool noEvents, double ratio, int32_t)
{
    // What the events read and change finds the parts rendered ahead where
    // they sound.
    const QueuedVoicePart::SettleScope settling(*this);
    if (!(ratio > 0.0) || !std::isfinite(ratio))
        ratio = 1.0;
    renderOffset = 0;
    if (frames <= 0)
        frames = 0;
    playHeldNotes();
    if (noEvents) {
        renderBlock(&renderOffset, frames);
        return;
    }
    const uint32_t blockClock = sampleClock();
    // The engine frame of a queued event inside this block; frames or more
    // when it belongs to a later block.
    auto eventFrame = [&](const KeyEventQueue::Entry& entry) {
        const int64_t frame = engineFrameOf(framesBetween(timeBase, entry.time), ratio);
        return frame <= 0 ? 0 : frame < frames ? int32_t(frame) : frames;
    };
    queueA.sortPending();
    queueB.sortPending();
    for (;;) {
        int32_t next = frames;   // none
        int source = 0;          // 1 request, 2 queue A, 3 queue B
        if (TimedRequest* request = timedRequests.front()) {
            const int32_t at = framesBetween(blockClock, request->dueTime);
            if (at < frames) {
                next = at < 0 ? 0 : at;
                source = 1;
            }
        }
        if (!queueA.empty()) {
            const int32_t at = eventFrame(queueA.front());
            if (at < next) {
                next = at;
                source = 2;
            }
        }
        if (!queueB.empty()) {
            const int32_t at = eventFrame(queueB.front());
            if (at < next || (source == 2 && at == next
                              && int32_t(queueB.front().time - queueA.front().time) < 0)) {
                next = at;
                source = 3;
            }
        }
        if (source == 0)
            break;
        if (next > renderOffset)
            renderBlock(&renderOffset, next - renderOffset);
        if (source == 1) {
            TimedRequest* request = timedRequests.popFront();
            VoicePart::partsChanged();
            if (request->listener)
                request->listener->requestDue(request);
        } else {
            KeyEventQueue& queue = source == 2 ? queueA : queueB;
            const uint32_t event = queue.front().event;
            queue.pop();
            dispatch(event);
        }
        // A request or a pad may have queued further events.
        queueA.sortPending();
        queueB.sortPending();
    }
    if (frames > renderOffset)
        renderBlock(&renderOffset, frames - renderOffset);
}

void Sampler::hostFramesPassed(int32_t hostFrames, int32_t engineFrames)
{
    timeBase += uint32_t(hostFrames > 0 ? hostFrames : 0);
    hostPosition_ += hostFrames > 0 ? hostFrames : 0;
    enginePosition_ += engineFrames > 0 ? engineFrames : 0;
}

double Sampler::engineLead(double ratio) const
{
    if (!(ratio > 0.0) || !std::isfinite(ratio))
        ratio = 1.0;
    return double(enginePosition_) - double(hostPosition_) / ratio;
}

int64_t Sampler::engineFrameOf(int32_t hostOffset, double ratio) const
{
    if (!(ratio > 0.0) || !std::isfinite(ratio))
        ratio = 1.0;
    // From the absolute host frame, so that where an event lands does not
    // depend on how the host cut its blocks.
    const int64_t host = hostPosition_ + hostOffset;
    const int64_t onEngine = ratio == 1.0 ? host : int64_t(std::llround(double(host) / ratio));
    return onEngine + eventLatency_ - enginePosition_;
}

int32_t Sampler::engineOffset(int32_t hostOffset, double ratio) const
{
    const int64_t frame = engineFrameOf(hostOffset, ratio);
    return frame <= 0 ? 0 : frame >= INT32_MAX ? INT32_MAX : int32_t(frame);
}

void Sampler::renderBlock(int32_t* offset, int32_t frames)
{
    if (frames <= 0)
        return;
    const float gain = masterVolumeFlag ? masterVolume : 1.0f;
    const float rate = masterMicSet.getSampleRate();
    if (renderedMicsStamp_ != masterMicSet.micStamp())
        gatherRenderedMics();
    const RenderedMic* const first = renderedMics_.data();
    const RenderedMic* const last = first + renderedMicCount_;
    int32_t visited = 0;
    for (int32_t done = 0; done < frames;) {
        const int32_t chunk = frames - done < kChunkFrames ? frames - done : kChunkFrames;
        visited = 0;
        // The mics that render, one ahead: while one renders, the first parts
        // of the next are asked to prefetch what they read.
        const RenderedMic* at = first;
        auto nextRendered = [&]() -> const RenderedMic* {
            for (; at != last; ++at) {
                const int kind = at->mic != nullptr ? at->mic->kind : at->channel->micKind();
                if (kind == MicChannel::kNormal || (kind & MicChannel::kPreview))
                    return at++;
            }
            return nullptr;
        };
        auto micOf = [](const RenderedMic& entry) -> const Mic* {
            return entry.mic != nullptr ? entry.mic : MicAdapter::micOf(entry.channel);
        };
        const bool ahead = asksAhead(chunk);
        const RenderedMic* mic = nextRendered();
        if (mic != nullptr && ahead)
            if (const Mic* firstMic = micOf(*mic))
                firstMic->prefetchVoices(chunk);
        while (mic != nullptr) {
            const RenderedMic* following = nextRendered();
            if (following != nullptr && ahead)
                if (const Mic* next = micOf(*following))
                    next->prefetchVoices(chunk);
            visited += renderMicVoices(*mic->channel, mic->mic, *offset, chunk, rate, gain);
            mic = following;
        }
        *offset += chunk;
        done += chunk;
    }
    masterMicSet.advanceSampleClock(uint32_t(frames));
    int32_t seen = sMaxVoiceCount.load(std::memory_order_relaxed);
    while (visited > seen) {
        if (sMaxVoiceCount.compare_exchange_weak(seen, visited, std::memory_order_relaxed)) {
            if (eventLog)
                eventLog->post("Max Voice count %d\n", visited);
            break;
        }
    }
}

void Sampler::gatherRenderedMics()
{
    // The stamp first: a mic that joins while the list is made moves it on
    // again, and the next block gathers once more.
    renderedMicsStamp_ = masterMicSet.micStamp();
    renderedMicCount_ = 0;
    const int32_t mics = masterMicSet.createdMicCount();
    for (int32_t i = 0; i < mics && renderedMicCount_ < int32_t(renderedMics_.size()); ++i) {
        MicChannel* channel = masterMicSet.mic(i);
        if (channel == nullptr)
            continue;
        RenderedMic& entry = renderedMics_[size_t(renderedMicCount_++)];
        entry.channel = channel;
        entry.mic = typeid(*channel) == typeid(MicAdapter) ? &static_cast<MicAdapter*>(channel)->mic() : nullptr;
    }
}

void Sampler::settleParts()
{
    if (renderedMicsStamp_ == masterMicSet.micStamp()) {
        for (int32_t i = 0; i < renderedMicCount_; ++i)
            if (Mic* mic = renderedMics_[size_t(i)].mic)
                mic->settleAhead();
            else if (Mic* other = MicAdapter::micOf(renderedMics_[size_t(i)].channel))
                other->settleAhead();
        return;
    }
    const int32_t mics = masterMicSet.createdMicCount();
    for (int32_t i = 0; i < mics; ++i)
        if (Mic* mic = MicAdapter::micOf(masterMicSet.mic(i)))
            mic->settleAhead();
}

int32_t Sampler::renderMicVoices(MicChannel& channel, Mic* mic, int32_t offset, int32_t frames, float rate,
                                 float gain)
{
    if (mic == nullptr)
        mic = MicAdapter::micOf(&channel);
    return mic != nullptr ? mic->renderVoices(offset, frames, rate, gain, asksAhead(frames)) : 0;
}

void Sampler::connectAndDeduce()
{
    logDebug("ConnectnDeduce\n");
    // What will stay silent is said once, while the kit is built: the notes
    // that later meet it find nothing new in the log. The library's folders
    // are looked through by the loader.
    masterMicSet.library().requestSampleReport();
    for (auto* n = padHolder.padList().head(); n != nullptr; n = n->next) {
        Pad* pad = n->value;
        const int32_t rows = pad->loadSampleFiles(nullptr, padHolder.revstereo != 0);
        if (rows > 0 || pad->soundsBlocked || pad->soundSource != nullptr)
            continue;
        if (!pad->hasPattern())
            logError("Pad '%s' names no sample; it stays silent\n", pad->padName.c_str());
        else
            logError("Pad '%s': the library holds no sample '%s'; it stays silent\n", pad->padName.c_str(),
                     pad->samplePattern().c_str());
    }
    padHolder.connected = 1;
    // The pads the kit's articulations name are put to use; each learns the
    // kit position it plays in.
    PosHolder& positions = kitSetup_.positions();
    for (size_t i = 0; i < positions.size(); ++i) {
        Position* position = positions.at(int(i));
        if (position == nullptr)
            continue;
        std::vector<const std::string*> missing;   // said once per position
        auto connect = [&](PadEntry& entry) {
            connectEntry(entry, padHolder.findPadByName(entry.padName));
            if (entry.pad == nullptr) {
                if (std::none_of(missing.begin(), missing.end(), [&](const std::string* n) { return *n == entry.padName; })) {
                    missing.push_back(&entry.padName);
                    logError("Kit position '%s' names pad '%s', which the kit does not have; it stays silent\n",
                             position->name.c_str(), entry.padName.c_str());
                }
                return;
            }
            entry.pad->position = int32_t(i);
            entry.pad->markGroupsUsed();
        };
        for (PadEntry& entry : position->padEntries)
            connect(entry);
        for (size_t d = 0; d < position->drums.size(); ++d)
            if (Drum* drum = position->drums.at(int(d)))
                for (PadEntry& entry : drum->pads)
                    connect(entry);
    }
    padHolder.soloCounter = padHolder.soloCount();
}

void Sampler::clearKeyState()
{
    for (KeyState& state : keyState)
        state = KeyState{};
    controllerValue.fill(0xFF);
    heldCount = 0;
    notesDuringSustain = 0;
    channelPressure = 0;
}

void Sampler::clearEventQueues()
{
    queueA.clear();
    queueB.clear();
}

void Sampler::resetPlayingState()
{
    sustainActive = 0;
    sostenutoActive = 0;
    notesDuringSustain = 0;
}
