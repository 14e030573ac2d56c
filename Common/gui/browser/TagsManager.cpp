#include "gui/browser/TagsManager.h"

#include <algorithm>
#include <climits>

#include "gui/browser/BrowserLook.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "foundation/Log.h"

using namespace VSTGUI;

namespace {

// Offsets on "dialog_bg.png" (pixels).
constexpr int kFromLeft = 240;
constexpr int kToLeft = 460;
constexpr int kMenuWidth = 200;
constexpr int kTitleTop = 280;
constexpr int kMenuTop = 298;
constexpr int kLineHeight = 14;

CTextLabel* makeText(const CRect& place, const char* text)
{
    auto* label = new CTextLabel(place, text);
    label->setFont(browserlook::dialogFont());
    label->setFontColor(kBlackCColor);
    label->setBackColor(kWhiteCColor);
    return label;
}

CIdMenu* makeLibraryMenu(const CRect& place)
{
    auto* menu = new CIdMenu(place, nullptr, 0);
    menu->setFont(browserlook::dialogFont());
    menu->setFontColor(kBlackCColor);
    menu->setBackColor(kWhiteCColor);
    return menu;
}

int32_t libraryNumber(const std::string& id)
{
    int64_t value = 0;
    for (char c : id)
    {
        if (c < '0' || c > '9')
            break;
        value = std::min<int64_t>(value * 10 + (c - '0'), INT32_MAX);
    }
    return static_cast<int32_t>(value);
}

}  // namespace

TagsManager::TagsManager(std::unique_ptr<SQLMidiConnection> ownConnection, int32_t ok, int32_t cancel)
    : connection(std::move(ownConnection)), okTag(ok), cancelTag(cancel)
{
}

TagsManager::~TagsManager()
{
    if (connection)
        connection->close();
}

CView* TagsManager::createView(const CRect& rect, CFrame*, CControlListener* listener)
{
    auto* background = new CBitmap(CResourceDescription("dialog_bg.png"));
    makeContainer(rect, background);
    background->forget();

    container->addView(makeText(CRect(kFromLeft, kTitleTop, kFromLeft + kMenuWidth, kTitleTop + kLineHeight),
                                "From library"));
    fromMenu = makeLibraryMenu(CRect(kFromLeft, kMenuTop, kFromLeft + kMenuWidth, kMenuTop + kLineHeight));
    container->addView(fromMenu);
    container->addView(makeText(CRect(kToLeft, kTitleTop, kToLeft + kMenuWidth, kTitleTop + kLineHeight),
                                "To library"));
    toMenu = makeLibraryMenu(CRect(kToLeft, kMenuTop, kToLeft + kMenuWidth, kMenuTop + kLineHeight));
    container->addView(toMenu);

    const std::vector<MidiLibraryInfo> noLibraries;
    const std::vector<MidiLibraryInfo>& libraries = connection ? connection->libraries : noLibraries;
    for (const MidiLibraryInfo& library : libraries)
    {
        fromMenu->addEntry(libraryNumber(library.id), library.name.c_str());
        toMenu->addEntry(libraryNumber(library.id), library.name.c_str());
    }
    if (!libraries.empty())
    {
        fromMenu->setCurrent(0);
        toMenu->setCurrent(libraries.size() >= 2 ? 1 : 0);
    }

    statusLabel = makeText(CRect(240, 320, 540, 334), "");
    statusLabel->setTransparency(true);
    container->addView(statusLabel);

    auto* okImage = new CBitmap(CResourceDescription("dialog_ok_butt.png"));
    addRightButton(okImage, okTag, listener);
    okImage->forget();
    auto* cancelImage = new CBitmap(CResourceDescription("dialog_cancel_butt.png"));
    addRightButton(cancelImage, cancelTag, listener);
    cancelImage->forget();
    return container;
}

std::string TagsManager::chosenLibraryId(const CIdMenu* menu)
{
    // getCurrentId answers -1 when nothing is chosen.
    return std::to_string(menu ? menu->getCurrentId() : -1);
}

int32_t TagsManager::onControl(CControl* control)
{
    if (control->getTag() != okTag)
        return kPassOn;
    const std::string from = chosenLibraryId(fromMenu);
    const std::string to = chosenLibraryId(toMenu);
    if (from == to)
    {
        statusLabel->setText(kSameLibraryText);
        statusLabel->invalid();
        return kKeepOpen;
    }
    if (!connection)
        logError("Copy Tags: no connection to the groove database\n");
    if (connection && connection->copyLibraryTags(from, to))
        return kPassOn;
    statusLabel->setText(kNoMatchText);
    statusLabel->invalid();
    return kKeepOpen;
}
