/*
 * Shows the user's MIDI folders as a scrolling list of rows, each with a name, a menu arrow and a
 * checkbox, and passes the ticked folders to the user MIDI library. rebuild turns what the disk
 * and the database hold into rows, and relayout stacks them; the list owns the row views while the
 * page keeps plain pointers to them. A row sends its clicks to the page, whose selectedRow is what
 * the menus act on. Edits stay in the rows and the changed flag until applyChanges hands over
 * complete lists, which it refuses to do while a cover lies over the page. Removing a row takes
 * two steps: the menu notes it, and the next refresh carries it out.
 */
#include "gui/settings/BrowserSettingsView.h"

#include <algorithm>

#include "gui/widgets/CDelHoverKickButton.h"
#include "gui/widgets/TextButtons.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/MenuChoice.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "gui/widgets/browser/CResizableScrollView.h"
#include "gui/settings/DatabaseDialog.h"
#include "foundation/DirIterator.h"
#include "foundation/FileSystem.h"
#include "foundation/GrooveNames.h"
#include "gui/widgets/LSScrollbarDrawer.h"
#include "gui/widgets/Label.h"
#include "foundation/Log.h"
#include "kit/MountInfo.h"
#include "foundation/PathUtil.h"
#include "database/GrooveLibraryList.h"
#include "database/MidiLibraryInfo.h"
#include "provider/UserMidiLibrary.h"
#include "gui/settings/SettingsHost.h"
#include "platform/vstgui/view/FileManagerName.h"
#include "platform/vstgui/view/ShellTargets.h"
#include "plugin/MidiFolderPaths.h"

using namespace VSTGUI;

namespace {

const CColor kRowText = MakeCColor(0xC3, 0xC3, 0xC3);
const CColor kSelectedRowText = MakeCColor(0x19, 0x17, 0x15);
const CColor kHeading = MakeCColor(0xE6, 0x69, 0x14);
constexpr int kListScrollbarWidth = 12;
// 256 wide and 167 high. relayout takes the height as the visible part when it works out
// scrolling.
const CRect kListRect(17, 57, 273, 224);

// A folder row's open command, named after the program that opens folders.
std::string openTitle()
{
    return "Open in " + fileManagerName();
}

// A folder that is not there gets the warning picture whatever its kind; the third-party picture
// is what remains when no case fits. The caller owns the returned reference and must forget it.
CBitmap* rowPicture(BrowserSettingsView::UserFolderEntity::Kind kind, bool exists)
{
    using Row = BrowserSettingsView::UserFolderEntity;
    const char* name = "3rd_party_folder_back.png";
    if (!exists || kind == Row::kMissingFolder)
        name = "settings_folder_back_warning.png";
    else if (kind == Row::kUserMidi || kind == Row::kMyMidiFiles)
        name = "settings_user_midi_back.png";
    else if (kind == Row::kUserLibrary)
        name = "settings_folder_back.png";
    return new CBitmap(CResourceDescription(name));
}

bool isRightClick(CButtonState buttons)
{
    // The double-click flag is masked out first, so the second press of a quick pair still counts.
    // The equality then asks for the right button alone: left and right together pass only with
    // the kApple modifier held.
    const CButtonState plain = buttons & ~kDoubleClick;
    return (plain & (kLButton | kRButton | kMButton)) == kRButton || ((plain & kLButton) && (plain & kApple));
}

// The folder holds an entry whose name does not begin with '.'.
bool holdsSomething(const std::string& folder)
{
    // Dot entries do not count, so a folder with nothing but ".DS_Store" in it is taken as empty.
    DirIterator entries(folder, "");
    while (const char* name = entries.next())
        if (name[0] != '.')
            return true;
    return false;
}

// The label starts at the origin with the size of a row; relayout moves it to its place or hides
// it. It takes no mouse input, as a heading cannot be selected.
Label* headingLabel(const char* text)
{
    auto* label = new Label(CRect(0, 0, BrowserSettingsView::kRowWidth, BrowserSettingsView::kRowHeight), text,
                            kLeftText);
    label->setFontColor(kHeading);
    label->setTransparency(true);
    label->setMouseEnabled(false);
    return label;
}

}  // namespace

// --- a row -------------------------------------------------------------------------------------------------

