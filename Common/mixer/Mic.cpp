#include "mixer/Mic.h"

#include <algorithm>
#include <cmath>

#include "mixer/ChannelMask.h"
#include "foundation/FloatText.h"
#include "mixer/GainLaws.h"
#include "mixer/QueuedVoicePart.h"
#include "mixer/SteadyRun.h"
#include "foundation/ReaderContext.h"
#include "foundation/StringUtil.h"
#include "foundation/TextStream.h"

namespace {

// A folded mono mic spreads over a stereo link with a pan law that keeps the
// centre at unity (√2 rounded as given).
constexpr float kFoldPanGain = 1.41f;


// A run's sources on the stack, left as they are: the walk and the fill
// write each source before its run is mixed, and a run only reads the ones
// written (zeroing both runs' 768 bytes cost more than the shortest walk).
struct RunSources
{
    RunSources() {}
    union
    {
        steadyrun::Source at[steadyrun::kMaxParts];
    };
};

}  // namespace

Mic::Mic(int index, std::atomic<int>* soloCounter, TargetVector* targets, int kind)
    : MixChannel(soloCounter, targets, nullptr, nullptr), micIndex(index), kind(kind)
{
}

Mic::Mic(const Mic& other, int index, std::atomic<int>* soloCounter)
    : ConfigFileReader(), MixChannel(other), micIndex(index), kind(other.kind)
{
    this->soloCounter = soloCounter;
    route = other.route;
    defaultRoute = other.defaultRoute;
    roomTime = other.roomTime;
    fileName = other.fileName;
    bounceName = other.bounceName;
    flags = other.flags & kCopiedFlags;
}

Mic::~Mic()
{
    if (link != nullptr)
    {
        if (flags & kLinkNotCounted)
            flags &= ~kLinkNotCounted;
        else
            --link->linkCount;
        link = nullptr;
    }
    stopVoices();
}

int Mic::getNoBleed() const
{
    return link != nullptr ? link->getNoBleed() : noBleed;
}

float Mic::getXtraFade() const
{
    return link != nullptr ? link->getXtraFade() : xtraFade.load();
}

void Mic::rename(std::string_view prefix, int number)
{
    auto rebuilt = [&](const std::string& text) {
        std::string result(prefix);
        result += text;
        if (number != 0)
            result += std::to_string(number);
        return result;
    };
    if (fileName)
        fileName = rebuilt(*fileName);
    if (bounceName)
        bounceName = rebuilt(*bounceName);
    MixChannel::rename(prefix, number);
}

bool Mic::isKitChannel() const
{
    return name.size() >= 5 && name.starts_with("Kit-") && (name[4] == 'L' || name[4] == 'R');
}

void Mic::queueVoicePart(QueuedVoicePart* part, bool right)
{
    if (part == nullptr)
        return;
    Mic* mic = this;
    bool firstStep = true;
    while (mic->link != nullptr)
    {
        Mic* next = mic->link;
        const bool stereoLink = next->isStereoOut() && next->rightPartner != nullptr;
        if (mic->flags & kFoldIntoLink)
        {
            part->gain *= mic->volume;
            if (stereoLink && !mic->isStereoOut() && !mic->isKitChannel())
            {
                const float angle = panAngle(mic->pan);
                part->gain *= (right ? std::sin(angle) : std::cos(angle)) * kFoldPanGain;
            }
        }
        if (right && firstStep && stereoLink)
            next = static_cast<Mic*>(next->rightPartner);
        firstStep = false;
        mic = next;
    }
    part->nextOnMic = mic->voices;
    mic->voices = part;
}

void Mic::removeVoicePart(QueuedVoicePart* part, bool right)
{
    Mic* mic = this;
    while (mic->link != nullptr)
    {
        Mic* next = mic->link;
        if (right && next->isStereoOut() && next->rightPartner != nullptr)
            next = static_cast<Mic*>(next->rightPartner);
        mic = next;
    }
    // A part rendered ahead leaves no frames of itself behind.
    for (int k = 0; k < mic->aheadCount_; ++k)
    {
        if (mic->aheadParts_[size_t(k)].part == part)
        {
            mic->dropAhead();
            break;
        }
    }
    for (QueuedVoicePart** at = &mic->voices; *at != nullptr; at = &(*at)->nextOnMic)
    {
        if (*at == part)
        {
            *at = part->nextOnMic;
            part->nextOnMic = nullptr;
            return;
        }
    }
}

void Mic::allocate(int frames)
{
    MixChannel::allocate(frames);
    dropAhead();
    aheadDirect_.allocate(kAheadFrames);
    aheadBleed_.allocate(kAheadFrames);
    aheadParts_.assign(kAheadParts, AheadPart{});
}

