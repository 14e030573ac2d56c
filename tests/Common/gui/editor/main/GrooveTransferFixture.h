// What the groove transfer tests share: an instrument with the main editor
// opened headless, drags recorded by the headless backend, a private folder
// for the drag files, song blocks made on the editor's song track, stand-ins
// for the Knockseek and Songwright panels that record what they are asked,
// and user database rows kept in an in-memory SQLite database that records
// every statement with its bound values.
#pragma once

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/vst2/AudioEffect.h"
#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "gui/editor/main/GrooveTransfer.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "midi/MidiDrumContainer.h"
#include "midi/MidiFile.h"
#include "midi/MidiLoop.h"
#include "midi/MidiTrack.h"
#include "foundation/PathUtil.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "foundation/KnownFolders.h"
#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/Zod2Idiz.h"

namespace transfertest {

// A groove of one hit per beat on the given note.
inline std::unique_ptr<MidiLoop> beatGroove(double beats, int note = 36, int numerator = 4, int denominator = 4)
{
    auto loop = std::make_unique<MidiLoop>(numerator, denominator);
    // The count is cut to whole beats while the length keeps the fraction: 2.5 beats give hits at
    // 0 and 1 in a loop 2.5 long.
    for (int b = 0; b < int(beats); ++b) {
        MidiMessage on;
        on.time = b;
        on.status = 0x90;
        on.data1 = uint8_t(note);
        on.data2 = 100;
        MidiMessage off = on;
        // Each note ends a quarter beat after it starts, before the next one begins, so pushing
        // the pairs in turn leaves the events in time order. Four beats make eight events: on at
        // 0, off at 0.25, on at 1 and so on.
        off.time = b + 0.25;
        off.status = 0x80;
        off.data2 = 0;
        loop->events.push_back(on);
        loop->events.push_back(off);
    }
    loop->length = beats;
    return loop;
}

// The Knockseek and Songwright panels as far as drags and drops reach them.
class RecordingPeers : public GroovePeers
{
public:
    bool writeKnockseekMidi(const std::string& path) override
    {
        // The path is recorded before the write, so a request that fails to write its file is
        // listed too.
        knockseekPaths.push_back(path);
        MidiFile file;
        MidiTrack& track = *file[0];
        track.setName("Marovia 2 Song");
        // The loop is converted with the file's own division, so that its beats and the written
        // ticks agree.
        track.setFromMidiLoop(*beatGroove(4, 38), file.division);
        return file.Write(path.c_str()) == 1;
    }
    bool knockseekDragging() override { return knockseekDrag; }
    void clearKnockseekDrag() override { knockseekDrag = false; }
    bool overKnockseekDropZone(const VSTGUI::CPoint& p) override { return dropZone.pointInside(p); }
    void searchKnockseekWithLoop(const MidiLoop& groove, const std::string& path, const std::string&) override
    {
        // The number kept counts note-offs as well as note-ons: a four-beat groove from beatGroove
        // is recorded as 8.
        knockseekSearches.push_back({path, int(groove.events.size())});
    }
    bool overSongwrightDrop(const VSTGUI::CPoint& p) override { return songwrightDrop.pointInside(p); }
    void setSongwrightSource(const MidiLoop& groove, double tempo, const std::string& path,
                             const std::string& name) override
    {
        songwrightSources.push_back({path, name, tempo, int(groove.events.size())});
    }
    void endSongwrightDropFeedback() override { ++songwrightFeedbackEnds; }
    bool settingsViewShown() override { return settingsShown; }

    struct SongwrightSource
    {
        // The field order matters, because setSongwrightSource fills this by position: path, name,
        // tempo, events, which differs from the order of its own parameters.
        std::string path, name;
        double tempo = 0.0;
        int events = 0;
    };
    bool knockseekDrag = false;
    bool settingsShown = false;
    VSTGUI::CRect dropZone;
    std::vector<std::string> knockseekPaths;
    std::vector<std::pair<std::string, int>> knockseekSearches;
    VSTGUI::CRect songwrightDrop;
    std::vector<SongwrightSource> songwrightSources;
    int songwrightFeedbackEnds = 0;
};

// User database rows in SQLite (in memory): the statements run as given, with
// their values bound, and are recorded.
class SqliteRows : public UserMidiRows
{
public:
    SqliteRows()
    {
        sqlite3_open(":memory:", &db);
        sqlite3_exec(db, "CREATE TABLE PATHS (Path TEXT); CREATE TABLE FILES (Folder TEXT, Name TEXT);", nullptr,
                     nullptr, nullptr);
    }
    ~SqliteRows() override { sqlite3_close(db); }

