/*
 * Hosts one plug-in inside an audio callback and mixes a metronome click into its sound. process()
 * cuts a block into slices; processSlice() takes over pending requests, hands collected MIDI to
 * the plug-in, renders it, places the click, writes the outputs and then advances the musical
 * position. Other threads change settings through atomics and leave one-shot requests that the
 * next slice picks up. Calls from the plug-in enter through the static HostCallback(), which finds
 * the engine by a process-wide registration. A slot that is swapped out is freed only once epoch_
 * reports that the running block has ended, and the thread-local insideBlock tells shared methods
 * whether they run within a block.
 */
#include "host/solohost.h"

#include "sampledata/Farray.h"
#include "sampledata/FarrayRef.h"
#include "foundation/FileSystem.h"
#include "host/HostFrameLink.h"
#include "foundation/Log.h"
#include "host/MidiHost.h"
#include "foundation/PathUtil.h"
#include "host/PlugSlot.h"
#include "foundation/Registry.h"
#include "sampledata/SampleFile.h"
#include "platform/vst2/VstOpcodes.h"
#include "host/jAudioHost.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// At most one engine is registered per process. The constructor claims this pointer and the
// destructor gives it back; HostCallback() has no other way to reach the engine.
std::atomic<solohost*> registeredEngine{nullptr};

// True on the thread that runs the engine's block, while it runs it.
thread_local bool insideBlock = false;
// True while this thread calls a plug-in's effEditIdle for audioMasterIdle.
thread_local bool insideIdle = false;

constexpr int32_t kVendorTextBound = 1024;   // bytes of a project name from the plug-in
// Far below one sample at any tempo and rate (1e-9 quarter notes at 120 bpm
// and 48 kHz is 2.4e-5 samples), far above the rounding of the summed position.
constexpr double kBoundaryQuarters = 1e-9;

// The reference to a five-element array admits a four-character literal with its NUL, so a code of
// another length does not compile.
bool isCode(intptr_t value, const char (&code)[5])
{
    return value == intptr_t(vstFourCC(code));
}

std::string executablePath()
{
    char path[4096];
    // readlink writes no NUL, so the string is built from the returned length. A failure gives -1
    // and thus an empty path, which callers have to expect.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return length > 0 ? std::string(path, size_t(length)) : std::string();
}

// Samples of q quarter notes, halves away from zero.
int64_t roundedSamples(double quarters, double tempo, double rate)
{
    // One quarter note lasts 60 / tempo seconds: at 120 bpm and 48000 Hz that is 0.5 s, or 24000
    // samples.
    const double samples = 60.0 / tempo * quarters * rate;
    // trunc cuts towards zero, so the half is added with the sign of the value: 2.5 becomes 3 and
    // -2.5 becomes -3.
    return int64_t(samples >= 0.0 ? std::trunc(samples + 0.5) : std::trunc(samples - 0.5));
}

// A float the plug-in sent, truncated to an int; false when it is no number or out of range.
bool truncatedInt(float value, int32_t& out)
{
    // The limits are not symmetric: -2147483648 fits an int32_t and passes, 2147483648 does not.
    // The test has to come before the cast, because converting a float outside the range is
    // undefined behaviour.
    if (!std::isfinite(value) || value >= 2147483648.0f || value < -2147483648.0f)
        return false;
    out = int32_t(value);
    return true;
}

