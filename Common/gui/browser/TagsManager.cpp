/*
 * Offers the same list of libraries in two menus and, when OK is pressed, copies tags from the
 * library chosen in one to that in the other. The list comes from the dialog's own connection;
 * without one, both menus are empty. createView has to run before onControl, because onControl
 * reads the menus and writes to the status label made there. onControl answers kPassOn for a
 * finished copy and for every control but OK, and kKeepOpen with a message in the status label
 * when nothing could be copied.
 */
#include "gui/browser/TagsManager.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "database/MidiLibraryInfo.h"
#include "database/LibraryTagCopy.h"
#include "database/SQLConnection.h"
#include "gui/browser/BrowserLook.h"
#include "gui/widgets/ChoiceMenu.h"
#include "gui/widgets/MenuEntry.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "foundation/Log.h"

using namespace VSTGUI;

namespace {

// Offsets on "dialog_bg.png" (pixels).
constexpr int kFromLeft = 240;
// The left column ends at 240 + 200 = 440, so this start leaves a gap of 20 pixels between the
// menus.
constexpr int kToLeft = 460;
constexpr int kMenuWidth = 200;
constexpr int kTitleTop = 280;
constexpr int kMenuTop = 298;
constexpr int kLineHeight = 14;
constexpr int kMenuHeight = 20;      // "dialog_library_menu.png"
constexpr int kMenuArrowRoom = 20;   // the field's drop-down arrow at its right end

// The card's header band on "dialog_bg.png" (y 204 to 258) and its paper below.
const CRect kHeaderBand(228, 204, 672, 258);
constexpr CColor kPaperInk {10, 10, 10, 255};   // the skin's dark text on paper
constexpr CColor kFieldText {232, 234, 237, 255};

// A text on the dialog's paper, left in its place.
CTextLabel* makeText(const CRect& place, const char* text)
{
    auto* label = new CTextLabel(place, text);
    label->setFont(browserlook::dialogFont());
    label->setFontColor(kPaperInk);
    label->setTransparency(true);
    label->setHoriAlign(kLeftText);
    return label;
}

// A library menu drawn as the skin's drop-down fields: the name light on the
// field, left, clear of the arrow.
ChoiceMenu makeLibraryMenu(const CRect& place, const std::vector<MenuEntry>& libraries)
{
    CBitmap* closed = browserlook::loadImage("dialog_library_menu.png");
    CBitmap* open = browserlook::loadImage("dialog_library_menu_open.png");
    const ChoiceMenu made = ChoiceMenu::make(place, nullptr, 0, libraries, closed, open);
    // The images are reference counted. This method drops the references it created once the menu
    // has been made with them.
    closed->forget();
    open->forget();
    made.setFont(browserlook::dialogFont());
    made.setFontColor(kFieldText);
    made.setHoriAlign(kLeftText);
    made.setTextEndInset(kMenuArrowRoom);
    return made;
}

// Reads the digits at the start of an id text and stops at the first other character: "12ab" gives
// 12, while "", "x7" and "-5" give 0. Ids that differ only after their leading digits therefore
// get the same menu entry id.
int32_t libraryNumber(const std::string& id)
{
    int64_t value = 0;
    for (char c : id)
    {
        if (c < '0' || c > '9')
            break;
        // The sum is formed in 64 bits and capped at each step, so a long id cannot overflow:
        // "2147483648" becomes 2147483647, and a further digit is again added to a value that fits
        // easily.
        value = std::min<int64_t>(value * 10 + (c - '0'), INT32_MAX);
    }
    return static_cast<int32_t>(value);
}

}  // namespace

TagsManager::TagsManager(SQLConnection* userDatabase, int32_t ok, int32_t cancel)
    : connection(userDatabase ? userDatabase->clone(0) : nullptr), okTag(ok), cancelTag(cancel)
{
}

TagsManager::~TagsManager()
{
    // The pointer is null when there was no user database to clone.
    if (connection)
        connection->close();
}

CView* TagsManager::createView(const CRect& rect, CFrame*, CControlListener* listener)
{
    auto* background = new CBitmap(CResourceDescription("dialog_bg.png"));
    makeContainer(rect, background);
    background->forget();

    container->addView(browserlook::makeDialogTitle(kHeaderBand, "Copy Tags"));
    container->addView(makeText(CRect(kFromLeft, kTitleTop, kFromLeft + kMenuWidth, kTitleTop + kLineHeight),
                                "From library"));
    // A named local rather than a temporary, so that the reference below stays valid until the
    // method ends.
    const std::vector<MidiLibraryInfo> noLibraries;
    const std::vector<MidiLibraryInfo>& libraries = connection ? connection->libraries : noLibraries;
    std::vector<MenuEntry> entries;
    for (const MidiLibraryInfo& library : libraries)
        entries.push_back({libraryNumber(library.id), library.name});
    fromMenu = makeLibraryMenu(CRect(kFromLeft, kMenuTop, kFromLeft + kMenuWidth, kMenuTop + kMenuHeight), entries);
    container->addView(fromMenu.view());
    container->addView(makeText(CRect(kToLeft, kTitleTop, kToLeft + kMenuWidth, kTitleTop + kLineHeight),
                                "To library"));
    toMenu = makeLibraryMenu(CRect(kToLeft, kMenuTop, kToLeft + kMenuWidth, kMenuTop + kMenuHeight), entries);
    container->addView(toMenu.view());
    // Starts with the first two libraries, which are different entries. With a single library both
    // menus show it, and OK answers with kSameLibraryText until there is another to choose.
    if (!libraries.empty())
    {
        fromMenu.setCurrent(0);
        toMenu.setCurrent(libraries.size() >= 2 ? 1 : 0);
    }

    // One line below the menus across both columns, from x 240 to 660 and y 326 to 340. It stays
    // empty until onControl has an error to show.
    statusLabel = makeText(CRect(kFromLeft, kMenuTop + kMenuHeight + 8, kToLeft + kMenuWidth,
                                 kMenuTop + kMenuHeight + 8 + kLineHeight),
                           "");
    container->addView(statusLabel);

    auto* okImage = new CBitmap(CResourceDescription("dialog_ok_butt.png"));
    addRightButton(okImage, okTag, listener);
    okImage->forget();
    auto* cancelImage = new CBitmap(CResourceDescription("dialog_cancel_butt.png"));
    addRightButton(cancelImage, cancelTag, listener);
    cancelImage->forget();
    return container;
}

// Turns the menu's number back into text, so the result is the id as libraryNumber read it: a
// library stored as "007" comes back as "7".
std::string TagsManager::chosenLibraryId(const ChoiceMenu& menu)
{
    // The current id is -1 when nothing is chosen.
    return std::to_string(menu.currentId());
}

int32_t TagsManager::onControl(CControl* control)
{
    if (control->getTag() != okTag)
        return kPassOn;
    const std::string from = chosenLibraryId(fromMenu);
    const std::string to = chosenLibraryId(toMenu);
    // Two menus without a choice both give "-1" and so end here as well.
    if (from == to)
    {
        statusLabel->setText(kSameLibraryText);
        statusLabel->invalid();
        return kKeepOpen;
    }
    // Only the log names this cause. The condition below then skips the copy, and the user sees
    // kNoMatchText.
    if (!connection)
        logError("Copy Tags: no connection to the groove database\n");
    if (connection && groovedb::copyLibraryTags(*connection, from, to))
        return kPassOn;
    statusLabel->setText(kNoMatchText);
    statusLabel->invalid();
    return kKeepOpen;
}
