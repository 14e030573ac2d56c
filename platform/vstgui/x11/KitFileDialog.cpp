/*
 * Shows a modal file chooser made of the kit's own views inside the frame, and blocks the caller
 * until the user decides. runFileDialog puts the dialog up as the frame's modal view and pumps the
 * connection itself; buttons, keys and rows act on the dialog until accept or cancel sets done,
 * which ends the loop. A new listing comes in through openFolder, which resets the selection, the
 * status line and the overwrite confirmation together. The accept step turns the typed name or the
 * selected rows into full paths, or else opens a folder or leaves a message and keeps the dialog
 * up. The paths reach the selector after the loop, and only on acceptance.
 */
#include "platform/vstgui/x11/KitFileDialog.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/vstgui/draw/CDrawContext.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/COptionMenu.h"
#include "platform/vstgui/view/CScrollbar.h"
#include "platform/vstgui/view/CScrollView.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "platform/vstgui/view/CTextLabel.h"
#include "foundation/Log.h"
#include "platform/vstgui/x11/DialogButton.h"
#include "platform/vstgui/x11/X11Connection.h"
#include "platform/vstgui/x11/X11Frame.h"
#include "platform/vstgui/x11/X11Palette.h"
#include "platform/vst2/VstKeyCodes.h"

namespace fs = std::filesystem;

namespace VSTGUI::X11 {

namespace {

constexpr CColor kPanel = {236, 236, 236, 255};
constexpr CColor kWhite = {255, 255, 255, 255};
constexpr CColor kStatusInk = {160, 30, 30, 255};
constexpr size_t kMaxEntries = 20000;   // a folder listed no further than this
constexpr int kMargin = 10;             // pixels

// Tie the controls to valueChanged, which tells them apart by tag alone.
enum Tags : int32_t
{
    kTagUp = 1,
    kTagCancel,
    kTagAccept,
    kTagName,
    kTagType,
};

// Folds ASCII letters and leaves other bytes as they are, so UTF-8 names pass through undamaged,
// but "É" and "é" stay different.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool lessNoCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lower(x) < lower(y); });
}

// Compares backwards from the last character. The size test comes first because std::equal reads
// as many characters of name as suffix has: "Kick.WAV" against ".wav" matches in four steps, while
// "av" is turned down before the comparison.
bool endsWithNoCase(const std::string& name, const std::string& suffix)
{
    return name.size() >= suffix.size()
        && std::equal(suffix.rbegin(), suffix.rend(), name.rbegin(), [](char x, char y) { return lower(x) == lower(y); });
}

// The caller gets the label with its first reference, which addView then takes over.
CTextLabel* makeLabel(const CRect& size, const char* text, CFontRef font = kNormalFont)
{
    auto* label = new CTextLabel(size, text, nullptr, kNoFrame);
    label->setFont(font);
    label->setFontColor(palette::kInk);
    label->setTransparency(true);
    label->setHoriAlign(kLeftText);
    return label;
}

}  // namespace

// The name field: Return commits the text and then accepts the dialog.
class NameField : public CTextEdit
{
public:
    NameField(const CRect& size, KitFileDialog* dialog) : CTextEdit(size, dialog, kTagName), dialog(dialog) {}
    int32_t onKeyDown(VstKeyCode& keyCode) override
    {
        // Read before the base class sees the key, because handling Return can close the field and
        // isOpenForTyping would then no longer tell that the key ended the typing.
        const bool returnKey = isOpenForTyping() && (keyCode.virt == VKEY_RETURN || keyCode.virt == VKEY_ENTER);
        const int32_t used = CTextEdit::onKeyDown(keyCode);
        // Runs after the base class has had the key, so that accept finds the finished text.
        if (returnKey)
            dialog->accept();
        return used;
    }
    CLASS_METHODS_NOCOPY(NameField, CTextEdit)

private:
    KitFileDialog* dialog;
};

// The entries of the folder, one row each.
class FileListView : public CView
{
public:
    struct Entry
    {
        // The bare file name without its folder; the slash shown after folders is added for
        // display and is not part of it.
        std::string name;
        bool folder;
    };