BrowserSettingsView::UserFolderEntity::UserFolderEntity(BrowserSettingsView* owner, const std::string& folderPath,
                                                        const std::string& shownName, Kind rowKind, bool checked,
                                                        CFrame* frame)
    : CViewContainer(CRect(0, 0, kRowWidth, kRowHeight), frame),
      path(folderPath),
      name(shownName),
      tooltip(folderPath),
      kind(rowKind),
      exists(rowKind != kMissingFolder && isDirectory(folderPath)),
      page(owner),
      initiallyChecked(checked)
{
    // exists was settled in the initialiser list and is not looked up again for this row. A folder
    // that appears or vanishes later shows only after a rebuild has made new rows.
    setTransparency(true);
    CBitmap* back = rowPicture(kind, exists);
    CBitmap* arrowImage = new CBitmap(CResourceDescription("browser_drop_down_arrow.png"));
    const int arrowWidth = arrowImage->getWidth();
    // The arrow picture holds three states stacked on top of each other, so one state is a third
    // of its height.
    const int arrowHeight = arrowImage->getHeight() / 3;
    // The arrow ends 37 px before the row's right edge and the checkbox starts 24 px before it,
    // which leaves 13 px between them.
    const int arrowLeft = kRowWidth - arrowWidth - 37;

    nameButton = new COnOffButtonWithText(CRect(0, 0, kRowWidth, kRowHeight), this, kNameTag, back, name.c_str());
    nameButton->setAlignment(kLeftText);
    nameButton->setTextColor(kRowText);
    // The right inset reaches back to the arrow's left edge: an arrow 10 px wide gives 47. A long
    // name is cut with an ellipsis there and does not run under the arrow or the checkbox.
    nameButton->setTextInsets(18, kRowWidth - arrowLeft);
    nameButton->setEllipsis(true);
    nameButton->setTooltipText(tooltip.c_str());
    addView(nameButton);
    // The button holds its own reference to the picture, so the one from rowPicture is given back
    // here. The arrow and checkbox pictures below follow the same pattern.
    back->forget();

    arrow = new CDelHoverKickButton(CRect(arrowLeft, (kRowHeight - arrowHeight) / 2, arrowLeft + arrowWidth,
                                          (kRowHeight - arrowHeight) / 2 + arrowHeight),
                                    this, kArrowTag, arrowImage);
    // setSelected shows the arrow, so only the selected row has one.
    arrow->setVisible(false);
    addView(arrow);
    arrowImage->forget();

    CBitmap* box = new CBitmap(CResourceDescription("Checkbox2.png"));
    const int boxLeft = kRowWidth - 24;
    // The checkbox reports straight to the page, unlike the name and the arrow, which report to
    // the row. It is added last and so lies above the name button, which fills the whole row;
    // ticking it does not select the row.
    checkbox = new COnOffButton(CRect(boxLeft, 2, boxLeft + box->getWidth(), 2 + box->getHeight() / 2), page,
                                kCheckboxTag, box);
    checkbox->setValue(checked ? 1.f : 0.f);
    checkbox->setDefaultValue(checked ? 1.f : 0.f);
    addView(checkbox);
    box->forget();
}

bool BrowserSettingsView::UserFolderEntity::isChecked() const
{
    return checkbox->getValue() > 0.5f;
}

// Compares with the state the row was made with, so ticking and unticking a box again leaves no
// change.
bool BrowserSettingsView::UserFolderEntity::isChanged() const
{
    return isChecked() != initiallyChecked;
}

// The value is set even if the row was selected already: a click on the name flips the on/off
// button by itself, and a second click would otherwise leave the selected row drawn as off.
void BrowserSettingsView::UserFolderEntity::setSelected(bool selected)
{
    nameButton->setValue(selected ? 1.f : 0.f);
    nameButton->setTextColor(selected ? kSelectedRowText : kRowText);
    nameButton->invalid();
    arrow->setVisible(selected);
    arrow->invalid();
}

