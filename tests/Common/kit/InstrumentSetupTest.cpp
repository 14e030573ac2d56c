/*
 * Builds complete libraries on disk, loose or packed, and follows them through scanning, the
 * reading of the setup and the kit that results. A library's setup text yields positions, drums
 * and tools, to which the microphone configuration adds the MicSet; pad configurations are opened
 * on request. Later tests skip the scan: they point an InstrumentSetup at a folder, call readSetup
 * and then apply kit presets to it. Presets alter the drum chosen per position and the variant of
 * that drum, and can be written back as text. Errors go to the log with a line number, and reading
 * goes on after them.
 */
#include "kit/InstrumentSetup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/ConfigFile.h"
#include "sampledata/ContainerConfigHook.h"
#include "sampledata/Farray.h"
#include "tests/Common/kit/KitTestSupport.h"
#include "kit/LibraryScan.h"
#include "tools/librarytool/LibraryTool.h"
#include "sampledata/MicSet.h"
#include "sampledata/SampleLibrary.h"
#include "kit/PadConfigRecords.h"
#include "kit/SoundLibrary.h"
#include "tools/testkit/TestKit.h"
#include "foundation/TextStream.h"
#include "kit/MVXName.h"

using namespace kittest;
using testsupport::TempDir;

namespace {

// Reads a text of the shared fixture folder, whose place is fixed at build time.
std::string fixtureText(const std::string& name)
{
    return testsupport::readFile(std::string(MAROVIA_TEST_DATA_DIR) + "/fixture/" + name);
}

// A library made the way products are made: the synthetic test kit's sounds
// and microphone configuration, the fixture's setup and pad configurations,
// a signed manifest; its texts and sounds either in the library folder (with a
// configuration prefix) or packed into a container by the library tool.
std::string makeFixtureLibrary(const std::string& addOnFolder, bool inContainer)
{
    const std::string id = inContainer ? "MVX2_Packed" : "MVX2_Loose";
    const std::string library = addOnFolder + "/" + id;
    const std::string prefix = inContainer ? "" : "Fix_";
    TempDir scratch;
    // For a container the files are first laid out in a scratch folder that vanishes on return, so
    // the library folder ends up with the packed file alone; otherwise they are made in place.
    const std::string content = inContainer ? scratch.path() : library;
    testkit::KitSpec spec;
    spec.frames = 441;
    EXPECT_TRUE(testkit::makeTestKit(content, spec));
    // With the empty prefix of the container case this renames the file to itself, which has no
    // effect.
    std::filesystem::rename(content + "/micconf", content + "/" + prefix + "micconf");
    std::string micconf = testsupport::readFile(content + "/" + prefix + "micconf");
    // Adds layer limits and a mix to the generated configuration, so the test can check that both
    // are read.
    micconf += "laylim 2 4 6\nmixes {\n\"Dry\" \"dry\"\n}\n";
    testsupport::writeFile(content + "/" + prefix + "micconf", micconf);
    for (const char* name : {"uberconfig", "pads", "pads_brushes"})
        testsupport::writeFile(content + "/" + prefix + name, fixtureText(name));
    std::string lines = "product \"Fixture\" \"Sounds\" 1 1 0 0 0 0 0 0\n";
    if (inContainer)
    {
        std::filesystem::create_directories(library);
        EXPECT_TRUE(librarytool::packFolder(content, library + "/Fixture.bwfs", {}));
        // The manifest has to say where the texts are: in a named container, or in the folder
        // behind the prefix Fix_.
        lines += "container \"Fixture.bwfs\"\n";
    }
    else
        lines += "prefix \"Fix_\"\n";
    return makeLibrary(library, id, "Fixture", lines);
}

}  // namespace