// Every short chunk with frames ahead takes them: inline in the walk.
inline int Mic::takeAhead(float* direct, float* bleedOut, int frames)
{
    frames = std::min(frames, aheadLeft_);
    if (aheadDirectUsed_)
        steadyrun::addFrames(direct, aheadDirect_.data + aheadRead_, frames);
    if (aheadBleedUsed_)
        steadyrun::addFrames(bleedOut, aheadBleed_.data + aheadRead_, frames);
    aheadTaken_ += frames;
    aheadRead_ += frames;
    aheadLeft_ -= frames;
    if (aheadLeft_ == 0)
    {
        // Used up: the parts join the walk again (or the next long chunk).
        settleTaken();
        aheadFirst_ = nullptr;
        aheadCount_ = 0;
    }
    return frames;
}

// Rendering ahead. At short chunks the walk over every queued part is most of
// a part's cost. So a short chunk with no frames left ahead renders the
// parts that are inside their steady stretch for a long chunk (whole chunks
// of its length, up to kAheadFrames; see renderAhead) into the ahead
// buffers, and moves them to the end of the queue. The following chunks add
// their frames from the ahead buffers; the walk renders only the parts in
// front of them.
//
// The parts rendered ahead move on lazily: the mic counts the frames taken
// (aheadTaken_) and moves every such part past them at once (position,
// elapsed, steadyLeft: nothing else changes inside a stretch) when it is
// settled (settleAhead). Only the audio thread takes frames, and a part is
// read or changed outside its mic's walk only where it sounds:
// - before anything reads or changes parts on the audio thread: that code
//   calls QueuedVoicePart::partsChanged first, which settles inside the
//   block's SettleScope (the sampler's runBlock: events, timed requests,
//   held notes; the instrument's block: injected events, auditions, cuts,
//   cleaning);
// - when processing is switched off for another thread
//   (Gorvik::audioThreadHeld);
// - before the frames ahead are rechecked after a change (aheadHolds), when
//   they are dropped (dropAhead: stop, removeVoicePart, allocate) and when
//   they are used up (the parts join the walk again).
// The frames ahead are dropped, and the parts render from the current frame
// again, when:
// - a change (partsChanged) has come and any part rendered ahead no longer
//   gives the same frames: its stretch ends before them, its gain, position
//   or buffer is not the one used (a choke, a release, all sound off, a
//   hand-over, a fade);
// - the chunk's gain, the rate or the bleed buffer is not the one used;
// - a part rendered ahead leaves the queue (removeVoicePart), the mic stops
//   (stopVoices), its queue is found empty or its buffers are allocated
//   again (block size, rate, kit).
// A stretch ends before the sample's end and before the release, and a part
// renders ahead only with frames of its stretch left after the long chunk:
// the part that reaches the end of its stretch renders that chunk itself. A
// chunk longer than the frames left takes them, and the walk renders the
// rest of it for their parts.
int Mic::renderVoices(int offset, int frames, float rate, float gain, bool prefetchAhead)
{
    if (frames > 0)
        aheadClock_ += uint32_t(frames);
    if (voices == nullptr)
    {
        dropAhead();
        return 0;
    }
    if (frames <= 0 || data == nullptr || offset < 0 || offset + frames > size)
        return 0;
    float* direct = data + offset;
    float* bleedOut = bleed.data != nullptr && offset + frames <= bleed.size ? bleed.data + offset : nullptr;
    const uint32_t changes = QueuedVoicePart::changeCount();
    if (aheadLeft_ != 0 && !aheadHolds(rate, gain, bleedOut != nullptr, changes))
        dropAhead();
    if (aheadLeft_ == 0 && frames < kAheadBelow && rendersAhead && aheadDirect_.data != nullptr)
        renderAhead(frames, rate, gain, bleedOut != nullptr, changes);
    // The walk ends where the parts rendered ahead begin.
    QueuedVoicePart* const stop = aheadFirst_;
    const int aheadParts = aheadCount_;
    const int taken = aheadLeft_ != 0 ? takeAhead(direct, bleedOut, frames) : 0;
    if (voices == stop && taken == frames)
    {
        voicesPrefetched_ = false;
        return aheadParts;
    }
    // Parts further down the queue fetch what they read while the ones in
    // front render: each waits on memory less when its turn comes.
    QueuedVoicePart* early = prefetchAhead ? voices : nullptr;
    for (int k = 0; k < kPrefetchAhead && early != nullptr && early != stop; ++k, early = early->nextOnMic)
        if (!voicesPrefetched_)
            early->prefetch(frames);
    if (early == stop)
        early = nullptr;
    voicesPrefetched_ = false;
    // Parts inside their steady stretch are gathered into runs, one for each
    // buffer, mixed one run per call (the output read and written once for
    // the run, in the parts' order). A run is mixed before any other part
    // renders, so every buffer sums its parts in queue order.
    RunSources directSources;
    RunSources bleedSources;
    steadyrun::Source* const directRun = directSources.at;
    steadyrun::Source* const bleedRun = bleedSources.at;
    int directParts = 0;
    int bleedParts = 0;
    auto mixRuns = [&]()
    {
        if (directParts != 0)
            steadyrun::addRun(direct, directRun, directParts, frames);
        if (bleedParts != 0)
            steadyrun::addRun(bleedOut, bleedRun, bleedParts, frames);
        directParts = bleedParts = 0;
    };
    int visited = stop == nullptr || taken == frames ? aheadParts : 0;
    QueuedVoicePart** at = &voices;
    for (QueuedVoicePart* until = stop;;)
    {
        // Read again after every part that renders itself (what it does may
        // change the parts after it).
        uint32_t changes = QueuedVoicePart::changeCount();
        while (*at != nullptr && *at != until)
        {
            QueuedVoicePart* part = *at;
            ++visited;
            // The next part's own fields (the first two lines of it) arrive
            // while this one renders.
            if (const QueuedVoicePart* following = part->nextOnMic)
            {
                __builtin_prefetch(following, 0, 3);
                __builtin_prefetch(reinterpret_cast<const char*>(following) + 64, 0, 3);
            }
            if (early != nullptr)
            {
                early->prefetch(frames);
                early = early->nextOnMic;
                if (early == until)
                    early = nullptr;
            }
            // Most parts at small chunks: inside a steady stretch the mic
            // mixes the part's frames itself.
            if (part->mixesSteadily(frames, changes))
            {
                if (part->steadyBleed != 0 && bleedOut != nullptr)
                {
                    part->takeSteady(frames, gain, bleedRun[bleedParts]);
                    if (++bleedParts == steadyrun::kMaxParts)
                    {
                        steadyrun::addRun(bleedOut, bleedRun, bleedParts, frames);
                        bleedParts = 0;
                    }
                }
                else
                {
                    part->takeSteady(frames, gain, directRun[directParts]);
                    if (++directParts == steadyrun::kMaxParts)
                    {
                        steadyrun::addRun(direct, directRun, directParts, frames);
                        directParts = 0;
                    }
                }
                at = &part->nextOnMic;
                continue;
            }
            mixRuns();
            if (part->render(direct, bleedOut, frames, rate, gain))
            {
                *at = part->nextOnMic;
                part->nextOnMic = nullptr;
                part->handBack();
            }
            else
            {
                at = &part->nextOnMic;
            }
            changes = QueuedVoicePart::changeCount();
        }
        mixRuns();
        if (until == nullptr || taken == frames)
            return visited;
        // The chunk goes on past the frames rendered ahead: their parts
        // render the rest of it.
        until = early = nullptr;
        direct += taken;
        bleedOut = bleedOut != nullptr ? bleedOut + taken : nullptr;
        frames -= taken;
    }
}