    FileListView(const CRect& size, KitFileDialog* dialog) : CView(size), dialog(dialog) {}

    // Replaces the rows and drops the selection and the anchor with them, since both are indices
    // into the old rows. The view grows to the height of its rows so that the scroll view can move
    // it.
    void setEntries(std::vector<Entry> newEntries, int visibleWidth)
    {
        entries = std::move(newEntries);
        selected.assign(entries.size(), false);
        anchor = -1;
        // An empty folder still gets a height of one pixel, so the view's rectangle is not empty;
        // clicks there are turned down by the index check in onMouseDown.
        const int height = std::max(1, static_cast<int>(entries.size()) * KitFileDialog::kRowHeight);
        setViewSize(CRect(0, 0, visibleWidth, height));
        setMouseableArea(getViewSize());
        invalid();
    }
    const std::vector<Entry>& getEntries() const { return entries; }
    const std::vector<bool>& getSelected() const { return selected; }
    int count() const { return static_cast<int>(entries.size()); }
    // The topmost selected row, not the one clicked last; -1 when nothing is selected.
    int firstSelected() const
    {
        const auto at = std::find(selected.begin(), selected.end(), true);
        return at == selected.end() ? -1 : static_cast<int>(at - selected.begin());
    }
    CRect rowRect(int index) const
    {
        return CRect(size.left, size.top + index * KitFileDialog::kRowHeight, size.right,
                     size.top + (index + 1) * KitFileDialog::kRowHeight);
    }

    // Shift selects the range from the anchor and leaves the anchor in place, so ranges can be
    // redrawn from the same row: with the anchor at 3, Shift on 6 gives 3 to 6, and Shift on 1
    // then gives 1 to 3. Control toggles one row and moves the anchor. Without multiple, or with
    // Shift before an anchor exists and no Control, the click selects just its row.
    void select(int index, CButtonState buttons, bool multiple)
    {
        if (index < 0 || index >= count())
            return;
        if (multiple && (buttons & kShift) && anchor >= 0) {
            std::fill(selected.begin(), selected.end(), false);
            for (int i = std::min(anchor, index); i <= std::max(anchor, index); ++i)
                selected[static_cast<size_t>(i)] = true;
        } else if (multiple && (buttons & kControl)) {
            selected[static_cast<size_t>(index)] = !selected[static_cast<size_t>(index)];
            anchor = index;
        } else {
            std::fill(selected.begin(), selected.end(), false);
            selected[static_cast<size_t>(index)] = true;
            anchor = index;
        }
        invalid();
    }

    void draw(CDrawContext* context) override
    {
        context->setFillColor(kWhite);
        context->fillRect(size);
        context->setFont(kNormalFont);
        for (int i = 0; i < count(); ++i) {
            const CRect r = rowRect(i);
            const bool lit = selected[static_cast<size_t>(i)];
            if (lit) {
                context->setFillColor(palette::kLit);
                context->fillRect(r);
            }
            context->setFontColor(lit ? palette::kLitInk : palette::kInk);
            const Entry& entry = entries[static_cast<size_t>(i)];
            CRect text = r;
            text.left += 6;
            context->drawString(entry.folder ? entry.name + "/" : entry.name, text, kLeftText);
        }
        setDirty(false);
    }

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override
    {
        if (!(buttons & kLButton))
            return kMouseEventNotHandled;
        // The division drops the part of a row, so a press two and a half rows below the top gives
        // index 2.
        const int index = (where.y - size.top) / KitFileDialog::kRowHeight;
        if (index < 0 || index >= count())
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        ViewCallGuard keep(this);
        if (buttons & kDoubleClick)
            dialog->entryActivated(index);
        else
            dialog->entryClicked(index, buttons);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }

    CLASS_METHODS_NOCOPY(FileListView, CView)

private:
    KitFileDialog* dialog;
    std::vector<Entry> entries;
    // Runs parallel to entries, one flag per row; setEntries sizes both together, and select
    // relies on it.
    std::vector<bool> selected;
    // The row a Shift range starts from, or -1 until a row has been selected in the current
    // listing.
    int anchor = -1;
};

