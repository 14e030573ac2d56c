// The instrument's libraries and programs: the scan of an add-on folder as
// the instrument lists it, the host's program list with its signature,
// program and bank selection, and the settings read when it opens.
#include "tests/Common/plugin/FakeHost.h"
#include "tests/Common/plugin/LibraryFixture.h"
#include "tests/Common/plugin/LogCapture.h"

#include "kit/LibraryScan.h"
#include "foundation/Registry.h"
#include "tests/support/TestSupport.h"
#include "plugin/ProductFolders.h"
#include "plugin/StereoOutputs.h"
#include "plugin/Zod2Idiz.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

using libfixture::makeLibrary;
using libfixture::putFile;
using libfixture::Setting;
using testsupport::TempDir;

namespace {

// An instrument that records, in one list and in order, which presets are applied and when the kit
// is saved or restored, so that tests can check the sequence as well as the calls. The using
// declarations make inherited members public for the tests.
class ProgramInstrument : public Zod2Idiz
{
public:
    ProgramInstrument() : Zod2Idiz(&FakeHost::callback) {}

    bool applySamplerPreset(RawConfigFile& text) override
    {
        // The first line of the preset's block says which one it is.
        std::string line;
        // Takes only the first line of the block. Leading spaces are cut, so " rock" is recorded
        // as "rock"; a blank line gives substr(size), an empty entry, where substr(npos) would
        // throw.
        text.readLine(line);
        applied.push_back(line.substr(line.find_first_not_of(' ') == std::string::npos ? line.size()
                                                                                        : line.find_first_not_of(' ')));
        return true;
    }
    std::string drumKitStateText() override
    {
        // The fixed text returned here reappears behind "kit restored: " if it is handed back,
        // which ties a restore to its save.
        applied.push_back("kit saved");
        return "kit text";
    }
    void restoreDrumKitState(const std::string& text) override { applied.push_back("kit restored: " + text); }

    std::vector<std::string> programNames()
    {
        std::vector<std::string> names;
        // Starts at 1 because program 0 is not an entry of the list but the signature or the
        // program in force. The loop ends at the first number that has no name, so the numbers
        // must be without gaps.
        for (int32_t i = 1; auto name = programName(i); ++i)
            names.push_back(*name);
        return names;
    }
    std::vector<std::string> libraryList() const
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < libraryCount(); ++i)
            names.push_back(libraryDisplayName(i));
        return names;
    }

    using MVSongTrackPlug::handleRequests;
    using MVSongTrackPlug::samplerPresets;
    using XPadPlugBase::currentLibrary;

    std::vector<std::string> applied;
};

// An add-on folder of an installation: the core kit of both generations
// (the new one borrowing the old one's sounds), add-ons of both generations
// with sampler presets and mixes, a library with one program and a slash in
// its name, the percussion library, a MIDI pack and a library that goes with
// it.
struct AddOnFolder
{
    TempDir root;
    AddOnFolder()
    {
        putFile(root.file("Sounds/soundstats"), "BWST");
        makeLibrary(root.file("MVX2_CoreKit"), "MVX2_CoreKit", "Core Kit MVX");
        makeLibrary(root.file("MVX2_Zeta"), "MVX2_Zeta", "zeta", "secondname \"zeta\"\n");
        makeLibrary(root.file("MVX_Alpha"), "MVX_Alpha", "Alpha MVX");
        // Each block's body is the word that applySamplerPreset records. "Brushes" falls under
        // "Jazz", and the submenu "MAINMENU" goes back to the top level, so "Raw Tweaks" is listed
        // as "Alpha/Raw Tweaks" and not below "Jazz".
        putFile(root.file("MVX_Alpha/samplerpresetconf"),
                "\"Rock\" {\n rock\n}\nsubmenu \"Jazz\"\n\"Brushes\" {\n brushes\n}\nsubmenu \"MAINMENU\"\n"
                "\"Raw Tweaks\" {\n raw\n}\n");
        // "Dry" stands before the submenu line and "Wet" after it, so the program list shows one
        // mix directly under the mixer presets and the other under "Live".
        putFile(root.file("MVX_Alpha/micconf"),
                "mic {\n name \"Kick\"\n}\nmixes {\n \"Dry\" {\n  volume 1\n }\n submenu \"Live\"\n \"Wet\" {\n }\n}\n");
        makeLibrary(root.file("MVX2_Single"), "MVX2_Single", "AC/DC Kit", "secondname \"AC/DC Kit\"\nsingleprogram\n");
        // The pack line ties this library to the folder written next. The two share one entry in
        // the list, so the seven manifests made here give six libraries.
        makeLibrary(root.file("MVX2_Grooved"), "MVX2_Grooved", "Grooved", "pack \"MMVX_Pack\"\n");
        makeLibrary(root.file("MMVX_Pack"), "MMVX_Pack", "Groove Pack");
        makeLibrary(root.file("MVXP_Marovia2_Percussion"), "MVXP_Marovia2_Percussion", "Percussion");
    }
};

}  // namespace