void BrowserSettingsView::UserFolderEntity::valueChanged(CControl* control)
{
    switch (control->getTag())
    {
    case kArrowTag:
        // A kick button reports its release too, with value 0; only the press opens the menu.
        if (control->getValue() != 0.f)
        {
            // Selection comes first, because openRowMenu works on selectedRow and returns at once
            // without one.
            page->selectRow(this);
            CPoint corner(arrow->getViewSize().left, arrow->getViewSize().top);
            arrow->localToFrame(corner);
            page->openRowMenu(corner);
            // Set back by hand so that the arrow is not left drawn as pressed after the menu. The
            // row must still exist here, which is why the menu's Remove does not delete it on the
            // spot.
            arrow->setValue(0.f);
            arrow->invalid();
        }
        break;
    case kNameTag: page->selectRow(this); break;
    default: page->valueChanged(control); break;
    }
}

CMouseEventResult BrowserSettingsView::UserFolderEntity::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // The name button spans the whole row, so the checkbox has to be excluded separately; a right
    // click there opens no menu.
    if (isRightClick(buttons) && nameButton->getViewSize().pointInside(toChildSpace(where))
        && !checkbox->getViewSize().pointInside(toChildSpace(where)))
    {
        page->selectRow(this);
        // localToFrame changes its argument. The copy keeps where in local coordinates for the
        // base class, which gets the event whether or not a menu was opened.
        CPoint at = where;
        localToFrame(at);
        page->openRowMenu(at);
    }
    return CViewContainer::onMouseDown(where, buttons);
}

// --- the page ---------------------------------------------------------------------------------------------

BrowserSettingsView::BrowserSettingsView(SettingsHost* host, InstrumentSettings* plug, const CRect& size, CFrame* frame,
                                         CBitmap* background)
    : SettingsPage(host, plug, size, frame, background)
{
    exclamation = new CBitmap(CResourceDescription("exclamation_symbol.png"));
    // One drawer serves every list that rebuild makes, so the page owns it and not the list.
    scrollbarDrawer = new LSScrollbarDrawer(image("VertScrollbarBg.png"), image("VertScrollbar.png"), 4, 4, 0);
    scrollbarDrawer->setHiddenWhenAllShown(true);   // no bar while every row is in sight
    UserMidiLibrary* library = editor->getUserMidiLibrary();
    // Without a ready database no rows are made here, and the page stays empty until something
    // calls rebuild, as removeCover does.
    if (library != nullptr && library->isUserDatabaseReady())
        rebuild();
}

BrowserSettingsView::~BrowserSettingsView()
{
    selectedRow = nullptr;
    cover = nullptr;
    // The views go before the drawer, since the list's scrollbar still points to it.
    removeAll(true);
    delete scrollbarDrawer;
    exclamation->forget();
}

// Null when there is no user library; isIncluded and isLibraryFolder then answer false, and
// rebuild adds no missing folders.
const GrooveLibraryList* BrowserSettingsView::userLibraryList() const
{
    UserMidiLibrary* library = editor->getUserMidiLibrary();
    return library != nullptr ? library->getUserLibraryList() : nullptr;
}

bool BrowserSettingsView::isIncluded(const std::string& path) const
{
    const GrooveLibraryList* c = userLibraryList();
    return c != nullptr && c->isUserLibraryPath(path);
}

// Compares only the last part of each library's path, so "/packs/ABC" matches the folder "ABC".
// Entries marked noVersion are passed over; rebuild deals with those itself.
bool BrowserSettingsView::isLibraryFolder(const std::string& folderName) const
{
    const GrooveLibraryList* c = userLibraryList();
    if (c == nullptr)
        return false;
    return std::any_of(c->libraryRows().begin(), c->libraryRows().end(), [&](const MidiLibraryInfo& library) {
        return !library.noVersion && pathLastComponent(library.path) == folderName;
    });
}

// Gives the title for a third-party row. An empty result tells rebuild to leave the folder out.
std::string BrowserSettingsView::extraFolderName(const std::string& folderName)
{
    if (folderName == "01@MRV_FOLK#SOUL")
        return "Marovia 1 Folk/Soul";
    if (folderName == "02@MRV_SAMPLERS")
        return "Marovia 1 Samplers";
    const std::string shown = capitalizeGrooveName(grooveDisplayName(folderName), 1);
    // A group folder: its name goes on with '_' after the '@'.
    if (shown.empty() || shown[0] == ' ')
        return std::string();
    return shown;
}