// --- the dialog ------------------------------------------------------------------------------

KitFileDialog::KitFileDialog(const CRect& frameSize, const CFileSelector& selector)
    : CViewContainer(CRect()), style(selector.getStyle()), extensions(selector.getExtensions())
{
    // A frame smaller than the preferred size shrinks the dialog to fit; the rest of the layout is
    // worked out from the resulting W and H.
    const int width = std::min(frameSize.width(), kPreferredWidth);
    const int height = std::min(frameSize.height(), kPreferredHeight);
    const int left = (frameSize.width() - width) / 2;
    const int top = (frameSize.height() - height) / 2;
    setViewSize(CRect(left, top, left + width, top + height), false);
    setMouseableArea(getViewSize());
    setBackgroundColor(kPanel);
    setAutosizingEnabled(false);

    const int W = width;
    const int H = height;
    const char* defaultTitle = style == CFileSelector::kSelectSaveFile ? "Save"
        : style == CFileSelector::kSelectDirectory                     ? "Choose a folder"
                                                                       : "Open";
    const std::string title = selector.getTitle().empty() ? defaultTitle : selector.getTitle();
    auto* titleLabel = makeLabel(CRect(kMargin, 6, W - kMargin, 24), title.c_str());
    titleLabel->setTxtFace(kBoldFace);
    addView(titleLabel);
    folderLabel = makeLabel(CRect(kMargin, 28, W - 80, 46), "");
    folderLabel->setEllipsis(true);
    addView(folderLabel);
    upButton = new DialogButton(CRect(W - 70, 28, W - kMargin, 46), this, kTagUp, "Up");
    addView(upButton);

    const bool folders = style == CFileSelector::kSelectDirectory;
    // The 48 pixels more that are left free below the list hold the name and type rows, which a
    // folder choice does not have.
    const int listBottom = folders ? H - 52 : H - 100;
    // The content is narrower than the scroller by the 16 pixels of the scroll bar: with W at 400
    // the scroller is 380 wide and the rows 364. The height of 10 is a placeholder until
    // openFolder sets the real one.
    scroller = new CScrollView(CRect(kMargin, 52, W - kMargin, listBottom), CRect(0, 0, W - 2 * kMargin - 16, 10),
                               nullptr, CScrollView::kVerticalScrollbar, 16);
    scroller->setWheelStep(kRowHeight);
    scroller->setBackgroundColor(kWhite);
    list = new FileListView(CRect(0, 0, W - 2 * kMargin - 16, 10), this);
    scroller->addView(list);
    addView(scroller);

    if (!folders) {
        addView(makeLabel(CRect(kMargin, H - 94, 60, H - 76), "Name:"));
        nameField = new NameField(CRect(64, H - 94, W - kMargin, H - 76), this);
        nameField->setFont(kNormalFont);
        nameField->setFontColor(palette::kInk);
        nameField->setBackColor(kWhite);
        nameField->setFrameColor(palette::kEdge);
        nameField->setHoriAlign(kLeftText);
        if (style == CFileSelector::kSelectSaveFile)
            nameField->setText(selector.getDefaultSaveName());
        addView(nameField);
        addView(makeLabel(CRect(kMargin, H - 70, 60, H - 52), "Type:"));
        typeMenu = new COptionMenu(CRect(64, H - 70, W - kMargin, H - 52), this, kTagType);
        typeMenu->setFont(kNormalFont);
        typeMenu->setFontColor(palette::kInk);
        typeMenu->setBackColor(kWhite);
        typeMenu->setFrameColor(palette::kEdge);
        typeMenu->setHoriAlign(kLeftText);
        // Starts at the index that "All files (*)" gets below, which also serves as "no match yet"
        // in the loop. With two extensions that is 2; the first one equal to the default extension
        // replaces it, and later duplicates are ignored.
        int current = static_cast<int>(extensions.size());
        for (size_t i = 0; i < extensions.size(); ++i) {
            const std::string entry = extensions[i].description + " (*." + extensions[i].extension + ")";
            typeMenu->addEntry(entry.c_str());
            if (current == static_cast<int>(extensions.size()) && extensions[i].extension == selector.getDefaultExtension())
                current = static_cast<int>(i);
        }
        typeMenu->addEntry("All files (*)");
        typeMenu->setCurrent(current);
        addView(typeMenu);
    }
    statusLabel = makeLabel(CRect(kMargin, H - 44, W - 180, H - 26), "");
    statusLabel->setFontColor(kStatusInk);
    statusLabel->setEllipsis(true);
    addView(statusLabel);
    cancelButton = new DialogButton(CRect(W - 170, H - 40, W - 95, H - 14), this, kTagCancel, "Cancel");
    addView(cancelButton);
    const char* acceptTitle = style == CFileSelector::kSelectSaveFile ? "Save"
        : folders                                                     ? "Choose"
                                                                      : "Open";
    acceptButton = new DialogButton(CRect(W - 85, H - 40, W - kMargin, H - 14), this, kTagAccept, acceptTitle);
    addView(acceptButton);

    // The folder is opened last because openFolder writes to the labels, the list and the scroller
    // and reads the type menu for its filter. A start folder that is empty or not a directory
    // falls back to HOME, then to the root.
    std::error_code error;
    std::string start = selector.getInitialDirectory();
    if (start.empty() || !fs::is_directory(start, error)) {
        const char* home = std::getenv("HOME");
        start = home && fs::is_directory(home, error) ? home : "/";
    }
    openFolder(start);
}

