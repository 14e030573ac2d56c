#include "kit/InstrumentSetup.h"

#include <algorithm>
#include <utility>

#include "foundation/ConfigFile.h"
#include "foundation/ConfigFileReader.h"
#include "kit/LibraryNames.h"
#include "sampledata/MicChannel.h"
#include "sampledata/MicSet.h"
#include "foundation/Log.h"
#include "kit/PadConfigRecords.h"
#include "sampledata/SampleLibrary.h"
#include "foundation/StringUtil.h"
#include "foundation/TextStream.h"

namespace {

// A drum block of the setup text.
class DrumReader : public ConfigFileReader
{
public:
    explicit DrumReader(Drum& drum) : drum_(drum) {}

    int readEntry(ReaderContext& ctx) override
    {
        const std::string& key = ctx.keyword();
        if (key == "display")
            drum_.displayName = ctx.nextText();
        else if (key == "group")
            drum_.groupName = ctx.nextText();
        else if (key == "description")
            drum_.description = ctx.nextText();
        else if (key == "mirror")
            drum_.mirror = true;
        else if (key == "variant")
        {
            DrumVariant variant;
            variant.name = ctx.nextText();
            if (!ctx.atLineEnd())
                variant.displayName = ctx.nextText();
            if (variant.name.empty())
                reportError(ctx, " a variant needs a name\n");
            else
                drum_.variants.push_back(std::move(variant));
        }
        else if (key == "pad")
            readPad(ctx);
        else
        {
            reportError(ctx, " unknown uberconfig entry '%s'\n", key.c_str());
            ctx.skipBlock();
        }
        return 1;
    }

    int endBlock(ReaderContext& ctx) override
    {
        const int variants = static_cast<int>(drum_.variants.size());
        for (const PadEntry& pad : drum_.pads)
        {
            if (pad.variant >= 0 && pad.variant >= (variants == 0 ? 1 : variants))
                reportError(ctx, " pad '%s' of drum '%s' names variant %d, which the drum does not have\n",
                            pad.padName.c_str(), drum_.name.c_str(), pad.variant);
        }
        drum_.applyVariant(-1);
        return 1;
    }

private:
    void readPad(ReaderContext& ctx)
    {
        PadEntry entry;
        entry.articulation = ctx.nextText();
        entry.padName = ctx.nextText();
        if (entry.articulation.empty() || entry.padName.empty())
        {
            reportError(ctx, " 'pad' needs an articulation and a pad name\n");
            return;
        }
        while (!ctx.atLineEnd())
        {
            const std::string word = ctx.nextText();
            if (word == "alias" && !ctx.atLineEnd())
                entry.alias = ctx.nextText();
            else if (word == "variant" && !ctx.atLineEnd())
                entry.variant = ctx.nextInt();
            else
            {
                reportError(ctx, " unknown pad option '%s'\n", word.c_str());
                break;
            }
        }
        drum_.pads.push_back(std::move(entry));
    }

    Drum& drum_;
};

// A position block of the setup text.
class PositionReader : public ConfigFileReader
{
public:
    explicit PositionReader(Position& position) : position_(position) {}

    int readEntry(ReaderContext& ctx) override
    {
        const std::string& key = ctx.keyword();
        if (key == "longname")
            position_.longName = ctx.nextText();
        else if (key == "description")
            position_.description = ctx.nextText();
        else if (key == "mirror")
            position_.mirror = true;
        else if (key == "default")
            defaultName_ = ctx.nextText();
        else if (key == "drum")
            readDrum(ctx);
        else
        {
            reportError(ctx, " unknown uberconfig entry '%s'\n", key.c_str());
            ctx.skipBlock();
        }
        return 1;
    }

