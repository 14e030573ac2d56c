/*
 * Passes the mic set's channel calls on to one owned Mic and keeps stereo pairs linked on two
 * levels, adapter to adapter and Mic to Mic. setRightPartner and the destructor change both levels
 * together, so neither half is left pointing at a deleted one. Serial numbers let a pair that is
 * unlinked and then linked again keep its pans.
 */
#include "mixer/MicAdapter.h"

#include <typeinfo>

#include <atomic>

#include "mixer/Mic.h"

namespace {
// Counting starts at 1 because 0 in formerPartnerSerial_ stands for no former partner.
std::atomic<uint64_t> gNextSerial {1};
}

MicAdapter::MicAdapter(std::unique_ptr<Mic> mic)
    : mic_(std::move(mic)), serial_(gNextSerial.fetch_add(1, std::memory_order_relaxed))
{
}

MicAdapter::~MicAdapter()
{
    // A pair half that goes leaves its partner unlinked, never pointing at it.
    if (partner_ != nullptr)
    {
        partner_->leftAdapter_ = nullptr;
        partner_->mic_->leftPartner = nullptr;
        mic_->rightPartner = nullptr;
    }
    if (leftAdapter_ != nullptr)
    {
        leftAdapter_->partner_ = nullptr;
        leftAdapter_->mic_->rightPartner = nullptr;
        mic_->leftPartner = nullptr;
    }
}

// Follows renderChannel() a single step. A null channel, or one that renders into another class,
// gives null.
Mic* MicAdapter::renderedMicOf(const MicChannel* channel)
{
    const MicChannel* render = channel != nullptr ? channel->renderChannel() : nullptr;
    if (render == nullptr || typeid(*render) != typeid(MicAdapter))
        return nullptr;
    return static_cast<const MicAdapter*>(render)->mic_.get();
}

const std::string& MicAdapter::getName() const
{
    return mic_->getName();
}

std::string MicAdapter::getMixName() const
{
    return mic_->getMixName();
}

std::string MicAdapter::getDisplayName() const
{
    return mic_->getDisplayName();
}

std::string MicAdapter::sampleFileName() const
{
    return mic_->sampleFileName();
}

uint32_t MicAdapter::micFlags() const
{
    return static_cast<uint32_t>(mic_->flags);
}

int MicAdapter::micKind() const
{
    return mic_->kind;
}

int MicAdapter::micIndex() const
{
    return mic_->micIndex;
}

void MicAdapter::setMicIndex(int index)
{
    mic_->micIndex = index;
    mic_->channelIndex = static_cast<uint16_t>(index < 0 ? 0 : index);
    // The key holds the slot from bit 16 up and the channel index below it: slot 1 with index 5
    // gives 0x10005. A negative index counts as 0 here, while micIndex keeps it.
    for (int slot = 0; slot < OutChannel::kEffectSlots; ++slot)
        mic_->effectSlots[slot].key = slot << 16 | mic_->channelIndex;
}

void MicAdapter::setRightPartner(MicChannel* partner)
{
    // A channel of another class casts to null and so unlinks, just as a null partner does.
    auto* right = dynamic_cast<MicAdapter*>(partner);
    if (right == partner_)
        return;
    if (right == nullptr)
    {
        // Only the links go: when the set links the same pair again right
        // after, nothing about the pair has changed.
        if (partner_ != nullptr)
        {
            partner_->mic_->leftPartner = nullptr;
            partner_->leftAdapter_ = nullptr;
            mic_->rightPartner = nullptr;
            // A serial and not a pointer, since a new adapter may get the address of a deleted
            // one.
            formerPartnerSerial_ = partner_->serial_;
        }
        partner_ = nullptr;
        return;
    }
    // Both halves leave their old pairs first. Dropping the old partner stores its serial, so
    // going straight from one right half to another counts as a new pair below.
    if (right->leftAdapter_ != nullptr)
        right->leftAdapter_->setRightPartner(nullptr);
    if (partner_ != nullptr)
        setRightPartner(nullptr);
    if (right->serial_ == formerPartnerSerial_)
    {
        mic_->rightPartner = right->mic_.get();
        right->mic_->leftPartner = mic_.get();
    }
    else
        mic_->setPartner(right->mic_.get());   // a new pair: pans 0.0 and 1.0
    partner_ = right;
    right->leftAdapter_ = this;
    formerPartnerSerial_ = 0;
}

MicChannel* MicAdapter::rightPartner() const
{
    return partner_;
}

void MicAdapter::setLoadFlags(uint8_t flags)
{
    mic_->loadFlags = flags;
}

void MicAdapter::setNoBleedZeroesLeak(bool on)
{
    mic_->noBleedZeroesLeak = on ? 1 : 0;
}

void MicAdapter::setPan(float pan)
{
    mic_->pan = pan;
}

bool MicAdapter::hasLoadMark() const
{
    return mic_->loadMark != 0;
}

void MicAdapter::writeChannelBlock(TextStream& stream) const
{
    mic_->write(stream);
}

bool MicAdapter::readChannelBlock(ReaderContext& ctx)
{
    return mic_->readBlock(ctx) != 0;
}

std::unique_ptr<MicChannel> MicAdapter::cloneAs(const std::string& name) const
{
    // The copy starts on the source's solo counter; MicChannelSet::refresh moves a solo over when
    // the copy ends up in another set.
    auto copy = std::make_unique<Mic>(*mic_, -1, mic_->soloCounter);
    copy->name = name;
    copy->mixName.reset();
    copy->kind = Mic::kNormal;
    return std::make_unique<MicAdapter>(std::move(copy));
}