KitFileDialog::~KitFileDialog() = default;

void KitFileDialog::drawBackgroundRect(CDrawContext* context, const CRect& updateRect)
{
    // The base class paints the background first; the edge drawn before it would be covered.
    CViewContainer::drawBackgroundRect(context, updateRect);
    context->setLineWidth(1);
    context->setFrameColor(palette::kEdge);
    context->drawRect(size);
}

void KitFileDialog::setStatus(const std::string& text)
{
    statusLabel->setText(text.c_str());
    statusLabel->invalid();
}

std::string KitFileDialog::getStatusText() const
{
    return statusLabel->getText();
}

std::vector<std::string> KitFileDialog::getShownNames() const
{
    std::vector<std::string> names;
    for (const FileListView::Entry& entry : list->getEntries())
        names.push_back(entry.folder ? entry.name + "/" : entry.name);
    return names;
}

// An empty result means no filter. It comes from a folder choice, which has no type menu, and from
// the last menu entry: with two extensions, indices 0 and 1 name them and 2 is "All files (*)".
std::string KitFileDialog::currentExtension() const
{
    if (!typeMenu)
        return {};
    const int index = typeMenu->getCurrentIndex();
    return index >= 0 && index < static_cast<int>(extensions.size()) ? extensions[static_cast<size_t>(index)].extension
                                                                     : std::string();
}

