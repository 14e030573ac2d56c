// What the main editor keeps of its saved state: the settings it reads at
// the start and writes back (original-tempo preview, browser expanded, and
// with it the Songwright panel's open flag), the state block's entries that
// wait for the instrument's pads or for the Songwright model, and the
// browser path the state named. The GUI thread and the state block's reader
// and writer (the host's state calls) use it; the audio thread never does.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

class SongwrightModel;

struct EditorSavedState
{
    // The settings' texts: one digit, and one character ('0' collapsed); a text
    // of another length or a digit out of range leaves the field as it is
    // (false). A collapsed browser opens the Songwright with it.
    bool readOrgTempoPreview(const std::string& text)
    {
        if (text.size() != 1 || text[0] < '0' || text[0] > '9')
            return false;
        orgTempoPreview = text[0] - '0';
        return true;
    }
    bool readBrowserExpanded(const std::string& text)
    {
        if (text.size() != 1)
            return false;
        browserExpanded = text[0] != '0';
        songwrightOpen = !browserExpanded;
        return true;
    }
    std::string orgTempoPreviewText() const { return std::string(1, char('0' + std::clamp(orgTempoPreview, 0, 9))); }
    const char* browserExpandedText() const { return browserExpanded ? "1" : "0"; }

    int32_t orgTempoPreview = 0;                 // "OrgTempoPreview": grooves preview in their own tempo while not 0
    bool browserExpanded = true;                 // "BrowserExpanded"
    bool songwrightOpen = false;                 // the browser collapses exactly while the Songwright is open
    std::string pendingStateText;                // entries read before the instrument had pads
    std::string keptSongwrightText;              // "Songwright" entries kept while no model takes them
    std::string selectedBrowserPath;             // kept until the groove browser exists
    SongwrightModel* songwrightModel = nullptr;  // not owned
};
