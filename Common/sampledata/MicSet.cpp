/*
 * Keeps a set's list of microphones together with the data that runs parallel to it: start
 * offsets, right-half marks and the stamp that tells others the list has changed. Microphones
 * enter through createMic or addExtraMic, which both end in adoptMic, and numberMics then links
 * stereo partners by position. Settings shared along a master chain are read by walking parent_ up
 * to the root. Code that adds or removes microphones has to move the stamp and resize offsets_ and
 * rightHalf with mics_.
 */
#include "sampledata/MicSet.h"

#include <algorithm>

#include "foundation/ConfigFileReader.h"
#include "foundation/ReaderContext.h"
#include "sampledata/SampleLibrary.h"
#include "foundation/StringUtil.h"
#include "foundation/TextStream.h"

MicSet::MicSet(MicSet* parent) : parent_(parent), library_(std::make_unique<SampleLibrary>(*this)) {}

MicSet::~MicSet()
{
    reset();
}

void MicSet::reset()
{
    // The library side is emptied first, while the microphones still exist; the destructor takes
    // the same path.
    library_->reset();
    mics_.clear();
    micsChanged();
    offsets_.clear();
    ownCount_ = 0;
    explicitCount_ = 0;
    explicitFlag_ = false;
    sourceIndex.clear();
    rightHalf.clear();
    mapsMics = false;
}

void MicSet::micsChanged()
{
    uint32_t next = micStamp_.load(std::memory_order_relaxed) + 1;
    // Zero is skipped when the counter wraps: after 0xFFFFFFFF comes 1, so a reader can use 0 for
    // "no list made yet".
    if (next == 0)
        next = 1;
    // The release store pairs with the acquire load in micStamp().
    micStamp_.store(next, std::memory_order_release);
}

MicSet* MicSet::root()
{
    MicSet* set = this;
    while (set->parent_ != nullptr)
        set = set->parent_;
    return set;
}

const MicSet* MicSet::root() const { return const_cast<MicSet*>(this)->root(); }

const MicSet* MicSet::sourceEnd() const
{
    const MicSet* set = this;
    while (set->source_ != nullptr)
        set = set->source_;
    return set;
}

MicChannel* MicSet::createMic(const std::string& name, int kind)
{
    if (int(mics_.size()) >= kMaxMics)
        return nullptr;
    const int index = int(mics_.size());
    std::unique_ptr<MicChannel> mic =
        factory_ != nullptr ? factory_->createMic(index, kind, name) : std::make_unique<MicDefinition>(name, kind);
    if (!mic)
        return nullptr;
    adoptMic(std::move(mic));
    return mics_.back().get();
}

void MicSet::adoptMic(std::unique_ptr<MicChannel> mic)
{
    // The size before the push is the new microphone's index, so this has to run before push_back.
    mic->setMicIndex(int(mics_.size()));
    mic->setLoadFlags(loadFlags_);
    mic->setNoBleedZeroesLeak(noBleedZeroesLeak_);
    mics_.push_back(std::move(mic));
    micsChanged();
    offsets_.resize(mics_.size());
    rightHalf.resize(mics_.size(), 0);
}

void MicSet::numberMics()
{
    for (size_t i = 0; i < mics_.size(); ++i) {
        MicChannel& m = *mics_[i];
        m.setMicIndex(int(i));
        m.setLoadFlags(loadFlags_);
        m.setNoBleedZeroesLeak(noBleedZeroesLeak_);
        // Old links are cleared in this first loop, since after a removal they could point at a
        // microphone that is gone; the second loop sets them afresh.
        m.setRightPartner(nullptr);
        rightHalf[i] = 0;
    }
    // Pairs start at even indexes only: 0 with 1, 2 with 3. With five microphones the last gets no
    // partner, whatever its flags. Only the left one's stereo flag is looked at.
    for (size_t i = 0; i + 1 < mics_.size(); i += 2) {
        if (mics_[i]->micFlags() & MicChannel::kStereoOut) {
            mics_[i]->setRightPartner(mics_[i + 1].get());
            rightHalf[i + 1] = 1;
        }
    }
}

int MicSet::getMicCount() const
{
    // The explicit count is used only when it was switched on and is not 0; then come the
    // library's own microphones, then all created ones. getDeclaredMicCount differs in ignoring
    // the switch.
    return explicitFlag_ && explicitCount_ != 0 ? explicitCount_ : (ownCount_ != 0 ? ownCount_ : createdMicCount());
}

int MicSet::getDeclaredMicCount() const
{
    return explicitCount_ != 0 ? explicitCount_ : (ownCount_ != 0 ? ownCount_ : createdMicCount());
}

MicChannel* MicSet::findMic(std::string_view name) const
{
    for (const auto& m : mics_)
        if (m->getName() == name)
            return m.get();
    return nullptr;
}

namespace {

class PadConfigMixerReader : public ConfigFileReader
{
public:
    explicit PadConfigMixerReader(MicSet& set) : set_(set) {}