// Opens the directory before changing the dialog, so when that fails the old folder, rows and
// selection stay and just the status line tells of it.
void KitFileDialog::openFolder(const std::string& path)
{
    std::error_code error;
    // Makes the path absolute and folds its dots, so "/home/a/../b" is kept and shown as
    // "/home/b".
    const fs::path target = fs::absolute(fs::path(path), error).lexically_normal();
    std::vector<FileListView::Entry> entries;
    // With skip_permission_denied, a folder the user may not read gives an empty listing instead
    // of an error; a missing folder does set the error.
    fs::directory_iterator walk(target, fs::directory_options::skip_permission_denied, error);
    if (error) {
        setStatus("Cannot read " + target.string());
        logDebug("File dialog: cannot read '%s': %s\n", target.string().c_str(), error.message().c_str());
        return;
    }
    const bool folders = style == CFileSelector::kSelectDirectory;
    const std::string extension = currentExtension();
    for (const fs::directory_entry& item : walk) {
        const std::string name = item.path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        std::error_code kindError;
        // Follows symbolic links, so a link to a folder counts as a folder. A failed query, as on
        // a dangling link, gives false and the entry is treated as a file.
        const bool isFolder = item.is_directory(kindError);
        // Folders pass whatever the type filter is, or the user could not walk through them. Files
        // are dropped in a folder choice, and otherwise when their ending does not match.
        if (!isFolder && (folders || (!extension.empty() && !endsWithNoCase(name, "." + extension))))
            continue;
        // The limit applies before sorting, so the entries kept are the first ones the directory
        // yields, not the first by name.
        if (entries.size() >= kMaxEntries) {
            logDebug("File dialog: '%s' lists more than %zu entries; the rest are left out\n", target.string().c_str(),
                     kMaxEntries);
            break;
        }
        entries.push_back({name, isFolder});
    }
    // Folders come before files, and names follow without regard to ASCII case. Names that differ
    // just in case compare equal, so their order between themselves is not fixed.
    std::sort(entries.begin(), entries.end(), [](const FileListView::Entry& a, const FileListView::Entry& b) {
        if (a.folder != b.folder)
            return a.folder;
        return lessNoCase(a.name, b.name);
    });
    folder = target.string();
    folderLabel->setText(folder.c_str());
    folderLabel->invalid();
    setStatus("");
    // A confirmation given for an existing file does not outlive the listing it was given in.
    confirmedPath.clear();
    const int width = scroller->getContainerSize().width();
    // The list takes its new height here, and the container size and the scroll bar's visibility
    // below are read from it, so it has to come first.
    list->setEntries(std::move(entries), width);
    scroller->setContainerSize(CRect(0, 0, width, list->getViewSize().height()));
    // The bar only while some rows lie out of view: an empty track scrolls nothing.
    if (CScrollbar* bar = scroller->getVerticalScrollbar())
        bar->setVisible(list->getViewSize().height() > scroller->getScrollContainer()->getViewSize().height());
    scroller->invalid();
}

void KitFileDialog::refresh()
{
    openFolder(folder);
}

// A relative name is taken from the folder shown and an absolute one stands alone. In "/home/a",
// "sub/../x.wav" becomes "/home/a/x.wav". A "~" is an ordinary character here.
std::string KitFileDialog::resolve(const std::string& name) const
{
    const fs::path typed(name);
    return (typed.is_absolute() ? typed : fs::path(folder) / typed).lexically_normal().string();
}

void KitFileDialog::entryClicked(int index, CButtonState buttons)
{
    list->select(index, buttons, style == CFileSelector::kSelectMultipleFiles);
    selectionChanged();
}

void KitFileDialog::entryActivated(int index)
{
    // A copy, because openFolder replaces the vector the row lives in.
    const FileListView::Entry entry = list->getEntries()[static_cast<size_t>(index)];
    if (entry.folder) {
        openFolder((fs::path(folder) / entry.name).string());
        return;
    }
    list->select(index, 0, false);
    // Puts the name into the field before accept reads it, and clears confirmedPath, so a double
    // click on an existing file in a save dialog asks first instead of replacing it.
    selectionChanged();
    accept();
}

// A new selection voids the message and the overwrite confirmation. A file's name goes into the
// field, the topmost one if several are selected; a folder leaves the typed text alone, so a save
// name survives browsing.
void KitFileDialog::selectionChanged()
{
    confirmedPath.clear();
    setStatus("");
    if (!nameField)
        return;
    const int index = list->firstSelected();
    if (index >= 0 && !list->getEntries()[static_cast<size_t>(index)].folder)
        nameField->setText(list->getEntries()[static_cast<size_t>(index)].name);
    nameField->invalid();
}