// Copies text into a buffer of `size` bytes, NUL included, without cutting a UTF-8 sequence.
void copyBounded(char* target, size_t size, const std::string& text)
{
    // One byte is kept for the NUL, so size must be at least 1.
    size_t length = std::min(text.size(), size - 1);
    // Steps back while the first byte left out is a continuation byte. With size 64 and a two-byte
    // character at bytes 62 and 63, length goes from 63 to 62 and the whole character is dropped.
    while (length > 0 && length < text.size() && (uint8_t(text[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(target, text.data(), length);
    target[length] = '\0';
}

}  // namespace

// --- life ----------------------------------------------------------------------------------

solohost::solohost(HostIdentity identity) : identity_(std::move(identity))
{
    solohost* expected = nullptr;
    // A second engine throws here, outside the try block, so the handler below cannot clear the
    // registration of the engine that holds it.
    if (!registeredEngine.compare_exchange_strong(expected, this))
        throw 1;
    try {
        if (identity_.applicationName.empty())
            identity_.applicationName = fileNameOf(executablePath());
        timeInfo_.sampleRate = sampleRate_.load();
        timeInfo_.tempo = tempo_.load();
        timeInfo_.timeSigNumerator = 4;
        timeInfo_.timeSigDenominator = 4;
        timeInfo_.smpteFrameRate = 1;
        timeInfo_.flags = flags_.load();

        fifoEntries_.reset(new MidiInputMessage[kFifoSize]());
        inputEvents_ = std::make_unique<VstEventsArray<kMaxEvents>>();
        inputEventStore_.reset(new VstMidiEvent[kMaxEvents]());
        // The pointers are wired once. buildMidiInputEvents() later rewrites just the stored
        // events and the count, so the audio thread allocates nothing for them.
        for (int32_t i = 0; i < kMaxEvents; ++i)
            inputEvents_->events[i] = reinterpret_cast<VstEvent*>(&inputEventStore_[i]);
        plugEvents_ = std::make_unique<VstEventsArray<kMaxEvents>>();
        queuedEvents_.reset(new VstMidiEvent[kMaxEvents]());

        loadClickSounds();
        const int32_t count = clickCount_.load();
        // With two or more sounds the first beat takes sound 0 and the others sound 1; a single
        // sound serves both. With none, -1 makes clickAt() return null and the metronome stays
        // silent.
        click1_.store(count > 0 ? 0 : -1);
        click2_.store(count > 1 ? 1 : (count == 1 ? 0 : -1));
    } catch (...) {
        // A constructor that throws gets no destructor call, so the registration has to be given
        // back here or no later engine could be created.
        registeredEngine.store(nullptr);
        throw;
    }
}

solohost::~solohost()
{
    {
        // Keeps out other threads that use the slot through withSlot(). The lock is recursive, so
        // a plug-in that calls back on this thread while it is deleted does not deadlock.
        std::lock_guard<std::recursive_mutex> guard(engineLock_);
        PlugSlot* slot = slot_.exchange(nullptr);
        // If the running block does not end, the slot is left allocated rather than freed under
        // the audio thread.
        if (slot != nullptr && epoch_.waitForBlockEnd())
            delete slot;
        // The selections go to -1 and the count to 0 before the table is emptied, so clickAt()
        // stops handing out entries first.
        click1_.store(-1);
        click2_.store(-1);
        clickCount_.store(0);
        for (ClickSound& click : clicks_)
            click = ClickSound{};
    }
    solohost* self = this;
    // The registration goes last: calls the plug-in makes while its slot is deleted still find
    // this engine. The compare makes sure that just our own registration is cleared.
    registeredEngine.compare_exchange_strong(self, nullptr);
}

bool solohost::onAudioThread()
{
    return insideBlock;
}

// Runs fn with the current slot, which is null when no plug-in is loaded, so fn has to check. Off
// the audio block the lock keeps removePlug() from freeing the slot during fn. Inside a block the
// lock must not be taken: removePlug() holds it while waiting for the block to end, and the two
// would wait for each other. There the epoch protects the slot instead.
template <class Fn>
auto solohost::withSlot(Fn&& fn)
{
    if (insideBlock)
        return fn(slot_.load(std::memory_order_seq_cst));
    std::lock_guard<std::recursive_mutex> guard(engineLock_);
    return fn(slot_.load(std::memory_order_seq_cst));
}

// --- plug-in slot --------------------------------------------------------------------------

bool solohost::addPlug(AEffect* effect, int32_t index)
{
    if (index != 0) {
        // A positive index is logged as an unavailable slot; a negative one is refused silently.
        if (index > 0)
            logError("solohost: no plug-in slot %d (only slot 0)\n", int(index));
        return false;
    }
    auto slot = std::make_unique<PlugSlot>();
    // The effect is attached before the lock and before publication, so a failure here leaves the
    // current plug-in in place and the audio thread meets only a finished slot.
    if (!slot->attach(effect))
        return false;
    std::lock_guard<std::recursive_mutex> guard(engineLock_);
    // The old slot goes first; removePlug() takes the same recursive lock again. If its wait
    // fails, slot_ is already null, the new slot is discarded with its unique_ptr, and the engine
    // is left without a plug-in.
    if (slot_.load() != nullptr && !removePlug(0))
        return false;
    // release() hands ownership to the raw atomic pointer. From here on removePlug() or the
    // destructor has to delete the slot.
    slot_.store(slot.release(), std::memory_order_seq_cst);
    return true;
}

// The order is unpublish, wait, delete. After the exchange later blocks load null, and the wait
// covers a block that had already loaded the old pointer. An empty slot counts as removed and
// gives true.
bool solohost::removePlug(int32_t index)
{
    if (index != 0)
        return false;
    // A block that waited for its own end would never get there, so the call is refused before
    // slot_ is touched.
    if (insideBlock) {
        logError("solohost: removePlug from inside the audio block refused\n");
        return false;
    }
    std::lock_guard<std::recursive_mutex> guard(engineLock_);
    PlugSlot* slot = slot_.exchange(nullptr, std::memory_order_seq_cst);
    if (slot == nullptr)
        return true;
    if (!epoch_.waitForBlockEnd()) {
        // Freeing it would pull the buffers from under the audio thread.
        logError("solohost: the audio block did not end; the plug-in slot is abandoned, not freed\n");
        return false;
    }
    delete slot;
    return true;
}

int32_t solohost::findPlugIndex(AEffect* effect)
{
    return withSlot([effect](PlugSlot* slot) {
        // A null effect gives -1 even when the slot is empty, so the two nulls never count as a
        // match.
        return slot != nullptr && effect != nullptr && slot->effect() == effect ? 0 : -1;
    });
}

// The pointer comes back without the lock, so it is good only until the slot is removed or
// replaced.
PlugSlot* solohost::getSlot(int32_t index)
{
    return index == 0 ? slot_.load(std::memory_order_seq_cst) : nullptr;
}

void solohost::setChannelMask(int32_t mask, int32_t index)
{
    if (index != 0)
        return;
    withSlot([mask](PlugSlot* slot) {
        // Bit n stands for MIDI channel n, counted from 0; the cast drops bits above the
        // sixteenth. sendQueuedEvents() and filterEvents() read the mask for each list they build.
        if (slot != nullptr)
            slot->setChannelMask(uint16_t(mask));
        return 0;
    });
}

void solohost::sendToPlug(int32_t code, float opt)
{
    withSlot([code, opt](PlugSlot* slot) {
        // The four-character code travels in the value argument and its number in opt, the same
        // layout handleVendorSpecific() reads in the other direction.
        return slot != nullptr ? slot->dispatch(effVendorSpecific, kBrwkVendorIndex, code, nullptr, opt) : 0;
    });
}

// --- settings ------------------------------------------------------------------------------

bool solohost::setSampleRate(double rate)
{
    // NaN fails every comparison, so the negated test catches it together with zero and negative
    // rates. The rate is later a divisor and must stay positive.
    if (!(rate > 0.0) || !std::isfinite(rate)) {
        logError("solohost: sample rate %g refused\n", rate);
        return false;
    }
    sampleRate_.store(rate, std::memory_order_relaxed);
    return true;
}

bool solohost::setTempo(double bpm)
{
    if (!(bpm > 0.0) || !std::isfinite(bpm)) {
        logError("solohost: tempo %g refused\n", bpm);
        return false;
    }
    // No wait is needed: the next slice picks the tempo up in refreshTimeInfo() and keeps it to
    // its end.
    tempo_.store(bpm, std::memory_order_relaxed);
    return true;
}

void solohost::setProcessingEnabled(bool on)
{
    // process() enters the epoch before it reads this flag. With sequentially consistent order,
    // either the block sees the flag off or the wait below sees the block, so rendering has
    // stopped when the wait succeeds.
    processingEnabled_.store(on, std::memory_order_seq_cst);
    if (!on && !insideBlock && !epoch_.waitForBlockEnd())
        logError("solohost: the audio block did not end after processing was switched off\n");
}

void solohost::setFrame(HostFrameLink* frame)
{
    HostFrameLink* old = frame_.exchange(frame, std::memory_order_seq_cst);
    // Once this wait succeeds, no block still uses the old frame and the caller may dispose of it
    // as far as the audio thread goes. Inside a block the wait is skipped, since it would wait for
    // itself. setAudioHost() and setMidiInDevice() follow the same rule.
    if (old != nullptr && old != frame && !insideBlock)
        epoch_.waitForBlockEnd();
}

void solohost::setAudioHost(AudioHost* host)
{
    AudioHost* old = audioHost_.exchange(host, std::memory_order_seq_cst);
    if (old != nullptr && old != host && !insideBlock)
        epoch_.waitForBlockEnd();
}

void solohost::setMidiInDevice(CMidiInDevice* midi)
{
    CMidiInDevice* old = midiIn_.exchange(midi, std::memory_order_seq_cst);
    if (old != nullptr && old != midi && !insideBlock)
        epoch_.waitForBlockEnd();
}

bool solohost::updateMeter(int32_t numerator, int32_t denominator, float beatLength, const char* what)
{
    // 0 in an argument keeps the value in force.
    const bool bad = numerator < 0 || numerator > INT16_MAX || denominator < 0 || denominator > INT16_MAX
                     || beatLength < 0.0f || !std::isfinite(beatLength);
    // The numerator and denominator are stored as int16_t, so larger values are refused instead of
    // being wrapped.
    if (bad) {
        logError("solohost: %s refused (numerator %d, denominator %d, beat length %g)\n", what, int(numerator),
                 int(denominator), double(beatLength));
        return false;
    }
    // The whole Meter is exchanged in one step, so a reader never meets a new numerator with an
    // old denominator from the same call. If another thread changed it meanwhile, the failed
    // exchange reloads current and the change is applied again on top, so neither update is lost.
    Meter current = meter_.load();
    Meter next{};
    do {
        next = current;
        if (numerator > 0)
            next.numerator = int16_t(numerator);
        if (denominator > 0)
            next.denominator = int16_t(denominator);
        if (beatLength > 0.0f)
            next.beatLength = beatLength;
    } while (!meter_.compare_exchange_weak(current, next));
    return true;
}

void solohost::setBeatLength(float quarters)
{
    // updateMeter() takes 0 as "keep", so zero has to be refused here or the call would silently
    // do nothing. The two time signature setters below check for the same reason.
    if (!(quarters > 0.0f)) {
        logError("solohost: beat length %g refused\n", double(quarters));
        return;
    }
    updateMeter(0, 0, quarters, "beat length");
}

void solohost::setTimeSigNumerator(int32_t numerator)
{
    if (numerator < 1) {
        logError("solohost: time signature numerator %d refused\n", int(numerator));
        return;
    }
    updateMeter(numerator, 0, 0.0f, "time signature numerator");
}

void solohost::setTimeSigDenominator(int32_t denominator)
{
    if (denominator < 1) {
        logError("solohost: time signature denominator %d refused\n", int(denominator));
        return;
    }
    // The beat length stays as it is, unlike in setTimeSignature(): going from 4/4 to 4/8 this way
    // still clicks once per quarter note if it did before.
    updateMeter(0, denominator, 0.0f, "time signature denominator");
}

void solohost::setTimeSignature(int32_t numerator, int32_t denominator)
{
    if (numerator < 1 || denominator < 1) {
        logError("solohost: time signature %d/%d refused\n", int(numerator), int(denominator));
        return;
    }
    // The beat is one denominator note, measured in quarters: 6/8 gives 4 / 8 = 0.5, so the click
    // falls on eighths.
    updateMeter(numerator, denominator, 4.0f / float(denominator), "time signature");
}

const ClickSound* solohost::clickAt(int32_t index) const
{
    // The acquire load pairs with the release store in loadClickSound(): an index below the count
    // refers to a completely written entry. Index -1, the mark for no sound, gives null like any
    // other index out of range.
    return index >= 0 && index < clickCount_.load(std::memory_order_acquire) ? &clicks_[size_t(index)] : nullptr;
}

void solohost::selectClick1(int32_t index)
{
    // An index without a sound is stored as -1, which switches this click off rather than keeping
    // the former choice.
    click1_.store(clickAt(index) != nullptr ? index : -1, std::memory_order_relaxed);
}

void solohost::selectClick2(int32_t index)
{
    click2_.store(clickAt(index) != nullptr ? index : -1, std::memory_order_relaxed);
}

std::string solohost::getClick1Name()
{
    const ClickSound* click = clickAt(click1_.load(std::memory_order_relaxed));
    return click != nullptr ? click->name : std::string();
}

std::string solohost::getClick2Name()
{
    const ClickSound* click = clickAt(click2_.load(std::memory_order_relaxed));
    return click != nullptr ? click->name : std::string();
}

std::string solohost::getClickName(int32_t index)
{
    const ClickSound* click = clickAt(index);
    return click != nullptr ? click->name : std::string();
}

bool solohost::storeGain(std::atomic<float>& target, float gain, const char* what)
{
    // Zero is allowed and mutes; NaN fails the comparison and is refused. There is no upper limit.
    // The result tells the callers whether to pass the gain on to the plug-in.
    if (!(gain >= 0.0f) || !std::isfinite(gain)) {
        logError("solohost: %s gain %g refused\n", what, double(gain));
        return false;
    }
    target.store(gain, std::memory_order_relaxed);
    return true;
}

void solohost::setClick1Volume(float gain)
{
    if (storeGain(click1Gain_, gain, "first-beat click"))
        sendToPlug(vstFourCC("cl1v"), gain);
}

void solohost::setClick2Volume(float gain)
{
    if (storeGain(click2Gain_, gain, "other-beats click"))
        sendToPlug(vstFourCC("cl2v"), gain);
}

void solohost::setMetronomeVolume(float gain)
{
    storeGain(masterGain_, gain, "metronome");
}

void solohost::applyClickSwitch(bool on)
{
    // While the transport plays, switching the click must not move the song, so the position is
    // reset and the flag cleared only when it is stopped.
    const bool playing = (flags_.load() & kVstTransportPlaying) != 0;
    if (on) {
        flags_.fetch_or(kVstPpqPosValid);
        if (!playing) {
            // The click starts over at bar 1 with the first-beat sound: the
            // next block takes position 0, its last click one beat before.
            firstBeatRequest_.store(true, std::memory_order_release);
            pendingPlay_.store(0.0, std::memory_order_release);
        }
    } else {
        // lastClickPos_ is worked on by the audio thread, so the reset is left as a request that
        // the next slice takes over.
        resetLastClick_.store(true, std::memory_order_release);
        if (!playing)
            flags_.fetch_and(~int32_t(kVstPpqPosValid));
    }
}

void solohost::setMetronomeOn(bool on)
{
    // With click on play the transport decides when the click sounds, so switching the metronome
    // must not send the position back to 0.
    if (!clickOnPlay_.load())
        applyClickSwitch(on);
    metronomeOn_.store(on);
    sendToPlug(vstFourCC("metr"), on ? 1.0f : 0.0f);
}

void solohost::setPreview(bool on)
{
    // Without this test, setting preview on twice would restart the click at bar 1.
    if (preview_.load() == on)
        return;
    applyClickSwitch(on);
    preview_.store(on);
}

void solohost::setClickOnPlay(bool on)
{
    clickOnPlay_.store(on);
    if (on) {
        // processSlice() sets the flag again as soon as the transport plays, so this only covers
        // the time until then.
        flags_.fetch_and(~int32_t(kVstPpqPosValid));
        flags_.fetch_or(kVstTimeSigValid);
    } else {
        flags_.fetch_or(kVstPpqPosValid);
    }
}

int64_t solohost::samplesForQuarters(double quarters) const
{
    // The whole span is converted at the tempo and rate of this moment; earlier tempo changes do
    // not count.
    return roundedSamples(quarters, tempo_.load(std::memory_order_relaxed),
                          sampleRate_.load(std::memory_order_relaxed));
}

VstTimeInfo solohost::getTimeInfo() const
{
    // A sequence lock: an odd count while the audio thread writes the three
    // positions; a copy read across a change of the count is read again.
    // Sequentially consistent throughout, so no fence is needed.
    VstTimeInfo info{};
    for (;;) {
        const uint32_t before = positionSeq_.load();
        if ((before & 1) != 0) {
            // Gives a writer that was interrupted in mid-update the chance to finish.
            std::this_thread::yield();
            continue;
        }
        info.ppqPos = publishedPpq_.load();
        info.samplePos = publishedSamplePos_.load();
        info.barStartPos = publishedBarStart_.load();
        if (positionSeq_.load() == before)
            break;
    }
    // The settings stand outside the sequence. Each is whole in itself, but may be newer than the
    // positions copied above.
    info.sampleRate = sampleRate_.load(std::memory_order_relaxed);
    info.tempo = tempo_.load(std::memory_order_relaxed);
    const Meter meter = meter_.load(std::memory_order_relaxed);
    info.timeSigNumerator = meter.numerator;
    info.timeSigDenominator = meter.denominator;
    info.smpteFrameRate = 1;
    info.flags = flags_.load(std::memory_order_acquire);
    return info;
}

void solohost::publishPosition()
{
    // Works for a single writer, the thread that renders, so a plain load and two stores are
    // enough. The count goes, say, from 6 to 7 during the stores and to 8 after them;
    // getTimeInfo() tries again when it sees 7 or a change.
    const uint32_t seq = positionSeq_.load(std::memory_order_relaxed);
    positionSeq_.store(seq + 1);
    publishedPpq_.store(timeInfo_.ppqPos);
    publishedSamplePos_.store(timeInfo_.samplePos);
    publishedBarStart_.store(timeInfo_.barStartPos);
    positionSeq_.store(seq + 2);
}

// --- host callback -------------------------------------------------------------------------

intptr_t solohost::HostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // The plug-in interface passes a plain function pointer, hence a static method and a global
    // lookup. An engine has to exist before a plug-in is opened: without one even
    // audioMasterVersion is answered with 0.
    solohost* engine = registeredEngine.load(std::memory_order_acquire);
    if (engine == nullptr) {
        logError("Host error: no host present\n");
        return 0;
    }
    return engine->handleHostCallback(effect, opcode, index, value, ptr, opt);
}

intptr_t solohost::handleHostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                      float opt)
{
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterIdle:
        // A plug-in that answers effEditIdle with another audioMasterIdle would recurse without
        // end; the nested call returns 0 at once.
        if (effect != nullptr && effect->dispatcher != nullptr && !insideIdle) {
            insideIdle = true;
            effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
            insideIdle = false;
        }
        return 0;
    case audioMasterWantMidi:
        return 1;
    case audioMasterGetTime:
        // During the block the plug-in gets the engine's own struct. Settings, flags and a
        // requested play position were put there before the plug-in was called, so they describe
        // the start of the slice being rendered.
        if (insideBlock)
            return reinterpret_cast<intptr_t>(&timeInfo_);
        {
            // Off the audio thread: a copy of this thread's own, valid until its next call.
            static thread_local VstTimeInfo copy;
            copy = getTimeInfo();
            return reinterpret_cast<intptr_t>(&copy);
        }
    case audioMasterProcessEvents: {
        const auto* events = static_cast<const VstEvents*>(ptr);
        if (!insideBlock) {
            // The queue belongs to the audio thread.
            if (events != nullptr && events->numEvents > 0)
                refusedPluginEvents_.fetch_add(events->numEvents, std::memory_order_relaxed);
            return 0;
        }
        queuePluginEvents(events);
        return 0;
    }
    case audioMasterNeedIdle:
        return 1;
    case audioMasterSizeWindow: {
        HostFrameLink* frame = frame_.load(std::memory_order_acquire);
        // Only the plug-in in the slot may resize the window; one that has not been published in
        // slot_ yet gets 0.
        if (frame == nullptr || findPlugIndex(effect) != 0)
            return 0;
        frame->resizeToEditor(0, index, int32_t(value));
        return 1;
    }
    case audioMasterGetVendorString:
        if (ptr == nullptr)
            return 0;
        // Ten bytes are nine letters and the NUL.
        std::memcpy(ptr, "Brantwick", 10);
        return 1;
    case audioMasterGetProductString:
        if (ptr == nullptr)
            return 0;
        // The VST limit is 64 bytes with the NUL.
        copyBounded(static_cast<char*>(ptr), 64, identity_.applicationName);
        return 1;
    case audioMasterGetVendorVersion:
        return 1;
    case audioMasterVendorSpecific:
        return handleVendorSpecific(effect, index, value, ptr, opt);
    case audioMasterCanDo:
        // Comparing 11 characters takes in the NUL, so a longer word that merely starts with
        // sizeWindow does not match.
        return ptr != nullptr && std::strncmp(static_cast<const char*>(ptr), "sizeWindow", 11) == 0 ? 1 : 0;
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
        // The slot counts as editing from the begin call to the end call, and sendKey() holds keys
        // back meanwhile. Calls with another effect pointer change nothing.
        withSlot([effect, opcode](PlugSlot* slot) {
            if (slot != nullptr && effect != nullptr && slot->effect() == effect)
                slot->setEditing(opcode == audioMasterBeginEdit);
            return 0;
        });
        return 0;
    default:
        return 0;
    }
}