// Installed libraries are found, and the kit with its positions, drums,
// articulations, tools and microphones is built from the library's setup,
// microphone and pad configurations.
TEST(InstrumentSetup, BuildsTheKitOfAnInstalledLibrary)
{
    installContainerConfigHook();
    // Both layouts run through the same checks, so any difference between reading from a container
    // and from the folder shows up as a failure.
    for (const bool inContainer : {false, true})
    {
        SCOPED_TRACE(inContainer ? "texts and sounds in a container" : "texts and sounds in the folder");
        TempDir addOns;
        LogCapture log;
        makeFixtureLibrary(addOns.path(), inContainer);
        MVXNameList libraries;
        MVXPackVector packs;
        SoundLibrary core(kCoreKitId, std::nullopt, 0, 1);
        scanAddOnFolder(addOns.path(), libraries, packs, core);
        ASSERT_EQ(libraries.size(), 1u);

        MicSet master;
        InstrumentSetup* setup = libraries[0]->getSetup(&master);
        ASSERT_NE(setup, nullptr) << log.errors();
        // The setup is built at the first request and kept; a second request gives the same
        // object.
        EXPECT_EQ(libraries[0]->getSetup(&master), setup);
        EXPECT_TRUE(libraries[0]->isLoaded());
        EXPECT_EQ(setup->masterMicSet(), &master);
        // A set of microphones counts as loaded once the loaded flag is set; until then the caller
        // gets null even though micSet() exists.
        EXPECT_EQ(setup->loadedMicSet(), nullptr);
        setup->loaded = true;
        EXPECT_EQ(setup->loadedMicSet(), &setup->micSet());
        EXPECT_EQ(setup->setupName(), "Fixture Kit");
        EXPECT_EQ(setup->sustainController(), 64);
        EXPECT_EQ(setup->sostenutoController(), 67);
        EXPECT_TRUE(setup->secondGeneration);
        EXPECT_EQ(setup->libraryIndex, 0);

        // Positions, drums and the articulations in force.
        const PosHolder& positions = setup->positions();
        ASSERT_EQ(positions.size(), 2u);
        const Position& kick = *positions[0];
        const Position& snare = *positions[1];
        EXPECT_EQ(kick.id, "K");
        EXPECT_EQ(kick.shownText(), "Bass Drum");
        EXPECT_TRUE(snare.mirror);
        EXPECT_EQ(snare.defaultDrum, 1);
        EXPECT_EQ(snare.chosenDrum, 1);
        ASSERT_EQ(snare.padEntries.size(), 2u);
        EXPECT_EQ(snare.padEntries[1].articulation, "Rimshot");
        // Returns the address of the position's own list, not a copy, so the pointer follows later
        // changes of the kit. An index outside the positions gives null.
        EXPECT_EQ(positions.articulationsAt(1), &snare.padEntries);
        EXPECT_EQ(positions.articulationsAt(2), nullptr);
        EXPECT_EQ(positions.articulationsAt(-1), nullptr);
        // The search goes by the pad's name within the drum, "Rim", and not by the padName of the
        // sound it plays, "SnareRim".
        EXPECT_EQ(findPadIndexByName(snare, "Rim"), 1);
        EXPECT_EQ(findPadIndexByName(snare, "SnareRim"), -1);
        EXPECT_EQ(findPadIndexByName(snare, "Snare"), 0);
        ASSERT_EQ(setup->drums().size(), 3u);
        const Drum& kick22 = *setup->drums()[0];
        EXPECT_EQ(kick22.shownText(), "22\" Kick");
        EXPECT_EQ(kick22.groupText(), "Kicks");
        EXPECT_EQ(kick22.description, "One Shot Pad");
        EXPECT_EQ(kick22.variants[0].shownText(), "Felt Beater");
        EXPECT_EQ(setup->drums()[1]->groupText(), "Snare 13");
        EXPECT_EQ(positions.findIndexByName("Snare"), 1);
        EXPECT_EQ(positions.findIndexByDisplayName("Bass Drum"), 0);
        // The drum is called "Snare 14"; names must match in case.
        EXPECT_EQ(snare.drums.findIndexByName("snare 14"), -1);

        // Tools.
        const auto& tools = setup->tools();
        ASSERT_EQ(tools.size(), 3u);
        EXPECT_EQ(tools.findIndexByName("Brushes"), 1);
        EXPECT_EQ(tools.findIndexByDisplayName("Hickory Sticks"), 0);
        // This tool has a display name of its own, "Hickory Sticks", so its plain name is no
        // longer found by this search.
        EXPECT_EQ(tools.findIndexByDisplayName("Sticks"), -1);
        EXPECT_EQ(tools.findIndexByDisplayName("Felt"), 2);

        // Microphones: the set is built from the records and finds the sounds.
        MicSet& mics = setup->micSet();
        ASSERT_EQ(mics.getMicCount(), 4);
        EXPECT_EQ(mics.mic(2)->getName(), "OH");
        EXPECT_EQ(setup->micConf().layerLimits, (std::array<int, 3> {2, 4, 6}));
        EXPECT_TRUE(setup->micConf().mixes.has_value());
        EXPECT_EQ(mics.library().getProductCount(), 1);
        // Product numbers start at 1, so with a single product the number equals the count.
        EXPECT_EQ(mics.library().productFor("Kick"), 1);
        Farray* sample = mics.library().loadSample("Kick", 'B', 2, 0, nullptr);
        ASSERT_NE(sample, nullptr);
        // loadSample hands over a reference that the caller has to release.
        sample->release();

        // Pad configurations, by index and by name.
        PadConfigRecords pads;
        ASSERT_TRUE(setup->openPadConfig(0, pads));
        EXPECT_EQ(pads.version, "1.0");
        EXPECT_FLOAT_EQ(pads.masterVolume, 0.8);
        ASSERT_EQ(pads.pads.size(), 6u);
        EXPECT_EQ(pads.findPadByName("Kick")->key, "36");
        EXPECT_NE(pads.findPadByName("Snare")->block.find("volume 0.9"), std::string::npos);
        ASSERT_EQ(pads.aliases.size(), 1u);
        EXPECT_EQ(pads.aliases[0].keys, (std::vector<std::string> {"39", "CC4"}));
        // Zero means that no pad name in the configuration is unknown to the kit.
        EXPECT_EQ(setup->checkPadNames(pads), 0);
        PadConfigRecords brushes;
        ASSERT_TRUE(setup->openPadConfig(std::string_view("pads_brushes"), brushes));
        EXPECT_FLOAT_EQ(brushes.masterVolume, 0.6);
        EXPECT_EQ(setup->checkPadNames(brushes), 0);
        // Checked ahead of the deliberate failures below, which write to the same log.
        EXPECT_EQ(log.errors(), "");

        PadConfigRecords none;
        // An unknown index, a name that leads out of the folder and a name without a file all
        // return false; the last is logged with the library's prefix in front of the name.
        EXPECT_FALSE(setup->openPadConfig(2, none));
        EXPECT_FALSE(setup->openPadConfig(std::string_view("../pads"), none));
        EXPECT_FALSE(setup->openPadConfig(std::string_view("missing"), none));
        EXPECT_NE(log.errors().find("Could not open Pad config file '" + setup->configPrefix + "missing'"),
                  std::string::npos);

        // Ends the life of the setup as far as the library is concerned: loadedSetup() is null
        // from here, so the references taken above must not be used any more.
        libraries[0]->unload();
        EXPECT_FALSE(libraries[0]->isLoaded());
        EXPECT_EQ(libraries[0]->loadedSetup(), nullptr);
    }
}

