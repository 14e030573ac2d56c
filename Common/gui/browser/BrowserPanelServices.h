// What the filter and result columns need of the groove browser panel and of
// the editor beyond the provider: the panel's menus, its web-shop popup and
// list views, and the editor's preview, drag and web services. The panel and
// the editor implement these; tests give fakes.
#pragma once

#include <string>

#include "platform/vstgui/draw/CPoint.h"
#include "platform/vstgui/view/ViewTypes.h"

class CIdMenu;
class ColumnBrowser;
class FadrelDataBrowser;
class PieceVendor;
class WebshopPopup;

namespace VSTGUI {
class CControlListener;
class CViewContainer;
}

// The groove browser panel, as its data source sees it.
class SQLiteMidiBrowserPanel
{
public:
    virtual ~SQLiteMidiBrowserPanel() = default;

    virtual ColumnBrowser* getFilterBrowser() = 0;
    virtual FadrelDataBrowser* getResultBrowser() = 0;
    // The holders of the two browsers (redrawn with them), and the width of
    // the result holder, pixels.
    virtual VSTGUI::CViewContainer* getFilterHolder() = 0;
    virtual VSTGUI::CViewContainer* getResultHolder() = 0;
    virtual int getFilterHolderWidth() = 0;
    virtual int getResultHolderWidth() = 0;
    // The panel's width, pixels: the widest a result column may become.
    virtual int getPanelWidth() = 0;
    // The "Exclude" menu of a filter tag: its one entry gets the title, then
    // it pops up at the point.
    virtual void popupExcludeMenu(const char* entryTitle, const VSTGUI::CPoint& where) = 0;
    // The search options menu the two column menus hang in.
    virtual CIdMenu* getSearchOptionsMenu() = 0;
    virtual VSTGUI::CControlListener* getMenuListener() = 0;
    // The result row's context menu: enabled states, then the popup.
    virtual void popupResultContextMenu(bool grooveAvailable, bool addToUserMidiEnabled, bool conveniences,
                                        const VSTGUI::CPoint& where) = 0;
    virtual WebshopPopup* getWebshopPopup() = 0;
    virtual void hideWebshopPopup() = 0;
    // The drag symbol of an online or missing groove follows the point.
    virtual void moveDragSymbol(bool online, const VSTGUI::CPoint& where) = 0;
};

// The editor's services of the browser that are not the provider's.
class BrowserPageServices
{
public:
    virtual ~BrowserPageServices() = default;

    virtual bool isConveniencesEnabled() = 0;
    virtual bool isOriginalTempoPreview() = 0;
    virtual bool isPreviewModified() = 0;
    virtual bool isPreviewPlaying() = 0;
    virtual void startPreview(int flags) = 0;
    virtual void stopPreview() = 0;
    // Play position of the preview, as a fraction of its loop.
    virtual double getPreviewPlayPosition() = 0;
    virtual void setPreviewPlayPosition(double beats) = 0;
    // Length of the preview loop in beats; 0 without a preview loop.
    virtual double getPreviewLoopLength() = 0;
    virtual void dragMove(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons) = 0;
    virtual void dragDrop(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons) = 0;
    virtual void openUrl(const std::string& address) = 0;
    // The loaded kit's pieces, or null.
    virtual PieceVendor* getPieceVendor() = 0;
    // The instrument's data folder, '/' separated.
    virtual std::string getDataFolder() = 0;

    // The online catalogue's web-shop filter, which stands here until the
    // provider owns it.
    virtual bool isWebshopFilter() = 0;
    virtual void setWebshopFilter(bool on) = 0;
};

// The online catalogue's pack lookup.
class OnlinePackLookup
{
public:
    virtual ~OnlinePackLookup() = default;
    // False when the catalogue does not list the pack.
    virtual bool findPack(const std::string& packId, std::string& name, std::string& secondText,
                          std::string& webAddress) = 0;
};