void solohost::queuePluginEvents(const VstEvents* events)
{
    if (events == nullptr)
        return;
    int32_t count = queuedCount_.load(std::memory_order_relaxed);
    // Appends after what is already queued. Once kMaxEvents is reached, the remaining events are
    // dropped.
    for (int32_t i = 0; i < events->numEvents && count < kMaxEvents; ++i) {
        const VstEvent* event = events->events[i];
        // A SysEx record's data lies beyond the 32 bytes kept: only MIDI events are queued.
        if (event == nullptr || event->type != kVstMidiType)
            continue;
        std::memcpy(&queuedEvents_[size_t(count)], event, sizeof(VstMidiEvent));
        ++count;
    }
    queuedCount_.store(count, std::memory_order_relaxed);
}

// Carries out a request that the plug-in names by a four-character code. The value arrives in opt
// or behind ptr, depending on the code, so each branch checks what it dereferences. The answer is
// 0 except for a metronome query.
intptr_t solohost::handleVendorSpecific(AEffect* effect, int32_t index, intptr_t value, void* ptr, float opt)
{
    HostFrameLink* frame = frame_.load(std::memory_order_acquire);
    intptr_t answer = 0;
    if (index == kBrwkVendorIndex) {
        int32_t number = 0;
        if (isCode(value, "aset")) {
            if (frame != nullptr)
                frame->runAudioSettings(ptr != nullptr ? *static_cast<const int32_t*>(ptr) : 0);
        } else if (isCode(value, "audi")) {
            if (ptr != nullptr)
                *static_cast<uint8_t*>(ptr) = 0;
        } else if (isCode(value, "exit")) {
            if (frame != nullptr)
                frame->requestExit();
        } else if (isCode(value, "maxi")) {
            if (frame != nullptr)
                frame->maximize(opt != 0.0f);
        } else if (isCode(value, "metr")) {
            // A non-null ptr marks a question, answered by the return value and not through ptr. A
            // null ptr makes it a command, with the new state in opt.
            if (ptr != nullptr)
                answer = getMetronomeOn() ? 1 : 0;
            else
                setMetronomeOn(opt != 0.0f);
        } else if (isCode(value, "mich")) {
            // The small addition guards against a whole number that arrives slightly low: 2.95
            // becomes 3.05 and is truncated to 3.
            if (frame != nullptr && truncatedInt(opt + 0.1f, number))
                frame->setMidiChannel(number);
        } else if (isCode(value, "mnsz")) {
            // The first size is an integer behind ptr and the second comes in opt, rounded to the
            // nearest: 479.6 becomes 480.
            if (ptr != nullptr && frame != nullptr && truncatedInt(opt + 0.5f, number))
                frame->setMinClientSize(*static_cast<const int32_t*>(ptr), number);
        } else if (isCode(value, "mout")) {
            setMultiOut(opt > 0.0f);
        } else if (isCode(value, "ppat")) {
            if (frame != nullptr)
                frame->showPlugInPath();
        } else if (isCode(value, "prnm")) {
            if (ptr != nullptr && frame != nullptr) {
                const char* text = static_cast<const char*>(ptr);
                // Looking one byte past the bound separates a name of exactly 1024 bytes, which is
                // accepted, from a longer one, without scanning on through an unterminated buffer.
                const size_t length = strnlen(text, kVendorTextBound + 1);
                if (length <= size_t(kVendorTextBound)
                    && juce::CharPointer_UTF8::isValidString(text, int(length)))
                    frame->setProjectName(text);
                else
                    logError("solohost: project name from the plug-in ignored (over %d bytes or not UTF-8)\n",
                             int(kVendorTextBound));
            }
        } else if (isCode(value, "smvl")) {
            setMetronomeVolume(opt);
        } else if (isCode(value, "splp")) {
            if (std::isfinite(opt)) {
                // The position is stored before the playing flag is raised. A slice reads the
                // flags first and the request afterwards, so one that sees the transport playing
                // also finds the position. A negative number starts the transport where it stands,
                // because processSlice() takes over only positions from 0 up.
                pendingPlay_.store(double(opt), std::memory_order_release);
                flags_.fetch_or(kVstTransportPlaying | kVstPpqPosValid);
            } else {
                logError("solohost: play position %g refused\n", double(opt));
            }
        } else if (isCode(value, "stop")) {
            // Stopping leaves the position where it is. It stays marked valid while the metronome
            // is on, since the click goes on counting.
            flags_.fetch_and(~int32_t(kVstTransportPlaying));
            if (!getMetronomeOn())
                flags_.fetch_and(~int32_t(kVstPpqPosValid));
        } else if (isCode(value, "svqt")) {
            if (ptr != nullptr && frame != nullptr)
                *static_cast<int32_t*>(ptr) = frame->askSaveChanges();
        } else if (isCode(value, "temp")) {
            setTempo(double(opt));
        } else if (isCode(value, "tsdn")) {
            // The lower limit also protects the division. Here the beat length follows the
            // denominator: 8 gives a beat of 0.5 quarters.
            if (truncatedInt(opt + 0.1f, number) && number >= 1)
                updateMeter(0, number, 4.0f / float(number), "time signature denominator");
            else
                logError("solohost: time signature denominator %g refused\n", double(opt));
        } else if (isCode(value, "tsnm")) {
            if (truncatedInt(opt + 0.5f, number))
                setTimeSigNumerator(number);
            else
                logError("solohost: time signature numerator %g refused\n", double(opt));
        }
    }
    // The frame hears of each vendor call, including those handled above and those with another
    // index, but cannot change the answer.
    if (frame != nullptr)
        frame->onVendorSpecific(effect, audioMasterVendorSpecific, index, value, ptr, opt);
    return answer;
}

