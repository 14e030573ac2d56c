// The online groove catalogue: the pack list of the catalogue service, the
// copies of the packs' groove databases and box images in the catalogue
// folder, and the download of single grooves. Owned by the groove database
// provider; reports to it through OnlineMidiListener.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "online/CataloguePack.h"
#include "foundation/NamedMutex.h"
#include "online/OnlineMidiListener.h"
#include "foundation/Thread.h"

// What the manager needs of the editor.
class OnlineCatalogueBridge
{
public:
    virtual ~OnlineCatalogueBridge() = default;
    // The names of the user groove database's libraries.
    virtual std::vector<std::string> getInstalledLibraryNames() = 0;
    virtual std::string getMidiLibraryPath() = 0;
    virtual std::string getWriteablePath() = 0;
    virtual std::string getWriteableComPath() = 0;
};

class OnlineMidiInitThread;
class MidiDownloadThread;

class OnlineMidiManager
{
public:
    enum State : int
    {
        kIdle = 0,
        kRequesting = 1,
        kWaitingForMutex = 2,
        kUpdatingPacks = 3,
        kPackListKnown = 4,
        kDownloading = 5,
    };
    // The session-wide mutex that serialises the rewriting of pack files.
    static constexpr const char* kCatalogueMutexName = "MaroviaOnlineCatalogue";
    // Seconds a box image may take.
    static constexpr long kImageTimeLimit = 60;
    // Replies that are read as XML never exceed what the XML reader takes.
    static size_t maxReplyBytes();

    OnlineMidiManager(OnlineCatalogueBridge* bridge, OnlineMidiListener* listener);
    virtual ~OnlineMidiManager();
    OnlineMidiManager(const OnlineMidiManager&) = delete;
    OnlineMidiManager& operator=(const OnlineMidiManager&) = delete;

    // GUI thread.
    void startInitialisation();
    void stopAll();
    bool startDownload(const std::string& path);
    void cancelDownload();

    // Any thread.
    bool findPack(const std::string& key, std::string* name, std::string* version, std::string* url) const;
    std::vector<std::string> packParents(const std::string& key) const;
    bool isPackAvailable(const std::string& key) const;
    bool isLibraryInstalled(const std::string& name) const;
    // The pack list as the last successful reply left it.
    std::shared_ptr<const std::vector<CataloguePack>> packList() const;
    int getState() const { return state.load(std::memory_order_acquire); }
    const std::string& getFolder() const { return folder; }

    // Takes the user database's library names again (GUI thread); the
    // threads judge "installed" by them.
    void refreshInstalledLibraries();

    // Run bodies, on the initialisation thread.
    bool requestCatalogue(OnlineMidiInitThread& thread);
    void updatePackDatabases(OnlineMidiInitThread& thread);
    bool downloadPackDatabase(OnlineMidiInitThread& thread, const CataloguePack& pack, int fd);
    void fetchPackImages(OnlineMidiInitThread& thread);
    // Run body of the download thread.
    void runDownload(MidiDownloadThread& thread, const std::string& path);

    // Reports: the state first, then the listener.
    void reportCatalogueReceived();
    void reportCatalogueError(const std::string& text);
    void reportPackDatabasesUpdated();
    void reportGrooveDownloaded(std::unique_ptr<MidiLoop> loop);
    void reportDownloadError(const std::string& text);

    NamedMutex& getCatalogueMutex() { return catalogueMutex; }
    void setState(int value) { state.store(value, std::memory_order_release); }

protected:
    OnlineCatalogueBridge* bridge;
    OnlineMidiListener* listener;
    std::string folder;
    std::atomic<int> state {kIdle};
    NamedMutex catalogueMutex;
    std::unique_ptr<OnlineMidiInitThread> initThread;
    std::unique_ptr<MidiDownloadThread> downloadThread;

private:
    bool isInstalled(const CataloguePack& pack) const;

    mutable std::mutex packsLock_;
    // Replaced as a whole, so a reader keeps the list it took.
    std::shared_ptr<const std::vector<CataloguePack>> packs_;   // guarded by packsLock_
    // The user database's library names, taken on the GUI thread when an
    // initialisation starts.
    std::vector<std::string> installedNames_;                    // guarded by packsLock_
};

class OnlineMidiInitThread : public Thread
{
public:
    explicit OnlineMidiInitThread(OnlineMidiManager& manager) : manager(manager) {}
    ~OnlineMidiInitThread() override { stopAndJoin(); }

    OnlineMidiManager& manager;
    std::string replyText;

protected:
    int run() override;
};

class MidiDownloadThread : public Thread
{
public:
    MidiDownloadThread(OnlineMidiManager& manager, std::string path) : manager(manager), path(std::move(path)) {}
    ~MidiDownloadThread() override { stopAndJoin(); }

    OnlineMidiManager& manager;
    std::string path;
    std::string replyText;

protected:
    int run() override;
};