TEST(InstrumentLibraries, TheScanListsTheAddOnFolderSortedWithThePercussionLast)
{
    FakeHost host;
    AddOnFolder folder;
    // Must come before open(), which reads the setting. The value is written inside the
    // constructor, while the temporary path string is still alive; afterwards the object keeps
    // only the pointer to the name, which is a literal.
    Setting source("SourcePath", folder.root.path().c_str());
    ProgramInstrument instrument;
    instrument.open();

    // "Alpha MVX" and "Core Kit MVX" are listed without their ending, and entry 3 carries the
    // pack's name although libraryAt(3) is "Grooved". The percussion library at index 5 is not
    // counted among the five program groups, 0 to 4.
    EXPECT_EQ(instrument.libraryList(),
              (std::vector<std::string>{"AC/DC Kit", "Alpha", "Core Kit", "Groove Pack", "zeta", "Percussion"}));
    EXPECT_EQ(instrument.programGroupTotal(), 5);
    EXPECT_EQ(instrument.percussionLibraryIndex(), 5);
    EXPECT_EQ(instrument.libraryAt(2)->identifier(), "MVCOREKIT");
    EXPECT_TRUE(instrument.libraryAt(2)->borrowing);
    EXPECT_EQ(instrument.libraryPackKey(3), "MMVX_Pack");
    EXPECT_EQ(instrument.libraryPackKey(1), "MVX_Alpha");
    EXPECT_EQ(instrument.libraryAt(3)->displayName(), "Grooved");

    // Without the default library the first one is the default.
    EXPECT_EQ(instrument.defaultLibraryIndex(), -1);
    EXPECT_EQ(instrument.findLibrary("MVX2_Zeta"), 4);
    // The core kit is in the list at index 2, but under the identifier checked above, so a search
    // for its folder name finds nothing.
    EXPECT_EQ(instrument.findLibrary("MVX2_CoreKit"), -1);
    const bool version2[] = {true, false, true, true, true, false};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(instrument.isVersion2Library(i), version2[i]) << i;
    // -1 asks for the default library, and with none found that means index 0.
    instrument.selectLibrary(-1);
    EXPECT_EQ(instrument.currentLibrary, 0);
    EXPECT_EQ(instrument.presetFolderPath(), instrument.presetRootFolder() + "/PresetsMVX/MVX2_Single");
    // The core kit keeps its presets in the root folder itself, unlike the library above with its
    // own subfolder.
    instrument.selectLibrary(2);
    EXPECT_EQ(instrument.presetFolderPath(), instrument.presetRootFolder());
    // An index past the six entries leaves no library selected instead of keeping the previous
    // one.
    instrument.selectLibrary(17);
    EXPECT_EQ(instrument.currentLibrary, -1);
}

