// The panels and the user database the transfers reach, and the editor's
// entry calls of grooves dragged inside the window and out of it to the
// host, which HostDrag answers.
#include "gui/editor/main/Mrv2MainEditor.h"

#include <memory>
#include <utility>

#include "gui/editor/main/EditorUserMidiRows.h"
#include "gui/editor/main/GrooveTransfer.h"
#include "gui/editor/main/HostDrag.h"
#include "gui/editor/main/TransferState.h"
#include "midi/MidiLoop.h"

using namespace VSTGUI;

// Swaps the two parts that transfers work with and passes the drag calls on to hostDrag. Giving
// null to either setter brings back a default, so the getters can dereference without a test. The
// transfer state and hostDrag must exist before these calls; only the question about a file drag
// allows for a missing transfer state.
void Mrv2MainEditor::setGroovePeers(std::unique_ptr<GroovePeers> given)
{
    transfer->peers = given ? std::move(given) : std::make_unique<GroovePeers>();
}

void Mrv2MainEditor::setUserMidiRows(std::unique_ptr<UserMidiRows> given)
{
    // The default is built on the editor's services and session, so both must exist when null is
    // given.
    transfer->rows = given ? std::move(given) : std::make_unique<EditorUserMidiRows>(*services, *session);
}

GroovePeers& Mrv2MainEditor::groovePeers()
{
    // The reference ends with the next setGroovePeers, which destroys the old object; don't keep
    // it.
    return *transfer->peers;
}

UserMidiRows& Mrv2MainEditor::userMidiRows()
{
    return *transfer->rows;
}

bool Mrv2MainEditor::isFileDragInProgress() const
{
    return transfer && transfer->fileDragInProgress != 0;
}

void Mrv2MainEditor::finishTransfers()
{
    hostDrag->finishTransfers();
}

CurrentGroove Mrv2MainEditor::getCurrentGroove()
{
    return hostDrag->getCurrentGroove();
}

bool Mrv2MainEditor::onBlockDragMove(const CPoint& framePoint)
{
    return hostDrag->onBlockDragMove(framePoint);
}

void Mrv2MainEditor::clearDragFeedback(bool withTrackMarkers)
{
    hostDrag->clearDragFeedback(withTrackMarkers);
}

void Mrv2MainEditor::onInternalDragMove(const CPoint& given)
{
    hostDrag->onInternalDragMove(given);
}

bool Mrv2MainEditor::dragGrooveToHost()
{
    return hostDrag->dragGrooveToHost();
}

bool Mrv2MainEditor::dragKnockseekToHost()
{
    return hostDrag->dragKnockseekToHost();
}

bool Mrv2MainEditor::dragSongwrightToHost(bool sourceBlock)
{
    return hostDrag->dragSongwrightToHost(sourceBlock);
}
