/*
 * Runs one or two channels of audio blocks through pairs of convolution units and swaps in new
 * pairs while audio keeps running. Loading calls build a pair with no lock on the audio state,
 * then take mutex_ briefly to move pointers through active_, incoming_ and pending_. process
 * advances the crossfade when it gets that mutex and otherwise replays the units it last recorded.
 * Replaced units pass through the retired list, and loaders delete them after the audio record
 * lets go of them. Where both locks are taken, loadMutex_ comes before mutex_.
 */
#include "effects/dsp/Convolver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "effects/dsp/BlockMath.h"
#include "foundation/Log.h"
#include "foundation/TryLockOrSkip.h"

namespace dsp {

namespace {

// Blocks that ran on the units recorded before, with the crossfade held
// still, because a loading thread held the mutex.
SkippedBlocks convolverSkips("convolver blocks held still (a new impulse was being installed)");

}  // namespace

Convolver::Convolver()
{
    // Share of the crossfade covered by one block. With the default rate of 1 the step is 16 / 0.2
    // = 80, so a crossfade would finish within a single block; at 48000 Hz it is 16 / 9600, or 600
    // blocks.
    step_ = static_cast<float>(kBlockSize) / (sampleRate_ * crossfadeTime_);
}

Convolver::~Convolver()
{
    // Each unit is owned by exactly one place, the retired list or one of the three pairs. The
    // held pairs only copy those pointers, so they must not be deleted here as well.
    std::lock_guard<std::mutex> lock(mutex_);
    freeUnits(retired_, retiredCount_);
    retiredCount_ = 0;
    destroyPair(active_);
    destroyPair(incoming_);
    destroyPair(pending_);
}

void Convolver::freeUnits(ConvolverChannel** units, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        delete units[i];
        units[i] = nullptr;
    }
}

void Convolver::destroyPair(Pair& pair)
{
    // A pair may hold the same unit twice only if built that way; it is not.
    delete pair.unit[0];
    delete pair.unit[1];
    pair = Pair();
}

bool Convolver::buildPair(Pair& pair, const float* left, const float* right, int32_t length,
                          float impulseRate, float sampleRate)
{
    for (int32_t c = 0; c < 2; ++c) {
        pair.unit[c] = new (std::nothrow) ConvolverChannel;
        // A null right channel makes both slots use the left samples. Both units are built
        // whatever the channel count, so a pair is either empty or complete, which is why empty()
        // tests only the first unit.
        const float* samples = c == 1 && right != nullptr ? right : left;
        if (pair.unit[c] == nullptr || !pair.unit[c]->setImpulse(sampleRate, impulseRate, samples, length)) {
            logError("Convolver: could not build a unit for an impulse of %d samples\n", length);
            // Also handles a half-built pair, since deleting a null unit does nothing.
            destroyPair(pair);
            return false;
        }
        pair.unit[c]->reset();
    }
    return true;
}

bool Convolver::retire(Pair& pair)
{
    if (pair.empty())
        return true;
    // Room for both units is checked before either is stored, so a pair is never split. On false
    // the caller still owns it.
    if (retiredCount_ + 2 > kMaxRetired)
        return false;
    retired_[retiredCount_++] = pair.unit[0];
    retired_[retiredCount_++] = pair.unit[1];
    pair = Pair();
    return true;
}

int32_t Convolver::takeFreeable(ConvolverChannel** out)
{
    // Compares against the audio thread's record, not the current pairs: a unit that was just
    // retired may still be used by a block that fails to get the mutex.
    auto held = [this](const ConvolverChannel* unit) {
        for (const Pair* pair : {&heldActive_, &heldIncoming_})
            if (pair->unit[0] == unit || pair->unit[1] == unit)
                return true;
        return false;
    };
    // Compacts the list in place, which works because kept never passes i. With A0, A1, B0, B1
    // retired and pair B held, A0 and A1 go to out, B0 and B1 move to the front and the result is
    // 2.
    int32_t freed = 0;
    int32_t kept = 0;
    for (int32_t i = 0; i < retiredCount_; ++i) {
        if (held(retired_[i]))
            retired_[kept++] = retired_[i];
        else
            out[freed++] = retired_[i];
    }
    for (int32_t i = kept; i < retiredCount_; ++i)
        retired_[i] = nullptr;
    retiredCount_ = kept;
    return freed;
}

