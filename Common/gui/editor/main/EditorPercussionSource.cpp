/*
 * Answers feel and groove queries from a lookup connection that lives between beginQueries() and
 * endQueries(), opened from the state prepare() stored. Outside that span, or without a state, the
 * queries return unknown or an empty list. Path expansion and loop reading use just the stored
 * folders, so they need no connection.
 */
#include "gui/editor/main/EditorPercussionSource.h"

#include <algorithm>

#include "gui/editor/main/EditorProviderBridge.h"
#include "midi/LoopContainer.h"
#include "midi/MidiLoop.h"
#include "foundation/Log.h"
#include "foundation/PathUtil.h"
#include "database/PercussionGrooveLookup.h"

EditorPercussionSource::EditorPercussionSource() = default;

EditorPercussionSource::~EditorPercussionSource()
{
    endQueries();
}

void EditorPercussionSource::prepare(SQLMidiConnection* userDatabase, MidiFolders folders,
                                     std::vector<GrooveBase::Folder> groove)
{
    // Both folder lists are stored before the database check, so they are renewed even when there
    // is no database. A connection already open is left as it is; the new state counts from the
    // next beginQueries().
    midiFolders = std::move(folders);
    grooveFolders = std::move(groove);
    if (userDatabase == nullptr) {
        state.reset();
        return;
    }
    state = groovedb::takeReadingState(*userDatabase);
}

// Expands the block's path first and then makes its parent portable again, so the folder is
// spelled with the placeholders of the given folders.
std::pair<std::string, std::string> EditorPercussionSource::grooveFileOf(const LoopContainer& block,
                                                                         const MidiFolders& folders)
{
    std::string path = block.browserPathParts.join('/');
    std::replace(path.begin(), path.end(), '\\', '/');
    path = fromPortableMidiPath(path, folders);
    if (path.empty())
        return {};
    std::string folder = toPortableMidiPath(parentPath(path), folders);
    // A folder such as "A/B" becomes "A/B/" to match the stored form. The bare favourites
    // placeholder stays without a slash, and an empty folder must not turn into "/".
    if (folder != kFavouritesPlaceholder && !folder.empty() && folder.back() != '/')
        folder += '/';
    return {folder, fileNameOf(path)};
}

void EditorPercussionSource::beginQueries()
{
    // A connection left from an earlier build is closed first, so each build starts from the
    // current state.
    endQueries();
    if (!state)
        return;
    // The opener logs the path and the code of a failure.
    connection = groovedb::openPercussionLookup(*state);
}

void EditorPercussionSource::endQueries()
{
    if (connection)
        connection->close();
    connection.reset();
}

PercussionSource::Feel EditorPercussionSource::grooveFeel(const LoopContainer& block)
{
    if (!connection)
        return kFeelUnknown;
    const auto [folder, file] = grooveFileOf(block, midiFolders);
    if (file.empty())
        return kFeelUnknown;
    const std::string id = connection->findEntityIdByFile(folder, file);
    if (id.empty())
        return kFeelUnknown;
    // Swing is the answer for every groove found without the straight tag; unknown is kept for
    // blocks that could not be looked up.
    return connection->hasStraightTag(id) ? kFeelStraight : kFeelSwing;
}

std::vector<PercussionSource::Row> EditorPercussionSource::percussionGrooves(const std::string& pieceName,
                                                                            const std::string& meter, bool swing)
{
    std::vector<Row> rows;
    if (!connection)
        return rows;
    const std::string piece = connection->findKitPieceIdByName(pieceName);
    const std::string timeSignature = connection->findTimeSigIdByName(meter);
    if (piece.empty() || timeSignature.empty()) {
        logDebug("Percussion variations: the groove database has no kit piece '%s' or time signature '%s'\n",
                 pieceName.c_str(), meter.c_str());
        return rows;
    }
    connection->findPercussionGrooves(piece, timeSignature, swing);
    // (ID, Path, file name, Intensity)
    for (const ResultRow& row : connection->bufferedRows())
        if (row.values.size() >= 4)
            rows.push_back({row.values[1], row.values[2], row.values[3]});
    return rows;
}

std::string EditorPercussionSource::expandPath(const std::string& path)
{
    return fromPortableMidiPath(path, midiFolders);
}

std::unique_ptr<MidiLoop> EditorPercussionSource::readMidiLoop(const std::string& path)
{
    return GrooveBase::readGrooveLoop(grooveFolders, path, nullptr);
}

void EditorPercussionSource::decodeLoopVelocities(MidiLoop& loop)
{
    EditorProviderBridge::decodePercussionVelocities(loop);
}