// The list takes over the row, and the returned pointer is valid only until the row or the list is
// removed. The row has no place yet: relayout must run after the caller has stored the pointer.
BrowserSettingsView::UserFolderEntity* BrowserSettingsView::addRow(const std::string& path, const std::string& name,
                                                                   UserFolderEntity::Kind kind, bool checked)
{
    auto* row = new UserFolderEntity(this, path, name, kind, checked, getFrame());
    list->addView(row);
    return row;
}

void BrowserSettingsView::rebuild()
{
    // Every stored pointer to a view under this page must be cleared or replaced here, because
    // removeAll drops the views. Ticks not yet applied are lost, as the new rows start from what
    // the database includes.
    selectedRow = nullptr;
    cover = nullptr;
    removeAll(true);
    userLibraryRows.clear();
    extraFolderRows.clear();
    userMidiRow = myMidiFilesRow = nullptr;
    coverErrorShown = false;

    MidiFolderPaths& paths = editor->midiFolderPaths();
    const std::string userMidi = paths.getUserMidiPath();
    const std::string myMidiFiles = paths.getMyMidiFilesPath();
    const std::string library = paths.getMidiLibraryPath();
    userMidiIncluded = isIncluded(userMidi);
    myMidiFilesIncluded = isIncluded(myMidiFiles);

    list = new CResizableScrollView(kListRect, CRect(0, 0, kListRect.getWidth(), kListRect.getHeight()), getFrame(),
                                    CScrollView::kVerticalScrollbar | CScrollView::kDontDrawFrame, kListScrollbarWidth);
    list->setTransparency(true);
    if (CScrollbar* bar = list->getVerticalScrollbar())
        bar->setDrawer(scrollbarDrawer);
    addView(list);

    // This row is made even if the folder is missing, and then carries the warning picture.
    userMidiRow = addRow(userMidi, "User MIDI", UserFolderEntity::kUserMidi, userMidiIncluded);
    extraFoldersHeading = headingLabel("Third-Party");
    list->addView(extraFoldersHeading);

    std::vector<std::string> folders;
    DirIterator entries(library, "");
    while (const char* entry = entries.next())
        if (entry[0] != '.' && entries.isFolder())
            folders.emplace_back(entry);
    // A directory is read in no fixed order, so the names are gathered and sorted first. The order
    // is by the raw folder names, number prefixes included, and not by the titles shown.
    std::sort(folders.begin(), folders.end());
    for (const std::string& folder : folders)
    {
        if (folder == "MY MIDIFILES" || folder == "20@_USER_LIBRARIES" || folder == "00@_MRV_LIBRARIES")
            continue;
        const std::string shown = extraFolderName(folder);
        if (shown.empty())
            continue;
        const std::string path = nativePath(appendPathComponent(library, folder));
        // A folder that the database lists as a versioned library, or that holds a "midiDB" file,
        // gets no row here.
        if (isLibraryFolder(folder) || fileExists(appendPathComponent(path, "midiDB")))
            continue;
        extraFolderRows.push_back(addRow(path, shown, UserFolderEntity::kExtraFolder, isIncluded(path)));
    }

    const MountInfoList& libraries = editor->getUserLibraries();
    if (const GrooveLibraryList* c = userLibraryList())
    {
        for (const MidiLibraryInfo& entry : c->libraryRows())
        {
            // Looks for entries the database still includes although their folder is gone. My MIDI
            // Files and the user libraries are left out because they have rows of their own below.
            if (!entry.noVersion || isDirectory(entry.path) || entry.path == myMidiFiles)
                continue;
            bool listed = false;
            for (size_t i = 0; i < libraries.size() && !listed; ++i)
                listed = libraries[i].path == entry.path;
            // The row starts ticked because the database still includes the folder. Unticking it
            // counts as a change and keeps it out of the enabled list at the next apply.
            if (!listed)
                extraFolderRows.push_back(addRow(entry.path, entry.name, UserFolderEntity::kMissingFolder, true));
        }
    }

    userLibrariesHeading = headingLabel("User Libraries");
    list->addView(userLibrariesHeading);
    // An empty or missing folder gets a row only if it is still included, so that it can be
    // unticked. Otherwise myMidiFilesRow stays null, and code that uses it must check for that.
    if (isDirectory(myMidiFiles) && holdsSomething(myMidiFiles))
        myMidiFilesRow = addRow(myMidiFiles, "My MIDI Files", UserFolderEntity::kMyMidiFiles, myMidiFilesIncluded);
    else if (myMidiFilesIncluded)
        myMidiFilesRow = addRow(myMidiFiles, "My MIDI Files", UserFolderEntity::kMyMidiFiles, true);
    for (size_t i = 0; i < libraries.size(); ++i)
        userLibraryRows.push_back(addRow(libraries[i].path, libraries[i].name, UserFolderEntity::kUserLibrary,
                                         isIncluded(libraries[i].path)));

    CBitmap* add = image("add_new_folder_butt.png");
    auto* addButton = new CKickButton(CRect(15, 230, 15 + add->getWidth(), 230 + add->getHeight() / 2), this, kAddTag,
                                      add);
    addView(addButton);

    // Both menus report under kMenuTag, so valueChanged tells the entries apart by their ids and
    // not by menu. Only the user libraries' menu offers Remove.
    userLibraryMenu = ContextMenu::addTo(*this, this, kMenuTag,
                                         {{kRemoveEntry, "Remove", image("icon_remove.png")},
                                          {},
                                          {kOpenEntry, openTitle()},
                                          {kSyncEntry, "Sync File Changes"}});
    folderMenu =
        ContextMenu::addTo(*this, this, kMenuTag, {{kOpenEntry, openTitle()}, {kSyncEntry, "Sync File Changes"}});

    relayout(0.f);
    invalid();
}

