// The groove database provider's kit-piece part: fills the user groove
// database's kit-piece table from the current kit's mapping, or from every
// "instrumentgroups" file below a MIDI library folder.
//
// Thread rule: runs on the thread that opens or reopens the user database
// (the reader thread, or the GUI thread with the workers stopped), on the
// user connection.
#pragma once

#include <memory>
#include <string>

class PieceParser;
class SQLMainPageBridge;
class SQLMidiConnection;

class ProviderKitPieces
{
public:
    ProviderKitPieces(const std::unique_ptr<SQLMidiConnection>& userConnection, SQLMainPageBridge* bridge);

    // The kit pieces of the editor's default mapping.
    void loadKitPieces();
    // The kit pieces of every "instrumentgroups" file below folder.
    void loadInstrumentGroups(const std::string& folder);
    // Queues piece and the pieces below it (those with notes).
    void addKitPieceTree(const PieceParser* piece);

private:
    void loadInstrumentGroupsBelow(const std::string& folder, int depth);

    const std::unique_ptr<SQLMidiConnection>& userConnection_;
    SQLMainPageBridge* bridge_;
};