bool Mic::aheadRechecked(float gain, uint32_t changes)
{
    // Something changed parts: each part rendered ahead works its stretch out
    // again, from the frame it sounds at, and must still give those frames.
    settleAhead();
    for (const AheadPart* record = aheadParts_.data(); record != aheadParts_.data() + aheadCount_; ++record)
    {
        QueuedVoicePart* part = record->part;
        part->recheckSteady();
        if (part->steadyStamp != changes || part->steadyLeft <= aheadLeft_ || part->position + aheadLeft_ != record->end
            || part->steadyBleed != record->bleed || part->steadyGain(gain) != record->gain)
            return false;
    }
    aheadStamp_ = changes;
    return true;
}

void Mic::renderAhead(int frames, float rate, float gain, bool bleedTarget, uint32_t changes)
{
    // Whole chunks of this one's length, up to where the mic's own stretches
    // of kAheadFrames end: a host's blocks of that length then take the
    // frames whole, and the mics of a set, each with its own phase, render
    // ahead in different chunks (no block takes every mic's long chunk).
    const int phase = (micIndex & 7) * (kAheadFrames / 8);
    const uint32_t start = aheadClock_ - uint32_t(frames) + uint32_t(phase);
    const int length = (kAheadFrames - int(start % uint32_t(kAheadFrames))) / frames * frames;
    if (length < 2 * frames)
        return;
    RunSources directSources;
    RunSources bleedSources;
    steadyrun::Source* const directRun = directSources.at;
    steadyrun::Source* const bleedRun = bleedSources.at;
    int directParts = 0;
    int bleedParts = 0;
    // The first run into a buffer writes it, the others add to it.
    bool directUsed = false;
    bool bleedUsed = false;
    auto mixInto = [length](float* out, const steadyrun::Source* run, int parts, bool& used) {
        if (used)
            steadyrun::addRun(out, run, parts, length);
        else
            steadyrun::setRun(out, run, parts, length);
        used = true;
    };
    // The parts that stay in front, in their order, then the parts rendered
    // ahead, in theirs.
    QueuedVoicePart** front = &voices;
    QueuedVoicePart* first = nullptr;
    QueuedVoicePart** back = &first;
    int count = 0;
    for (QueuedVoicePart* part = voices; part != nullptr;)
    {
        QueuedVoicePart* next = part->nextOnMic;
        if (part->steadyStamp != changes)
            part->recheckSteady();
        if (count < int(aheadParts_.size()) && part->mixesSteadily(length, changes))
        {
            AheadPart& record = aheadParts_[size_t(count)];
            record.part = part;
            record.gain = part->steadyGain(gain);
            record.end = part->position + length;
            record.bleed = part->steadyBleed;
            if (part->steadyBleed != 0 && bleedTarget)
            {
                part->steadySource(gain, bleedRun[bleedParts]);
                if (++bleedParts == steadyrun::kMaxParts)
                {
                    mixInto(aheadBleed_.data, bleedRun, bleedParts, bleedUsed);
                    bleedParts = 0;
                }
            }
            else
            {
                part->steadySource(gain, directRun[directParts]);
                if (++directParts == steadyrun::kMaxParts)
                {
                    mixInto(aheadDirect_.data, directRun, directParts, directUsed);
                    directParts = 0;
                }
            }
            *back = part;
            back = &part->nextOnMic;
            ++count;
        }
        else
        {
            *front = part;
            front = &part->nextOnMic;
        }
        part = next;
    }
    *front = first;
    *back = nullptr;
    if (directParts != 0)
        mixInto(aheadDirect_.data, directRun, directParts, directUsed);
    if (bleedParts != 0)
        mixInto(aheadBleed_.data, bleedRun, bleedParts, bleedUsed);
    if (count == 0)
        return;
    ++aheadFills;
    aheadFirst_ = first;
    aheadCount_ = count;
    aheadRead_ = 0;
    aheadLeft_ = length;
    aheadStamp_ = changes;
    aheadGain_ = gain;
    aheadRate_ = rate;
    aheadBleedTarget_ = bleedTarget;
    aheadDirectUsed_ = directUsed;
    aheadBleedUsed_ = bleedUsed;
}