// --- audio ---------------------------------------------------------------------------------

bool solohost::pushMidiInput(const MidiInputMessage& message)
{
    // Status bytes from 0xF0 up are system messages, whose low four bits are no channel; the
    // channel mask could not be applied to them.
    if (midiStatusOf(message.message) >= 0xF0)
        return false;
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    // One free cell lies in either the first or the second part of the ring, and no room in both
    // means it is full and the message is refused. Nothing here locks, so pushes must come from
    // one thread at a time.
    fifo_.prepareToWrite(1, start1, size1, start2, size2);
    if (size1 + size2 == 0)
        return false;
    fifoEntries_[size_t(size1 > 0 ? start1 : start2)] = message;
    // Publishes the entry, so it has to follow the copy; otherwise the audio thread could read a
    // half-written message.
    fifo_.finishedWrite(1);
    return true;
}

void solohost::process(float** outputs, float**, int32_t frames)
{
    if (outputs == nullptr || frames <= 0)
        return;
    // Restoring the former value instead of false keeps a nested call from ending the outer
    // block's mark too early.
    const bool wasInside = insideBlock;
    insideBlock = true;
    // Entered before the flag and the shared pointers are read. The waits in removePlug() and the
    // setters rely on this order.
    epoch_.enter();
    if (processingEnabled_.load(std::memory_order_seq_cst)) {
        // Blocks longer than the plug-in's buffers run in slices: every frame is rendered.
        for (int32_t done = 0; done < frames;) {
            const int32_t n = std::min(frames - done, kMaxBlockFrames);
            float* slice[kMaxOutputs];
            // Reads kMaxOutputs entries, so the caller's array must have that many, with null for
            // outputs it lacks. A null stays null; adding an offset to it would make it look like
            // a buffer.
            for (int32_t i = 0; i < kMaxOutputs; ++i)
                slice[i] = outputs[i] != nullptr ? outputs[i] + done : nullptr;
            processSlice(slice, n);
            done += n;
        }
    }
    epoch_.leave();
    insideBlock = wasInside;
}