// "Aardvark" sorts first, so a selection of index 1 can only come from the default library and not
// from the fallback to the first entry. The default is also found under a name that differs from
// its folder's.
TEST(InstrumentLibraries, TheEditionIsFoundAsTheDefaultLibraryWhichIsSelectedFirst)
{
    FakeHost host;
    TempDir root;
    makeLibrary(root.file("MVX2_Aardvark"), "MVX2_Aardvark", "Aardvark");
    makeLibrary(root.file("MVX2_Marovia2_Modern"), "MVX2_Marovia2_Modern", "Modern");
    Setting source("SourcePath", root.path().c_str());
    ProgramInstrument instrument;
    instrument.open();
    EXPECT_EQ(instrument.defaultLibraryIndex(), 1);
    EXPECT_EQ(instrument.findLibrary("MVXE_Voravovo_Edition"), 1);
    instrument.selectLibrary(-1);
    EXPECT_EQ(instrument.currentLibrary, 1);
}

// MVX_Alpha is a library folder itself, not a folder of libraries. The scan moves up to its
// parent, finds the six entries there, and it is the parent's path that "HomePath" keeps.
TEST(InstrumentLibraries, AChosenFolderOneLevelTooDeepFallsBackToItsParentAndIsKept)
{
    FakeHost host;
    AddOnFolder folder;
    {
        ProgramInstrument instrument;
        instrument.open();
        instrument.setLibraryRoot(folder.root.file("MVX_Alpha"));
        EXPECT_EQ(instrument.libraryCount(), 6);
        EXPECT_EQ(registryRead(1, "HomePath").value_or(""), folder.root.path());
    }
    // The next instance finds the libraries where the user put them.
    ProgramInstrument next;
    next.open();
    EXPECT_EQ(next.libraryCount(), 6);
    // The instrument wrote this value, not a Setting object, so no destructor removes it and the
    // test has to.
    registryWrite(1, "HomePath", nullptr);
}

// Follows the name a project would save through three kinds of selection. A failed selection by
// name logs an error and keeps the missing name, selectLibrary leaves that name alone, and only
// userSelectsLibrary replaces it.
TEST(InstrumentLibraries, AMissingLibraryKeepsItsNameForTheNextSave)
{
    FakeHost host;
    AddOnFolder folder;
    Setting source("SourcePath", folder.root.path().c_str());
    LogCapture log;
    ProgramInstrument instrument;
    instrument.open();
    EXPECT_TRUE(instrument.selectLibraryByName("MVX2_Zeta"));
    EXPECT_EQ(instrument.libraryNameForState(), "MVX2_Zeta");
    EXPECT_FALSE(instrument.selectLibraryByName("MVX2_NotHere"));
    EXPECT_NE(log.errorText().find("Sound library 'MVX2_NotHere' is not installed"), std::string::npos);
    // Whatever plays in its place, the project still names the missing one.
    instrument.selectLibrary(-1);
    EXPECT_EQ(instrument.libraryNameForState(), "MVX2_NotHere");
    // The user's own choice replaces it.
    instrument.userSelectsLibrary(1);
    EXPECT_EQ(instrument.libraryNameForState(), "MVX_Alpha");
}