void Convolver::install(Pair& pair, bool immediate)
{
    // Under the mutex. The retired list has room: the loader emptied what the
    // audio record does not hold (at most two pairs stay), and this retires at
    // most three pairs.
    if (!immediate) {
        switch (state_) {
        case kNoImpulse:
            active_ = pair;
            state_ = kSteady;
            break;
        case kSteady:
            incoming_ = pair;
            t_ = 0.0f;
            state_ = kCrossfading;
            break;
        default:
            // During a crossfade only the newest waiting pair survives; the running fade and its
            // weight are left alone.
            retire(pending_);
            pending_ = pair;
            break;
        }
    } else {
        retire(active_);
        retire(incoming_);
        retire(pending_);
        active_ = pair;
        state_ = kSteady;
        t_ = 0.0f;
    }
    // Ownership has moved, so the caller's pair is emptied to leave one owner.
    pair = Pair();
}

bool Convolver::setImpulse(const float* left, const float* right, int32_t length, float impulseRate,
                           bool immediate)
{
    if (left == nullptr || length < 0) {
        logError("Convolver: no impulse samples\n");
        return false;
    }
    std::lock_guard<std::mutex> loading(loadMutex_);
    if (length > kMaxImpulseLength) {
        logError("Convolver: an impulse of %d samples is cut to %d\n", length, kMaxImpulseLength);
        length = kMaxImpulseLength;
    }
    // A short impulse is zero-padded, not dropped.
    const int32_t stored = std::max(length, kMinImpulseLength);
    // The trailing parentheses zero the array, which provides the padding: 5 samples are stored as
    // 16, with the last 11 zero.
    std::unique_ptr<float[]> copyLeft(new (std::nothrow) float[static_cast<size_t>(stored)]());
    std::unique_ptr<float[]> copyRight;
    if (right != nullptr && right != left)
        copyRight.reset(new (std::nothrow) float[static_cast<size_t>(stored)]());
    if (!copyLeft || (right != nullptr && right != left && !copyRight)) {
        logError("Convolver: no memory for an impulse of %d samples\n", length);
        return false;
    }
    std::copy(left, left + length, copyLeft.get());
    if (copyRight)
        std::copy(right, right + length, copyRight.get());

    float sampleRate;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sampleRate = sampleRate_;
    }
    Pair pair;
    if (!buildPair(pair, copyLeft.get(), copyRight.get(), stored, impulseRate, sampleRate))
        return false;
    // The stored copy is replaced only after the pair was built, so a failed load leaves the
    // previous impulse available for re-planning.
    storedLeft_ = std::move(copyLeft);
    storedRight_ = std::move(copyRight);
    storedLength_ = stored;
    storedRate_ = impulseRate;

    ConvolverChannel* freeable[kMaxRetired];
    int32_t count;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        count = takeFreeable(freeable);
        install(pair, immediate);
    }
    // Deleting after mutex_ is released keeps the locked section down to pointer moves, so fewer
    // audio blocks miss the lock.
    freeUnits(freeable, count);
    return true;
}

void Convolver::setSampleRate(float sampleRate, int32_t channels)
{
    channels = std::clamp(channels, 1, 2);
    std::lock_guard<std::mutex> loading(loadMutex_);
    bool replan;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        replan = storedLeft_ && (std::fabs(sampleRate - sampleRate_) > 1.0f || channels != channels_);
        sampleRate_ = sampleRate;
        channels_ = channels;
        step_ = static_cast<float>(kBlockSize) / (sampleRate * crossfadeTime_);
    }
    if (!replan)
        return;
    Pair pair;
    if (!buildPair(pair, storedLeft_.get(), storedRight_.get(), storedLength_, storedRate_, sampleRate))
        return;
    ConvolverChannel* freeable[kMaxRetired];
    int32_t count;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        count = takeFreeable(freeable);
        // Installed without a crossfade, because the pairs being replaced were planned for the
        // previous rate or channel count.
        install(pair, true);
    }
    freeUnits(freeable, count);
}