    int endBlock(ReaderContext& ctx) override
    {
        position_.defaultDrum = position_.drums.isEmpty() ? -1 : 0;
        if (!defaultName_.empty())
        {
            const int index = position_.drums.findIndexByName(defaultName_);
            if (index < 0)
                reportError(ctx, " no such drum '%s' for the default of '%s'\n", defaultName_.c_str(),
                            position_.name.c_str());
            else
                position_.defaultDrum = index;
        }
        position_.chosenDrum = position_.defaultDrum;
        position_.applyDrumChoice(-1);
        return 1;
    }

private:
    void readDrum(ReaderContext& ctx)
    {
        const std::string name = ctx.nextText();
        std::optional<std::string> id;
        if (!ctx.atLineEnd() && ctx.token(ctx.cursor()) != "{")
            id = ctx.nextText();
        if (!ctx.opensBlock() || name.empty())
        {
            reportError(ctx, " 'drum' needs a name and a block\n");
            ctx.skipBlock();
            return;
        }
        if (position_.drums.findIndexByName(name) >= 0)
        {
            reportError(ctx, " duplicate drum '%s' in '%s'\n", name.c_str(), position_.name.c_str());
            ctx.skipBlock();
            return;
        }
        auto* drum = new Drum(name, id);
        DrumReader reader(*drum);
        reader.readBlock(ctx);
        position_.drums.append(drum);
    }

    Position& position_;
    std::string defaultName_;
};

}  // namespace

// The setup text ("uberconfig").
class UberConfigReader : public ConfigFileReader
{
public:
    explicit UberConfigReader(InstrumentSetup& setup) : setup_(setup) {}

    int readEntry(ReaderContext& ctx) override
    {
        const std::string& key = ctx.keyword();
        if (key == "name")
            setup_.name_ = ctx.nextText();
        else if (key == "description")
            setup_.description_ = ctx.nextText();
        else if (key == "sustainpedal")
            readPedal(ctx, setup_.sustainController_);
        else if (key == "sustenutopedal" || key == "sostenutopedal")
            readPedal(ctx, setup_.sostenutoController_);
        else if (key == "padconfig")
        {
            while (!ctx.atLineEnd())
            {
                const std::string name = ctx.nextText();
                // Pad configurations are opened by these names: plain names
                // inside the library only.
                if (isPlainName(name))
                    setup_.padConfigs_.push_back(name);
                else
                    reportError(ctx, " pad configuration name '%s' is not a plain name\n", name.c_str());
            }
        }
        else if (key == "tools")
        {
            if (ctx.opensBlock())
                setup_.tools_.readBlock(ctx);
            else
                reportError(ctx, " 'tools' needs a block\n");
        }
        else if (key == "position")
            readPosition(ctx);
        else
        {
            reportError(ctx, " unknown uberconfig entry '%s'\n", key.c_str());
            ctx.skipBlock();
        }
        return 1;
    }

private:
    void readPedal(ReaderContext& ctx, int& controller)
    {
        const int value = ctx.nextInt();
        if (value < -1 || value > 127)
            reportError(ctx, " pedal controller %d out of range\n", value);
        else
            controller = value;
    }

    void readPosition(ReaderContext& ctx)
    {
        const std::string name = ctx.nextText();
        std::optional<std::string> id;
        if (!ctx.atLineEnd() && ctx.token(ctx.cursor()) != "{")
            id = ctx.nextText();
        if (!ctx.opensBlock() || name.empty())
        {
            reportError(ctx, " 'position' needs a name and a block\n");
            ctx.skipBlock();
            return;
        }
        if (setup_.positions_.findIndexByName(name) >= 0)
        {
            reportError(ctx, " duplicate position '%s'\n", name.c_str());
            ctx.skipBlock();
            return;
        }
        auto* position = new Position(name, id);
        PositionReader reader(*position);
        reader.readBlock(ctx);
        setup_.positions_.append(position);
    }

    InstrumentSetup& setup_;
};

// A kit preset text; every line goes to the setup.
class KitPresetReader : public ConfigFileReader
{
public:
    explicit KitPresetReader(InstrumentSetup& setup) : setup_(setup) {}
    int readEntry(ReaderContext& ctx) override { return setup_.readKitPresetEntry(ctx); }

private:
    InstrumentSetup& setup_;
};

InstrumentSetup::InstrumentSetup(MicSet& set, UseSet) : micSet_(&set)
{
}

InstrumentSetup::InstrumentSetup(MicSet* master) : ownSet_(std::make_unique<MicSet>(master)), micSet_(ownSet_.get())
{
}

InstrumentSetup::~InstrumentSetup()
{
    clear();
}

