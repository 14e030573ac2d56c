// A microphone of the kit as a mixer channel: its definition from the
// library's mic configuration (names, file names, stereo pairing, flags the
// voice engine reads) and the voice parts queued on it for rendering.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "mixer/FloatBuffer.h"
#include "mixer/MixChannel.h"

class QueuedVoicePart;

class Mic : public virtual ConfigFileReader, public MixChannel
{
public:
    enum Kind : int
    {
        kNormal = 0,
        kDummy = 1,     // left out of the order, the writer and the source iterator
        kPreview = 2,   // "Preview", "PreviewR": processed, never written
    };
    // Flag bits.
    static constexpr int kStereoOut = 0x01;
    static constexpr int kStereoIn = 0x02;
    static constexpr int kAlways = 0x04;
    static constexpr int kAmbientFade = 0x08;
    static constexpr int kAmbientOffset = 0x10;
    static constexpr int kLogicFirst = 0x20;
    static constexpr int kSplitMe = 0x40;
    static constexpr int kFoldIntoLink = 0x80;   // with the mic's volume and pan
    static constexpr int kLinkNotCounted = 0x100;
    // The flags a copy from another set takes.
    static constexpr int kCopiedFlags = kStereoOut | kStereoIn | kAlways | kAmbientFade | kAmbientOffset | kSplitMe;

    Mic(int index, std::atomic<int>* soloCounter, TargetVector* targets, int kind);
    // A copy of another set's mic: the channel copy, then the route, default
    // route, kind, room time, file and bounce names and the copied flags.
    Mic(const Mic& other, int index, std::atomic<int>* soloCounter);
    ~Mic() override;

    using MixChannel::endBlock;
    // The channel's buffers and the mic's buffers for frames rendered ahead;
    // nothing stays ahead.
    void allocate(int frames) override;
    int getNoBleed() const override;
    float getXtraFade() const override;
    // The file and bounce names follow the user name's renaming.
    void rename(std::string_view prefix, int number) override;
    int readEntry(ReaderContext& ctx) override;
    // A mic block that ends without a name fails.
    int endBlock(ReaderContext& ctx) override;

    // Queues a voice part for rendering: along the links (folding scales the
    // part by the folded mic's volume and, into a stereo link, its pan), at
    // the front of the last mic's queue. right: the right side of a pair.
    void queueVoicePart(QueuedVoicePart* part, bool right);
    // Takes the part out of the queue it was put into.
    void removeVoicePart(QueuedVoicePart* part, bool right);
    // Renders every queued part for one chunk of frames from the buffers'
    // frame offset, into the direct buffer or (for bleed parts) the bleed
    // buffer; finished parts are unlinked and handed back. Answers the
    // number of parts visited. Without prefetchAhead the walk asks no part
    // ahead of it to prefetch (chunks so short that each part has asked for
    // all of its next one itself).
    //
    // Short chunks render the parts inside their steady stretch ahead: up to
    // kAheadFrames frames at once into the mic's ahead buffers, which the
    // following chunks take their frames from (see renderAhead).
    int renderVoices(int offset, int frames, float rate, float gain, bool prefetchAhead = true);
    static constexpr int kAheadBelow = 256;    // chunks shorter than this render ahead
    static constexpr int kAheadFrames = 1024;  // the most frames rendered ahead
    static constexpr int kAheadParts = 256;    // the most parts rendered ahead at once
    // Forgets the frames rendered ahead; their parts are settled (at the
    // mic's current frame) and stay there.
    void dropAhead();
    // Frames rendered ahead and not yet taken.
    int framesAhead() const { return aheadLeft_; }
    // Moves the parts rendered ahead to the mic's current frame: past the
    // frames taken from the ahead buffers since they last stood there.
    void settleAhead()
    {
        if (aheadTaken_ != 0)
            settleTaken();
    }
    // Asks the first parts of the queue to prefetch what their next chunk of
    // frames reads (the renderer asks the next mic while this one renders: a
    // queue walk asks the parts ahead of it, so only its first ones would
    // wait on memory).
    void prefetchVoices(int frames) const;
    static constexpr int kPrefetchAhead = 8;   // parts
    // Stops the mic and hands every queued part back.
    void stopVoices();
    bool isStopped() const;
    // A dummy from now on, without solo-out or solo.
    void disable();
    // "Kit-L" / "Kit-R…": a kit channel (never pan-folded).
    bool isKitChannel() const;
    bool isStereoOut() const { return (flags & kStereoOut) != 0; }
    // The mic configuration lines of this mic.
    void writeDefinition(TextStream& out) const;
    // The file-name stem of the mic's samples (the name when none is set).
    const std::string& sampleFileName() const { return fileName ? *fileName : name; }

