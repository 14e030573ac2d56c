// The remembered groove browser selection.
#include "gui/widgets/fileselector/BrowserSelection.h"

#include "sampledata/GFSNode.h"
#include "sampledata/GFSRefCounted.h"
#include "gui/widgets/fileselector/MRV2FileSelector.h"
#include "kit/PieceParser.h"

BrowserSelection::BrowserSelection() : pieceFilter(std::make_unique<PieceParser>()) {}

BrowserSelection::~BrowserSelection()
{
    GFSRef::release(folderNode);
}

void BrowserSelection::assignFrom(const MRV2FileSelector& selector)
{
    // The deepest column with a selection speaks for the chain.
    const MRV2FileSelector* column = &selector;
    // Stops above a child column without a selection, so an open folder with nothing picked inside
    // is itself remembered.
    while (column->mrvChild() && column->mrvChild()->currentEntry())
        column = column->mrvChild();

    itemText = column->currentDisplayText();

    GFSNode* node = column->folderNode();
    // The new reference is taken before the old one goes, because both may be the same node and
    // its count must not reach zero in between.
    if (node)
        node->addRef();
    GFSRef::release(folderNode);
    folderNode = node;

    const FSEntry* entry = column->currentEntry();
    entryData = entry ? entry->fileName : std::string();
    entryName = entry ? (entry->getText().empty() ? entry->fileName : entry->getText()) : std::string();
    folderPath = entry ? column->currentFilePath() : std::string();
    // Read from the first column, unlike the texts above, which come from the deepest selected
    // one.
    location = selector.chainPayload();
    pieceFilter->clear();
}
