// The percussion variations' groove library in the main editor: the user
// groove database, asked on a read-only connection of its own that each list
// build opens on the thread that builds (the amount thread, or the GUI
// thread) and closes again, and the variation files, read from their groove
// folder's container or from the disk. The editor hands over, on the GUI
// thread and while no change runs, everything those threads read: the user
// database's file and cached ids, the MIDI folders and the groove folders.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database/GrooveReadingCopies.h"
#include "gui/editor/GrooveBase.h"
#include "songtrack/PercussionVariations.h"
#include "foundation/PortableMidiPath.h"

class LoopContainer;
class PercussionGrooveLookup;
class SQLMidiConnection;

class EditorPercussionSource : public PercussionSource
{
public:
    EditorPercussionSource();
    ~EditorPercussionSource() override;

    // GUI thread, no change running. No database (none yet, or not usable):
    // every list build finds nothing.
    void prepare(SQLMidiConnection* userDatabase, MidiFolders midiFolders, std::vector<GrooveBase::Folder> folders);
    bool hasDatabase() const { return state != nullptr; }

    // The groove file a block plays, as the database stores it: (portable
    // folder with its trailing "/", file name); both empty for a block
    // without a browser path.
    static std::pair<std::string, std::string> grooveFileOf(const LoopContainer& block, const MidiFolders& folders);

    // PercussionSource
    void beginQueries() override;
    void endQueries() override;
    Feel grooveFeel(const LoopContainer& block) override;
    std::vector<Row> percussionGrooves(const std::string& pieceName, const std::string& meter, bool swing) override;
    std::string expandPath(const std::string& path) override;
    std::unique_ptr<MidiLoop> readMidiLoop(const std::string& path) override;
    void decodeLoopVelocities(MidiLoop& loop) override;

private:
    // The user database's file and the ids it had cached.
    groovedb::ReadingState state;
    // Open during one list build.
    std::unique_ptr<PercussionGrooveLookup> connection;
    MidiFolders midiFolders;
    std::vector<GrooveBase::Folder> grooveFolders;
};