// position is the share of the hidden height to scroll by: 0 shows the top, 1 the end. Call it
// after each change to the rows, since it alone decides their order and which headings show.
void BrowserSettingsView::relayout(float position)
{
    if (list == nullptr)
        return;
    int top = 0;
    // A hidden view takes up no height, so the rows below close the gap. The mouse area is set
    // along with the view size because the two are separate: without it, clicks would still go to
    // the old position.
    const auto place = [&](CView* view, bool shown) {
        view->setVisible(shown);
        if (!shown)
            return;
        const CRect rect(0, top, kRowWidth, top + kRowHeight);
        view->setViewSize(rect);
        view->setMouseableArea(rect);
        top += kRowHeight;
    };
    place(userMidiRow, true);
    place(extraFoldersHeading, !extraFolderRows.empty());
    for (UserFolderEntity* row : extraFolderRows)
        place(row, true);
    place(userLibrariesHeading, myMidiFilesRow != nullptr || !userLibraryRows.empty());
    if (myMidiFilesRow != nullptr)
        place(myMidiFilesRow, true);
    for (UserFolderEntity* row : userLibraryRows)
        place(row, true);

    // The container is never lower than the visible 167 px, even with few rows.
    const int visible = kListRect.getHeight();
    const int height = std::max(top, visible);
    if (height != list->getContainerSize().getHeight())
        list->setContainerSize(CRect(0, 0, kListRect.getWidth(), height));
    if (top > visible)
    {
        // With rows 267 px high in total, 100 px are hidden: position 1 scrolls by 100 and 0.5 by
        // 50. Adding 0.5 rounds to the nearest pixel.
        const int offset = static_cast<int>(position * static_cast<float>(top - visible) + 0.5f);
        list->setScrollOffset(CPoint(0, offset));
    }
    else
    {
        list->setScrollOffset(CPoint(0, 0));
    }
    list->invalid();
}

// Goes through every row and not just the old and new one, so at most one stays marked. The
// checkboxes are not touched.
void BrowserSettingsView::selectRow(UserFolderEntity* row)
{
    selectedRow = row;
    const auto mark = [&](UserFolderEntity* each) {
        if (each != nullptr)
            each->setSelected(each == row);
    };
    mark(userMidiRow);
    mark(myMidiFilesRow);
    for (UserFolderEntity* each : extraFolderRows)
        mark(each);
    for (UserFolderEntity* each : userLibraryRows)
        mark(each);
}

void BrowserSettingsView::openRowMenu(const CPoint& where)
{
    if (selectedRow == nullptr)
        return;
    // Asks the database and not the checkbox: a folder ticked or added a moment ago cannot be
    // synced before the change has been applied.
    const bool indexed = isIncluded(selectedRow->path);
    const bool exists = selectedRow->exists;
    const ContextMenu& menu = selectedRow->kind == UserFolderEntity::kUserLibrary ? userLibraryMenu : folderMenu;
    // The rows share these menus, so title, icon and state are set anew at each opening; otherwise
    // they would still show those of the row before.
    menu.setEntryTitle(kOpenEntry, exists ? openTitle() : "Folder missing");
    menu.setEntryIcon(kOpenEntry, exists ? nullptr : exclamation);
    menu.enableEntry(kOpenEntry, exists);
    menu.enableEntry(kSyncEntry, indexed && exists);
    menu.openAt(where);
}