    bool canAddUserMidi() override { return usable; }
    // Needs an exact match with root, which the fixture sets to the editor's user folder; with
    // usable off no path matches.
    bool isUserLibraryPath(const std::string& path) override { return usable && path == root; }
    bool importMidiFile(const std::string& path, const std::string& library, const std::string& folder,
                        const std::string& name) override
    {
        // Only the request is recorded. No row goes into FILES, and importAnswer decides what the
        // caller is told.
        imports.push_back({path, library, folder, name});
        return importAnswer;
    }
    // Returns 0 when the statement ran to its end, 1 when it could not be prepared, and otherwise
    // SQLite's own code from the failed step.
    int execute(const std::string& sql, const std::vector<std::string>& values) override
    {
        // Recorded before it is prepared, so statements that SQLite rejects show up in the list as
        // well; addFile and addPath rely on exactly one entry per call.
        statements.push_back({sql, values});
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            return 1;
        // SQLite numbers parameters from 1, so values[0] is ?1. All values are bound as text, and
        // SQLITE_TRANSIENT makes SQLite take its own copy.
        for (size_t i = 0; i < values.size(); ++i)
            sqlite3_bind_text(statement, int(i + 1), values[i].c_str(), -1, SQLITE_TRANSIENT);
        int code = sqlite3_step(statement);
        // Result rows are stepped over and dropped; the loop ends at SQLITE_DONE or at an error.
        // Use column() to read data.
        while (code == SQLITE_ROW)
            code = sqlite3_step(statement);
        sqlite3_finalize(statement);
        return code == SQLITE_DONE ? 0 : code;
    }
    void requery() override { ++requeries; }
    bool moveUserFile(const std::string& oldFolder, const std::string& newFolder, const std::string& oldName,
                      const std::string& newName) override
    {
        // The values are listed as old folder, old name, new folder, new name, unlike the
        // parameters, and the numbered placeholders follow that list. Matching no row still counts
        // as success, since the statement itself completes.
        return execute("UPDATE FILES SET Folder = ?3, Name = ?4 WHERE Folder = ?1 AND Name = ?2",
                       {oldFolder, oldName, newFolder, newName}) == 0;
    }
    bool deleteUserFile(const std::string& folder, const std::string& name) override
    {
        return execute("DELETE FROM FILES WHERE Folder = ?1 AND Name = ?2", {folder, name}) == 0;
    }
    bool renameUserFolder(const std::string& oldFolder, const std::string& newFolder) override
    {
        // Replaces the leading part of each folder, subfolders included, by an exact comparison
        // without wildcards. Renaming "Rock/" to "Jazz/" turns "Rock/Slow/" into "Jazz/Slow/": the
        // old prefix has 5 characters, so the rest is taken from character 6.
        return execute("UPDATE FILES SET Folder = ?2 || substr(Folder, length(?1) + 1) "
                       "WHERE substr(Folder, 1, length(?1)) = ?1",
                       {oldFolder, newFolder}) == 0;
    }
    void addFile(const std::string& folder, const std::string& name)
    {
        execute("INSERT INTO FILES VALUES (?1, ?2)", {folder, name});
        // Takes back the entry that execute just added, so that rows a test prepares are not
        // mistaken for statements the editor issued.
        statements.pop_back();
    }

    void addPath(const std::string& path)
    {
        execute("INSERT INTO PATHS VALUES (?1)", {path});
        statements.pop_back();
    }
    // Collects the first column of every result row. It talks to the database directly, so these
    // checks leave the recorded statements unchanged.
    std::vector<std::string> column(const char* sql)
    {
        std::vector<std::string> out;
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW)
            out.push_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return out;
    }

    struct Import
    {
        std::string path, library, folder, name;
    };
    struct Statement
    {
        std::string sql;
        std::vector<std::string> values;
    };
    sqlite3* db = nullptr;
    bool usable = true;
    bool importAnswer = true;
    std::string root;
    std::vector<Import> imports;
    std::vector<Statement> statements;
    int requeries = 0;
};

