// The groove preview over the fake library: fetching keeps one previous
// loop, stretching hands a new loop to the player, links open through the
// editor's checked call, and drags leave earlier files where the host may
// still read them (the dragged file checked with mido).
#include <gtest/gtest.h>

#include <string>
#include <utime.h>
#include <vector>

#include "foundation/FileSystem.h"
#include "gui/editor/GrooveBase.h"
#include "tests/Common/gui/widgets/fileselector/GrooveLibrary.h"
#include "foundation/GrooveNames.h"
#include "kit/PieceParser.h"
#include "gui/widgets/Label.h"
#include "midi/MidiLoop.h"
#include "midi/MvMidiPlayer.h"
#include "tests/Common/midi/ScriptedPlug.h"
#include "gui/widgets/ShellOpener.h"
#include "foundation/KnownFolders.h"
#include "tests/support/TestSupport.h"

namespace {

class Host : public GrooveHost, public ShellOpener
{
public:
    MidiPlayer* previewPlayer() override { return &player; }
    int32_t grooveChannel() override { return channel; }
    std::string userMidiFolder() override { return userFolder; }
    std::string midiRootFolder() override { return root; }
    int32_t dragFileOut(const std::string& path) override
    {
        dragged.push_back(path);
        return 1;
    }
    ShellOpener* shell() override { return this; }
    bool shellOpen(const char* target, const char*) override
    {
        opened.push_back(target);
        return true;
    }

    ScriptedPlug plug;
    MvMidiPlayer player{&plug, nullptr};
    int32_t channel = 0;
    std::string userFolder;
    std::string root;
    std::vector<std::string> dragged;
    std::vector<std::string> opened;
};

class Preview : public ::testing::Test
{
protected:
    Preview() : base(&host)
    {
        setTempFolderPath(temp.path());
        host.root = lib.root;
        title = new Label(VSTGUI::CRect(0, 0, 200, 20));
        base.titleLabel = title;
    }
    ~Preview() override
    {
        host.player.SetMidiLoop(nullptr);
        title->forget();
        setTempFolderPath("");
    }
    void fetch(const std::string& relative)
    {
        base.current.path = lib.root + "/" + relative;
        base.current.name = grooveDisplayName(relative.substr(relative.rfind('/') + 1));
        base.FetchMidiLoop(true);
    }
    static std::vector<double> noteOnTimes(const MidiLoop& loop)
    {
        std::vector<double> times;
        for (const auto& e : loop.events)
            if ((e.status & 0xF0) == 0x90 && e.data2 > 0)
                times.push_back(e.time);
        return times;
    }

