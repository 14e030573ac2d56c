/*
 * Builds one slot's drum and ties its microphones to the kit's. The calls build on each other:
 * setLibrary wraps the library's microphones, loadDrum copies a drum and gives it pads of its own,
 * and mapMicrophones then links kit channels to the wrapped microphones. Mapping has to follow
 * loadDrum, because the mirror flag is read from the loaded drum, and has to be repeated after
 * setLibrary, because new wrappers start without a target. Pointers given to attach take effect at
 * the next loadDrum.
 */
#include "plugin/XPad.h"

#include "kit/Drum.h"
#include "kit/InstrumentSetup.h"
#include "foundation/Log.h"
#include "sampler/Pad.h"
#include "sampler/PadHolder.h"
#include "kit/PadEntry.h"
#include "sampledata/SampleLibrary.h"

#include <cstdio>

namespace {

// A microphone of the slot's library: its definition as the library has it
// (so the library's pad texts and sample folders name it), heard through the
// kit channel it is mapped onto.
class SlotMic : public MicChannel
{
public:
    // The texts and flags are copied by value, so nothing here refers back to the source
    // microphone. Index, partner and target start unset.
    explicit SlotMic(const MicChannel& source)
        : name_(source.getName()),
          mixName_(source.getMixName()),
          displayName_(source.getDisplayName()),
          fileName_(source.sampleFileName()),
          flags_(source.micFlags()),
          kind_(source.micKind())
    {
    }

    const std::string& getName() const override { return name_; }
    std::string getMixName() const override { return mixName_; }
    std::string getDisplayName() const override { return displayName_; }
    std::string sampleFileName() const override { return fileName_; }
    uint32_t micFlags() const override { return flags_; }
    int micKind() const override { return kind_; }
    int micIndex() const override { return index_; }
    void setMicIndex(int index) override { index_ = index; }
    void setRightPartner(MicChannel* partner) override { partner_ = partner; }
    MicChannel* rightPartner() const override { return partner_; }
    // Load flags, leak setting and pan are ignored here; hasLoadMark asks the mapped kit channel
    // instead, and is false while there is none.
    void setLoadFlags(uint8_t) override {}
    void setNoBleedZeroesLeak(bool) override {}
    void setPan(float) override {}
    bool hasLoadMark() const override { return target_ != nullptr && target_->hasLoadMark(); }
    void writeChannelBlock(TextStream&) const override {}
    std::unique_ptr<MicChannel> cloneAs(const std::string& name) const override
    {
        auto copy = std::make_unique<SlotMic>(*this);
        copy->name_ = name;
        copy->target_ = nullptr;
        return copy;
    }
    const MicChannel* renderChannel() const override { return target_; }

    void setTarget(const MicChannel* target) { target_ = target; }

private:
    std::string name_, mixName_, displayName_, fileName_;
    uint32_t flags_;
    int kind_;
    int index_ = 0;
    MicChannel* partner_ = nullptr;
    const MicChannel* target_ = nullptr;
};

// The flag alone is not enough: a microphone marked stereo but without a partner is treated as
// mono.
bool stereoLeft(const MicChannel* mic)
{
    return mic != nullptr && (mic->micFlags() & MicChannel::kStereoOut) != 0 && mic->rightPartner() != nullptr;
}

// "Kit-L" / "Kit-R": the two halves of a kit pair named so.
int kitSide(const MicChannel* mic)
{
    if (mic == nullptr)
        return 0;
    const std::string& name = mic->getName();
    if (name == "Kit-L")
        return 1;
    if (name == "Kit-R")
        return 2;
    return 0;
}

}  // namespace

XPad::XPad(int32_t identity, int32_t slot, MicSet& kit) : identity_(identity), slot_(slot), kit_(kit), set_(&kit)
{
    // Slot 0 gets "X1-". Sixteen bytes hold the longest 32-bit number with its letter, dash and
    // NUL.
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "X%d-", int(slot + 1));
    prefix_ = prefix;
}

XPad::~XPad()
{
    dropPads();
}

// The pointers are only stored; a holder that already exists keeps those it was built with.
void XPad::attach(PadLoadOwner* owner, AudioRetirer* retirer, AudioClock* clock, AudioThreadLog* log)
{
    loadOwner_ = owner;
    retirer_ = retirer;
    clock_ = clock;
    log_ = log;
}

