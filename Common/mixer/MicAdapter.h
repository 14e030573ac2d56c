// The mixer's Mic behind the mic set's channel seam: the set owns the
// adapter, the adapter owns its Mic.
#pragma once

#include <memory>
#include <typeinfo>

#include "sampledata/MicChannel.h"

class Mic;

class MicAdapter final : public MicChannel
{
public:
    explicit MicAdapter(std::unique_ptr<Mic> mic);
    ~MicAdapter() override;

    Mic& mic() const { return *mic_; }
    // The Mic of a channel of a mic set; null for a channel the mixer did not
    // make (a plain definition). The voice renderer asks for every mic at
    // every block: an adapter renders into itself and, the class being
    // final, its type alone tells, so that answer is made in the caller.
    static Mic* micOf(const MicChannel* channel)
    {
        if (channel != nullptr && typeid(*channel) == typeid(MicAdapter))
            return static_cast<const MicAdapter*>(channel)->mic_.get();
        return renderedMicOf(channel);
    }

    const std::string& getName() const override;
    std::string getMixName() const override;
    std::string getDisplayName() const override;
    std::string sampleFileName() const override;
    uint32_t micFlags() const override;
    int micKind() const override;
    int micIndex() const override;
    void setMicIndex(int index) override;
    // The set unlinks every pair and links them again when it numbers its
    // mics; a pair linked again keeps its pans.
    void setRightPartner(MicChannel* partner) override;
    MicChannel* rightPartner() const override;
    void setLoadFlags(uint8_t flags) override;
    void setNoBleedZeroesLeak(bool on) override;
    void setPan(float pan) override;
    bool hasLoadMark() const override;
    void writeChannelBlock(TextStream& stream) const override;
    bool readChannelBlock(ReaderContext& ctx) override;
    std::unique_ptr<MicChannel> cloneAs(const std::string& name) const override;

private:
    // micOf for any other channel: the Mic of the channel it renders into.
    static Mic* renderedMicOf(const MicChannel* channel);

    std::unique_ptr<Mic> mic_;
    MicAdapter* partner_ = nullptr;       // the right half when this is a left half
    MicAdapter* leftAdapter_ = nullptr;   // the left half when this is a right half
    uint64_t serial_;                     // tells adapters apart across deletions
    uint64_t formerPartnerSerial_ = 0;    // the right half unlinked last
};