    testsupport::TempDir temp;
    groovelib::Library lib;
    Host host;
    GrooveBase base;
    Label* title = nullptr;
};

TEST_F(Preview, FetchingTwiceKeepsOnePreviousLoopAndShowsTheTempo)
{
    fetch("10@FUNK_KIT/Chorus.mid");
    MidiLoop* first = base.loop.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(host.player.getLoop(), first);
    EXPECT_STREQ(title->getText(), "Chorus - 96 BPM");
    EXPECT_DOUBLE_EQ(host.player.getFixedTempo(), 96.0);
    fetch("10@FUNK_KIT/Chorus.mid");
    EXPECT_EQ(base.previousLoop.get(), first);
    EXPECT_EQ(host.player.getLoop(), base.loop.get());
    fetch("10@FUNK_KIT/Chorus.mid");
    EXPECT_NE(base.previousLoop.get(), first);   // only one previous loop is kept
    EXPECT_FALSE(base.isEdited());

    base.current.path = lib.root + "/missing.mid";
    EXPECT_FALSE(base.FetchMidiLoop(true));
    EXPECT_STREQ(title->getText(), "-");
    EXPECT_EQ(host.player.getLoop(), nullptr);
}

TEST_F(Preview, StretchOneChangesNothingAndAStretchHandsTheNewLoopOver)
{
    fetch("10@FUNK_KIT/Verse_1.mid");
    const std::vector<double> plain = noteOnTimes(*base.loop);
    EXPECT_EQ(plain, (std::vector<double>{0, 0, 1, 1, 2, 2, 3, 3}));
    MidiLoop* before = base.loop.get();
    base.setStretch(1.0);
    EXPECT_EQ(base.loop.get(), before);
    base.setStretch(2.0);
    ASSERT_NE(base.loop.get(), before);
    EXPECT_EQ(host.player.getLoop(), base.loop.get());
    EXPECT_EQ(noteOnTimes(*base.loop), (std::vector<double>{0, 0, 2, 2, 4, 4, 6, 6}));
    base.setStretch(1.0);
    EXPECT_EQ(noteOnTimes(*base.loop), plain);
}

TEST_F(Preview, AnEditedGrooveDragsAsPlusMidAndEarlierDragsStay)
{
    groovelib::writeGroove(lib.root + "/10@FUNK_KIT/Verse 1.mid", {36, 38});
    fetch("10@FUNK_KIT/Verse 1.mid");
    base.edited = true;
    host.channel = 2;
    ASSERT_TRUE(base.dragLoop());
    ASSERT_EQ(host.dragged.size(), 1u);
    const std::string first = host.dragged[0];
    EXPECT_EQ(first.substr(first.rfind('/') + 1), "Verse 1+.mid");
    EXPECT_EQ(first.rfind(base.dragFolder() + "/", 0), 0u);
    EXPECT_EQ(base.dragFolder().rfind(temp.path() + "/marovia-drags-", 0), 0u);

    ASSERT_TRUE(base.dragLoop());
    ASSERT_EQ(host.dragged.size(), 2u);
    EXPECT_NE(host.dragged[1], first);
    EXPECT_TRUE(fileExists(first));   // the host may still read the first drop

    // An independent reader: the track's name and every note on channel 3 (index 2).
    const auto result = testsupport::runCommand(
        std::string(testsupport::kPython) + " -c " +
        testsupport::shellQuote("import mido,sys\n"
                                "f=mido.MidiFile(sys.argv[1])\n"
                                "names=[m.name for m in f.tracks[0] if m.type=='track_name']\n"
                                "notes=[m for t in f.tracks for m in t if m.type=='note_on' and m.velocity>0]\n"
                                "print(names[0] if names else '', len(notes), sorted({m.channel for m in notes}))\n") +
        " " + testsupport::shellQuote(first));
    EXPECT_EQ(result.output, "Verse 1+:2 8 [2]\n");
}

// A format 1 file keeps its tempo map in its first track; a later track that
// opens with a tempo of its own changes neither the preview nor the drag.
TEST_F(Preview, AFormatOneGroovePreviewsAndDragsInItsFirstTracksTempoAndMeter)
{
    const std::string path = lib.root + "/10@FUNK_KIT/Two Tracks.mid";
    const auto written = testsupport::runCommand(
        std::string(testsupport::kPython) + " -c " +
        testsupport::shellQuote("import mido,sys\n"
                                "f=mido.MidiFile(type=1,ticks_per_beat=480)\n"
                                "a=mido.MidiTrack();b=mido.MidiTrack();f.tracks+=[a,b]\n"
                                "a.append(mido.MetaMessage('set_tempo',tempo=600000))\n"
                                "a.append(mido.MetaMessage('time_signature',numerator=3,denominator=4))\n"
                                "b.append(mido.MetaMessage('set_tempo',tempo=400000))\n"
                                "for n in (36,38,42):\n"
                                " b.append(mido.Message('note_on',channel=9,note=n,velocity=100,time=0))\n"
                                " b.append(mido.Message('note_off',channel=9,note=n,velocity=0,time=480))\n"
                                "f.save(sys.argv[1])\n") +
        " " + testsupport::shellQuote(path));
    ASSERT_EQ(written.exitCode, 0) << written.output;
    fetch("10@FUNK_KIT/Two Tracks.mid");
    ASSERT_NE(base.loop, nullptr);
    EXPECT_DOUBLE_EQ(host.player.getFixedTempo(), 100.0);

    ASSERT_TRUE(base.dragLoop());
    ASSERT_EQ(host.dragged.size(), 1u);
    const auto result = testsupport::runCommand(
        std::string(testsupport::kPython) + " -c " +
        testsupport::shellQuote("import mido,sys\n"
                                "f=mido.MidiFile(sys.argv[1])\n"
                                "m=[x for t in f.tracks for x in t if x.is_meta]\n"
                                "t=[round(mido.tempo2bpm(x.tempo)) for x in m if x.type=='set_tempo']\n"
                                "s=[(x.numerator,x.denominator) for x in m if x.type=='time_signature']\n"
                                "print(t, s)\n") +
        " " + testsupport::shellQuote(host.dragged[0]));
    EXPECT_EQ(result.output, "[100] [(3, 4)]\n");
}

TEST_F(Preview, OldDragFoldersOfEndedProcessesGoAndOwnOnesStay)
{
    const std::string old = temp.file("marovia-drags-4194305");   // above any process id
    const std::string recent = temp.file("marovia-drags-4194306");
    const std::string own = temp.file("marovia-drags-" + std::to_string(::getpid()));
    for (const std::string& folder : {old, recent, own})
        groovelib::makeFolder(folder + "/1");
    struct utimbuf longAgo{1000, 1000};
    ::utime(old.c_str(), &longAgo);
    ::utime(own.c_str(), &longAgo);
    GrooveBase::removeOldDragFolders(temp.path(), GrooveBase::kDragFolderMaxAge);
    EXPECT_FALSE(isDirectory(old));
    EXPECT_TRUE(isDirectory(recent));
    EXPECT_TRUE(isDirectory(own));
}

TEST_F(Preview, APieceFilterKeepsOnlyItsNotesInThePreview)
{
    base.current.pieceFilter->addNote(38);
    fetch("10@FUNK_KIT/Chorus.mid");
    ASSERT_NE(base.loop, nullptr);
    for (const auto& e : base.loop->events)
        if ((e.status & 0xF0) == 0x90) {
            EXPECT_EQ(e.data1, 38);
        }
    EXPECT_TRUE(base.usesPreviewLoop());
}

}  // namespace