std::string InstrumentSetup::textName(std::string_view name) const
{
    return configPrefix + std::string(name);
}

bool InstrumentSetup::readSetup()
{
    clearKit();
    const std::string location = configLocation.empty() ? libraryFolder : configLocation;
    const std::string name = textName("uberconfig");
    ConfigFile file;
    if (!file.open(name, location))
    {
        logError("No setup text '%s' in '%s'\n", name.c_str(), location.c_str());
        file.close();
        return false;
    }
    UberConfigReader reader(*this);
    const int result = reader.readText(file);
    file.close();
    positions_.markKitPositions();
    collectDrums();
    return result != 0;
}

int InstrumentSetup::readMicConf()
{
    micConf_.clear();
    micSet_->reset();
    micSet_->library().setLocation(soundLocation.empty() ? libraryFolder : soundLocation);
    for (const LibraryProduct& product : products)
        micSet_->library().addProduct(product.name, product.folder, product.description);

    const std::string location = configLocation.empty() ? libraryFolder : configLocation;
    ConfigFile file;
    if (!file.open(textName("micconf"), location))
    {
        file.close();
        return 0;
    }
    const int result = readMicText(file);
    file.close();
    micSet_->markOwnMics();
    return result;
}

int InstrumentSetup::readMicText(RawConfigFile& text)
{
    const size_t first = micConf_.mics.size();
    const int result = micConf_.read(text);
    buildMics(first);
    return result;
}

void InstrumentSetup::buildMics(size_t firstRecord)
{
    MicSet& set = *micSet_;
    if (micConf_.explicitCount > 0)
        set.setExplicitMicCount(micConf_.explicitCount, true);
    if (micConf_.sampleRate > 0.0)
        set.setLibraryRate(static_cast<float>(micConf_.sampleRate));
    set.setLayerLimits(micConf_.layerLimits[0], micConf_.layerLimits[1], micConf_.layerLimits[2]);
    set.setFixedLayerCount(micConf_.fixedLayers);
    set.setReleaseMargin(static_cast<float>(micConf_.releaseMarginSeconds));
    if (micConf_.ambientMaxSeconds > 0.0)
        set.setAmbientMax(micConf_.ambientMaxSeconds);
    set.setNoBleedZeroesLeak(micConf_.noBleedZeroesLeak);
    for (size_t i = firstRecord; i < micConf_.mics.size(); ++i)
    {
        const MicRecord& record = micConf_.mics[i];
        MicChannel* mic = set.createMic(record.name, record.dummy ? MicChannel::kDummy : MicChannel::kNormal);
        if (mic == nullptr)
        {
            logError("Microphone '%s' left out: a set holds at most %d microphones\n", record.name.c_str(),
                     MicSet::kMaxMics);
            continue;
        }
        // Without the mixer's channels the definition is kept as read; the
        // mixer's channels read their blocks themselves.
        if (auto* definition = dynamic_cast<MicDefinition*>(mic))
        {
            definition->mixName = record.mixName.value_or(std::string());
            definition->fileName = record.fileName.value_or(std::string());
            definition->flags = record.flags;
        }
    }
    set.numberMics();
}

int InstrumentSetup::micCount() const
{
    return micSet_->getMicCount();
}

MicSet* InstrumentSetup::masterMicSet() const
{
    return micSet_->parent();
}

bool InstrumentSetup::openPadConfig(int index, ConfigFileReader& target)
{
    if (index < 0 || static_cast<size_t>(index) >= padConfigs_.size())
    {
        logError("Could not open Pad config file '%s'\n", formatString("#%d", index).c_str());
        return false;
    }
    return openPadConfig(padConfigs_[static_cast<size_t>(index)], target);
}

bool InstrumentSetup::openPadConfig(std::string_view name, ConfigFileReader& target)
{
    const std::string fullName = textName(name);
    const std::string location = configLocation.empty() ? libraryFolder : configLocation;
    ConfigFile file;
    if (!isPlainName(name) || !file.open(fullName, location))
    {
        logError("Could not open Pad config file '%s'\n", fullName.c_str());
        file.close();
        return false;
    }
    target.readText(file);
    file.close();
    return true;
}

