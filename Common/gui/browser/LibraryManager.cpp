/*
 * Runs a dialog that lists libraries and stores each version the user types. The rows come from a
 * cloned database connection, and createView builds them once, recording for each text field which
 * library id it belongs to. Later events reach onControl, which masks the tag to find the command,
 * looks up the id and hands it to writeVersion. The fill-in button first lets the owner update the
 * stored versions and then has refreshVersions reload them into the existing fields.
 */
#include "gui/browser/LibraryManager.h"

#include <algorithm>
#include <climits>

#include "database/MidiLibraryInfo.h"
#include "database/SQLConnection.h"
#include "gui/browser/BrowserLook.h"
#include "gui/widgets/CDelKickButton.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "gui/widgets/browser/CResizableScrollView.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "platform/vstgui/view/CTextLabel.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "foundation/Log.h"

using namespace VSTGUI;

namespace {

// The content area on "dialog_list_bg.png" (the dialogs' card with a header that ends where the list starts; pixels).
constexpr int kContentLeft = 240;
constexpr int kContentTop = 240;
constexpr int kContentRight = 660;
constexpr int kContentBottom = 435;
// Row layout: the name's width, the version field's left and right.
constexpr int kLibraryNameWidth = 250;
constexpr int kVersionLeft = 255;
constexpr int kVersionRight = 315;

// Accepts digits only, so a sign, a space or an empty id is refused. Eighteen digits are the limit
// because a number of that length still fits a signed 64-bit integer.
bool isDecimalId(const std::string& id)
{
    return !id.empty() && id.size() <= 18
        && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The decimal number at the start of the id text.
uint32_t leadingNumber(const std::string& id)
{
    // "12a" gives 12, while "" and "abc" give 0. Long ids wrap modulo 2^32, which unsigned
    // arithmetic defines.
    uint32_t value = 0;
    for (char c : id)
    {
        if (c < '0' || c > '9')
            break;
        value = value * 10u + static_cast<uint32_t>(c - '0');
    }
    return value;
}

// A two-state button: its image's width and half its height.
CDelKickButton* makeButton(const char* imageName, CControlListener* listener, int32_t tag)
{
    auto* image = new CBitmap(CResourceDescription(imageName));
    const int width = static_cast<int>(image->getWidth());
    // The image stacks its two states, so a picture 36 pixels high makes a button 18 high.
    const int height = static_cast<int>(image->getHeight()) / 2;
    auto* button = new CDelKickButton(CRect(0, 0, width, height), listener, tag, height, image);
    // The button holds its own reference to the image, so the one from new is dropped here.
    image->forget();
    return button;
}

// Shifts the view by the distance to the target, which keeps its size. The mouse area is a
// separate rectangle and has to follow, or clicks would still land at the old place.
void moveTo(CView* view, int left, int top)
{
    CRect place = view->getViewSize();
    place.offset(left - place.left, top - place.top);
    view->setViewSize(place);
    view->setMouseableArea(place);
}

}  // namespace

// The dialog takes three consecutive tags from baseTag on. onControl compares them with the low 11
// bits of a tag, so all three must lie below 2048.
LibraryManager::LibraryManager(SQLConnection* userDatabase, LibraryVersionSource* owner, int32_t baseTag)
    : connection(userDatabase ? userDatabase->clone(0) : nullptr)
    , editor(owner)
    , closeTag(baseTag)
    , versionTag(baseTag + 1)
    , copyTag(baseTag + 2)
{
}

LibraryManager::~LibraryManager()
{
    if (connection)
        connection->close();
}

CView* LibraryManager::createView(const CRect& rect, CFrame* frame, CControlListener* listener)
{
    auto* background = new CBitmap(CResourceDescription("dialog_list_bg.png"));
    makeContainer(rect, background);
    background->forget();

    CDelKickButton* close = makeButton("close_instrument_properties.png", listener, closeTag);
    // The button's lower right corner meets the list's upper right corner; the copy button then
    // takes the same top at the left edge.
    moveTo(close, kContentRight - static_cast<int>(close->getViewSize().width()),
           kContentTop - static_cast<int>(close->getViewSize().height()));
    container->addView(close);
    CDelKickButton* copy = makeButton("copyVersionButton.png", listener, copyTag);
    moveTo(copy, kContentLeft, static_cast<int>(close->getViewSize().top));
    container->addView(copy);
    // Between the fill-in button and the close box, in the card's header.
    container->addView(browserlook::makeDialogTitle(
        CRect(kContentLeft + 124, 212, static_cast<int>(close->getViewSize().left) - 4, 234), "Library Versions"));

    const CRect area(kContentLeft, kContentTop, kContentRight, kContentBottom);
    auto* list = new CResizableScrollView(area, CRect(0, 0, kContentRight - kContentLeft, area.height()), frame,
                                          browserlook::kListStyle, browserlook::kListScrollbarWidth);
    list->setTransparency(true);

    const std::vector<MidiLibraryInfo> noLibraries;
    // Without a connection the loop runs over the empty local vector, and the dialog opens with no
    // rows.
    const std::vector<MidiLibraryInfo>& libraries = connection ? connection->libraries : noLibraries;
    int y = 0;
    for (const MidiLibraryInfo& library : libraries)
    {
        auto* name = new CTextLabel(CRect(0, y, kLibraryNameWidth, y + kRowHeight), library.formattedName.c_str());
        name->setFont(browserlook::dialogFont());
        name->setFontColor(kBlackCColor);
        name->setBackColor(kWhiteCColor);
        name->setHoriAlign(kLeftText);
        list->addView(name);

        // Unsigned arithmetic: the tag wraps for ids beyond its range
        // instead of overflowing; the field keeps its library beside it.
        const auto tag = static_cast<int32_t>(static_cast<uint32_t>(versionTag)
                                              + static_cast<uint32_t>(kIdStep) * leadingNumber(library.id));
        auto* field = new CTextEdit(CRect(kVersionLeft, y, kVersionRight, y + kRowHeight), listener, tag,
                                    library.version.c_str());
        field->setFont(browserlook::dialogFont());
        field->setFontColor(kBlackCColor);
        field->setBackColor(kWhiteCColor);
        list->addView(field);
        versionFields.push_back(field);
        // This entry, not the tag, decides which row a change is written to.
        fieldLibrary[field] = library.id;
        y += kRowStep;
    }
    CRect content = list->getContainerSize();
    // The scrolled height follows the rows: three libraries end at y = 51, 17 pixels for each.
    content.bottom = content.top + y;
    list->setContainerSize(content);
    container->addView(list);
    return container;
}

std::string LibraryManager::libraryIdOf(const CControl* control) const
{
    const auto found = fieldLibrary.find(control);
    return found == fieldLibrary.end() ? std::string() : found->second;
}

// Returns false without a connection, for an id that is not decimal, or when the statement fails.
// The id is checked before anything is queued, so a refused id leaves no pending statement behind.
bool LibraryManager::writeVersion(const std::string& libraryId, const std::string& version)
{
    if (!connection)
    {
        logError("Library versions: no connection to the groove database\n");
        return false;
    }
    if (!isDecimalId(libraryId))
    {
        logError("Library versions: \"%s\" is no library id; no version written\n", libraryId.c_str());
        return false;
    }
    // Both values bound: a version is stored exactly as typed.
    connection->appendPendingStatement("UPDATE LIBRARY SET Version=? WHERE ID=?;", {version, libraryId}, 0b10);
    return connection->executePendingSql() == 0;
}

int32_t LibraryManager::onControl(CControl* control)
{
    const int32_t command = control->getTag() & (kIdStep - 1);
    if (command == versionTag)
    {
        // Only version fields are in the map, so an id that is found also proves that the cast to
        // CTextEdit is valid.
        if (const std::string id = libraryIdOf(control); !id.empty())
            writeVersion(id, static_cast<CTextEdit*>(control)->getText());
        return kKeepOpen;
    }
    if (command == copyTag)
    {
        // Reports with value 0 are ignored, so the update runs only for a switched-on button.
        if (control->getValue() != 0.0f)
        {
            // The owner writes the rows first; reading before that would show the old versions.
            if (editor)
                editor->updateLibraryVersions();
            refreshVersions();
        }
        return kKeepOpen;
    }
    // The close button's tag also ends up here and is left to the caller.
    return kPassOn;
}

// Matches fields to libraries by id and changes only their text. Rows are neither added nor
// removed, so a library that appeared after createView is not shown.
void LibraryManager::refreshVersions()
{
    if (!connection)
        return;
    connection->libraries = connection->getLibraries();
    for (const MidiLibraryInfo& library : connection->libraries)
        for (CTextEdit* field : versionFields)
            if (libraryIdOf(field) == library.id)
            {
                field->setText(library.version.c_str());
                field->invalid();
            }
}