// Takes the settings over at the start of a slice, so tempo and rate hold still until its end. The
// position fields are left alone because the slice itself carries them forward.
void solohost::refreshTimeInfo()
{
    timeInfo_.sampleRate = sampleRate_.load(std::memory_order_relaxed);
    timeInfo_.tempo = tempo_.load(std::memory_order_relaxed);
    const Meter meter = meter_.load(std::memory_order_relaxed);
    timeInfo_.timeSigNumerator = meter.numerator;
    timeInfo_.timeSigDenominator = meter.denominator;
    timeInfo_.flags = flags_.load(std::memory_order_acquire);
}

void solohost::processSlice(float** outputs, int32_t n)
{
    refreshTimeInfo();
    // One copy of the meter serves both the click and the bar position, even if the plug-in
    // changes the meter from its callback during this slice.
    const Meter meter = meter_.load(std::memory_order_relaxed);

    // Play position, and what other threads asked of the click since the last block.
    const double play = pendingPlay_.exchange(-1.0, std::memory_order_acq_rel);
    // Taken before the play position, so that a request in the same slice overrides this reset.
    if (resetLastClick_.exchange(false, std::memory_order_acq_rel))
        lastClickPos_ = 0.0;
    if (firstBeatRequest_.exchange(false, std::memory_order_acq_rel))
        firstBeatSounding_ = true;
    positionSet_ = false;
    // -1 means that nothing was requested.
    if (play >= 0.0) {
        timeInfo_.ppqPos = play;
        positionSet_ = true;
        // The last click is put on the beat before the play position. With a beat of 1, position
        // 8.5 gives 8, so the next click comes at 9. Position 8 lies on a beat and gives 7, so
        // that beat 8 itself still sounds; position 0 gives -1.
        double last = double(float(std::trunc(play / meter.beatLength)) * meter.beatLength);
        if (last == play)
            last -= meter.beatLength;
        lastClickPos_ = last;
    }

    // Runs even when no plug-in is loaded, so that input does not pile up in the fifo and reach a
    // later plug-in all at once.
    buildMidiInputEvents(n);

    PlugSlot* slot = slot_.load(std::memory_order_seq_cst);
    // Without a plug-in the slice is silent, the click included, and the position does not
    // advance. It is still published, because a play request may have moved it.
    if (slot == nullptr) {
        for (int32_t i = 0; i < kMaxOutputs; ++i)
            if (outputs[i] != nullptr)
                std::fill(outputs[i], outputs[i] + n, 0.0f);
        publishPosition();
        blocks_.fetch_add(1, std::memory_order_relaxed);
        return;
    }

    processPlug(*slot, n);
    // What the plug-in sent during the block is its MIDI output, not ours to play back.
    queuedCount_.store(0, std::memory_order_relaxed);

    // Needs the position at the start of the slice, so it has to run before ppqPos is advanced
    // below.
    scheduleClick(n, meter);

    const bool metronome = metronomeOn_.load(std::memory_order_relaxed);
    const bool clickOnPlay = clickOnPlay_.load(std::memory_order_relaxed);
    const bool preview = preview_.load(std::memory_order_relaxed);
    const bool playing = (timeInfo_.flags & kVstTransportPlaying) != 0;
    if ((metronome && !clickOnPlay) || playing) {
        // Other threads change other bits of flags_ at the same time, so bits are set and cleared
        // atomically here; timeInfo_ keeps a plain copy in step.
        flags_.fetch_or(kVstPpqPosValid);
        timeInfo_.flags |= kVstPpqPosValid;
    } else {
        flags_.fetch_and(~int32_t(kVstPpqPosValid));
        timeInfo_.flags &= ~int32_t(kVstPpqPosValid);
    }

    writeOutputs(*slot, outputs, n);

    if (metronome || preview) {
        // Has to make the same choice of sound as writeOutputs(), or the click would be ended by
        // the length of the wrong sample.
        const bool first = firstBeatSounding_ && clickAt(click1_.load(std::memory_order_relaxed)) != nullptr;
        const ClickSound* sound = clickAt(first ? click1_.load(std::memory_order_relaxed)
                                                : click2_.load(std::memory_order_relaxed));
        // Advanced only after writeOutputs() has used the old value. A click that starts 200
        // frames into a slice of 512 goes from -200 to 312.
        clickSamplePos_ += n;
        const int64_t length = sound != nullptr && sound->sample ? int64_t(sound->sample->frames()) : 0;
        // With no sound selected the length is 0, so the click ends at once.
        if (clickSamplePos_ >= length) {
            clickSounding_ = false;
            clickSamplePos_ = 0;
        }
    }

    if (playing || metronome || preview) {
        // Quarter notes in n frames: 512 frames at 120 bpm and 48000 Hz are 512 * 120 / (48000 *
        // 60), about 0.0213.
        const double q = double(n) * timeInfo_.tempo / (timeInfo_.sampleRate * 60.0);
        timeInfo_.ppqPos += q;
        // Derived from the quarter-note position at the current tempo instead of being counted, so
        // a tempo change moves the sample position too.
        timeInfo_.samplePos = double(roundedSamples(timeInfo_.ppqPos, timeInfo_.tempo, timeInfo_.sampleRate));
        // The bar's length in quarters: 6/8 gives 3. At position 7.5 the bar then starts at
        // trunc(2.5) * 3 = 6.
        const float bar = float(meter.numerator) * 4.0f / float(meter.denominator);
        timeInfo_.barStartPos = double(float(std::trunc(timeInfo_.ppqPos / bar)) * bar);
    }

    flags_.fetch_and(~int32_t(kVstTransportChanged));
    timeInfo_.flags &= ~int32_t(kVstTransportChanged);
    publishPosition();
    blocks_.fetch_add(1, std::memory_order_relaxed);
}