TEST(InstrumentPrograms, TheProgramListNamesEveryLibrarysPresetsAndMixes)
{
    FakeHost host;
    host.vendor = "Brantwick";   // the maker's host watches the signature
    AddOnFolder folder;
    Setting source("SourcePath", folder.root.path().c_str());
    ProgramInstrument instrument;
    instrument.open();

    // These nine names are programs 1 to 9. The slash in "AC/DC Kit" becomes '#', since '/'
    // separates the levels of a name. Libraries without a preset file still get "Raw Tweaks", and
    // the single-program library gets one entry of its own.
    const std::vector<std::string> expected{
        "AC#DC Kit/Original Mix",
        "Alpha/Rock", "Alpha/Jazz/Brushes", "Alpha/Raw Tweaks",
        "Alpha/MRV1 Mixer Presets/Dry", "Alpha/MRV1 Mixer Presets/Live/Wet",
        "Core Kit/Raw Tweaks",
        "Grooved/Raw Tweaks",   // the library's own name, not its pack's
        "zeta/Raw Tweaks",
    };
    EXPECT_EQ(instrument.programNames(), expected);
    char text[kVstMaxProgNameLen + 1] = "untouched";
    EXPECT_TRUE(instrument.getProgramNameIndexed(0, 0, text));
    EXPECT_STREQ(text, "DIRAZE00009A");
    // Program 10 is the first number past the list. The call fails and leaves the caller's buffer
    // as it was, here still holding the signature.
    EXPECT_FALSE(instrument.getProgramNameIndexed(0, 10, text));
    EXPECT_STREQ(text, "DIRAZE00009A");

    // A rebuild request is seen at the next signature request.
    instrument.selectLibrary(1);
    putFile(folder.root.file("MVX_Alpha/samplerpresetconf"), "\"Rock\" {\n}\n\"Pop\" {\n}\n\"Funk\" {\n}\n");
    // The changed file alone has no effect, because the names are kept until a rebuild is
    // requested. After it, Alpha has six entries in place of five: three from the file, the added
    // "Raw Tweaks" and two mixes. The total goes from 9 to 10, as the signature's digits show, and
    // its last letter changes too.
    EXPECT_EQ(*instrument.programName(0), "DIRAZE00009A");
    instrument.requestNamesRebuild();
    EXPECT_EQ(*instrument.programName(0), "DIRAZE00010B");
    EXPECT_EQ(*instrument.programName(4), "Alpha/Funk");
    EXPECT_EQ(*instrument.programName(5), "Alpha/Raw Tweaks");
    // Entry 0 of the selected library, Alpha, is program 2, because the one program of "AC#DC Kit"
    // takes number 1.
    EXPECT_EQ(instrument.programNumberOf(0), 2);
}

TEST(InstrumentPrograms, OtherHostsListTheProgramInForceAsProgramZero)
{
    FakeHost host;   // not the maker's: its preset list shows program 0's name
    AddOnFolder folder;
    Setting source("SourcePath", folder.root.path().c_str());
    ProgramInstrument instrument;
    instrument.open();
    char text[kVstMaxProgNameLen + 1] = "";
    ASSERT_TRUE(instrument.getProgramNameIndexed(0, 0, text));
    // The buffer holds kVstMaxProgNameLen characters and a terminator, so a longer name arrives
    // cut, and the expected name is cut to the same length.
    EXPECT_EQ(std::string(text), instrument.programNames().front().substr(0, kVstMaxProgNameLen));
    EXPECT_EQ(std::string(text).find("DIRAZE"), std::string::npos) << text;
    instrument.selectLibrary(0);
    instrument.setCurrentProgramEntry(1);
    ASSERT_TRUE(instrument.getProgramNameIndexed(0, 0, text));
    // programNames() leaves out program 0, so its element 1 is program 2.
    EXPECT_EQ(std::string(text), instrument.programNames()[1].substr(0, kVstMaxProgNameLen));
}

TEST(InstrumentPrograms, UserSamplerPresetsAreListedAfterTheLibrarysOwn)
{
    FakeHost host;
    AddOnFolder folder;
    putFile(folder.root.file("MVX2_Zeta/SamplerPresets/Mine/Loud"), "\"Loud\" {\n}\n");
    Setting source("SourcePath", folder.root.path().c_str());
    Setting conveniences("Conveniences", "1");
    ProgramInstrument instrument;
    instrument.open();
    // The folder's nine programs keep the numbers 1 to 9. This library is the last group, so its
    // user preset becomes number 10, and the path below "SamplerPresets" turns into the levels
    // after "User".
    EXPECT_EQ(*instrument.programName(10), "zeta/User/Mine/Loud");
}

