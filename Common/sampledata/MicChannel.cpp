/*
 * Writes a library microphone's definition as text keys, leaving out those that are empty or
 * unset, and copies a definition under a new name.
 */
#include "sampledata/MicChannel.h"

#include "foundation/ReaderContext.h"
#include "foundation/StringUtil.h"
#include "foundation/TextStream.h"

bool MicChannel::readChannelBlock(ReaderContext& ctx)
{
    ctx.skipBlock();
    return false;
}

void MicDefinition::writeChannelBlock(TextStream& stream) const
{
    // The microphone definition keys; the mixer's channel adds its own.
    stream << "name \"" << escapeQuotes(name_) << "\"\n";
    if (!mixName.empty())
        stream << "mixname \"" << escapeQuotes(mixName) << "\"\n";
    if (!fileName.empty())
        stream << "filename \"" << escapeQuotes(fileName) << "\"\n";
    if (flags & kAlways)
        stream << "always\n";
    if (flags & kAmbientOffset)
        stream << "ambientoffset\n";
    // A preview microphone is written as "dummy" too.
    if (kind_ != kNormal)
        stream << "dummy\n";
    // Flags 0x03 give "stereo out in", 0x02 gives "stereo in".
    if (flags & (kStereoOut | kStereoIn))
        stream << "stereo" << ((flags & kStereoOut) ? " out" : "") << ((flags & kStereoIn) ? " in" : "") << "\n";
}

std::unique_ptr<MicChannel> MicDefinition::cloneAs(const std::string& name) const
{
    auto copy = std::make_unique<MicDefinition>(name, kind_);
    // With no file name set this is the source's name, so the copy keeps using the source's
    // samples.
    copy->fileName = sampleFileName();
    copy->flags = flags & (kStereoOut | kStereoIn | kAlways | kAmbientFade | kAmbientOffset | 0x40);
    copy->pan = pan;
    return copy;
}