void solohost::buildMidiInputEvents(int32_t n)
{
    VstEventsArray<kMaxEvents>& list = *inputEvents_;
    // Cleared before the early returns; otherwise filterEvents() would send the previous slice's
    // events again.
    list.numEvents = 0;
    if (n <= 0)
        return;
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo_.prepareToRead(fifo_.getNumReady(), start1, size1, start2, size2);
    const int ready = size1 + size2;
    if (ready == 0)
        return;
    CMidiInDevice* midi = midiIn_.load(std::memory_order_seq_cst);
    // The clock is read once, so that events keep their distances from one another within the
    // slice.
    const int64_t now = midi != nullptr ? midi->getTime() : 0;
    double rate = -1.0;
    if (AudioHost* host = audioHost_.load(std::memory_order_seq_cst))
        if (AudioHost::Listener* listener = host->getListener())
            rate = listener->getSampleRate();
    // Whole samples per millisecond: 44100 Hz gives 44. Without a usable rate the factor is 0,
    // delta comes out as n, and the events land on the last frame.
    const int64_t perMillisecond = rate > 0.0 && rate < 1e9 ? int64_t(rate) / 1000 : 0;
    for (int i = 0; i < ready; ++i) {
        // The ready entries may wrap round the end of the ring; those beyond size1 continue in the
        // second part. Each takes the store element of its own number, so what the fifo can hold
        // has to fit in kMaxEvents.
        const MidiInputMessage& entry = fifoEntries_[size_t(i < size1 ? start1 + i : start2 + (i - size1))];
        VstMidiEvent& event = inputEventStore_[size_t(i)];
        event = VstMidiEvent{};
        event.type = kVstMidiType;
        event.byteSize = int32_t(sizeof(VstMidiEvent));
        event.flags = kVstMidiEventIsRealtime;
        // Four bytes are copied, one more than a MIDI message has; filterEvents() reads the fourth
        // as the device number.
        std::memcpy(event.midiData, &entry.message, 4);
        // Places an event by its age before the end of the slice. With n = 512 and 48 samples per
        // millisecond, one that is 4 ms old lands on frame 512 - 192 = 320. One 12 ms old would
        // come out at -64 and is clamped to 0.
        const int64_t delta = int64_t(n) - (now - int64_t(entry.time)) * perMillisecond;
        event.deltaFrames = int32_t(std::clamp<int64_t>(delta, 0, n - 1));
    }
    list.numEvents = ready;
    // Frees the cells for new input, so it must come after the copying.
    fifo_.finishedRead(ready);
}