void XPad::dropPads()
{
    // Voices stop before their pads are cleared. The key table holds bare pointers to pads, so it
    // must be emptied along with them.
    if (holder_) {
        holder_->stopAllVoices();
        holder_->clear();
        holder_.reset();
    }
    drums_.clear();
    keyTable.fill(nullptr);
}

void XPad::setLibrary(int32_t library, InstrumentSetup* setup)
{
    dropPads();
    drumIndex_ = -1;
    set_.reset();
    set_.setSource(nullptr);
    library_ = library;
    // A negative library leaves the setup null whatever was passed, and loadDrum then answers 0.
    setup_ = library >= 0 ? setup : nullptr;
    if (!setup_)
        return;
    MicSet& source = setup_->micSet();
    set_.setSource(&source);
    set_.library().setLocation(source.library().location());
    for (int i = 0; i < source.createdMicCount(); ++i)
        if (const MicChannel* mic = source.mic(i))
            set_.adoptMic(std::make_unique<SlotMic>(*mic));
    set_.numberMics();
    set_.markOwnMics();
}

int32_t XPad::loadDrum(int32_t drum)
{
    // The index is recorded before any check, so drumIndex() shows the requested drum even when 0
    // is returned. Those early returns also leave previously loaded pads in place.
    drumIndex_ = drum;
    if (drum < 0 || !setup_)
        return 0;
    const std::vector<Drum*>& source = setup_->drums();
    if (size_t(drum) >= source.size()) {
        logError("Slot %d: library %d has no drum %d\n", int(slot_), int(library_), int(drum));
        return 0;
    }
    dropPads();
    // Working on a copy lets the entries be connected to this slot's pads without touching the
    // library's own drum.
    auto copy = std::make_unique<Drum>(*source[size_t(drum)]);
    holder_ = std::make_unique<PadHolder>(set_, nullptr);
    holder_->setLoadOwner(loadOwner_);
    holder_->setRetirer(retirer_);
    holder_->setAudioClock(clock_);
    holder_->setAudioLog(log_);
    holder_->cacheKept = 1;
    for (size_t i = 0; i < setup_->padConfigCount(); ++i)
        setup_->openPadConfig(int(i), *holder_);

    // Only the drum's pads (and the pads they lean on) stay.
    auto keep = [](Pad* pad) {
        if (pad != nullptr)
            pad->markGroupsUsed();
    };
    for (PadEntry& entry : copy->pads) {
        // Entries carry unprefixed names, so this lookup has to come before the pads are renamed
        // below.
        connectEntry(entry, holder_->findPadByName(entry.padName));
        if (Pad* pad = entry.pad) {
            keep(pad);
            // Links are followed one step from each entry's pad; the pads that these linked pads
            // name in turn are not visited here.
            keep(pad->alternative);
            keep(pad->substitute);
            keep(static_cast<Pad*>(pad->soundSource));
            keep(pad->aftertoucher);
            keep(pad->gatherLonger);
            keep(pad->sustainPad);
            keep(pad->aliasOf);
        }
    }
    // Pruning comes before the loop that loads samples, so files are read just for the pads that
    // remain.
    holder_->prune();
    for (auto* n = holder_->padList().head(); n != nullptr; n = n->next) {
        Pad* pad = n->value;
        pad->loadSampleFiles(nullptr, holder_->revstereo != 0);
        // In slot 0 a pad "Snare" becomes "X1-Snare", while the drum's entry still says "Snare".
        pad->padName = prefix_ + pad->padName;
        pad->position = identity_;
    }
    holder_->connected = 1;
    holder_->soloCounter = holder_->soloCount();
    copy->applyVariant(-1);
    drums_.insert(drums_.begin(), std::move(copy));
    return 1;
}

// Compares the entry's name, not the pad's, which is why callers pass names without the prefix.
Pad* XPad::padNamed(const std::string& name) const
{
    if (const Drum* drum = firstDrum())
        for (const PadEntry& entry : drum->pads)
            if (entry.padName == name && entry.pad)
                return entry.pad;
    return nullptr;
}

