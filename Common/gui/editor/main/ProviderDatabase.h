// The editor's groove database: the groove database provider on the
// editor's bridge, created by the editor's one-time initialisation and
// stopped by its shutdown. The provider's reader opens, checks and merges
// the databases on its own thread; the editor polls the state here and runs
// the provider's idle step from its periodic update.
#pragma once

#include <memory>
#include <string>

#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/main/EditorProviderBridge.h"

class SQLMidiDataProvider;

class ProviderDatabase : public EditorDatabase
{
public:
    ProviderDatabase(EditorProviderBridge::InstrumentParts instrument, const std::string& mutexName,
                     bool conveniences);
    ~ProviderDatabase() override;

    void startReader() override;
    bool isReaderStarted() const override { return readerStarted; }
    void stop() override;
    // 11 sets the provider's "no MIDI library" status; 0 clears it and the
    // search starts again with the filters kept.
    void setErrorState(int32_t error) override;
    int32_t getErrorState() const override;
    std::string errorText() const override;
    bool hasDatabaseFailed() const override;
    bool isDatabaseLoading() const override;
    bool isDatabaseLockedElsewhere() const override;
    bool isDatabaseAvailable() const override;
    bool mustRebuild() const override;
    bool requiresNewerProgram() const override;
    bool isUserMidiThreadRunning() const override;
    bool isUserMidiRemovalRunning() const override;
    // The provider's idle step: finished searches, further pages, the
    // columns after the first load.
    void refreshViews() override;
    void idleStep() override;
    uint32_t takeNotices() override { return bridge.takeNotices(); }
    int32_t dialogMode() const override { return bridge.lastDialogMode(); }
    uint32_t takeRequestedMeter() override { return bridge.takeRequestedMeter(); }
    void foldersChanged() override { bridge.refreshFolders(); }
    const std::string& mutexName() const override { return bridge.mutexName(); }
    SQLMidiDataProvider* provider() const override { return dataProvider.get(); }
    KnockseekTapControls* tapControls() const override;
    GrooveDatabaseProgress* databaseProgress() const override;
    UserMidiLibrary* userMidiLibrary() const override;
    BrowserStateText* browserStateText() const override;
    BrowserPanelState* browserPanel() const override;
    GrooveSearchRequests* grooveSearches() const override;
    GrooveTagEditing* grooveTagEditing() const override;
    BrowserColumnLayout* columnLayout() const override;
    SQLMidiConnection* activeConnection() const override;
    EditorProviderBridge* providerBridge() override { return &bridge; }
    SQLMidiConnection* userConnection() const override;
    ResultSortOrder* userSortOrder() const override;
    SQLConnection* activeDatabase() const override;
    QueryAbort* activeQueryAbort() const override;
    // The user MIDI job's counted and added files, the library being scanned
    // and the files counted for it.
    Progress progress() const override;
    bool isUserDatabaseIdle() const override;
    void setKitCatalogue(KitPieceProvider* catalogue) override { bridge.setKitPieceProvider(catalogue); }
    void setSongPieceVendor(PieceVendor* vendor) override { bridge.setSongPieceVendor(vendor); }
    void setWindowServices(EditorWindowServices* services) override { bridge.setWindowServices(services); }
    EditorProviderBridge& getBridge() { return bridge; }

private:
    EditorProviderBridge bridge;
    std::unique_ptr<SQLMidiDataProvider> dataProvider;
    bool readerStarted = false;
};