bool BrowserSettingsView::hasChanges() const
{
    // The flag stands for added and removed libraries, which the rows cannot show: an added row
    // starts ticked and so equals its own initial state, and a removed one is gone.
    if (changed)
        return true;
    const auto differs = [](const UserFolderEntity* row) { return row != nullptr && row->isChanged(); };
    if (differs(myMidiFilesRow) || differs(userMidiRow))
        return true;
    return std::any_of(userLibraryRows.begin(), userLibraryRows.end(), differs)
           || std::any_of(extraFolderRows.begin(), extraFolderRows.end(), differs);
}

// Returns the text of the refusal, or an empty string if the folder may be added.
std::string BrowserSettingsView::checkNewFolder(const std::string& chosen) const
{
    const std::string folder = nativePath(chosen);
    // A root has no last component: it would be dropped without a word at OK.
    std::string trimmed = folder;
    // "/a/b/" becomes "/a/b" with the last part "b", while "/" becomes empty and is refused.
    while (!trimmed.empty() && trimmed.back() == '/')
        trimmed.pop_back();
    if (trimmed.empty() || pathLastComponent(trimmed).empty())
        return kRootRefusal;
    MidiFolderPaths& paths = editor->midiFolderPaths();
    const std::string library = paths.getMidiLibraryPath();
    // Tested both ways, so a folder inside the MIDI library is refused and so is one that contains
    // it.
    if (pathStartsWith(library, folder) || pathStartsWith(folder, library))
        return kPacksRefusal;
    // Rows added but not yet applied are in this list too, so the same folder cannot be added
    // twice before OK.
    for (const UserFolderEntity* row : userLibraryRows)
        if (row->path == folder)
            return kAddedRefusal;
    if (pathStartsWith(folder, paths.getUserMidiPath()))
        return kUserMidiRefusal;
    return std::string();
}

void BrowserSettingsView::addUserLibrary()
{
    const std::vector<std::string> chosen = editor->chooseFolders(kAddTitle);
    // Nothing chosen means nothing to do, and changed stays as it was. Of several folders only the
    // first is used.
    if (chosen.empty())
        return;
    const std::string refusal = checkNewFolder(chosen.front());
    if (!refusal.empty())
    {
        editor->showAlert(refusal);
        return;
    }
    const std::string folder = nativePath(chosen.front());
    std::string name = fileNameOf(folder);
    if (name.empty())
        name = chosen.front();
    userLibraryRows.push_back(addRow(folder, name, UserFolderEntity::kUserLibrary, true));
    // User libraries come last in the list, so scrolling to the end brings the new row into view.
    relayout(1.f);
    changed = true;
}

void BrowserSettingsView::openFolder(const UserFolderEntity& row)
{
    // As a file URI: a folder whose name begins with '-' is no option then.
    const std::string uri = fileUri(row.path);
    CFrame* frame = getFrame();
    // A failure is only logged; the user sees no message.
    if (frame == nullptr || !frame->openUrl(uri))
        logDebug("ShellExecute %d '%s' '%s'\n", 0, row.path.c_str(), "");
}

void BrowserSettingsView::valueChanged(CControl* control)
{
    switch (control->getTag())
    {
    case kAddTag:
        if (control->getValue() != 0.f)
            addUserLibrary();
        break;
    case kMenuTag:
        if (selectedRow != nullptr)
        {
            // If no entry was chosen, -1 leads to the default case.
            switch (chosenMenuId(control).value_or(-1))
            {
            case kRemoveEntry:
                // Only noted here: the menu was opened from within the row's own mouse or arrow
                // handler, which goes on using the row afterwards. refresh deletes it later.
                removePending = true;
                changed = true;
                break;
            case kOpenEntry: openFolder(*selectedRow); break;
            case kSyncEntry:
                // Starts at once and does not wait for OK, so it is not counted as a change.
                if (UserMidiLibrary* library = editor->getUserMidiLibrary())
                    library->syncUserFolder(selectedRow->path, selectedRow->name);
                break;
            default: break;
            }
        }
        break;
    default: break;
    }
    // Runs for each control that reports here, which is how a ticked checkbox, with no case of its
    // own, updates the marker.
    updateChangedMarker();
}