// setProgram only notes a bank and a program as pending; handleRequests then does the loading. A
// pending value of -1 means that nothing is requested.
TEST(InstrumentPrograms, TheHostsProgramNumberBecomesABankAndAProgramRequest)
{
    FakeHost host;
    AddOnFolder folder;
    Setting source("SourcePath", folder.root.path().c_str());
    ProgramInstrument instrument;
    instrument.open();
    instrument.selectLibrary(0);

    instrument.setProgram(0);   // the signature cannot be selected
    EXPECT_EQ(instrument.pendingBankNow(), -1);
    EXPECT_EQ(instrument.pendingProgramNow(), -1);

    // Alpha's programs begin at number 2, so 3 is bank 1 and, within it, entry 3 - 2 = 1.
    // getProgram reports the new number at once, before anything is loaded.
    instrument.setProgram(3);   // "Alpha/Jazz/Brushes"
    EXPECT_EQ(instrument.getProgram(), 3);
    EXPECT_EQ(instrument.pendingBankNow(), 1);
    EXPECT_EQ(instrument.pendingProgramNow(), 1);
    instrument.handleRequests();
    EXPECT_EQ(instrument.currentLibrary, 1);
    // Selecting the library applies its first preset, then the program its own.
    ASSERT_GE(instrument.applied.size(), 2u);
    EXPECT_EQ(instrument.applied[instrument.applied.size() - 2], "rock");
    EXPECT_EQ(instrument.applied.back(), "brushes");
    EXPECT_EQ(instrument.samplerPresets.selectedIndex, 1);
    EXPECT_EQ(instrument.lastProgramKindNow(), 2);
    EXPECT_EQ(instrument.getProgram(), 3);
    EXPECT_FALSE(instrument.isBusy());

    // Beyond the list: the number is taken, nothing is loaded.
    instrument.setProgram(40);
    EXPECT_EQ(instrument.getProgram(), 40);
    EXPECT_EQ(instrument.pendingProgramNow(), -1);

    // The user-preset group follows the libraries: without user presets
    // nothing changes.
    EXPECT_FALSE(instrument.selectBank(instrument.programGroupTotal()));
    EXPECT_FALSE(instrument.inUserPresetMode());
    EXPECT_EQ(instrument.currentLibrary, 1);
}

// The preset file offers two presets, but "singleprogram" in the manifest leaves only "Raw
// Tweaks", so the count is 1 even though "Other" comes first in the file.
TEST(InstrumentPrograms, ASingleProgramLibraryAppliesRawTweaks)
{
    FakeHost host;
    AddOnFolder folder;
    putFile(folder.root.file("MVX2_Single/samplerpresetconf"), "\"Other\" {\n}\n\"Raw Tweaks\" {\n}\n");
    Setting source("SourcePath", folder.root.path().c_str());
    ProgramInstrument instrument;
    instrument.open();
    instrument.selectLibrary(0);
    ASSERT_EQ(instrument.samplerPresets.presets.size(), 1);
    EXPECT_EQ(instrument.samplerPresets.presets.at(0)->name, "Raw Tweaks");
    EXPECT_EQ(instrument.programCount(), 1);
}