void Mic::settleTaken()
{
    const int32_t frames = aheadTaken_;
    aheadTaken_ = 0;
    for (const AheadPart* record = aheadParts_.data(); record != aheadParts_.data() + aheadCount_; ++record)
        record->part->moveSteadily(frames);
}

void Mic::dropAhead()
{
    settleAhead();
    if (aheadLeft_ != 0)
        ++aheadDrops;
    aheadFirst_ = nullptr;
    aheadCount_ = 0;
    aheadRead_ = 0;
    aheadLeft_ = 0;
}

void Mic::prefetchVoices(int frames) const
{
    const QueuedVoicePart* part = voices;
    for (int k = 0; k < kPrefetchAhead && part != nullptr && part != aheadFirst_; ++k, part = part->nextOnMic)
        part->prefetch(frames);
    voicesPrefetched_ = true;
}

void Mic::stopVoices()
{
    stopped = 1;
    dropAhead();
    QueuedVoicePart* part = voices;
    voices = nullptr;
    while (part != nullptr)
    {
        QueuedVoicePart* next = part->nextOnMic;
        part->nextOnMic = nullptr;
        part->handBack();
        part = next;
    }
}

bool Mic::isStopped() const
{
    return link != nullptr ? link->isStopped() : stopped != 0;
}

void Mic::disable()
{
    kind = kDummy;
    setSoloOut(false);
    setSolo(false);
}