void XPad::mapMicrophones(const std::vector<bool>& used)
{
    const int kitMics = kit_.createdMicCount();
    set_.mapsMics = true;
    // Both tables are rebuilt on every call; -1 means that the kit channel takes nothing from this
    // slot.
    set_.sourceIndex.assign(size_t(kitMics), -1);
    set_.rightHalf.assign(size_t(kitMics), 0);
    const bool mirror = firstDrum() != nullptr && firstDrum()->mirror;

    for (int k = 0; k < kitMics; ++k) {
        const MicChannel* mic = kit_.mic(k);
        if (mic == nullptr || mic->micKind() != MicChannel::kNormal || set_.rightHalf[size_t(k)])
            continue;
        const bool stereo = stereoLeft(mic);
        // The right half is marked even when the pair turns out to be unused, so it is never
        // matched on its own as a mono channel.
        if (stereo && k + 1 < kitMics)
            set_.rightHalf[size_t(k + 1)] = 1;
        // Kit channels beyond the end of the list count as unused. For a pair, one wanted half is
        // enough to map both.
        const bool wanted = size_t(k) < used.size() && used[size_t(k)];
        const bool rightWanted = stereo && size_t(k + 1) < used.size() && used[size_t(k + 1)];
        if (!wanted && !rightWanted)
            continue;
        const int s = set_.findSimilarMic(stereo, mic->getName(), mic->getMixName());
        set_.sourceIndex[size_t(k)] = s;
        if (stereo && k + 1 < kitMics) {
            const MicChannel* sourceMic = set_.mic(s);
            // If kit pair 4/5 matches source pair 2/3, the table gets 4 to 2 and 5 to 3. If source
            // 2 is mono, both halves take 2.
            set_.sourceIndex[size_t(k + 1)] = s >= 0 && stereoLeft(sourceMic) ? s + 1 : s;
        }
    }
    // A drum from the other side of the kit plays mirrored: left and right
    // of every pair change places.
    if (mirror) {
        // With 4 to 2 and 5 to 3, the swap gives 4 to 3 and 5 to 2; a pair fed by one mono source
        // is unchanged. "Kit-L" and "Kit-R" are exchanged only when both were found.
        int kitLeft = -1, kitRight = -1;
        for (int k = 0; k < kitMics; ++k) {
            const MicChannel* mic = kit_.mic(k);
            if (stereoLeft(mic) && k + 1 < kitMics)
                std::swap(set_.sourceIndex[size_t(k)], set_.sourceIndex[size_t(k + 1)]);
            if (kitSide(mic) == 1)
                kitLeft = k;
            else if (kitSide(mic) == 2)
                kitRight = k;
        }
        if (kitLeft >= 0 && kitRight >= 0)
            std::swap(set_.sourceIndex[size_t(kitLeft)], set_.sourceIndex[size_t(kitRight)]);
    }
    // Every microphone of the slot is heard through the first kit channel
    // that takes it.
    for (int i = 0; i < set_.createdMicCount(); ++i) {
        auto* mic = dynamic_cast<SlotMic*>(set_.mic(i));
        if (mic == nullptr)
            continue;
        // Runs after the mirror swap so that targets follow it. When kit channels 4 and 5 both
        // take source 2, its target is channel 4. A microphone no channel takes gets null, which
        // also clears a target from an earlier mapping.
        const MicChannel* target = nullptr;
        for (int k = 0; k < kitMics && target == nullptr; ++k)
            if (set_.sourceIndex[size_t(k)] == i)
                target = kit_.mic(k);
        mic->setTarget(target);
    }
}

void XPad::copyPadSettings(const std::vector<PadEntry>& entries)
{
    for (const PadEntry& entry : entries) {
        if (entry.pad == nullptr)
            break;
        // Pads the slot's drum does not have are passed over, and the remaining entries are still
        // tried.
        if (Pad* mine = padNamed(entry.padName))
            mine->copyAdjustableFrom(*entry.pad);
    }
}

void XPad::resetForPreview()
{
    if (!holder_)
        return;
    for (auto* n = holder_->padList().head(); n != nullptr; n = n->next) {
        Pad* pad = n->value;
        // The qualified call runs the base class's reset itself, not a reset that Pad may declare
        // or override.
        pad->VelocityTrafo::reset();
        pad->setLayerLimits(1, 1, 1);
        // Only the link is cut; the alternative pad itself stays in the holder.
        pad->alternative = nullptr;
        pad->setBlockSounds(false);
    }
}
