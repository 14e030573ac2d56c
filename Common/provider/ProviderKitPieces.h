// The groove database provider's kit-piece part: fills the user groove
// database's kit-piece table from the current kit's mapping, or from every
// "instrumentgroups" file below a MIDI library folder.
//
// Thread rule: runs on the thread that opens or reopens the user database
// (the reader thread, or the GUI thread with the workers stopped), on the
// user connection, which each call is handed (nothing without one).
#pragma once

#include <string>

class KitPieceTable;
class PieceParser;
class SQLMainPageBridge;

class ProviderKitPieces
{
public:
    explicit ProviderKitPieces(SQLMainPageBridge* bridge);

    // The kit pieces of the editor's default mapping.
    void loadKitPieces(KitPieceTable* table);
    // The kit pieces of every "instrumentgroups" file below folder.
    void loadInstrumentGroups(KitPieceTable* table, const std::string& folder);
    // Queues piece and the pieces below it (those with notes).
    void addKitPieceTree(KitPieceTable* table, const PieceParser* piece);

private:
    void loadInstrumentGroupsBelow(KitPieceTable* table, const std::string& folder, int depth);

    SQLMainPageBridge* bridge_;
};