void BrowserSettingsView::refresh()
{
    if (removePending)
    {
        removePending = false;
        // The row to remove is whatever selectedRow points to now. After a rebuild that is null,
        // so nothing is found and nothing removed.
        const auto found = std::find(userLibraryRows.begin(), userLibraryRows.end(), selectedRow);
        if (found != userLibraryRows.end())
        {
            userLibraryRows.erase(found);
            list->removeView(selectedRow, true);
        }
        // The row's view may be gone by now, so the pointer must not be kept.
        selectedRow = nullptr;
        relayout(1.f);
        updateChangedMarker();
    }
    if (cover != nullptr)
        cover->refreshStatus(false);
}

// True means there was nothing to apply or the library took the lists. After false the rows still
// hold the edits, so the user can try again.
bool BrowserSettingsView::applyChanges()
{
    if (!hasChanges())
        return true;
    UserMidiLibrary* library = editor->getUserMidiLibrary();
    // allLibraries gets every user library, ticked or not, and enabled only the ticked folders. An
    // unticked library thus stays known, while a removed one is missing from both.
    std::vector<MountInfo> allLibraries;
    std::vector<MountInfo> enabled;
    if (userMidiRow != nullptr && userMidiRow->isChecked())
        enabled.emplace_back("User MIDI", userMidiRow->path);
    if (myMidiFilesRow != nullptr && myMidiFilesRow->isChecked())
        enabled.emplace_back("My MIDI Files", myMidiFilesRow->path);
    for (const UserFolderEntity* row : userLibraryRows)
    {
        std::string path = row->path;
        // "/media/loops/" gives the name "loops", but the mount keeps the path as the row has it.
        // The size test stops at a lone "/", which yields no name and is skipped.
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        const std::string name = pathLastComponent(path);
        if (name.empty())
            continue;
        allLibraries.emplace_back(name, row->path);
        if (row->isChecked())
            enabled.emplace_back(name, row->path);
    }
    // Third-party folders go only into enabled, as they are not user libraries, and under the
    // title the row shows.
    for (const UserFolderEntity* row : extraFolderRows)
        if (row->isChecked())
            enabled.emplace_back(row->name, row->path);
    // The provider takes the lists only while its database is ready; the
    // edits must not go without a word.
    if (cover != nullptr || library == nullptr
        || !library->applyUserMounts(std::move(allLibraries), std::move(enabled)))
    {
        editor->showAlert(kBusyAlert);
        return false;
    }
    return true;
}

// --- the cover -----------------------------------------------------------------------------------------

void BrowserSettingsView::placeCover(int32_t kind)
{
    // A cover already in place stays, with its own kind; a second call does not replace it.
    if (cover != nullptr)
        return;
    CBitmap* back = image("cover_page.png");
    // The cancel tag depends on what is running, adding or removing; for other kinds it is 0.
    const int32_t cancel = kind == DatabaseDialog::kAddingUserMidi     ? DatabaseDialog::kCancelAddTag
                           : kind == DatabaseDialog::kRemovingUserMidi ? DatabaseDialog::kCancelRemoveTag
                                                                      : 0;
    cover = new DatabaseDialog_Settings(editor, editor->getDatabaseProgress(),
                                        CRect(0, 0, back->getWidth(), back->getHeight()), getFrame(), back, kind,
                                        cancel, 0);
    coverErrorShown = false;
    // Added last, so it lies above the list and the buttons.
    addView(cover);
    invalid();
}

void BrowserSettingsView::removeCover()
{
    if (cover == nullptr)
        return;
    // Only the pointer is cleared here. The view itself goes with the others in rebuild, which
    // also reads the folders afresh after the database work.
    cover = nullptr;
    rebuild();
}

void BrowserSettingsView::showCoverError()
{
    // Shows the error at most once per cover, however often it is called; placeCover and rebuild
    // reset the flag.
    if (cover == nullptr || coverErrorShown)
        return;
    coverErrorShown = true;
    cover->showError();
}
