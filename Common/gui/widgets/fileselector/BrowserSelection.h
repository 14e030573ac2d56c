// What is selected in the groove columns, kept so that the editor can come
// back to it after the browser is rebuilt.
#pragma once

#include <memory>
#include <string>

class GFSNode;
class MRV2FileSelector;
class PieceParser;

class BrowserSelection
{
public:
    BrowserSelection();
    ~BrowserSelection();
    BrowserSelection(const BrowserSelection&) = delete;
    BrowserSelection& operator=(const BrowserSelection&) = delete;

    // Replaces every field from the selector; absent texts become empty.
    void assignFrom(const MRV2FileSelector& selector);

    std::string itemText;
    std::string folderPath;
    std::string entryData;
    std::string entryName;
    void* location = nullptr;            // not owned
    GFSNode* folderNode = nullptr;       // one reference
    std::unique_ptr<PieceParser> pieceFilter;
};
