// What the microphone set needs of a microphone channel. The mixer's Mic
// channel implements it; MicDefinition is a plain implementation that holds a
// library's microphone definition until (and where) no mixer channel exists.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class ReaderContext;
class TextStream;

class MicChannel
{
public:
    // Flag bits of a microphone definition.
    static constexpr uint32_t kStereoOut = 0x01;
    static constexpr uint32_t kStereoIn = 0x02;
    static constexpr uint32_t kAlways = 0x04;
    static constexpr uint32_t kAmbientFade = 0x08;
    static constexpr uint32_t kAmbientOffset = 0x10;
    // Kinds.
    static constexpr int kNormal = 0;
    static constexpr int kDummy = 1;
    static constexpr int kPreview = 2;

    virtual ~MicChannel() = default;

    virtual const std::string& getName() const = 0;
    // The mix name, else the name.
    virtual std::string getMixName() const = 0;
    // The user's name, else the mix name, else the name.
    virtual std::string getDisplayName() const = 0;
    // File-name stem of the microphone's samples: the file name, else the name.
    virtual std::string sampleFileName() const = 0;
    virtual uint32_t micFlags() const = 0;
    virtual int micKind() const = 0;
    virtual int micIndex() const = 0;
    virtual void setMicIndex(int index) = 0;

    // Set by the microphone set when it numbers its microphones.
    virtual void setRightPartner(MicChannel* partner) = 0;
    virtual MicChannel* rightPartner() const = 0;
    virtual void setLoadFlags(uint8_t flags) = 0;
    virtual void setNoBleedZeroesLeak(bool on) = 0;
    virtual void setPan(float pan) = 0;
    // Whether the channel carries the load mark of a set (the mixer's mark).
    virtual bool hasLoadMark() const = 0;
    // The channel's block of the mixer text (the mixer writes its own).
    virtual void writeChannelBlock(TextStream& stream) const = 0;
    // Reads such a block (the reader stands at its opening brace) over the
    // channel's settings; a channel without mixer settings skips it (false).
    virtual bool readChannelBlock(ReaderContext& ctx);
    // A copy under another name, for an extra microphone of another set.
    virtual std::unique_ptr<MicChannel> cloneAs(const std::string& name) const = 0;
    // The channel voices of this microphone are rendered into: itself, or for
    // a microphone of another library played in this kit, the kit's channel
    // it is mapped onto (none: not heard).
    virtual const MicChannel* renderChannel() const { return this; }
};

class MicDefinition : public MicChannel
{
public:
    MicDefinition(std::string name, int kind = kNormal) : name_(std::move(name)), kind_(kind) {}

    const std::string& getName() const override { return name_; }
    std::string getMixName() const override { return mixName.empty() ? name_ : mixName; }
    std::string getDisplayName() const override
    {
        return !userName.empty() ? userName : getMixName();
    }
    std::string sampleFileName() const override { return fileName.empty() ? name_ : fileName; }
    uint32_t micFlags() const override { return flags; }
    int micKind() const override { return kind_; }
    int micIndex() const override { return index_; }
    void setMicIndex(int index) override { index_ = index; }
    void setRightPartner(MicChannel* partner) override { partner_ = partner; }
    MicChannel* rightPartner() const override { return partner_; }
    void setLoadFlags(uint8_t f) override { loadFlags = f; }
    void setNoBleedZeroesLeak(bool on) override { noBleedZeroesLeak = on; }
    void setPan(float p) override { pan = p; }
    bool hasLoadMark() const override { return loadMark; }
    void writeChannelBlock(TextStream& stream) const override;
    std::unique_ptr<MicChannel> cloneAs(const std::string& name) const override;

    std::string mixName;
    std::string userName;
    std::string fileName;
    uint32_t flags = 0;
    uint8_t loadFlags = 0;
    bool noBleedZeroesLeak = false;
    bool loadMark = false;
    float pan = 0.5f;

private:
    std::string name_;
    int kind_;
    int index_ = -1;
    MicChannel* partner_ = nullptr;
};