    int readEntry(ReaderContext& ctx) override
    {
        if (!ctx.opensBlock()) {
            reportError(ctx, " unknown mixer entry '%s'\n", ctx.keyword().c_str());
            return 1;
        }
        MicChannel* channel = set_.findMic(ctx.keyword());
        if (channel == nullptr) {
            reportError(ctx, "no such Mic: '%s'\n", ctx.keyword().c_str());
            // The unknown microphone's block is passed over whole, so that its lines are not taken
            // for mixer entries.
            ctx.skipBlock();
            return 1;
        }
        channel->readChannelBlock(ctx);
        return 1;
    }

private:
    MicSet& set_;
};

}  // namespace

void MicSet::readMixer(ReaderContext& ctx)
{
    PadConfigMixerReader reader(*this);
    reader.readBlock(ctx);
}

MicChannel* MicSet::findMicByDisplayName(std::string_view text) const
{
    for (const auto& m : mics_)
        if (m->getDisplayName() == text)
            return m.get();
    return nullptr;
}

MicChannel* MicSet::findMicByMixName(std::string_view text) const
{
    for (const auto& m : mics_)
        if (m->getMixName() == text)
            return m.get();
    return nullptr;
}

int MicSet::addExtraMic(const MicChannel& from, const std::string& name)
{
    if (int(mics_.size()) >= kMaxMics)
        return -1;
    adoptMic(from.cloneAs(name));
    // The new microphone may be the right half of a pair whose left half was last until now, so
    // the links are made again.
    numberMics();
    return int(mics_.size()) - 1;
}

int MicSet::removeExtraMic(int index)
{
    const int last = int(mics_.size()) - 1;
    // In an empty set last is -1 and an index of -1 would equal it; the test for a negative index
    // catches that. Own microphones are never removed here.
    if (index != last || index < ownCount_ || index < 0)
        return 0;
    int remove = 1;
    // With 8 own microphones and 10 in all, index 9 as a right half takes 8 with it. If 8 were an
    // own microphone, only 9 would go.
    if (rightHalf[size_t(index)] && index - 1 >= ownCount_)
        remove = 2;   // the pair goes together
    for (int i = 0; i < remove; ++i)
        mics_.pop_back();
    micsChanged();
    offsets_.resize(mics_.size());
    rightHalf.resize(mics_.size());
    numberMics();
    return remove;
}

bool MicSet::addPreviewPair()
{
    if (!mics_.empty() && mics_.back()->micKind() == MicChannel::kPreview)
        return false;
    // An odd count needs a filler first: 7 microphones need 3 more, 8 need 2. The room is checked
    // for all of them before the first is created.
    const int needed = (mics_.size() % 2 == 1 ? 1 : 0) + 2;
    if (int(mics_.size()) + needed > kMaxMics)
        return false;
    // The filler puts "Preview" on an even index, the only place where numberMics links a pair.
    if (mics_.size() % 2 == 1)
        createMic("dummy", MicChannel::kDummy);
    MicChannel* left = createMic("Preview", MicChannel::kPreview);
    MicChannel* right = createMic("PreviewR", MicChannel::kPreview);
    if (left == nullptr || right == nullptr)
        return false;
    left->setPan(0.0f);
    right->setPan(1.0f);
    if (auto* l = dynamic_cast<MicDefinition*>(left))
        l->flags |= MicChannel::kStereoOut;
    if (auto* r = dynamic_cast<MicDefinition*>(right))
        r->flags |= MicChannel::kStereoOut;
    // The links depend on the stereo flags, so this comes after they are set.
    numberMics();
    return true;
}

void MicSet::writeMicBlocks(TextStream& stream, const std::vector<bool>* mask) const
{
    for (size_t i = 0; i < mics_.size(); ++i) {
        const MicChannel& m = *mics_[i];
        // A microphone beyond the end of a short mask counts as not chosen.
        if (m.micKind() != MicChannel::kNormal || (mask != nullptr && (i >= mask->size() || !(*mask)[i])))
            continue;
        stream << '"' << escapeQuotes(m.getName()) << "\" {\n";
        m.writeChannelBlock(stream);
        stream << "}" << "\n";
    }
}

void MicSet::setAmbientOffset(double seconds)
{
    // A value above the maximum is dropped to 0, not cut to the maximum.
    if (seconds < 0.0 || seconds > ambientMax_)
        seconds = 0.0;
    // Adding 0.5 before the cut to int rounds to the nearest sample: 100.6 becomes 101.1 and then
    // 101.
    const int samples = std::max(0, int(getSampleRate() * seconds + 0.5));
    for (size_t i = 0; i < mics_.size(); ++i)
        if (mics_[i]->micFlags() & MicChannel::kAmbientOffset)
            offsets_.set(int(i), samples);
}

int MicSet::packedSizeSlot() const
{
    if (packing() == 0)
        return -1;
    return sixteenBit() ? 1 : 0;
}

void MicSet::setLoadFlags(uint8_t flags)
{
    loadFlags_ = flags;
    for (auto& m : mics_)
        m->setLoadFlags(flags);
}

void MicSet::setNeedsClean(bool on)
{
    // The mark is written into this set and each master above it, because needsClean() reads a
    // set's own value and does not go through the root.
    for (MicSet* set = this; set != nullptr; set = set->parent_)
        set->needsClean_.store(on, std::memory_order_release);
}

bool MicSet::markCheck() const
{
    // The microphones looked at are the root's, while the flag returned when none is marked is
    // this set's own.
    for (const auto& m : root()->mics_)
        if (m->hasLoadMark())
            return true;
    return loadMarkFlag_;
}
