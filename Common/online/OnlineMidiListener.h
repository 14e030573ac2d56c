// How the online catalogue's threads report to the groove database provider.
// Each report runs on the reporting thread, after the manager's state was set.
#pragma once

#include <memory>
#include <string>

class MidiLoop;

class OnlineMidiListener
{
public:
    virtual ~OnlineMidiListener() = default;
    virtual void onCatalogueReceived() = 0;
    virtual void onCatalogueError(const std::string& text) = 0;
    virtual void onPackDatabasesUpdated() = 0;
    virtual void onGrooveDownloaded(std::unique_ptr<MidiLoop> loop) = 0;
    virtual void onDownloadError(const std::string& text) = 0;
};
