// "Search with Tags": the attributes of one groove (from the database, or
// derived from its MIDI data, by the filter model part) become the only
// selections of the visible filter columns, and the search runs again.
#include "provider/ProviderFilterModel.h"
#include "provider/ProviderRhythmSearch.h"
#include "provider/SQLMidiDataProvider.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "foundation/Log.h"
#include "midi/MidiLoop.h"
#include "foundation/PathUtil.h"
#include "kit/PieceParser.h"
#include "kit/PieceVendor.h"
#include "provider/SQLMainPageBridge.h"
#include "database/SQLQuery.h"
#include "provider/SQLiteMidiBrowser.h"
#include "provider/ProviderResultList.h"

// Turns one groove into a search: its attributes come from the active database by folder and file
// name, or else from a loop, and then become the selections of the filter columns. The running
// query and the ranking thread are stopped first and the cancel flags lowered, because the lookups
// here use the same connection. It returns false without a connection or bridge, or when neither
// the database nor a loop describes the groove; clearAllFilters has not run by then.
bool SQLMidiDataProvider::searchWithTagsOf(const std::string& path, const MidiLoop* fallbackLoop)
{
    if (activeConnection == nullptr || bridge == nullptr)
        return false;
    rhythmSearch->knockseekHasMatches.store(false, std::memory_order_release);
    if (browser != nullptr)
        browser->resetDropZonePlayer();
    patternRecorded(nullptr, nullptr, true);
    searchFlag.store(true, std::memory_order_release);
    stopKnockseekExport();
    activeConnection->abortAndWait();
    if (userConnection)
        userConnection->setCancelled(false);
    activeConnection->setCancelled(false);

    const std::string fileName = fileNameOf(path);
    std::string folder = parentPath(path);
    std::replace(folder.begin(), folder.end(), '\\', '/');
    folder = bridge->makePortablePath(folder);
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\'))
        folder += '/';

    ProviderFilterModel::GrooveAttributes groove;
    std::string entityId;
    // An empty path skips both the lookup and the file load, so only fallbackLoop can supply the
    // attributes.
    if (!path.empty())
        entityId = activeConnection->findEntityIdByFile(folder, fileName);
    if (entityId.empty() || !ProviderFilterModel::grooveAttributesFromDatabase(*activeConnection, entityId, groove))
    {
        std::string filePath = folder + fileName;
        std::unique_ptr<MidiLoop> loaded;
        if (!path.empty())
            loaded.reset(bridge->loadGrooveFile(filePath, nullptr));
        const MidiLoop* loop = loaded ? loaded.get() : fallbackLoop;
        if (loop == nullptr)
        {
            logError("Search with Tags: %s is neither in the database nor readable\n", path.c_str());
            return false;
        }
        // Starts from a fresh object, so nothing remains of a database read that returned false
        // part of the way through.
        groove = ProviderFilterModel::GrooveAttributes();
        filterModel->grooveAttributesFromLoop(*activeConnection, *loop, groove);
    }

    rhythmSearch->knockseekHasMatches.store(false, std::memory_order_release);
    resultList->sortByScore = false;
    resultList->scoreDescending = false;
    bridge->showBrowserPage();
    // clearAllFilters drops the rhythm pattern and zeroes both tempo limits, so they are taken out
    // before it and put back after it.
    std::unique_ptr<MidiContainer> pattern = std::move(rhythmSearch->knockseekPattern);
    const int minTempo = filterModel->tagSearchMinTempo, maxTempo = filterModel->tagSearchMaxTempo;
    clearAllFilters(false);
    rhythmSearch->knockseekPattern = std::move(pattern);
    filterModel->tagSearchMinTempo = minTempo;
    filterModel->tagSearchMaxTempo = maxTempo;

    filterModel->selectGrooveAttributes(groove);
    resetResultsAndRequery(true);
    return true;
}