void Convolver::collectRetired()
{
    ConvolverChannel* freeable[kMaxRetired];
    int32_t count;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        count = takeFreeable(freeable);
    }
    freeUnits(freeable, count);
}

void Convolver::reset()
{
    // Only sets a flag, so several requests before a block result in one reset.
    resetRequested_.store(true, std::memory_order_release);
}

void Convolver::processUnits(SignalBuffer* outputs, const SignalBuffer* inputs, int32_t state,
                             const Pair& active, const Pair& incoming, float t, float step, int32_t channels)
{
    // The weight glides sample by sample to the next block's: held over each
    // block it would step every 16 samples, a staircase heard as a buzz
    // around multiples of a sixteenth of the rate.
    const float end = std::min(t + step, 1.0f);
    for (int32_t c = 0; c < channels; ++c) {
        float* out = outputs[c].samples();
        const float* in = inputs[c].samples();
        // Must come before the units are touched, since without an impulse the pair's pointers are
        // null.
        if (state == kNoImpulse) {
            std::memcpy(out, in, sizeof(float) * kBlockSize);
            continue;
        }
        active.unit[c]->process(out, in);
        if (state == kCrossfading) {
            incoming.unit[c]->process(crossfadeBlock_.samples(), in);
            blockCrossfadeRamp(out, crossfadeBlock_.samples(), t, end);
        }
    }
}

void Convolver::process(SignalBuffer* outputs, const SignalBuffer* inputs)
{
    // Taken before the try, so the request is honoured on whichever path this block follows.
    const bool resetNow = resetRequested_.exchange(false, std::memory_order_acquire);
    TryLockOrSkip lock(mutex_, convolverSkips);
    if (!lock) {
        // A loader is exchanging pointers: run on the units this thread
        // recorded, with the crossfade held still for this block.
        if (resetNow)
            for (const Pair* pair : {&heldActive_, &heldIncoming_})
                for (ConvolverChannel* unit : pair->unit)
                    if (unit != nullptr)
                        unit->reset();
        processUnits(outputs, inputs, heldState_, heldActive_, heldIncoming_, heldT_, 0.0f, heldChannels_);
        return;
    }
    if (resetNow)
        for (const Pair* pair : {&active_, &incoming_, &pending_})
            for (ConvolverChannel* unit : pair->unit)
                if (unit != nullptr)
                    unit->reset();
    // Uses t_ before it advances, so each ramp starts where the last ended. With a step of 0.4 the
    // blocks run 0 to 0.4, 0.4 to 0.8 and 0.8 to 1, and then the pairs move up.
    processUnits(outputs, inputs, state_, active_, incoming_, t_, step_, channels_);
    if (state_ == kCrossfading) {
        t_ += step_;
        // With no room in the retired list the crossfade waits at its end for
        // a loader to make room (it never does while the list is bounded).
        if (t_ >= 1.0f && retire(active_)) {
            t_ = 0.0f;
            active_ = incoming_;
            incoming_ = pending_;
            pending_ = Pair();
            if (incoming_.empty())
                state_ = kSteady;
        } else if (t_ > 1.0f) {
            t_ = 1.0f;
        }
    }
    // Recorded after the pairs move up, so a pair retired in this block drops out of the record
    // and a loader may free it.
    heldState_ = state_;
    heldT_ = t_;
    heldChannels_ = channels_;
    heldActive_ = active_;
    heldIncoming_ = incoming_;
}

int32_t Convolver::state() const
{
    // An audio block that arrives while a query holds the mutex runs on the recorded units, so
    // frequent polling can hold the crossfade back.
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

float Convolver::crossfadePosition() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return t_;
}

float Convolver::crossfadeStep() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return step_;
}

bool Convolver::hasPending() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return !pending_.empty();
}

int32_t Convolver::retiredCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return retiredCount_;
}

int32_t Convolver::activeRateFactor(int32_t c) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Holding the mutex keeps the unit alive during the call, as a loader must take it to collect
    // units for deletion. The index c is not checked and must be 0 or 1.
    return active_.empty() ? 0 : active_.unit[c]->rateFactor();
}

int32_t Convolver::activePlannedLength(int32_t c) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return active_.empty() ? 0 : active_.unit[c]->plannedLength();
}

}  // namespace dsp