TEST(InstrumentSetup, ALibraryWithoutMicrophonesHasNoSetup)
{
    TempDir addOns;
    LogCapture log;
    const std::string library = makeLibrary(addOns.file("MVX_NoMics"), "MVX_NoMics", "No Mics");
    // The setup text is valid, so the absence of microphones is the one reason for the refusal.
    // The library stays in the list, not loaded.
    testsupport::writeFile(library + "/uberconfig", fixtureText("uberconfig"));
    MVXNameList libraries;
    addLibraryFolders(libraries, addOns.path(), "MVX_*");
    ASSERT_EQ(libraries.size(), 1u);
    EXPECT_EQ(libraries[0]->getSetup(nullptr), nullptr);
    EXPECT_FALSE(libraries[0]->isLoaded());
    EXPECT_NE(log.errors().find("Library 'MVX_NoMics' has no microphones"), std::string::npos);
}

// Unknown entries of the setup text are reported with the text's name and
// line; everything else is still read.
TEST(InstrumentSetup, UnknownSetupEntriesAreReportedAndTheRestRead)
{
    TempDir library;
    LogCapture log;
    testsupport::writeFile(library.file("uberconfig"), "name \"Odd\"\n"              // 1
                                                       "flavour sweet\n"            // 2
                                                       "extras {\n"                 // 3
                                                       "  position \"Ghost\" {\n"   // 4
                                                       "  }\n"                      // 5
                                                       "}\n"                        // 6
                                                       "position \"Tom\" \"T\" {\n" // 7
                                                       "  colour red\n"             // 8
                                                       "  drum \"Tom 12\" {\n"      // 9
                                                       "    shell maple\n"          // 10
                                                       "    pad \"Hit\" \"Tom\" velocity 3\n" // 11
                                                       "  }\n"                      // 12
                                                       "}\n"                        // 13
                                                       "padconfig \"/etc/passwd\" \"pads\"\n" // 14
                                                       "sustainpedal 200\n"         // 15
                                                       "sustenutopedal -1\n");      // 16
    InstrumentSetup setup;
    // The folder has to be set before readSetup, which looks for the text there.
    setup.libraryFolder = library.path();
    // True in spite of the errors: they are logged, and the call succeeds with what could be read.
    ASSERT_TRUE(setup.readSetup());
    const std::string name = library.file("uberconfig");
    for (const auto& [line, text] : std::vector<std::pair<int, std::string>> {
             {2, " unknown uberconfig entry 'flavour'"},
             {3, " unknown uberconfig entry 'extras'"},
             {8, " unknown uberconfig entry 'colour'"},
             {10, " unknown uberconfig entry 'shell'"},
             {11, " unknown pad option 'velocity'"},
             {14, " pad configuration name '/etc/passwd' is not a plain name"},
             {15, " pedal controller 200 out of range"}})
    {
        const std::string expected = "Error in configfile '" + name + "' line " + std::to_string(line) + " :" + text;
        EXPECT_NE(log.errors().find(expected), std::string::npos) << expected << "\n" << log.errors();
    }
    EXPECT_EQ(setup.setupName(), "Odd");
    // Tom alone: the position Ghost sits inside the skipped block and must not become part of the
    // kit.
    ASSERT_EQ(setup.positions().size(), 1u);
    EXPECT_EQ(setup.positions()[0]->name, "Tom");
    ASSERT_EQ(setup.drums().size(), 1u);
    // The unknown option velocity costs only itself; the pad it stands on is kept.
    EXPECT_EQ(setup.drums()[0]->pads.size(), 1u);
    EXPECT_EQ(setup.padConfigCount(), 1u);
    EXPECT_EQ(setup.padConfigName(0), "pads");
    // Controller 200 is beyond the MIDI range of 0 to 127 and leaves 64 in force, while the other
    // pedal ends up at -1.
    EXPECT_EQ(setup.sustainController(), 64);
    EXPECT_EQ(setup.sostenutoController(), -1);
}