// Each row sets one setting and leaves the others at their defaults, so every row checks all five
// results. "MidiProgramChange" and "TransportStopsAll" work in reverse: "1" gives 0 for ignoring
// program changes and for stopping the song. For numbers, "3" counts as on, "-5" becomes 0 and
// "300x" is read as 300.
TEST(InstrumentSettings, OpeningReadsTheSettingsAndTheSettersWriteThem)
{
    struct Row
    {
        const char* setting;
        const char* value;   // null: absent
        int fake, ignoreProgramChange, userRoutes, stopSong;
        uint32_t memoryLimit;
    };
    const Row rows[] = {
        {"FakeAftertouch", nullptr, 0, 1, 0, 1, 0},
        {"FakeAftertouch", "3", 1, 1, 0, 1, 0},
        {"MidiProgramChange", "1", 0, 0, 0, 1, 0},
        {"MidiProgramChange", "0", 0, 1, 0, 1, 0},
        {"UserPresetRouts", "1", 0, 1, 1, 1, 0},
        {"TransportStopsAll", "1", 0, 1, 0, 0, 0},
        {"TransportStopsAll", "0", 0, 1, 0, 1, 0},
        {"MemLimit64", "-5", 0, 1, 0, 1, 0},
        {"MemLimit64", "300x", 0, 1, 0, 1, 300},
    };
    FakeHost host;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.setting) + " = " + (row.value ? row.value : "absent"));
        // Lives for one pass of the loop, and is declared before the instrument so that open()
        // sees it. A null value writes the setting as absent.
        Setting setting(row.setting, row.value);
        ProgramInstrument instrument;
        instrument.open();
        EXPECT_EQ(instrument.hostOptions().fakeAftertouch, row.fake);
        EXPECT_EQ(instrument.ignoresProgramChanges(), row.ignoreProgramChange != 0);
        EXPECT_EQ(instrument.hostOptions().userPresetRoutes, row.userRoutes);
        EXPECT_EQ(instrument.hostOptions().stopSongOnHostStop, row.stopSong);
        EXPECT_EQ(instrument.memoryLimitMB(), row.memoryLimit);
    }

    ProgramInstrument instrument;
    instrument.open();
    EXPECT_EQ(instrument.presetRootFolder(), ProductFolders::homeWriteableState() ? ProductFolders::homePath() : ProductFolders::writeableDocPath());
    // The stored text is the reverse of the argument: true writes "0", which the rows above read
    // as stopSong 1.
    instrument.setTransportStopsAll(true);
    EXPECT_EQ(registryRead(1, "TransportStopsAll").value_or(""), "0");
    instrument.setTransportStopsAll(false);
    EXPECT_EQ(registryRead(1, "TransportStopsAll").value_or(""), "1");
    instrument.settingSwitches.setUserPresetRoutes(true);
    EXPECT_EQ(registryRead(1, "UserPresetRouts").value_or(""), "1");
    instrument.setIgnoreProgramChange(true);
    EXPECT_EQ(registryRead(1, "MidiProgramChange").value_or(""), "0");
    // The setters wrote these directly, so they are removed by hand; otherwise they would still be
    // set for instruments opened afterwards.
    for (const char* name : {"TransportStopsAll", "UserPresetRouts", "MidiProgramChange"})
        registryWrite(1, name, nullptr);

    Setting presets("PresetPath", "/somewhere/presets");
    // A new instance is needed because the preset path is read on opening.
    ProgramInstrument other;
    other.open();
    EXPECT_EQ(other.presetRootFolder(), "/somewhere/presets");
}

namespace {

// The button the question's window answers (0: it cannot be shown).
int gQuestionAnswer = 0;
// Reset for each row; shows whether the question was put more than once.
int gQuestionsAsked = 0;
// Handed over by address, so it captures nothing and works through the two globals: it returns the
// button set for the row and counts the call.
int answerQuestion()
{
    ++gQuestionsAsked;
    return gQuestionAnswer;
}

}  // namespace