// Either finishes with result, accepted and done set, or returns early with done still false,
// which keeps the dialog open after a message or a change of folder.
void KitFileDialog::accept()
{
    if (done)
        return;
    std::error_code error;
    std::vector<std::string> chosen;
    // References into the list, whose contents change in openFolder; the branches that call it
    // return right after.
    const std::vector<FileListView::Entry>& entries = list->getEntries();
    const std::vector<bool>& selected = list->getSelected();
    // While the field is open for typing, its text may not be committed yet, so the text being
    // typed is read instead.
    const std::string typed = nameField ? std::string(nameField->isOpenForTyping() ? nameField->getTypedText()
                                                                                  : nameField->getText())
                                        : std::string();
    switch (style) {
    case CFileSelector::kSelectFile:
    case CFileSelector::kSelectMultipleFiles: {
        const int first = list->firstSelected();
        // The text counts as typed unless it is just what the selection put there. With "a.wav"
        // and "b.wav" selected the field holds "a.wav", which matches the first row, so both files
        // are taken; changed to "c.wav", that path alone is used.
        const bool typedOther = !typed.empty()
            && (first < 0 || entries[static_cast<size_t>(first)].folder || entries[static_cast<size_t>(first)].name != typed);
        if (typedOther) {
            const std::string path = resolve(typed);
            if (fs::is_directory(path, error)) {
                openFolder(path);
                // Clears the name that led here, or the next accept would look it up again inside
                // the new folder.
                if (nameField)
                    nameField->setText("");
                return;
            }
            if (!fs::exists(path, error)) {
                setStatus("There is no file \"" + typed + "\"");
                return;
            }
            chosen.push_back(path);
            break;
        }
        if (first >= 0 && entries[static_cast<size_t>(first)].folder && std::count(selected.begin(), selected.end(), true) == 1) {
            openFolder((fs::path(folder) / entries[static_cast<size_t>(first)].name).string());
            return;
        }
        // Folders caught in a multiple selection are passed over; if nothing else was selected,
        // the user is asked for a file.
        for (size_t i = 0; i < entries.size(); ++i)
            if (selected[i] && !entries[i].folder)
                chosen.push_back((fs::path(folder) / entries[i].name).string());
        if (chosen.empty()) {
            setStatus("Choose a file");
            return;
        }
        break;
    }
    case CFileSelector::kSelectSaveFile: {
        if (typed.empty()) {
            setStatus("Type a name");
            return;
        }
        std::string path = resolve(typed);
        if (fs::is_directory(path, error)) {
            openFolder(path);
            nameField->setText("");
            return;
        }
        // Added before the checks below, so they test the name that will be returned. With type
        // "wav", "Kick" becomes "Kick.wav", while "take.1" already has an extension and stays.
        const std::string extension = currentExtension();
        if (!extension.empty() && fs::path(path).extension().empty())
            path += "." + extension;
        if (!fs::is_directory(fs::path(path).parent_path(), error)) {
            setStatus("There is no folder " + fs::path(path).parent_path().string());
            return;
        }
        // The first accept on an existing file remembers the path and asks; a second one on the
        // same path goes through. Another name gives a different path and asks anew.
        if (fs::exists(path, error) && confirmedPath != path) {
            confirmedPath = path;
            setStatus("\"" + fs::path(path).filename().string() + "\" exists: Save again to replace it");
            return;
        }
        chosen.push_back(path);
        break;
    }
    case CFileSelector::kSelectDirectory: {
        const int first = list->firstSelected();
        // The selected row, or the folder being shown when no row is selected.
        chosen.push_back(first >= 0 ? (fs::path(folder) / entries[static_cast<size_t>(first)].name).string() : folder);
        break;
    }
    }
    result = std::move(chosen);
    accepted = true;
    done = true;
}

void KitFileDialog::cancel()
{
    result.clear();
    accepted = false;
    done = true;
}

// The name field's own tag falls to the default: committing its text does not close the dialog,
// and NameField calls accept itself on Return.
void KitFileDialog::valueChanged(CControl* control)
{
    switch (control->getTag()) {
    case kTagUp:
        // The parent of "/" is "/" again, so Up at the root just lists it anew.
        openFolder(fs::path(folder).parent_path().string());
        break;
    case kTagCancel:
        cancel();
        break;
    case kTagAccept:
        accept();
        break;
    case kTagType:
        refresh();
        break;
    default:
        break;
    }
}

