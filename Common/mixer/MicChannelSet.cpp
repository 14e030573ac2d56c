#include "MicChannelSet.h"

#include "ChannelMask.h"
#include "Mic.h"
#include "ReaderContext.h"
#include "StringUtil.h"
#include "TextStream.h"

namespace {

// Reads "micname { … }" blocks into the set's mics; unknown names are skipped.
class MicBlockReader : public ConfigFileReader
{
public:
    explicit MicBlockReader(MicChannelSet& set) : set_(set) {}

    int readEntry(ReaderContext& ctx) override
    {
        Mic* mic = ctx.opensBlock() ? set_.findMic(ctx.keyword()) : nullptr;
        if (mic == nullptr || mic->kind != Mic::kNormal)
        {
            ctx.skipBlock();
            return 1;
        }
        mic->resetDefaults();
        mic->readBlock(ctx);
        return 1;
    }

private:
    MicChannelSet& set_;
};

}  // namespace

MicChannelSet::MicChannelSet(MicChannelSet* parent)
{
    if (parent != nullptr)
    {
        effectHost.parent = &parent->effectHost;
        effectHost.rate = parent->effectHost.rate;
    }
}

MicChannelSet::~MicChannelSet()
{
    deleteMics();
}

void MicChannelSet::deleteMics()
{
    // Links between mics of the set go first, so no destructor walks a
    // deleted mic.
    for (Mic* mic : mics_)
        mic->link = nullptr;
    for (auto it = mics_.rbegin(); it != mics_.rend(); ++it)
        delete *it;
    mics_.clear();
    ownMicCount_ = 0;
}

Mic* MicChannelSet::mic(int index) const
{
    return index >= 0 && index < channelCount() ? mics_[static_cast<size_t>(index)] : nullptr;
}

int MicChannelSet::getMicCount() const
{
    return ownMicCount_;
}

void MicChannelSet::adopt(Mic* mic)
{
    mic->noBleedZeroesLeak = noBleedZeroesLeak ? 1 : 0;
    mic->loadFlags = loadFlags_;
    mic->targets = targets_;
    mic->soloCounter = &soloCount;
    mic->micIndex = channelCount();
    mic->channelIndex = static_cast<uint16_t>(mic->micIndex);
    for (int slot = 0; slot < OutChannel::kEffectSlots; ++slot)
    {
        mic->effectSlots[slot].host = &effectHost;
        mic->effectSlots[slot].key = slot << 16 | mic->micIndex;
    }
    mics_.push_back(mic);
}

Mic* MicChannelSet::createMic(int kind)
{
    if (channelCount() >= kMaxMics)
        return nullptr;
    Mic* mic = new Mic(channelCount(), &soloCount, targets_, kind);
    adopt(mic);
    ++ownMicCount_;
    return mic;
}

void MicChannelSet::numberMics()
{
    for (int i = 0; i < channelCount(); ++i)
    {
        Mic* mic = mics_[static_cast<size_t>(i)];
        mic->micIndex = i;
        for (int slot = 0; slot < OutChannel::kEffectSlots; ++slot)
            mic->effectSlots[slot].host = &effectHost;
    }
    for (int i = 0; i + 1 < channelCount(); i += 2)
    {
        Mic* left = mics_[static_cast<size_t>(i)];
        if (left->isStereoOut() && left->rightPartner != mics_[static_cast<size_t>(i) + 1])
            left->setPartner(mics_[static_cast<size_t>(i) + 1]);
    }
}

int MicChannelSet::addExtraMic(const MicChannelSet& from, int fromIndex, std::string_view name)
{
    const Mic* source = from.mic(fromIndex);
    if (source == nullptr)
        return -1;
    const auto* sourceRight = static_cast<const Mic*>(source->rightPartner);
    const bool pair = sourceRight != nullptr;
    const bool needsDummy = pair && channelCount() % 2 != 0;
    const int needed = (pair ? 2 : 1) + (needsDummy ? 1 : 0);
    if (channelCount() + needed > kMaxMics)
        return -1;

    if (needsDummy)
    {
        Mic* dummy = new Mic(channelCount(), &soloCount, targets_, Mic::kDummy);
        dummy->name = "dummy";
        adopt(dummy);
    }
    const int index = channelCount();
    auto copy = [&](const Mic& original, std::string copyName) {
        Mic* mic = new Mic(original, channelCount(), &soloCount);
        mic->name = std::move(copyName);
        mic->mixName.reset();
        mic->userName.reset();
        mic->kind = Mic::kNormal;
        adopt(mic);
        return mic;
    };
    Mic* left = copy(*source, std::string(name));
    if (pair)
    {
        Mic* right = copy(*sourceRight, std::string(name) + "R");
        left->setPartner(right);
    }
    return index;
}