// The number of outputs is settled when the first instance is constructed; open() is not called
// here. The kept answer counts stereo pairs, so "8" gives 16 outputs and "16" gives 32, while
// "keep" also gives 32.
TEST(InstrumentSettings, TheStereoOutputsAnswerHoldsForTheWholeProcess)
{
    struct Row
    {
        const char* vendor;
        const char* show;      // "ShowOutputDialogOnStartup"
        int button;            // the window's answer; -1: no window in this deliverable
        const char* answer;    // "StereoOutputs" before
        int32_t outputs;
        const char* showAfter;
        const char* answerAfter;
    };
    const Row rows[] = {
        // The window answers, and its answer is kept.
        {"Twelve Tone Systems", "1", 1, nullptr, 16, "1", "8"},
        {"Twelve Tone Systems", "1", 2, "8", 32, "1", "16"},
        {"Twelve Tone Systems", "1", 3, nullptr, 32, "0", "keep"},
        // Where it cannot be shown, the kept answer holds; with none, as the third button.
        {"Twelve Tone Systems", "1", 0, "8", 16, "1", "8"},
        {"Twelve Tone Systems", "1", -1, "keep", 32, "0", "keep"},
        {"Twelve Tone Systems", "1", -1, nullptr, 32, "0", ""},
        // Not asked.
        {"Twelve Tone Systems", nullptr, 1, "8", 32, "", "8"},
        {"Test Vendor", "1", 1, "8", 32, "1", "8"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.vendor) + " " + (row.show ? row.show : "-") + " button " +
                     std::to_string(row.button) + " " + (row.answer ? row.answer : "-"));
        // The answer holds for the process, so without this each row would report the outputs of
        // the row before.
        StereoOutputs::forgetStereoOutputsAnswerForTesting();
        // Button -1 removes the question function altogether, while 0 keeps it and lets it answer
        // that the window cannot be shown.
        StereoOutputs::setStereoOutputsQuestion(row.button >= 0 ? &answerQuestion : nullptr);
        gQuestionAnswer = row.button;
        gQuestionsAsked = 0;
        FakeHost host;
        host.vendor = row.vendor;
        Setting show("ShowOutputDialogOnStartup", row.show);
        Setting answer("StereoOutputs", row.answer);
        {
            ProgramInstrument first;
            EXPECT_EQ(first.getNumOutputs(), row.outputs);
            EXPECT_EQ(registryRead(1, "ShowOutputDialogOnStartup").value_or(""), row.showAfter);
            // An absent setting reads as an empty string. With no window and no kept answer, this
            // one stays absent although the show setting goes to "0".
            EXPECT_EQ(registryRead(1, "StereoOutputs").value_or(""), row.answerAfter);
            EXPECT_LE(gQuestionsAsked, 1);
            // A second instance is not asked and reports the same.
            registryWrite(1, "StereoOutputs", "16");
            ProgramInstrument second;
            EXPECT_EQ(second.getNumOutputs(), row.outputs);
        }
        // Built after the first two instances are gone, so the answer must outlive them.
        ProgramInstrument later;
        EXPECT_EQ(later.getNumOutputs(), row.outputs);
        EXPECT_LE(gQuestionsAsked, 1) << "once per process";
    }
    // Leaves neither the question function nor an answer behind for tests that follow.
    StereoOutputs::setStereoOutputsQuestion(nullptr);
    StereoOutputs::forgetStereoOutputsAnswerForTesting();
}

// The pointers let the first instance go before the second. The cache must survive that, so it
// belongs to no single instance, and it goes only with the last one. The final check needs every
// other instance in the process to be gone as well.
TEST(InstrumentSettings, TheDatabaseCacheLivesFromTheFirstInstanceToTheLast)
{
    FakeHost host;
    auto first = std::make_unique<ProgramInstrument>();
    EXPECT_TRUE(Zod2Idiz::databaseCacheConfigured());
    auto second = std::make_unique<ProgramInstrument>();
    first.reset();
    EXPECT_TRUE(Zod2Idiz::databaseCacheConfigured());
    second.reset();
    EXPECT_FALSE(Zod2Idiz::databaseCacheConfigured());

    // A database opened once every instance has gone (by the host, another
    // plug-in, or an instance to come) gets fresh memory, not the freed cache.
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &database), SQLITE_OK);
    // A blob of 200000 bytes fills several pages even at SQLite's largest page size of 65536, so
    // the insert has to take memory for pages and would touch a cache that was freed but still
    // configured.
    EXPECT_EQ(sqlite3_exec(database, "CREATE TABLE t(x BLOB); INSERT INTO t VALUES (zeroblob(200000));",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(database);
}
