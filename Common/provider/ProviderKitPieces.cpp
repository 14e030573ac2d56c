// The kit-piece table of the user groove database, from the default
// mapping or from the library folders' "instrumentgroups" files.
#include "provider/ProviderKitPieces.h"

#include "database/KitPieceTable.h"
#include "foundation/DirIterator.h"
#include "foundation/FileInfo.h"
#include "foundation/Log.h"
#include "kit/KitPieceProvider.h"
#include "kit/PieceParser.h"
#include "kit/PieceMapping.h"
#include "provider/SQLMainPageBridge.h"
#include "provider/ProviderTypes.h"

// The bridge pointer is only stored and may be null: loadKitPieces then returns without touching
// the table, and the instrument group search never reads it.
ProviderKitPieces::ProviderKitPieces(SQLMainPageBridge* bridge) : bridge_(bridge) {}

// Walks depth first, a piece before its children. A piece without notes is not queued itself, but
// its children are still visited: a bare parent over two pieces with notes queues two names.
void ProviderKitPieces::addKitPieceTree(KitPieceTable* table, const PieceParser* piece)
{
    if (piece == nullptr || table == nullptr)
        return;
    // queueInsertKitPiece binds the name and skips an empty one.
    if (piece->noteCount() > 0)
        table->queueInsertKitPiece(piece->name());
    for (size_t i = 0; i < piece->childCount(); ++i)
        addKitPieceTree(table, piece->child(i));
}

void ProviderKitPieces::loadKitPieces(KitPieceTable* table)
{
    if (table == nullptr || bridge_ == nullptr)
        return;
    KitPieceProvider* catalogue = bridge_->getKitPieceProvider();
    const PieceMapping* mapping = catalogue != nullptr ? catalogue->getMapping(0) : nullptr;
    // Without a mapping the table stays as it was, as nothing has been queued or stored yet.
    if (mapping == nullptr)
        return;
    for (size_t i = 0; i < mapping->pieceCount(); ++i)
        addKitPieceTree(table, mapping->getPiece(static_cast<int64_t>(i)));
    // Stored once, after the loop, so that the names of all trees are queued by then.
    table->storeQueuedKitPieces(mapping);
}

void ProviderKitPieces::loadInstrumentGroups(KitPieceTable* table, const std::string& folder)
{
    loadInstrumentGroupsBelow(table, folder, 0);
}

void ProviderKitPieces::loadInstrumentGroupsBelow(KitPieceTable* table, const std::string& folder, int depth)
{
    // The start folder has depth 0, so a folder at exactly kMaxFolderDepth is still searched and
    // the first one below it is logged and left out.
    if (depth > ProviderTypes::kMaxFolderDepth)
    {
        logError("Instrument groups: %s lies deeper than %d folders; not searched\n", folder.c_str(),
                 ProviderTypes::kMaxFolderDepth);
        return;
    }
    DirIterator listing(folder, "");
    while (const char* entry = listing.next())
    {
        const std::string name = entry;
        // "." and ".." would lead the recursion back to this folder or its parent. The names are
        // compared exactly, and at every depth.
        if (name == "MY MIDIFILES" || name == "." || name == ".." || name == ".svn")
            continue;
        if (listing.isFolder())
        {
            // Links to folders are not followed: a link loop would never end.
            if ((listing.attributes() & kFileAttributeLink) != 0)
                continue;
            std::string sub = folder;
            // "a" becomes "a/", while "a/" stays as it is. An empty folder gets no slash, which
            // would turn the relative name into one at the root.
            if (!sub.empty() && sub.back() != '/' && sub.back() != '\\')
                sub.push_back('/');
            loadInstrumentGroupsBelow(table, sub + name, depth + 1);
        }
        else if (name == "instrumentgroups")
        {
            // A catalogue of their own: the groups are read for their piece names only.
            KitPieceProvider groups;
            if (groups.addVendorFromConfig(name, folder))
            {
                const PieceMapping* mapping = groups.getMapping(0);
                for (size_t i = 0; i < mapping->pieceCount(); ++i)
                    addKitPieceTree(table, mapping->getPiece(static_cast<int64_t>(i)));
            }
        }
    }
}

