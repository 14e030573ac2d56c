#include "gui/editor/main/ProviderDatabase.h"

#include "provider/DatabaseStatus.h"
#include "foundation/Log.h"
#include "provider/ProviderRhythmRanker.h"
#include "provider/SQLMidiDataProvider.h"

ProviderDatabase::ProviderDatabase(EditorProviderBridge::InstrumentParts instrument, const std::string& mutexName,
                                   bool conveniences)
    : bridge(instrument, mutexName, conveniences),
      dataProvider(std::make_unique<SQLMidiDataProvider>(&bridge, &bridge))
{
    // Knockseek searches rank grooves with the rhythm engine.
    dataProvider->setRhythmRanker(rhythmSearchRanking());
    bridge.setProvider(dataProvider.get());
}

ProviderDatabase::~ProviderDatabase()
{
    stop();
    bridge.setProvider(nullptr);
}

void ProviderDatabase::startReader()
{
    readerStarted = dataProvider->startDatabaseReader();
    if (!readerStarted)
        logError("The groove database reader did not start\n");
}

void ProviderDatabase::stop()
{
    dataProvider->stopThreads();
}

void ProviderDatabase::setErrorState(int32_t error)
{
    const bool searchAgain = error == 0 && dataProvider->getStatus() == kNoLibraryError;
    dataProvider->setStatus(error);
    if (searchAgain)
        dataProvider->refreshResults(false);
}

int32_t ProviderDatabase::getErrorState() const
{
    return dataProvider->getStatus();
}

std::string ProviderDatabase::errorText() const
{
    return dataProvider->getErrorText();
}

bool ProviderDatabase::hasDatabaseFailed() const
{
    return dataProvider->hasDatabaseFailed();
}

bool ProviderDatabase::isDatabaseLoading() const
{
    return dataProvider->isDatabaseLoading();
}

bool ProviderDatabase::isDatabaseLockedElsewhere() const
{
    return dataProvider->isDatabaseLockedElsewhere();
}

bool ProviderDatabase::isDatabaseAvailable() const
{
    return dataProvider->isDatabaseAvailable();
}

bool ProviderDatabase::mustRebuild() const
{
    return dataProvider->isRebuilding();
}

bool ProviderDatabase::requiresNewerProgram() const
{
    return dataProvider && dataProvider->isLibraryNeedingNewerProgram();
}

bool ProviderDatabase::isUserMidiThreadRunning() const
{
    return dataProvider->isUserMidiThreadRunning();
}

bool ProviderDatabase::isUserMidiRemovalRunning() const
{
    return dataProvider->isUserMidiRemoveThreadRunning();
}

void ProviderDatabase::refreshViews()
{
    dataProvider->idle(0, 0);
}

void ProviderDatabase::idleStep()
{
    dataProvider->idle(0, 0);
}

SQLMidiConnection* ProviderDatabase::userConnection() const
{
    return dataProvider ? dataProvider->getUserConnection() : nullptr;
}

KnockseekTapControls* ProviderDatabase::tapControls() const
{
    return dataProvider.get();
}

GrooveDatabaseProgress* ProviderDatabase::databaseProgress() const
{
    return dataProvider.get();
}

UserMidiLibrary* ProviderDatabase::userMidiLibrary() const
{
    return dataProvider.get();
}

BrowserStateText* ProviderDatabase::browserStateText() const
{
    return dataProvider.get();
}

BrowserPanelState* ProviderDatabase::browserPanel() const
{
    return dataProvider.get();
}

GrooveSearchRequests* ProviderDatabase::grooveSearches() const
{
    return dataProvider.get();
}

GrooveTagEditing* ProviderDatabase::grooveTagEditing() const
{
    return dataProvider.get();
}

BrowserColumnLayout* ProviderDatabase::columnLayout() const
{
    return dataProvider.get();
}

SQLMidiConnection* ProviderDatabase::activeConnection() const
{
    return dataProvider ? dataProvider->getActiveConnection() : nullptr;
}

ResultSortOrder* ProviderDatabase::userSortOrder() const
{
    return dataProvider ? dataProvider->getUserSortOrder() : nullptr;
}

SQLConnection* ProviderDatabase::activeDatabase() const
{
    return dataProvider ? dataProvider->getActiveDatabase() : nullptr;
}

QueryAbort* ProviderDatabase::activeQueryAbort() const
{
    return dataProvider ? dataProvider->getActiveQueryAbort() : nullptr;
}

EditorDatabase::Progress ProviderDatabase::progress() const
{
    Progress now;
    if (!dataProvider)
        return now;
    now.toInsert = dataProvider->getCountedFileCount();
    now.inserting = dataProvider->getAddedFileCount();
    now.scanText = dataProvider->getCurrentLibraryName();
    now.scanCounter = now.toInsert;
    // The provider's flag starts set and is cleared by a scan's listing; a
    // reader that ends without scanning (a failed database, an open-only
    // start) leaves it set, so only a first load still under way counts. (A
    // failed database stays "loading": its first load never completes.)
    now.scanning = dataProvider->isScanningForChanges() && dataProvider->isDatabaseLoading()
                   && !dataProvider->hasDatabaseFailed();
    return now;
}

bool ProviderDatabase::isUserDatabaseIdle() const
{
    return dataProvider && dataProvider->isUserDatabaseReady();
}