namespace {

// The caller owns the returned setup. The folder must stay for as long as readSetup may be called
// again, since the text is read anew from there.
InstrumentSetup* fixtureSetup(TempDir& dir)
{
    testsupport::writeFile(dir.file("uberconfig"), fixtureText("uberconfig"));
    auto* setup = new InstrumentSetup;
    setup->libraryFolder = dir.path();
    EXPECT_TRUE(setup->readSetup());
    return setup;
}

// Applies a preset text straight to the setup's positions. The tests here look at the kit and the
// log afterwards and drop the returned number.
int readPreset(InstrumentSetup& setup, const std::string& text)
{
    ConfigFile file(text, "Testing DrumKit preset");
    ReaderContext ctx(file);
    return setup.parseDrumFile(ctx);
}

// The pads a position plays at the moment, in order; choosing a drum or a variant changes this
// list.
std::vector<std::string> padNames(const Position& position)
{
    std::vector<std::string> names;
    for (const PadEntry& entry : position.padEntries)
        names.push_back(entry.padName);
    return names;
}

}  // namespace

// A kit preset chooses a drum and a variant per position; positions it does
// not name go back to their default drum.
TEST(InstrumentSetup, KitPresetsChooseDrumsAndVariants)
{
    TempDir dir;
    LogCapture log;
    std::unique_ptr<InstrumentSetup> setup(fixtureSetup(dir));
    Position& kick = *setup->positions()[0];
    Position& snare = *setup->positions()[1];
    EXPECT_EQ(padNames(kick), (std::vector<std::string> {"Kick"}));

    readPreset(*setup, "pos \"Kick\" \"Kick 22\"\nvariant \"Kick\" 1\npos \"Snare\" \"Snare 13\"\n");
    // Variant 1 adds KickWood to the pad the drum has anyway. The variant line refers to the drum
    // chosen for that position, so it comes after the pos line, as in the written text below.
    EXPECT_EQ(padNames(kick), (std::vector<std::string> {"Kick", "KickWood"}));
    EXPECT_EQ(padNames(snare), (std::vector<std::string> {"Snare13"}));
    // Snare 14 was the default and has been replaced by Snare 13, so it must stop playing.
    EXPECT_FALSE(setup->drums()[2]->plays());

    TextStream written;
    setup->writeKitPreset(written);
    // Positions are written in their own order, and a drum without a chosen variant gets no
    // variant line.
    EXPECT_EQ(written.text(), "pos \"Kick\" \"Kick 22\"\nvariant \"Kick\" 1\npos \"Snare\" \"Snare 13\"\n");

    // A preset naming only the kick: the snare returns to its default drum.
    readPreset(*setup, "pos \"Kick\" \"\"\n");
    // An index of -1 means that no drum plays at the position, and its articulations are gone with
    // the drum.
    EXPECT_EQ(kick.chosenDrum, -1);
    EXPECT_TRUE(kick.padEntries.empty());
    EXPECT_EQ(snare.chosenDrum, 1);
    EXPECT_EQ(padNames(snare), (std::vector<std::string> {"Snare", "SnareRim"}));
    TextStream noKick;
    setup->writeKitPreset(noKick);
    // The position without a drum is written as well. Left out, it would get its default drum back
    // on reading, because positions a preset doesn't name return to theirs.
    EXPECT_EQ(noKick.text(), "pos \"Kick\" \"\"\npos \"Snare\" \"Snare 14\"\n");

    // Errors leave what was chosen.
    readPreset(*setup, "pos \"Snare\" \"Snare 14\"\nvariant \"Snare\" 1\npos \"Snare\" \"Snare 99\"\n"
                       "pos \"Tom\" \"Tom 12\"\nvariant \"Snare\" 5\nvolume 3\n");
    // The first two lines take effect: Snare 14 with variant 1 has three pads. The unknown drum
    // and the variant 5 that follow are reported and leave these three in place.
    EXPECT_EQ(padNames(snare), (std::vector<std::string> {"Snare", "SnareRim", "SnareSwirl"}));
    for (const char* message : {"line 3 :No such drum 'Snare 99' in position 'Snare'", "line 4 :No such position 'Tom'",
                                "line 5 :No variant 5 of the drum in position 'Snare'",
                                "line 6 :Unknown kit preset entry 'volume'"})
        EXPECT_NE(log.errors().find(message), std::string::npos) << message;

    // What one setup writes, another reads back to the same kit.
    TextStream full;
    setup->writeKitPreset(full);
    TempDir other;
    std::unique_ptr<InstrumentSetup> copy(fixtureSetup(other));
    readPreset(*copy, full.text());
    TextStream again;
    copy->writeKitPreset(again);
    // Comparing the second text with the first covers drums and variants of all positions at once.
    EXPECT_EQ(again.text(), full.text());
}

