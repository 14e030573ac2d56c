/*
 * Makes the Mic channels of a mic set and keeps a typed list of them, wired to one solo counter,
 * one mixer target and one effect host. The set holds the channels through their adapters while
 * the list has bare pointers, so the calls that add, remove or number channels rebuild it with
 * refresh(). Mixes are written as one named block per normal mic and read back by looking up each
 * block's name.
 */
#include "mixer/MicChannelSet.h"

#include "mixer/ChannelMask.h"
#include "foundation/ConfigFile.h"
#include "mixer/Mic.h"
#include "mixer/MicAdapter.h"
#include "foundation/ReaderContext.h"
#include "foundation/StringUtil.h"
#include "foundation/TextStream.h"

namespace {

// Reads "micname { … }" blocks into the set's mics; unknown names are skipped.
class MicBlockReader : public ConfigFileReader
{
public:
    explicit MicBlockReader(MicChannelSet& set) : set_(set) {}

    // Entries that open no block, unknown names and dummy or preview mics are skipped and still
    // answer 1, like a block that was read.
    int readEntry(ReaderContext& ctx) override
    {
        Mic* mic = ctx.opensBlock() ? set_.findMic(ctx.keyword()) : nullptr;
        if (mic == nullptr || mic->kind != Mic::kNormal)
        {
            ctx.skipBlock();
            return 1;
        }
        // Reset first, so that a setting the block leaves out does not carry over from the mix
        // before.
        mic->resetDefaults();
        mic->readBlock(ctx);
        return 1;
    }

private:
    MicChannelSet& set_;
};

}  // namespace

// The effect host keeps a reference to the set's clock. The closing refresh() takes in channels
// the set already had.
MicChannelSet::MicChannelSet(MicSet& set, MicChannelSet* parent) : effectHost(set.clock()), set_(set)
{
    if (parent != nullptr)
        effectHost.parent = &parent->effectHost;
    set_.setMicFactory(this);
    refresh();
}

MicChannelSet::~MicChannelSet()
{
    set_.setMicFactory(nullptr);
}

std::unique_ptr<MicChannel> MicChannelSet::createMic(int index, int kind, const std::string& name)
{
    auto mic = std::make_unique<Mic>(index, &soloCount, targets_, kind);
    mic->name = name;
    if (kind == Mic::kPreview)
        mic->flags |= Mic::kStereoOut;   // "Preview" and "PreviewR" are one stereo pair
    for (EffectBag& slot : mic->effectSlots)
        slot.host = &effectHost;
    return std::make_unique<MicAdapter>(std::move(mic));
}

// The set calls back into the factory method above and keeps the adapter; the Mic inside is handed
// out, or null when the set made none.
Mic* MicChannelSet::createMic(std::string_view name, int kind)
{
    Mic* mic = MicAdapter::micOf(set_.createMic(std::string(name), kind));
    refresh();
    return mic;
}

bool MicChannelSet::readMicDefinition(int index, std::string_view block, std::string_view sourceName)
{
    Mic* target = mic(index);
    if (target == nullptr)
        return false;
    ConfigFile file(block, std::string(sourceName));
    ReaderContext ctx(file);
    return target->readBlock(ctx) != 0;
}

void MicChannelSet::numberMics()
{
    set_.numberMics();
    refresh();
}

// Safe to repeat: the list is rebuilt from empty and a solo moves only when the counter differs.
// Skipped channels leave no gap, so a position in mics_ can be lower than the set's index;
// mic(index) asks the set instead.
void MicChannelSet::refresh()
{
    mics_.clear();
    for (int i = 0; i < set_.createdMicCount(); ++i)
    {
        Mic* mic = MicAdapter::micOf(set_.mic(i));
        if (mic == nullptr)
            continue;   // a plain definition made before this share existed: not mixed
        // A soloed mic from a set with two solos leaves one there and adds one here. Without the
        // move, both sets would count wrongly.
        if (mic->soloCounter != &soloCount)
        {
            // A mic copied from another set moves its solo into this domain.
            if (mic->solo && mic->soloCounter != nullptr)
                mic->soloCounter->fetch_sub(1, std::memory_order_relaxed);
            mic->soloCounter = &soloCount;
            if (mic->solo)
                soloCount.fetch_add(1, std::memory_order_relaxed);
        }
        mic->targets = targets_;
        for (EffectBag& slot : mic->effectSlots)
            slot.host = &effectHost;
        mics_.push_back(mic);
    }
}