std::vector<Mic*> MicChannelSet::extraMicsAt(int index) const
{
    std::vector<Mic*> gone;
    const int n = channelCount();
    if (index < getMicCount() || index >= n)
        return gone;
    Mic* mic = mics_[static_cast<size_t>(index)];
    const bool lastAlone = index == n - 1 && mic->leftPartner == nullptr;
    const bool lastPair = index == n - 2 && mic->rightPartner == mics_[static_cast<size_t>(n) - 1];
    if (!lastAlone && !lastPair)
        return gone;
    for (int i = index; i < n; ++i)
        gone.push_back(mics_[static_cast<size_t>(i)]);
    // A dummy that only kept the pair on an even index goes with it.
    if (index - 1 >= getMicCount() && mics_[static_cast<size_t>(index) - 1]->kind == Mic::kDummy)
        gone.insert(gone.begin(), mics_[static_cast<size_t>(index) - 1]);
    return gone;
}

int MicChannelSet::removeExtraMic(int index)
{
    const std::vector<Mic*> gone = extraMicsAt(index);
    if (gone.empty())
        return 0;
    for (auto it = gone.rbegin(); it != gone.rend(); ++it)
    {
        Mic* mic = *it;
        if (mic->leftPartner != nullptr)
            mic->leftPartner->setPartner(nullptr);
        mics_.pop_back();
        delete mic;
    }
    return 1;
}

int MicChannelSet::addPreviewPair()
{
    if (!mics_.empty() && mics_.back()->kind == Mic::kPreview)
        return -1;
    const bool needsDummy = channelCount() % 2 != 0;
    if (channelCount() + 2 + (needsDummy ? 1 : 0) > kMaxMics)
        return -1;
    if (needsDummy)
    {
        Mic* dummy = new Mic(channelCount(), &soloCount, targets_, Mic::kDummy);
        dummy->name = "dummy";
        adopt(dummy);
    }
    const int index = channelCount();
    Mic* left = new Mic(index, &soloCount, targets_, Mic::kPreview);
    left->name = "Preview";
    left->flags |= Mic::kStereoOut;
    adopt(left);
    Mic* right = new Mic(index + 1, &soloCount, targets_, Mic::kPreview);
    right->name = "PreviewR";
    right->flags |= Mic::kStereoOut;
    adopt(right);
    left->setPartner(right);   // pans 0.0 and 1.0
    return index;
}

Mic* MicChannelSet::findMic(std::string_view name) const
{
    for (Mic* mic : mics_)
        if (mic->getName() == name)
            return mic;
    return nullptr;
}

Mic* MicChannelSet::findMicByDisplayName(std::string_view text) const
{
    for (Mic* mic : mics_)
        if (mic->getDisplayName() == text)
            return mic;
    return nullptr;
}

Mic* MicChannelSet::findMicByMixName(std::string_view text) const
{
    for (Mic* mic : mics_)
        if (mic->getMixName() == text)
            return mic;
    return nullptr;
}

void MicChannelSet::writeMicBlocks(TextStream& out, const ChannelMask* mask) const
{
    for (const Mic* mic : mics_)
    {
        if (mic->kind != Mic::kNormal || (mask != nullptr && !mask->test(mic->micIndex)))
            continue;
        out << '"' << escapeQuotes(mic->getName()) << "\" {\n";
        mic->write(out);
        out << "}\n";
    }
}

void MicChannelSet::setLoadFlags(uint8_t flags)
{
    loadFlags_ = flags;
    for (Mic* mic : mics_)
        mic->loadFlags = flags;
}

void MicChannelSet::setTargets(TargetVector* targets)
{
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

bool MicChannelSet::readState(RawConfigFile& source)
{
    MicBlockReader reader(*this);
    ReaderContext ctx(source);
    return reader.readBlock(ctx) != 0;
}