void solohost::processPlug(PlugSlot& slot, int32_t n)
{
    // Events go in before the audio, since they apply to the frames rendered next. Both senders
    // fill the same plugEvents_ list, so the first has to dispatch before the second starts.
    sendQueuedEvents(slot);
    filterEvents(slot);
    slot.process(nullptr, n);
}

void solohost::sendQueuedEvents(PlugSlot& slot)
{
    const int32_t count = queuedCount_.load(std::memory_order_relaxed);
    if (count == 0)
        return;
    VstEventsArray<kMaxEvents>& list = *plugEvents_;
    list.numEvents = 0;
    const uint16_t mask = slot.channelMask();
    for (int32_t i = 0; i < count; ++i) {
        VstMidiEvent& event = queuedEvents_[size_t(i)];
        // The low four bits of the status byte are the channel: 0x93 is tested against bit 3 of
        // the mask.
        if ((mask >> (uint8_t(event.midiData[0]) & 0x0F)) & 1)
            list.events[list.numEvents++] = reinterpret_cast<VstEvent*>(&event);
    }
    if (list.numEvents > 0)
        slot.dispatch(effProcessEvents, 0, 0, list.list(), 0.0f);
}

void solohost::filterEvents(PlugSlot& slot)
{
    VstEventsArray<kMaxEvents>& list = *plugEvents_;
    list.numEvents = 0;
    const uint16_t mask = slot.channelMask();
    constexpr uint32_t kDeviceMask = 0xFF;   // inputs 0 to 7
    const VstEventsArray<kMaxEvents>& input = *inputEvents_;
    for (int32_t i = 0; i < input.numEvents; ++i) {
        auto* event = reinterpret_cast<VstMidiEvent*>(input.events[i]);
        const uint8_t device = uint8_t(event->midiData[3]);
        const bool channelPasses = ((mask >> (uint8_t(event->midiData[0]) & 0x0F)) & 1) != 0;
        // The test for 32 comes first because shifting a 32-bit value by 32 or more is undefined.
        const bool devicePasses = device < 32 && ((kDeviceMask >> device) & 1) != 0;
        // SysEx has no channel, and device 17 passes whatever the masks say; other events need
        // both their channel and their device to pass.
        if (event->type == kVstSysExType || device == 17 || (channelPasses && devicePasses))
            list.events[list.numEvents++] = input.events[i];
    }
    if (list.numEvents > 0)
        slot.dispatch(effProcessEvents, 0, 0, list.list(), 0.0f);
}

// Decides whether a click begins in this slice, which of the two sounds it takes and on which
// frame. The outcome stays in clickSamplePos_, clickSounding_ and firstBeatSounding_, which
// writeOutputs() reads next.
void solohost::scheduleClick(int32_t n, const Meter& meter)
{
    const bool metronome = metronomeOn_.load(std::memory_order_relaxed);
    const bool preview = preview_.load(std::memory_order_relaxed);
    const bool clickOnPlay = clickOnPlay_.load(std::memory_order_relaxed);
    const bool playing = (timeInfo_.flags & kVstTransportPlaying) != 0;
    const float beat = meter.beatLength;
    const double ppq = timeInfo_.ppqPos;
    // The block's length in quarter notes.
    const double q = double(n) * timeInfo_.tempo / (timeInfo_.sampleRate * 60.0);
    // Whether the next beat falls inside this block. The position is a sum of
    // block lengths: a beat on the boundary between two blocks could come out
    // a hair inside the earlier one, so it must lie clearly beyond the start.
    const bool beatInBlock = ppq + q > lastClickPos_ + beat + kBoundaryQuarters;
    // With click on play, the metronome sounds only while the transport plays.
    const bool clicking = (metronome && (playing || !clickOnPlay)) || preview;
    if (clicking && beatInBlock) {
        // Takes the beat nearest to the start of the slice. With a beat of 1 and a start at 3.95,
        // trunc(4.45) gives beat 4.
        const double beatIndex = std::trunc(ppq / beat + 0.5);
        lastClickPos_ = double(float(beatIndex) * beat);
        const float bar = float(meter.numerator) * 4.0f / float(meter.denominator);
        const float nextBar = float(std::trunc(ppq / bar)) * bar + bar;
        // The beat may lie ahead of the start or exactly on it, hence two comparisons. In 4/4, a
        // start at 7.99 has its next bar at 8, while a start at 8 has it at 12 and matches through
        // 12 - 4.
        firstBeatSounding_ = double(nextBar) == lastClickPos_ || double(nextBar - bar) == lastClickPos_;
        // The click starts on its beat's frame, not at the block's start
        // (up to a block late: 43 ms at 2048 frames).
        const double framesPerQuarter = timeInfo_.sampleRate * 60.0 / timeInfo_.tempo;
        // From 3.95 to beat 4 at 120 bpm and 48000 Hz is 0.05 * 24000 = 1200 frames.
        const double ahead = std::round((lastClickPos_ - ppq) * framesPerQuarter);
        // A negative sample position counts the frames still to wait. The limit of n - 1 lets the
        // click begin within this slice, and a click still sounding is restarted.
        clickSamplePos_ = -int32_t(std::clamp(ahead, 0.0, double(std::max(n - 1, 0))));
        clickSounding_ = true;
    } else if (clicking && positionSet_ && (beatInBlock || ppq < beat)) {
        // Reached when play starts inside the first beat and no beat falls in this slice, as at
        // 0.5 with a beat of 1: a click sounds at once. The old sample position may be stale, so
        // it is reset, unless a click is sounding, which simply goes on.
        if (!clickSounding_)
            clickSamplePos_ = 0;
        clickSounding_ = true;
    }
}