    Mic* link = nullptr;
    int linkCount = 0;
    int micIndex;
    int stopped = 0;
    int kind;
    int greyed = 0;
    int bleedControl = 0;
    std::optional<std::string> fileName;
    std::optional<std::string> bounceName;
    int flags = 0;
    uint8_t loadMark = 0;    // the set's load mark (the load pass reads it)
    int offsetSamples = 0;   // samples
    float roomTime = 0.0f;   // seconds
    QueuedVoicePart* voices = nullptr;   // newest first
    // Whether short chunks render ahead (the tests compare with the walk).
    bool rendersAhead = true;
    // How often the mic rendered ahead, and how often it dropped frames it
    // had rendered ahead (audio thread; the benchmarks read them).
    uint32_t aheadFills = 0;
    uint32_t aheadDrops = 0;

private:
    // Whether the frames rendered ahead still hold for a chunk: a few
    // compares while nothing changed parts since they were checked last.
    bool aheadHolds(float rate, float gain, bool bleedTarget, uint32_t changes)
    {
        if (gain != aheadGain_ || rate != aheadRate_ || bleedTarget != aheadBleedTarget_)
            return false;
        return changes == aheadStamp_ || aheadRechecked(gain, changes);
    }
    // Rechecks every part rendered ahead after a change.
    bool aheadRechecked(float gain, uint32_t changes);
    // Renders the parts inside their steady stretch ahead from the current
    // frame, for a chunk of frames.
    void renderAhead(int frames, float rate, float gain, bool bleedTarget, uint32_t changes);
    // Mixes the next frames rendered ahead (at most frames); answers how
    // many. Their parts move past them when settled, at the latest when the
    // frames are used up.
    int takeAhead(float* direct, float* bleedOut, int frames);
    void settleTaken();

    // prefetchVoices asked the first parts of this block's walk already.
    mutable bool voicesPrefetched_ = false;
    // A part rendered ahead and what it was mixed with: its gain
    // (steadyGain), the position after its frames and the buffer they went
    // to. The frames hold while the part's stretch gives the same.
    struct AheadPart
    {
        QueuedVoicePart* part = nullptr;
        float gain = 0.0f;
        int32_t end = 0;
        uint8_t bleed = 0;
    };

    // Rendering ahead (audio thread only). The parts rendered ahead are the
    // queue's last aheadCount_ parts, from aheadFirst_ on, each with its
    // record in aheadParts_ (in queue order); their frames are aheadLeft_
    // frames of the buffers from aheadRead_ on. They were mixed with
    // aheadGain_ at aheadRate_, with change count aheadStamp_.
    FloatBuffer aheadDirect_;
    FloatBuffer aheadBleed_;
    std::vector<AheadPart> aheadParts_;
    QueuedVoicePart* aheadFirst_ = nullptr;
    int aheadCount_ = 0;
    int aheadRead_ = 0;
    int aheadLeft_ = 0;
    int aheadTaken_ = 0;   // frames taken that the parts have not moved past
    uint32_t aheadStamp_ = 0;
    float aheadGain_ = 0.0f;
    float aheadRate_ = 0.0f;
    bool aheadBleedTarget_ = false;   // bleed parts went to aheadBleed_
    bool aheadBleedUsed_ = false;     // and some did
    bool aheadDirectUsed_ = false;    // some parts went to aheadDirect_
    uint32_t aheadClock_ = 0;         // frames of chunks the mic was asked for (wraps)
};
