/*
 * Reads a pad configuration into records without interpreting the pads themselves. readEntry sorts
 * each line into a setting, an alias or kept text, and readPad captures pad blocks and has
 * PadBlockScanner pick out name and key. Order matters: an alias or a named block that amends a
 * pad must come after the pad it refers to.
 */
#include "kit/PadConfigRecords.h"

#include "foundation/ConfigFile.h"
#include "foundation/StringUtil.h"
#include "kit/SettingBounds.h"
#include "sampledata/WaveFormat.h"

namespace {

// Picks name and key out of a captured pad block; every other line is the
// pad's own.
class PadBlockScanner : public ConfigFileReader
{
public:
    explicit PadBlockScanner(PadRecord& pad) : pad_(pad) {}

    int readEntry(ReaderContext& ctx) override
    {
        if (ctx.keyword() == "name")
            pad_.name = ctx.nextText();
        else if (ctx.keyword() == "key")
            pad_.key = ctx.nextText();
        // Steps over nested blocks, so a "name" or "key" inside one does not overwrite the pad's
        // own.
        ctx.skipBlock();
        return 1;
    }

private:
    PadRecord& pad_;
};

// The rest of the current line as quoted tokens.
std::string restOfLine(ReaderContext& ctx)
{
    // Each token is quoted again, so that word borders survive: the tokens 1 and Room A become "1"
    // "Room A", which reads back as two tokens.
    std::string text;
    while (!ctx.atLineEnd())
    {
        if (!text.empty())
            text += ' ';
        text += '"' + escapeQuotes(ctx.nextText()) + '"';
    }
    return text;
}

}  // namespace

int PadConfigRecords::readEntry(ReaderContext& ctx)
{
    // A copy, because the key is still needed after further tokens or a block have been read from
    // ctx.
    const std::string key = ctx.keyword();
    if (key == "pad")
        return readPad(ctx);
    if (key == "padconfversion" || key == "expansion")
    {
        const std::string value = ctx.nextText();
        // An entry without a value leaves the earlier value in place.
        if (!value.empty())
            (key == "expansion" ? expansion : version) = value;
    }
    else if (key == "cache")
        cache = true;
    else if (key == "revstereo")
        revstereo = true;
    // The same bounds as the pad holder's reading of these keys.
    else if (key == "mastervolume")
        masterVolume = ctx.nextDoubleWithin(0.0, settingbounds::kMaxGain, 1.0);
    else if (key == "samplerate")
        sampleRate = ctx.nextDoubleWithin(0.0, double(kMaxSampleRate), 0.0);
    else if (key == "ambientoffset")
        ambientOffset = ctx.nextDoubleWithin(-settingbounds::kMaxSeconds, settingbounds::kMaxSeconds, 0.0);
    else if (key == "16bit" || key == "pack")
        (key == "pack" ? packing : sixteenBit) = ctx.atLineEnd() ? 1 : ctx.nextInt();
    else if (key == "alias")
    {
        // The keys are read before the name is checked, so the line is used up even when the alias
        // is refused.
        PadAlias alias;
        alias.padName = ctx.nextText();
        while (!ctx.atLineEnd())
            alias.keys.push_back(ctx.nextText());
        if (findPadByName(alias.padName) == nullptr)
            reportError(ctx, " no such Pad '%s' to alias\n", alias.padName.c_str());
        else
            aliases.push_back(std::move(alias));
    }
    else if (key == "defaultpad" || key == "group" || key == "mixer" || key == "xtrafade" || key == "phaseshift")
        others.emplace_back(key, ctx.opensBlock() ? ctx.captureBlock() : restOfLine(ctx));
    else
    {
        // Reported but not fatal; the block is skipped so its lines are not read as top-level
        // entries.
        reportError(ctx, " unknown Padfile entry '%s'\n", key.c_str());
        ctx.skipBlock();
    }
    return 1;
}

// A "pad" line either starts a new pad, whose name is inside the block, or names an earlier pad to
// extend. Every path returns 1, so a bad pad does not stop the reading.
int PadConfigRecords::readPad(ReaderContext& ctx)
{
    const std::string name = ctx.atLineEnd() ? std::string() : ctx.nextText();
    if (!ctx.opensBlock())
    {
        reportError(ctx, " 'pad' needs a block\n");
        return 1;
    }
    // On a line like "pad {" the token read above can be the brace itself, which must not count as
    // a name.
    if (!name.empty() && name != "{")
    {
        // A named block amends a pad read before.
        for (PadRecord& pad : pads)
        {
            if (pad.name == name)
            {
                // The new lines go after the old ones in the pad's text. They are not scanned, so
                // the record's name and key stay as the first block set them.
                pad.block += ctx.captureBlock();
                return 1;
            }
        }
        reportError(ctx, " no such Pad '%s'\n", name.c_str());
        ctx.skipBlock();
        return 1;
    }
    PadRecord pad;
    // Noted before the capture moves the reader to the end of the block.
    pad.line = ctx.lineNumber();
    pad.block = ctx.captureBlock();
    ConfigFile blockText(pad.block, ctx.sourceName() + " pad");
    PadBlockScanner scanner(pad);
    scanner.readText(blockText);
    pads.push_back(std::move(pad));
    return 1;
}

const PadRecord* PadConfigRecords::findPadByName(std::string_view name) const
{
    // With duplicate names the earliest pad wins. The result points into pads itself, so don't
    // keep it while more pads are being read.
    for (const PadRecord& pad : pads)
    {
        if (pad.name == name)
            return &pad;
    }
    return nullptr;
}