int Mic::readEntry(ReaderContext& ctx)
{
    const std::string& key = ctx.keyword();
    if (key == "name")
        name = ctx.nextText();
    else if (key == "mixname")
        setMixName(ctx.nextText());
    else if (key == "filename")
        fileName = ctx.nextText();
    else if (key == "bouncename")
        bounceName = ctx.nextText();
    else if (key == "always")
        flags |= kAlways;
    else if (key == "logicfirst")
        flags |= kLogicFirst;
    else if (key == "splitme")
        flags |= kSplitMe;
    else if (key == "ambientfade")
        flags |= kAmbientFade;
    else if (key == "ambientoffset")
        flags |= kAmbientOffset;
    else if (key == "roomtime")
        roomTime = nextFloat(ctx);
    else if (key == "bleedcontrol")
        bleedControl = 1;
    else if (key == "dummy")
        kind = kDummy;
    else if (key == "greyed")
        greyed = 1;
    else if (key == "stereo")
    {
        while (!ctx.atLineEnd())
        {
            const std::string word = ctx.nextText();
            if (word == "out")
                flags |= kStereoOut;
            else if (word == "in")
                flags |= kStereoIn;
            else
                reportError(ctx, "\n  'stereo' can be followed by 'in' and 'out' only. Not '%s'\n", word.c_str());
        }
    }
    else
        return MixChannel::readEntry(ctx);
    if (ctx.opensBlock())
        ctx.skipBlock();
    return 1;
}

int Mic::endBlock(ReaderContext& ctx)
{
    if (name.empty())
    {
        reportError(ctx, "Mic definition ended without 'name' specified\n");
        return 0;
    }
    return 1;
}

void Mic::writeDefinition(TextStream& out) const
{
    out << "name \"" << escapeQuotes(name) << "\"\n";
    if (userName || mixName)
        out << "mixname \"" << escapeQuotes(getDisplayName()) << "\"\n";
    if (fileName)
        out << "filename \"" << escapeQuotes(*fileName) << "\"\n";
    if (bounceName)
        out << "bouncename \"" << escapeQuotes(*bounceName) << "\"\n";
    if (flags & kAlways)
        out << "always\n";
    if (flags & kSplitMe)
        out << "splitme\n";
    if (flags & kAmbientOffset)
        out << "ambientoffset\n";
    if (kind != kNormal)
        out << "dummy\n";
    if (flags & (kStereoOut | kStereoIn))
    {
        out << "stereo";
        if (flags & kStereoOut)
            out << " out";
        if (flags & kStereoIn)
            out << " in";
        out << '\n';
    }
    if (defaultRoute != kNoRoute)
        out << "track " << defaultRoute << '\n';
}

namespace {

// Deeper than any real chain of buses; a loop in routes that were never
// ordered cannot recurse forever.
constexpr int kMaxFeedDepth = 40;

Mic* feedingMicAt(const OutChannel& channel, int* direct, const ChannelMask* mask, int depth)
{
    *direct = 0;
    if (depth > kMaxFeedDepth)
        return nullptr;
    auto routedHere = [&](const OutChannel* source) {
        const auto* aux = dynamic_cast<const AuxChannel*>(source);
        return aux != nullptr && aux->routeTarget() == &channel;
    };
    auto allowed = [&](const Mic* mic) { return mask == nullptr || mask->test(mic->micIndex); };

    Mic* best = nullptr;
    for (OutChannel* source : channel.sources)
    {
        auto* mic = dynamic_cast<Mic*>(source);
        if (mic != nullptr && allowed(mic) && routedHere(mic) && (best == nullptr || mic->micIndex < best->micIndex))
            best = mic;
    }
    if (best != nullptr)
    {
        *direct = 1;
        return best;
    }

    Mic* remembered = nullptr;
    for (OutChannel* source : channel.sources)
    {
        auto* bus = dynamic_cast<AuxChannel*>(source);
        if (bus == nullptr || !bus->isBus() || !routedHere(bus))
            continue;
        int viaDirect = 0;
        Mic* mic = feedingMicAt(*bus, &viaDirect, nullptr, depth + 1);
        if (mic != nullptr && viaDirect)
        {
            *direct = 1;
            return mic;
        }
        if (remembered == nullptr)
            remembered = mic;
    }
    if (remembered != nullptr)
        return remembered;

    for (OutChannel* source : channel.sources)
        if (auto* mic = dynamic_cast<Mic*>(source); mic != nullptr && allowed(mic))
            return mic;

    for (OutChannel* source : channel.sources)
    {
        auto* bus = dynamic_cast<AuxChannel*>(source);
        if (bus == nullptr || !bus->isBus() || routedHere(bus))
            continue;
        int ignored = 0;
        if (Mic* mic = feedingMicAt(*bus, &ignored, nullptr, depth + 1))
            return mic;
    }
    return nullptr;
}

}  // namespace

Mic* OutChannel::findFeedingMic(int* direct, const ChannelMask* mask) const
{
    int ignored = 0;
    return feedingMicAt(*this, direct != nullptr ? direct : &ignored, mask, 0);
}