class TransferEditor : public ::testing::Test
{
protected:
    explicit TransferEditor(testhost::HostOptions options = {}, bool withKit = false)
        : host(std::move(options)), withKit(withKit)
    {
    }
    void SetUp() override
    {
        // Set before the instrument is loaded, so temporary files go to the private folder from
        // the start; TearDown puts the system's folder back.
        setTempFolderPath(temp.path());
        if (withKit) {
            // Microphones Kick, Snare, OH and Room: four mixer channels.
            testkit::KitSpec spec;
            ASSERT_TRUE(testkit::installAddOnLibrary(root.path(), spec, "MVX2_TestKit", "Test Kit"));
        }
        ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
        if (withKit) {
            ASSERT_TRUE(host.start()) << host.error();
        } else {
            host.dispatch(effOpen);
        }
        ASSERT_TRUE(host.dispatch(effEditOpen, 0, 0, nullptr) != 0);
        auto recording = std::make_unique<RecordingPeers>();
        // The raw pointer is taken before the move empties the unique_ptr. The editor owns the
        // object from then on, and tests use peers only to look at it and steer it; rows below
        // works the same way.
        peers = recording.get();
        editor()->setGroovePeers(std::move(recording));
        auto sqlite = std::make_unique<SqliteRows>();
        rows = sqlite.get();
        rows->root = editor()->getUserMidiFolder();
        editor()->setUserMidiRows(std::move(sqlite));
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after a failed assertion in SetUp, so there may be no
        // loaded effect to close.
        if (host.effect())
            host.dispatch(effEditClose);
        host.unload();
        setTempFolderPath(specialFolder(SpecialFolderKind::Temp));
    }
    Zod2Idiz* instrument() const { return editortest::instrumentOf(host); }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }
    MRV2SongMidiTrack& song() const { return *dynamic_cast<MRV2SongMidiTrack*>(editor()->songTrack); }

    // A block of the song track: the groove at a track position.
    MidiDrumContainer* addBlock(double start, double beats, const std::string& name, bool selected = false,
                                bool muted = false, int note = 36)
    {
        MRV2SongMidiTrack& track = song();
        std::unique_ptr<MidiLoop> groove = beatGroove(beats, note);
        // The block gets two separate loops with the same content: this copy as the playing one,
        // and the groove itself, whose ownership release() gives up here.
        auto* playing = new MidiLoop(4, 4);
        playing->copyFrom(*groove);
        auto* block = new MidiDrumContainer(track.getListener(), playing, groove.release(), track.getPieceVendor());
        block->setName(name);
        // Times inside the block count from its own beginning, and the offset places it on the
        // track. With start 8 and beats 4 the offset is 8 and the end times are 4, not 12.
        block->StartTime = 0.0;
        block->setOffset(start);
        block->RealEndTime = block->EndTime = beats;
        block->resizeEnd = beats;
        block->mute = muted;
        track.insertBlock(block, 0);
        block->setSelected(selected);
        return block;
    }
    // Members are destroyed in reverse order, so the host goes before the headless backend and the
    // folders declared ahead of it.
    testsupport::TempDir temp;
    testsupport::TempDir root;
    VSTGUI::Headless::Backend backend;
    testhost::TestHost host;
    RecordingPeers* peers = nullptr;
    SqliteRows* rows = nullptr;
    bool withKit = false;
};

// What a Python script (mido is seen by the system's Python) prints for a
// file given as its argument, without the last line break; empty on failure.
inline std::string pythonOutputFor(const std::string& script, const std::string& path)
{
    // Both texts are quoted for the shell, so spaces and quotes in them survive; the script finds
    // the path in sys.argv[1].
    const testsupport::CommandResult result = testsupport::runCommand(
        std::string(testsupport::kPython) + " -c " + testsupport::shellQuote(script) + " " +
        testsupport::shellQuote(path));
    std::string out = result.output;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    // Output of a failed script is discarded, so an error message cannot pass for a result. A
    // script that succeeds but prints nothing also gives an empty string.
    return result.exitCode == 0 ? out : std::string();
}

// A MIDI file read back: division, first track's name, tempo, meter and note-ons.
struct ReadBack
{
    bool ok = false;
    int division = 0;
    std::string name;
    double tempo = 0.0;
    int numerator = 0, denominator = 0;
    int noteOns = 0;
};

inline ReadBack readBack(const std::string& path)
{
    ReadBack r;
    MidiFile file;
    // An unreadable file or one without tracks leaves ok false and the other fields at their
    // defaults.
    if (file.Read(path.c_str()) != 1 || file.trackCount < 1)
        return r;
    r.ok = true;
    r.division = file.division;
    // Name, tempo and meter come from the last track, which is also the first when the file has
    // just one.
    const MidiTrack& track = *file[file.trackCount - 1];
    r.name = track.name.value_or("");
    r.tempo = track.tempo;
    r.numerator = track.numerator;
    r.denominator = track.denominator;
    // Counts note-ons only, so a written four-beat groove reads back as 4 although its loop holds
    // 8 events. Without a loop the count stays 0 while ok remains true.
    if (auto loop = file.toMidiLoop(false))
        for (const MidiMessage& e : loop->events)
            r.noteOns += e.isNoteOn() ? 1 : 0;
    return r;
}

}  // namespace transfertest