Mic* MicChannelSet::mic(int index) const
{
    Mic* candidate = MicAdapter::micOf(set_.mic(index));
    return candidate;
}

int MicChannelSet::addExtraMic(const MicChannelSet& from, int fromIndex, std::string_view name)
{
    const MicChannel* source = from.set_.mic(fromIndex);
    if (source == nullptr)
        return -1;
    const int index = set_.addExtraMic(*source, std::string(name));
    refresh();
    return index;
}

// Ask before removeExtraMic, while the Mics still exist. With 10 own mics and an extra pair at 10
// and 11, index 11 gives both, left half first, and index 10 gives none because it is not the
// last.
std::vector<Mic*> MicChannelSet::extraMicsAt(int index) const
{
    // The set removes the last mic, with its left half when it is the right
    // half of an extra pair.
    std::vector<Mic*> gone;
    const int last = set_.createdMicCount() - 1;
    if (index != last || index < set_.ownMicCount() || index < 0)
        return gone;
    // rightHalf may be shorter than the channel list, so its size is checked first. The second
    // test keeps one of the set's own mics from being listed as a left half.
    if (index < static_cast<int>(set_.rightHalf.size()) && set_.rightHalf[static_cast<size_t>(index)] &&
        index - 1 >= set_.ownMicCount())
        if (Mic* left = mic(index - 1))
            gone.push_back(left);
    if (Mic* right = mic(index))
        gone.push_back(right);
    return gone;
}

int MicChannelSet::removeExtraMic(int index)
{
    const int removed = set_.removeExtraMic(index);
    // Until this runs, mics_ may still point to Mics that went with the removal.
    refresh();
    return removed;
}

int MicChannelSet::addPreviewPair()
{
    if (!set_.addPreviewPair())
        return -1;
    refresh();
    // The pair sits at the end, so a set that grew from 12 to 14 channels answers 12.
    return set_.createdMicCount() - 2;
}

Mic* MicChannelSet::findMic(std::string_view name) const
{
    return MicAdapter::micOf(set_.findMic(name));
}

Mic* MicChannelSet::findMicByDisplayName(std::string_view text) const
{
    return MicAdapter::micOf(set_.findMicByDisplayName(text));
}

Mic* MicChannelSet::findMicByMixName(std::string_view text) const
{
    return MicAdapter::micOf(set_.findMicByMixName(text));
}

void MicChannelSet::writeMicBlocks(TextStream& out, const ChannelMask* mask) const
{
    for (const Mic* mic : mics_)
    {
        // The mask is tested by micIndex, not by the position in the list.
        if (mic->kind != Mic::kNormal || (mask != nullptr && !mask->test(mic->micIndex)))
            continue;
        out << '"' << escapeQuotes(mic->getName()) << "\" {\n";
        mic->write(out);
        out << "}\n";
    }
}

void MicChannelSet::setTargets(TargetVector* targets)
{
    // Kept as well as handed out, because createMic and refresh() give it to channels that come
    // later.
    targets_ = targets;
    for (Mic* mic : mics_)
        mic->targets = targets;
}

const char* MicChannelSet::kindName() const
{
    return "Mics (Marovia style)";
}

bool MicChannelSet::holdsMixes() const
{
    return true;
}

void MicChannelSet::writeState(TextStream& out)
{
    writeMicBlocks(out, nullptr);
}

// Mics the source does not name keep their current mix, since the reset happens per block found.
bool MicChannelSet::readState(RawConfigFile& source)
{
    MicBlockReader reader(*this);
    ReaderContext ctx(source);
    return reader.readBlock(ctx) != 0;
}