int InstrumentSetup::checkPadNames(const PadConfigRecords& pads) const
{
    int missing = 0;
    for (const Position* position : positions_.items())
    {
        for (const Drum* drum : position->drums.items())
        {
            for (const PadEntry& entry : drum->pads)
            {
                if (pads.findPadByName(entry.padName) == nullptr)
                {
                    logError("Pad '%s' of drum '%s' in position '%s' is not in the pad configuration\n",
                             entry.padName.c_str(), drum->name.c_str(), position->name.c_str());
                    ++missing;
                }
            }
        }
    }
    return missing;
}

int InstrumentSetup::parseDrumFile(ReaderContext& ctx)
{
    std::vector<bool> named(positions_.size(), false);
    std::vector<bool>* outer = std::exchange(presetNamed_, &named);
    KitPresetReader reader(*this);
    const int result = reader.readBlock(ctx);
    presetNamed_ = outer;
    for (size_t i = 0; i < positions_.size(); ++i)
    {
        Position& position = *positions_[i];
        if (!named[i])
        {
            position.chosenDrum = position.defaultDrum;
            position.chosenVariant = -1;
        }
        position.applyDrumChoice(-1);
    }
    return result;
}

int InstrumentSetup::readKitPresetEntry(ReaderContext& ctx)
{
    const std::string key = ctx.keyword();
    if (key != "pos" && key != "variant")
    {
        ConfigFileReader::reportError(ctx, "Unknown kit preset entry '%s'", key.c_str());
        ctx.skipBlock();
        return 1;
    }
    const std::string positionName = ctx.nextText();
    const int index = positions_.findIndexByName(positionName);
    if (index < 0)
    {
        ConfigFileReader::reportError(ctx, "No such position '%s'", positionName.c_str());
        return 1;
    }
    Position& position = *positions_[static_cast<size_t>(index)];
    if (presetNamed_ != nullptr && static_cast<size_t>(index) < presetNamed_->size())
        (*presetNamed_)[static_cast<size_t>(index)] = true;

    if (key == "pos")
    {
        const std::string drumName = ctx.nextText();
        const int drum = drumName.empty() ? -1 : position.drums.findIndexByName(drumName);
        if (drum < 0 && !drumName.empty())
        {
            ConfigFileReader::reportError(ctx, "No such drum '%s' in position '%s'", drumName.c_str(),
                                          position.name.c_str());
            return 1;
        }
        if (drum != position.chosenDrum)
            position.chosenVariant = -1;
        position.chosenDrum = drum;
        return 1;
    }

    const int variant = ctx.nextInt();
    const Drum* drum = position.chosen();
    // A drum without listed variants has its one way of playing, 0.
    const int variants = drum == nullptr ? 0 : std::max<int>(1, static_cast<int>(drum->variants.size()));
    if (variant < -1 || variant >= variants)
        ConfigFileReader::reportError(ctx, "No variant %d of the drum in position '%s'", variant,
                                      position.name.c_str());
    else
        position.chosenVariant = variant;
    return 1;
}

void InstrumentSetup::writeKitPreset(TextStream& out) const
{
    for (const Position* position : positions_.items())
    {
        const Drum* drum = position->chosen();
        out << "pos \"" << escapeQuotes(position->name) << "\" \""
            << (drum ? escapeQuotes(drum->name) : std::string()) << "\"\n";
        if (drum != nullptr && position->chosenVariant >= 0)
            out << "variant \"" << escapeQuotes(position->name) << "\" " << position->chosenVariant << '\n';
    }
}

void InstrumentSetup::clear()
{
    clearKit();
    micConf_.clear();
    micSet_->reset();
}

void InstrumentSetup::clearKit()
{
    positions_.clear();
    drums_.clear();
    tools_.deleteAll();
    padConfigs_.clear();
    name_.clear();
    description_.clear();
    sustainController_ = kDefaultSustainController;
    sostenutoController_ = kDefaultSostenutoController;
}

void InstrumentSetup::resetState()
{
    fresh = true;
    changeCount = 0;
    loadCount = 0;
}

void InstrumentSetup::collectDrums()
{
    drums_.clear();
    for (Position* position : positions_.items())
    {
        for (Drum* drum : position->drums.items())
            drums_.push_back(drum);
    }
}