namespace {

TEST_F(Preview, ALinkRowOpensItsTargetOnlyThroughTheEditorsCheckedCall)
{
    PathTree links;
    links.insert("Manual", lib.root.c_str(), nullptr, PathTree::kAmongFolders, "https://example.com/manual");
    FileSelectorStyle style;
    FileSelector list(&base, 0, lib.root.c_str(), VSTGUI::CRect(0, 0, 100, 100), 0, style, &links, nullptr, nullptr,
                      {}, 400);
    FSEntry* manual = nullptr;
    for (size_t i = 0; i < list.entryCount(); ++i)
        if (list.fsEntryAt(i)->getText() == "Manual")
            manual = list.fsEntryAt(i);
    ASSERT_NE(manual, nullptr);
    list.selectUnlessSelected(manual);
    base.fileClicked(1, &list, 0);   // a single click opens nothing
    EXPECT_TRUE(host.opened.empty());
    base.fileClicked(2, &list, 0);
    base.fileClicked(-1, &list, 0);
    EXPECT_EQ(host.opened, (std::vector<std::string>{"https://example.com/manual", "https://example.com/manual"}));
}

}  // namespace

namespace {

TEST_F(Preview, TheBuiltListShowsTheUserFolderAndPreviewsGroovesInsideContainers)
{
    host.userFolder = lib.dir.file("user");
    groovelib::makeFolder(host.userFolder);
    groovelib::writeGroove(host.userFolder + "/Mine.mid", {42});
    base.listRect = VSTGUI::CRect(0, 0, 150, 100);
    base.styles.extensions = std::vector<std::string>{"mid"};
    base.buildFileSelector(nullptr, nullptr);
    ASSERT_NE(base.fileSelector, nullptr);
    EXPECT_EQ(base.styles.list.rowHeight, 20);   // five rows
    ASSERT_EQ(base.folders.size(), 1u);
    EXPECT_EQ(base.folders[0].name, "MY MIDIFILES");
    ASSERT_TRUE(base.fileSelector->selectPath("MY MIDIFILES/Mine.mid"));
    base.selectionChanged(0);
    ASSERT_NE(base.loop, nullptr);
    EXPECT_EQ(base.loop->events.front().data1, 42);

    // A container linked into the list: the groove is read through its node.
    base.folderTree.insert("Archive", ("&" + lib.dir.file("archive.bwfs")).c_str(), nullptr, PathTree::kAmongFolders,
                           nullptr);
    base.fileSelector->readFolder(lib.root.c_str());
    ASSERT_TRUE(base.fileSelector->selectPath("Archive/Grooves/Groove_B.mid"));
    base.selectionChanged(0);
    ASSERT_NE(base.current.node, nullptr);
    ASSERT_NE(base.loop, nullptr);
    EXPECT_EQ(base.loop->events.front().data1, 36);
}

}  // namespace
