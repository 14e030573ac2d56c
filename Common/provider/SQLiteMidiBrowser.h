// What the groove database provider calls on the groove browser view.
#pragma once

#include <atomic>
#include <cstdint>

#include "provider/SQLiteDataBrowser.h"

class SQLiteMidiBrowser : public SQLiteDataBrowser
{
public:
    // Limits of the filter area's height, pixels.
    static constexpr int kMinBrowserHeight = 166;
    static constexpr int kMaxBrowserHeight = 416;

    ~SQLiteMidiBrowser() override = default;

    // Lays out the filter area for the provider's browser height, clamped
    // to kMinBrowserHeight..kMaxBrowserHeight.
    virtual void applyBrowserHeight(int height) = 0;
    // Rebuild the "Visible Filter Columns" and "Visible Result Columns"
    // menus and tick the visible columns.
    virtual void updateFilterColumnsMenu() = 0;
    virtual void updateResultColumnsMenu() = 0;
    // Shows the count on the filter badge; hidden for 0.
    virtual void updateActiveFilterBadge(int activeFilterCount) = 0;
    virtual void updateHistoryButtons(bool backEnabled, bool forwardEnabled) = 0;
    virtual void updateKnockseekDropZone(bool shown) = 0;
    // Hides the drop-zone playhead and switches its play button off.
    virtual void resetDropZonePlayer() = 0;
    // "btn_show_online_midi_enabled.png" while the online search is active,
    // else "btn_show_online_midi_disabled.png".
    virtual void updateOnlineButton(bool onlineActive) = 0;
    virtual void scrollToRow(int row, bool select) = 0;
    virtual void scrollToTop() = 0;

    // Set by the provider, cleared by the browser's periodic update: a
    // catalogue failure to show, and a finished download to redraw.
    std::atomic<uint8_t> statusMark {0};
    std::atomic<uint8_t> resultMark {0};
};