// A drum copied into a cross-library slot plays from its own entries, also
// once the setup it came from is gone; reading the setup again replaces the kit.
TEST(InstrumentSetup, CopiedDrumsOwnTheirArticulations)
{
    TempDir dir;
    std::unique_ptr<InstrumentSetup> setup(fixtureSetup(dir));
    Drum& snare = *setup->drums()[2];
    snare.applyVariant(1);
    // Copied before the setup is read again, since that replaces the drums and ends the life of
    // the one snare refers to.
    auto copy = std::make_unique<Drum>(snare);
    ASSERT_TRUE(setup->readSetup());
    // Still 2 and 3: a second reading starts from an empty kit and doesn't add to the old one.
    EXPECT_EQ(setup->positions().size(), 2u);
    EXPECT_EQ(setup->drums().size(), 3u);
    setup.reset();
    // The copy still has Snare, SnareRim and SnareSwirl, with neither the setup nor the original
    // drum left.
    ASSERT_EQ(copy->articulations().size(), 3u);
    EXPECT_EQ(copy->articulations()[2]->padName, "SnareSwirl");
    EXPECT_EQ(copy->variant(), 1);
    // A number beyond the drum's variants is refused; -1, for no variant, is accepted. setVariant
    // reports whether the number is valid, and applying -1 afterwards leaves the copy without
    // articulations.
    EXPECT_FALSE(copy->setVariant(2));
    EXPECT_TRUE(copy->setVariant(-1));
    copy->applyVariant(-1);
    EXPECT_TRUE(copy->articulations().empty());
}
