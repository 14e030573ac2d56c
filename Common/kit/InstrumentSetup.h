// The instrument setup of one sound library: its kit positions with their
// drums and articulations, its stick and kick tools, its pad configurations
// and microphones, read from the library's setup ("uberconfig"), microphone
// ("micconf") and pad configuration texts; and the kit preset text that
// chooses a drum per position.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/DrumStick.h"
#include "kit/DrumStickVector.h"
#include "kit/LibraryManifest.h"
#include "kit/MicConf.h"
#include "kit/PadConfigSource.h"
#include "kit/PosHolder.h"

class ConfigFileReader;
class MicSet;
class PadConfigRecords;
class RawConfigFile;
class ReaderContext;
class TextStream;

class InstrumentSetup : public PadConfigSource
{
public:
    // Controller numbers of the pedals when the setup names none; -1 = none.
    static constexpr int kDefaultSustainController = 64;
    static constexpr int kDefaultSostenutoController = 66;

    // A setup whose microphone set lies below master (none: a master set).
    explicit InstrumentSetup(MicSet* master = nullptr);
    // A setup that reads its microphones into a set it does not own (the
    // instrument's master set, whose channels the mixer plays).
    struct UseSet
    {
    };
    InstrumentSetup(MicSet& set, UseSet);
    ~InstrumentSetup() override;
    InstrumentSetup(const InstrumentSetup&) = delete;
    InstrumentSetup& operator=(const InstrumentSetup&) = delete;

    // Where the library is (set by MVXName::apply): the folder, the location
    // its texts are opened in (the folder, or "&" + its container), where its
    // samples come from, and the prefix put before the names of its texts.
    std::string libraryFolder;
    std::string configLocation;
    std::string soundLocation;
    std::string configPrefix;
    std::vector<LibraryProduct> products;
    int libraryIndex = -1;
    bool secondGeneration = false;
    bool borrowing = false;
    bool singleProgram = false;
    bool scanned = false;

    // Reads the setup text ("uberconfig") of the library in place of the kit
    // read before; true when it was found and read. Unknown entries are
    // reported and skipped.
    bool readSetup();
    // Reads the microphone configuration ("micconf") after emptying the
    // microphone set; 0 on failure (no text, or a mic block without a name).
    int readMicConf();
    // Reads further microphone blocks (a text such as "Perc x-mics") into the
    // records and the microphone set, after the microphones there are.
    int readMicText(RawConfigFile& text);
    // Opens pad configuration index (in the order the setup lists them) or a
    // pad configuration by name, and lets target read it (a pad holder, or
    // PadConfigRecords). False, with "Could not open Pad config file '%s'\n"
    // in the error log, when there is no such text.
    bool openPadConfig(int index, ConfigFileReader& target) override;
    bool openPadConfig(std::string_view name, ConfigFileReader& target);
    size_t padConfigCount() const override { return padConfigs_.size(); }
    const std::string& padConfigName(size_t index) const { return padConfigs_[index]; }
    // Reports every pad entry of the setup whose pad the configuration does
    // not have; answers their number.
    int checkPadNames(const PadConfigRecords& pads) const;

    // Reads a kit preset text: "pos" lines choose drums, "variant" lines
    // variants; positions it does not name go back to their default drum.
    // Every line goes through readKitPresetEntry, which a derived setup
    // extends. Answers the block's result.
    virtual int parseDrumFile(ReaderContext& ctx);
    // One line of a kit preset; the base knows "pos" and "variant".
    virtual int readKitPresetEntry(ReaderContext& ctx);
    // Writes the kit preset text of the current kit.
    virtual void writeKitPreset(TextStream& out) const;

    // Empties positions, drums, tools, pad configurations and microphones.
    void clear();
    // The state kept across a kit rebuild: the fresh flag is set and both
    // counters return to 0.
    void resetState();

    const std::string& setupName() const { return name_; }
    const std::string& description() const { return description_; }
    int sustainController() const { return sustainController_; }
    int sostenutoController() const { return sostenutoController_; }

    PosHolder& positions() { return positions_; }
    const PosHolder& positions() const { return positions_; }
    // Every drum of the setup, position by position.
    const std::vector<Drum*>& drums() const { return drums_; }
    DrumStickVector<DrumStick>& tools() { return tools_; }
    const DrumStickVector<DrumStick>& tools() const { return tools_; }
    const MicConf& micConf() const { return micConf_; }
    // The setup's microphone set: its microphones (built from the records),
    // rates, limits, products and the location of its sounds.
    MicSet& micSet() { return *micSet_; }
    const MicSet& micSet() const { return *micSet_; }
    // The number of microphones its set declares (none before readMicConf).
    int micCount() const;
    // The master set this setup's set lies below (null for a master).
    MicSet* masterMicSet() const;
    // The microphone set once the setup is loaded; none before.
    MicSet* loadedMicSet() { return loaded ? micSet_ : nullptr; }

    bool flaggedForLoading = false;
    bool loaded = false;
    bool fresh = true;
    int changeCount = 0;
    int loadCount = 0;

private:
    friend class UberConfigReader;
    friend class KitPresetReader;

    std::string textName(std::string_view name) const;
    void collectDrums();
    void clearKit();
    void buildMics(size_t firstRecord);

    std::string name_;
    std::string description_;
    int sustainController_ = kDefaultSustainController;
    int sostenutoController_ = kDefaultSostenutoController;
    std::vector<std::string> padConfigs_;
    PosHolder positions_;
    std::vector<Drum*> drums_;
    DrumStickVector<DrumStick> tools_;
    MicConf micConf_;
    std::unique_ptr<MicSet> ownSet_;
    MicSet* micSet_;
    // While a kit preset is read: which positions it named.
    std::vector<bool>* presetNamed_ = nullptr;
};

// The overview's name for the instrument setup.
using UberClass = InstrumentSetup;