void solohost::writeOutputs(PlugSlot& slot, float** outputs, int32_t n)
{
    AudioHost* host = audioHost_.load(std::memory_order_seq_cst);
    float* const* plug = slot.outputBuffers();
    const int32_t count = slot.outputBufferCount();
    const bool multi = multiOut_.load(std::memory_order_relaxed);

    // The click of this block, if one sounds.
    const float* click = nullptr;
    int32_t clickFrames = 0;
    float clickGain = 0.0f;
    if ((metronomeOn_.load(std::memory_order_relaxed) || preview_.load(std::memory_order_relaxed))
        && clickSounding_) {
        const int32_t first = click1_.load(std::memory_order_relaxed);
        // Without a usable first-beat sound, the first beat takes the sound of the other beats.
        const bool useFirst = firstBeatSounding_ && clickAt(first) != nullptr;
        const ClickSound* sound = clickAt(useFirst ? first : click2_.load(std::memory_order_relaxed));
        if (sound != nullptr && sound->sample && sound->sample->data() != nullptr) {
            click = sound->sample->data();
            clickFrames = int32_t(sound->sample->frames());
            // The two gains multiply: a click at 0.5 under a metronome volume of 0.8 sounds at
            // 0.4.
            clickGain = (useFirst ? click1Gain_ : click2Gain_).load(std::memory_order_relaxed)
                        * masterGain_.load(std::memory_order_relaxed);
        }
    }

    for (int32_t i = 0; i < kMaxOutputs; ++i) {
        // Without an audio host only the first kOutputCount outputs are written. The buffer of an
        // output that is not enabled is left untouched.
        const bool enabled = host != nullptr ? host->isRouteEnabled(i) : i < kOutputCount;
        if (!enabled)
            continue;
        float* out = outputs[i];
        // An enabled output without a buffer ends the loop, so outputs after it are not written
        // either.
        if (out == nullptr || plug == nullptr)
            break;
        if (multi) {
            // Each engine output carries the plug-in output of its number.
            if (i < count)
                std::copy(plug[i], plug[i] + n, out);
            else
                std::fill(out, out + n, 0.0f);
        } else {
            // Even plug-in outputs fold to the left engine output, odd ones to the right.
            std::fill(out, out + n, 0.0f);
            // With four plug-in outputs, 0 and 2 add up on even engine outputs and 1 and 3 on odd
            // ones. The sum is not scaled down.
            for (int32_t k = i % 2; k < count; k += 2) {
                const float* in = plug[k];
                for (int32_t j = 0; j < n; ++j)
                    out[j] += in[j];
            }
        }
        // The click belongs to the main pair, not to every separate output.
        if (click != nullptr && i < kOutputCount) {
            // The number of frames up to which the click reaches in this slice. For a 3000-frame
            // click at position 2872 only 128 frames are left; at position -200 the loop starts at
            // frame 200 with the click's first sample.
            const int32_t available = std::clamp(clickFrames - clickSamplePos_, 0, n);
            for (int32_t j = std::max(0, -clickSamplePos_); j < available; ++j)
                out[j] += click[clickSamplePos_ + j] * clickGain;
        }
    }
}

// --- editor keys and output names ------------------------------------------------------------

std::string solohost::getOutputName(int32_t output)
{
    // Filled with zeros first, so a missing plug-in or one that writes nothing leaves an empty
    // name and the fallback is used.
    char name[64] = {};
    withSlot([&name, output](PlugSlot* slot) {
        return slot != nullptr
                   ? slot->dispatch(effVendorSpecific, kBrwkVendorIndex, vstFourCC("opnm"), name, float(output))
                   : 0;
    });
    name[sizeof(name) - 1] = '\0';   // the plug-in may have filled all 64 bytes
    if (name[0] != '\0')
        return name;
    char fallback[32];
    // Outputs are named in pairs counted from 1: output 0 gives "Output(L) 1:" and output 3 gives
    // "Output(R) 2:".
    std::snprintf(fallback, sizeof(fallback), output % 2 == 0 ? "Output(L) %i:" : "Output(R) %i:", output / 2 + 1);
    return fallback;
}

bool solohost::sendKey(int32_t index, const HostKeyEvent& key, int32_t opcode)
{
    if (index != 0)
        return false;
    int32_t virtualKey = 0;
    // Keys not listed keep virtual key 0 and reach the plug-in by their key code alone.
    switch (key.keyCode) {
    case 9: virtualKey = 2; break;      // VKEY_TAB
    case 32: virtualKey = 7; break;     // VKEY_SPACE
    case 127: virtualKey = 22; break;   // VKEY_DELETE
    case 314: virtualKey = 11; break;   // VKEY_LEFT
    case 315: virtualKey = 12; break;   // VKEY_UP
    case 316: virtualKey = 13; break;   // VKEY_RIGHT
    case 317: virtualKey = 14; break;   // VKEY_DOWN
    default: break;
    }
    // MODIFIER_SHIFT 1, MODIFIER_ALTERNATE 2, MODIFIER_COMMAND 4 with MODIFIER_CONTROL 8.
    const float modifiers = (key.shift ? 1.0f : 0.0f) + (key.alt ? 2.0f : 0.0f) + (key.control ? 12.0f : 0.0f);
    // True only when the plug-in answers 1, meaning that it used the key. With no plug-in, or
    // during an edit, the key is not offered and the result is false.
    return withSlot([&](PlugSlot* slot) {
        if (slot == nullptr || slot->editing())
            return false;
        return slot->dispatch(opcode, key.keyCode, virtualKey, nullptr, modifiers) == 1;
    });
}

bool solohost::keyDown(int32_t index, const HostKeyEvent& key)
{
    return sendKey(index, key, effEditKeyDown);
}

bool solohost::keyUp(int32_t index, const HostKeyEvent& key)
{
    return sendKey(index, key, effEditKeyUp);
}

// --- click sounds --------------------------------------------------------------------------

void solohost::loadClickSounds()
{
    std::string base;
    if (!identity_.registryKey.empty()) {
        // The registered folder counts only if it really contains Clicks; otherwise the configured
        // resources folder is used, and failing that the folder of the executable.
        const auto resources = registryRead(0, "ResourcePath", identity_.registryKey.c_str());
        if (resources && !resources->empty() && isDirectory(appendPathComponent(*resources, "Clicks")))
            base = *resources;
    }
    if (base.empty())
        base = identity_.resourcesFolder.empty() ? parentPath(executablePath()) : identity_.resourcesFolder;
    if (base.empty())
        return;
    const std::string folder = appendPathComponent(base, "Clicks") + "/";
    // Hard comes before Soft, so when the files of the first pair exist they become sounds 0 and
    // 1, the ones the constructor selects for the first beat and the others. A missing file moves
    // the later sounds down by one.
    for (int number = 1; number <= kMaxClickSounds / 2; ++number)
        for (const char* hardness : {"Hard", "Soft"})
            loadClickSound(folder, "Click" + std::to_string(number) + "_" + hardness);
}

bool solohost::loadClickSound(const std::string& folder, const std::string& name)
{
    const std::string path = folder + name + ".wav";
    // A missing sound is no error: the metronome has fewer sounds.
    if (!fileExists(path))
        return false;
    FarrayRef sample(loadSampleFile(path.c_str(), nullptr, kLoadSecondOnlyFromStereo, 0));
    // A file that exists but yields no sample data is passed over and takes no place in the table.
    if (!sample || sample->data() == nullptr)
        return false;
    std::lock_guard<std::recursive_mutex> guard(engineLock_);
    const int32_t count = clickCount_.load(std::memory_order_relaxed);
    if (count >= kMaxClickSounds)
        return false;
    // The entry is written before the count is raised with release order, so clickAt() on another
    // thread cannot reach an unfinished one.
    clicks_[size_t(count)] = ClickSound{std::move(sample), name};
    clickCount_.store(count + 1, std::memory_order_release);
    return true;
}

int32_t solohost::findClickIndex(const std::string& name) const
{
    const int32_t count = clickCount_.load(std::memory_order_acquire);
    for (int32_t i = 0; i < count; ++i)
        if (clicks_[size_t(i)].name == name)
            return i;
    // An unknown name falls back to the first sound, so the caller cannot tell it from a match at
    // 0. With an empty table, clickAt(0) still gives null.
    return 0;
}
