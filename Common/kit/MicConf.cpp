/*
 * Reads a microphone configuration in two passes. MicConfReader takes the top-level entries and
 * captures each "mic" block as text; MicBlockScanner then runs over that text for the few keys the
 * record needs, while the text itself stays in the record. Entries take effect in the order of the
 * text, so a "hidden" line marks only the microphones after it. A microphone without a name ends
 * the reading, and the records stored before it stay.
 */
#include "kit/MicConf.h"

#include "foundation/CheckedNumber.h"
#include "foundation/ConfigFile.h"
#include "foundation/ConfigFileReader.h"
#include "foundation/Parse.h"
#include "kit/SettingBounds.h"
#include "sampledata/MaxMics.h"
#include "sampledata/MicChannel.h"
#include "sampledata/WaveFormat.h"

namespace {

// The slowest recording rate a library may declare, Hz.
constexpr double kMinRecordingRate = 1000.0;

// A library's recording rate: 0 (none given) or a rate a sample can have.
double readRecordingRate(ReaderContext& ctx)
{
    // The text is kept beside the number so that the second range check can quote it in its
    // report.
    const std::string& text = ctx.nextText();
    const double rate = readDoubleWithin(text, 0.0, double(kMaxSampleRate), 0.0, ctx.origin());
    // Zero passes silently as "none given". A rate of 500 lies inside the first range but is
    // reported here and becomes 0, while 1000 itself is accepted.
    if (rate > 0.0 && rate < kMinRecordingRate)
    {
        reportOutOfRange(ctx.origin(), text, kMinRecordingRate, double(kMaxSampleRate), 0.0);
        return 0.0;
    }
    return rate;
}

// Picks the few keys the kit model needs out of a captured mic block; every
// other line is the microphone channel's.
class MicBlockScanner : public ConfigFileReader
{
public:
    explicit MicBlockScanner(MicRecord& mic) : mic_(mic) {}

    int readEntry(ReaderContext& ctx) override
    {
        const std::string& key = ctx.keyword();
        if (key == "name")
            mic_.name = ctx.nextText();
        else if (key == "mixname")
            mic_.mixName = ctx.nextText();
        else if (key == "filename")
            mic_.fileName = ctx.nextText();
        else if (key == "dummy")
            mic_.dummy = true;
        else if (key == "always")
            mic_.flags |= MicChannel::kAlways;
        else if (key == "ambientfade")
            mic_.flags |= MicChannel::kAmbientFade;
        else if (key == "ambientoffset")
            mic_.flags |= MicChannel::kAmbientOffset;
        else if (key == "stereo")
        {
            // Takes the words in either order: "stereo in out" sets both flags, and a word other
            // than these two is ignored without a report.
            while (!ctx.atLineEnd())
            {
                const std::string& word = ctx.nextText();
                if (word == "out")
                    mic_.flags |= MicChannel::kStereoOut;
                else if (word == "in")
                    mic_.flags |= MicChannel::kStereoIn;
            }
        }
        // Runs for known and unknown keys alike, so that lines inside a nested block, such as a
        // "name" there, are not taken for the microphone's own.
        ctx.skipBlock();
        return 1;
    }

private:
    MicRecord& mic_;
};

// Handles the top level of the text. Except for a nameless microphone, a bad entry is reported and
// the reading goes on.
class MicConfReader : public ConfigFileReader
{
public:
    explicit MicConfReader(MicConf& conf) : conf_(conf) {}

    int readEntry(ReaderContext& ctx) override
    {
        const std::string& key = ctx.keyword();
        if (key == "mic")
            return readMic(ctx);
        if (key == "mixes")
        {
            if (!ctx.opensBlock())
                reportError(ctx, " 'mixes' needs a block\n");
            else
                conf_.mixes = ctx.captureBlock();
            return 1;
        }
        if (key == "hidden")
            hidden_ = true;
        else if (key == "miccount")
            conf_.explicitCount = ctx.nextIntWithin(0, kMaxMics);
        else if (key == "samplerate")
            conf_.sampleRate = readRecordingRate(ctx);
        else if (key == "laylim")
        {
            // Limits missing at the end of the line become -1, so a line with two numbers sets
            // soft and middle and clears the hard limit.
            for (int& limit : conf_.layerLimits)
                limit = ctx.atLineEnd() ? -1 : ctx.nextIntWithin(-1, settingbounds::kMaxLayers);
        }
        else if (key == "fixedlayers")
            conf_.fixedLayers = ctx.nextIntWithin(0, settingbounds::kMaxLayers);
        else if (key == "releasemargin")
            conf_.releaseMarginSeconds = ctx.nextDoubleWithin(0.0, settingbounds::kMaxSeconds, 0.0);
        else if (key == "ambientmax")
            conf_.ambientMaxSeconds = ctx.nextDoubleWithin(0.0, settingbounds::kMaxSeconds, 0.0);
        else if (key == "nobleedzeroesleak")
            conf_.noBleedZeroesLeak = true;
        else
        {
            reportError(ctx, " unknown micconf entry '%s'\n", key.c_str());
            ctx.skipBlock();
        }
        return 1;
    }

private:
    // Stores one record per block. The return value is the reader's: 0 stops the whole text, 1
    // goes on, even after a "mic" line without a block.
    int readMic(ReaderContext& ctx)
    {
        if (!ctx.opensBlock())
        {
            reportError(ctx, " 'mic' needs a block\n");
            return 1;
        }
        MicRecord mic;
        // Taken before the capture, which moves the reader past the block.
        mic.line = ctx.lineNumber();
        mic.hidden = hidden_;
        mic.block = ctx.captureBlock();
        ConfigFile blockText(mic.block, ctx.sourceName() + " mic");
        MicBlockScanner scanner(mic);
        scanner.readText(blockText);
        if (mic.name.empty())
        {
            reportError(ctx, "Mic definition ended without 'name' specified\n");
            return 0;
        }
        // The move comes last because the scanner writes into mic through a reference.
        conf_.mics.push_back(std::move(mic));
        return 1;
    }

    MicConf& conf_;
    bool hidden_ = false;
};

}  // namespace

// Each call makes a new reader, so a "hidden" line in one text does not carry over to the next.
// Microphones are appended, while a single setting given again replaces the earlier value.
int MicConf::read(RawConfigFile& file)
{
    MicConfReader reader(*this);
    return reader.readText(file);
}

int MicConf::findMic(std::string_view name) const
{
    for (size_t i = 0; i < mics.size(); ++i)
    {
        if (mics[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}