// Returns 1 for a key the dialog used and -1 for one it did not.
int32_t KitFileDialog::onKeyDown(VstKeyCode& keyCode)
{
    switch (keyCode.virt) {
    case VKEY_ESCAPE:
        cancel();
        return 1;
    case VKEY_RETURN:
    case VKEY_ENTER:
        accept();
        return 1;
    case VKEY_BACK:
        openFolder(fs::path(folder).parent_path().string());
        return 1;
    case VKEY_UP:
    case VKEY_DOWN: {
        if (list->count() == 0)
            return 1;
        const int first = list->firstSelected();
        // With no selection either arrow starts at row 0. At the ends the row stays put: of three
        // rows, Down on the last gives clamp(3, 0, 2), which is 2.
        const int next = first < 0 ? 0 : std::clamp(first + (keyCode.virt == VKEY_DOWN ? 1 : -1), 0, list->count() - 1);
        list->select(next, 0, false);
        scroller->makeRectVisible(list->rowRect(next));
        selectionChanged();
        return 1;
    }
    default:
        return -1;
    }
}

CPoint KitFileDialog::centreInFrame(const CView* view) const
{
    const CRect r = view->getFrameRect();
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The row is scrolled into view before its centre is mapped to the frame, as a row out of view has
// no visible point. The index must be that of a listed row; it is not checked.
CPoint KitFileDialog::entryCentre(int index)
{
    const CRect row = list->rowRect(index);
    scroller->makeRectVisible(row);
    CPoint centre((row.left + row.right) / 2, (row.top + row.bottom) / 2);
    return list->localToFrame(centre);
}

CPoint KitFileDialog::acceptButtonCentre() const
{
    return centreInFrame(acceptButton);
}

CPoint KitFileDialog::cancelButtonCentre() const
{
    return centreInFrame(cancelButton);
}

// --- the nested loop ---------------------------------------------------------------------------

bool runFileDialog(X11Frame& platform, CFileSelector& selector)
{
    CFrame* frame = platform.getFrame();
    if (!frame)
        return false;
    ViewCallGuard keepFrame(frame);
    // A modal page shown now steps aside for the dialog and comes back after it.
    CView* previousModal = frame->getModalView();
    if (previousModal) {
        // Our own reference, taken before the frame lets go, keeps the pointer valid until the
        // page is put back at the end.
        previousModal->remember();
        frame->setModalView(nullptr);
    }
    auto* dialog = new KitFileDialog(frame->getViewSize(), selector);
    dialog->remember();   // one reference for the frame, one kept here
    bool accepted = false;
    if (frame->setModalView(dialog)) {
        // Saving starts with the name field focused, ready for typing; the other styles start
        // without a focus view.
        CView* focus = dialog->getNameField() && selector.getStyle() == CFileSelector::kSelectSaveFile
            ? static_cast<CView*>(dialog->getNameField())
            : nullptr;
        if (focus)
            frame->setFocusView(focus);
        frame->repaintDirty();
        Connection& connection = platform.connection();
        // Also ends when the connection is lost or the window is asked to close. In those cases
        // done is normally still false, and the run counts as not accepted.
        while (!dialog->isDone() && connection.alive() && !platform.isCloseRequested()) {
            connection.waitReadable(20);
            platform.dispatchPending();
            frame->repaintDirty();
        }
        accepted = dialog->isDone() && dialog->wasAccepted();
        // Takes the focus off while the dialog and its name field are still in the frame. Text
        // committed by this comes after accepted was read and does not alter the outcome.
        frame->setFocusView(nullptr);
        // If the frame no longer shows the dialog, it has no reference to hand back here, and just
        // the one kept above is released below.
        if (frame->getModalView() == dialog) {
            frame->setModalView(nullptr);   // hands the frame's reference back
            dialog->forget();
        }
    } else {
        logError("The file dialog could not be shown\n");
        // The frame did not adopt the dialog, so its first reference is still ours to release.
        dialog->forget();
    }
    if (accepted)
        selector.setSelectedFiles(dialog->getResult());
    // The last reference kept here, released after getResult has been read.
    dialog->forget();
    if (previousModal) {
        // The frame adopts the reference it handed back; ours goes.
        if (!frame->setModalView(previousModal))
            previousModal->forget();
        previousModal->forget();
    }
    frame->invalid();
    return accepted;
}

}  // namespace VSTGUI::X11
