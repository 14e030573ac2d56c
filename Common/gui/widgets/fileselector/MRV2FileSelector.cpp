// The main groove browser's columns.
#include "gui/widgets/fileselector/MRV2FileSelector.h"

#include <algorithm>

#include "gui/widgets/BitmapRefs.h"
#include "gui/widgets/CDelHoverKickButton.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "gui/widgets/CPosView.h"
#include "foundation/FileSystem.h"
#include "sampledata/GFSNode.h"
#include "sampledata/GFSRefCounted.h"
#include "sampledata/GFileSystem.h"
#include "foundation/GrooveNames.h"
#include "gui/widgets/fileselector/PieceSelector.h"
#include "gui/widgets/StretchableRect.h"
#include "foundation/StringUtil.h"

using namespace VSTGUI;

namespace {

// The libraries that came with the product's first version: fixed display names.
struct FixedLibrary
{
    // Compared whole with the name from the listing, so this is the bare folder name without a
    // separator.
    const char* folder;
    const char* display;
};
// Searched before any decoding, so these folders get exactly this text and can't turn into hidden
// headers.
constexpr FixedLibrary kFirstLibraries[] = {
    {"01@_MRV_POP_ROCK", "Pop and Rock Grooves"},
    {"02@_MRV_JAZZ_BRUSHES", "Jazz and Brushes Grooves"},
};

// Takes the pointer by reference and clears it, so releasing the same member twice does nothing
// the second time.
void releaseImage(CBitmap*& image)
{
    if (image)
        image->forget();
    image = nullptr;
}

// Callers test the first character of the result: a leading space marks a hidden row and is cut
// off before the text is shown.
std::string decoded(std::string_view name)
{
    return capitalizeGrooveName(grooveDisplayName(name), 1);
}

// The folder listing is copied into these first, because holdsVisibleEntry starts another listing
// on the same file system object while the rows are being built.
struct Listed
{
    std::string name;
    bool folder;
};

}  // namespace

// --- MRV2lsEntry ------------------------------------------------------------------------

MRV2lsEntry::MRV2lsEntry(const char* text, const FileSelectorStyle* style, CBitmap* rowImage,
                         MouseCoordListener* dragListener, bool draggable, CBitmap* play, CBitmap* arrow,
                         CBitmap* flashImg)
    : MVPLSEntry(text, style, rowImage, dragListener, draggable), playImage(play), arrowImage(arrow),
      flashImage(flashImg)
{
    // The entry holds its own reference to these three images, given back in the destructor. The
    // row image is handed to the base class instead.
    bitmaprefs::retain(playImage);
    bitmaprefs::retain(arrowImage);
    bitmaprefs::retain(flashImage);
}

MRV2lsEntry::~MRV2lsEntry()
{
    releaseImage(playImage);
    releaseImage(arrowImage);
    releaseImage(flashImage);
}

// Builds the row's label first and then the controls over it: play button, arrow, position strip
// and flash overlay. They are separate views in the same container, not children of the label, so
// resize() has to move them itself.
SLabel* MRV2lsEntry::createView(CViewContainer* container, LabelSelector* list, const CRect& rect)
{
    CRect r = rect;
    // The row is narrowed on both sides: with an offset of 4, a rect from 0 to 200 gives a label
    // from 4 to 196. All controls below are placed from this narrowed rect.
    r.left += fsStyle->labelOffset;
    r.right -= fsStyle->labelOffset;
    auto* row = new MRV2fsLabel(r, text.c_str(), this, &style(), list, dragListener);
    label = row;
    if (!tooltipText.empty())
        row->setTooltipText(tooltipText.c_str());
    row->folder = folder;
    row->hidden = hidden;
    if (!hidden)
        row->setBackgroundImage(rowImage);
    row->deselect();
    row->draggable = draggable;
    updateLook();
    container->addView(row);

    const bool fileRow = !folder && !hidden && available;
    if (fileRow && playImage) {
        // The bitmap is cut into six parts stacked vertically, so a 120 pixel high image gives a
        // 20 pixel high button.
        const int h = static_cast<int>(playImage->getHeight()) / 6;
        const int w = static_cast<int>(playImage->getWidth());
        row->playButton = new MVKBrowserPlayButton(CRect(r.left, r.top, r.left + w, r.top + h), row,
                                                   MVKfsLabel::kPlayTag, playImage, 1);
        row->playButton->setVisible(false);
        container->addView(row->playButton);
    }
    // Three kinds of row get the arrow: playable files, folders whose tree node has a payload, and
    // the user's MIDI folder. The last is a starts-with test because folder file names carry a
    // trailing '\', which an equality test would miss.
    const bool arrowRow = (fileRow && playImage) || (node && node->payload) ||
                          (folder && fileName.rfind(MRV2FileSelector::kMyMidiFiles, 0) == 0);
    if (arrowRow && arrowImage) {
        const int h = static_cast<int>(arrowImage->getHeight()) / 3;
        const int w = static_cast<int>(arrowImage->getWidth());
        row->dropDownButton = new CDelHoverKickButton(CRect(r.right - w, r.top, r.right, r.top + h), row,
                                                      MVKfsLabel::kDropDownTag, h, arrowImage);
        row->dropDownButton->setVisible(false);
        container->addView(row->dropDownButton);
    }
    // The position strip fills the gap between the two controls with one pixel spare on each side:
    // a play button ending at 24 and an arrow starting at 180 give 25 to 179. Without an arrow it
    // runs to the row's right edge.
    if (row->playButton) {
        auto* handle = new CBitmap(CResourceDescription(kPositionImage));
        const int left = static_cast<int>(row->playButton->getViewSize().right) + 1;
        const int right = static_cast<int>(row->dropDownButton ? row->dropDownButton->getViewSize().left : r.right) - 1;
        const int top = static_cast<int>(r.bottom) - 5;
        row->positionView = new CPosView(CRect(left, top, right, top + handle->getHeight()), handle);
        handle->forget();
        row->positionView->setVisible(false);
        container->addView(row->positionView);
    }
    // The overlay covers the whole row, so it starts fully transparent and ignores the mouse;
    // otherwise it would take the clicks meant for the label and buttons below it.
    if (!folder && available && flashImage) {
        auto* flash = new StretchableRect(r, flashImage);
        flash->setMargins(10, 0, 10, 0);
        flash->setTransparency(true);
        flash->setAlphaValue(0.f);
        flash->setMouseEnabled(false);
        container->addView(flash);
        row->flashView = flash;
    }
    return row;
}

// Hidden rows never get the selected look, and a label that already shows it is left alone.
void MRV2lsEntry::select()
{
    if (label && !hidden && !label->showsSelected())
        label->select();
}

void MRV2lsEntry::resize(int width)
{
    // The right edge is read before the base class resizes the label, since the difference is what
    // the other views must follow. An edge going from 200 to 230 moves the arrow by 30 and widens
    // the flash and position views by 30; the play button sits at the left and stays.
    const int oldRight = label ? static_cast<int>(label->getViewSize().right) : 0;
    MVPLSEntry::resize(width);
    if (!label)
        return;
    const int shift = static_cast<int>(label->getViewSize().right) - oldRight;
    auto* row = rowLabel();
    auto move = [shift](CView* view, bool stretch) {
        if (!view)
            return;
        CRect r = view->getViewSize();
        if (stretch)
            r.right += shift;
        else
            r.offset(shift, 0);
        view->setViewSize(r);
        // VSTGUI keeps the mouse area apart from the view size, so both must be set or clicks
        // would still hit the old place.
        view->setMouseableArea(r);
    };
    move(row->flashView, true);
    move(row->dropDownButton, false);
    move(row->positionView, true);
}

void MRV2lsEntry::setPlayState(bool on)
{
    if (label)
        rowLabel()->setPlayState(on);
}

void MRV2lsEntry::setPlayPosition(float fraction)
{
    if (label)
        rowLabel()->setPlayPosition(fraction);
}

// --- MRV2FileSelector ----------------------------------------------------------------------

MRV2FileSelector::MRV2FileSelector(FSListener* listener, int32_t id, const char* folder, const CRect& r,
                                   int32_t columnWidth, const FileSelectorStyle& style, PathTree* node, void* payload,
                                   const Images& imgs, std::vector<std::string> prefixes, KitPieceProvider* catalogue,
                                   PieceVendor* vendor, PieceVendor* secondVendor, GFileSystem* fileSystem,
                                   int32_t widthLeft, bool raw)
    : MVPFileSelector(listener, id, nullptr, r, columnWidth, style, node, payload, imgs.folder, catalogue, vendor,
                      secondVendor, fileSystem, widthLeft, false),
      allowedPrefixes(std::move(prefixes)), images(imgs), rawNames(raw)
{
    // The struct was copied as plain pointers, so each image needs a reference of its own here,
    // matched by the releases in the destructor.
    bitmaprefs::retain(images.folder);
    bitmaprefs::retain(images.linkedFolder);
    bitmaprefs::retain(images.play);
    bitmaprefs::retain(images.file);
    bitmaprefs::retain(images.arrow);
    bitmaprefs::retain(images.flash);
    // Created here, so the column already owns its first reference and needs no retain.
    missingLinkImage = new CBitmap(CResourceDescription(std::string(kMissingLinkImage)));
    // The base class was given a null folder and the reading happens here: virtual calls made
    // during base construction would not reach this class's createEntry and readFolder, and the
    // images would not be set yet.
    readFolder(folder);
    // A list made up of nothing but section headers is emptied. openChild() then sees no entries
    // and treats the column as a filler.
    bool allHidden = true;
    for (size_t i = 0; i < entryCount(); ++i)
        allHidden = allHidden && fsEntryAt(i)->hidden;
    if (allHidden)
        setEntries({});
}

MRV2FileSelector::~MRV2FileSelector()
{
    // Columns to the right go first, then the views, then the rows those views belong to, and the
    // images last.
    closePieceColumn();
    closeChild();
    detachView();
    deleteEntries();
    releaseImage(images.folder);
    releaseImage(images.linkedFolder);
    releaseImage(images.play);
    releaseImage(images.file);
    releaseImage(images.arrow);
    releaseImage(images.flash);
    releaseImage(missingLinkImage);
}

// Gives the text for a folder at the top of the path tree. An empty result tells readFolder to
// leave the folder out; hidden set to true makes the row a section header.
std::string MRV2FileSelector::rootFolderName(std::string_view name, bool& hidden)
{
    hidden = false;
    if (name == kUserLibraries)
        return {};
    if (name == kLibrariesHeader) {
        hidden = true;
        return "Marovia Libraries";
    }
    if (name == kMyMidiFiles)
        return "My MIDI Files";
    for (const FixedLibrary& lib : kFirstLibraries)
        if (name == lib.folder)
            return lib.display;
    std::string shown = decoded(name);
    // A decoded " Rock" becomes the hidden header "Rock".
    if (!shown.empty() && shown[0] == ' ') {
        hidden = true;
        shown.erase(0, 1);
    }
    return shown;
}

// The casts to MRV2lsEntry and MVPLSEntry in readFolder rely on this override creating each row.
std::unique_ptr<FSEntry> MRV2FileSelector::createEntry(const char* text)
{
    return std::make_unique<MRV2lsEntry>(text, &style_, images.folder, this, style_.draggable, images.play,
                                         images.arrow, images.flash);
}

std::unique_ptr<FileSelector> MRV2FileSelector::createChild(const char* p, const CRect& r, int32_t width,
                                                            PathTree* node, void* childPayload,
                                                            GFileSystem* fileSystem)
{
    Images childImages = images;
    // In child columns an available linked folder looks like a plain one. The prefix filter, the
    // catalogue and the second vendor aren't passed on either, so the filter applies to this
    // column's folders only.
    childImages.linkedFolder = images.folder;
    auto c = std::make_unique<MRV2FileSelector>(owner, ownerId, p, r, columnWidth, style_, node, childPayload,
                                                childImages, std::vector<std::string>(), nullptr, vendor, nullptr,
                                                fileSystem, width, rawNames);
    // Set before the child is attached, because attachTo() hands the flag to the new labels.
    c->markFlag = markFlag;
    return c;
}

// Copies the folder's listing, builds file and folder rows in two groups, merges in the path
// tree's children, sorts, picks the images and replaces the old rows in one go. A null path gives
// an empty column and leaves the file system alone.
void MRV2FileSelector::readFolder(const char* p)
{
    if (!p) {
        setEntries({});
        return;
    }
    setPath(p);
    if (!fs)
        return;
    // Names are shown as stored for raw lists, and for disk folders reached through a payload
    // without a path tree; elsewhere they are decoded.
    const bool plainNames = rawNames || (!pathNode && payload && fs->kind() == GFileSystem::kFolder);
    // The folder path ends with a separator that the lookup goes without: "A\B\" is looked up as
    // "A\B".
    std::string inside = folderPath;
    if (!inside.empty())
        inside.pop_back();
    std::vector<Listed> listed;
    if (GFSNode* node = fs->findNode(inside)) {
        if (fs->list(node, "*"))
            while (fs->next())
                listed.push_back({fs->name(), fs->isFolder()});
        // The column takes over the reference from findNode, so there is no release here, unlike
        // in holdsVisibleEntry.
        setFolderNode(node);
    }
    // Stops at the first name that doesn't start with a dot, so a folder with only dot files
    // counts as empty.
    auto holdsVisibleEntry = [&](const std::string& name) {
        bool any = false;
        if (GFSNode* node = fs->findNode(inside.empty() ? name : inside + "/" + name)) {
            if (fs->list(node, "*"))
                while (!any && fs->next())
                    any = !fs->name().empty() && fs->name()[0] != '.';
            GFSRef::release(node);
        }
        return any;
    };
    // Linked folders sort by node name, not by target. Both kinds of folder key end with '\', so a
    // link named like a real folder has the same key and takes its place in insertRow.
    const auto sortKey = [](const FSEntry& e) -> const std::string& {
        return e.linkPath.empty() ? e.fileName : e.linkPath;
    };
    const bool natural = style_.naturalOrder;
    auto insertRow = [&](std::vector<std::unique_ptr<FSEntry>>& group, std::unique_ptr<FSEntry> e, bool first) {
        // A row with the same key is replaced where it stands, even when the new one asked for the
        // front. This keeps keys unique within a group.
        for (auto& existing : group)
            if (sortKey(*existing) == sortKey(*e)) {
                existing = std::move(e);
                return;
            }
        if (first) {
            group.insert(group.begin(), std::move(e));
            return;
        }
        // Goes before the first row that sorts after it: "B" lands between "A" and "C".
        const auto at = std::find_if(group.begin(), group.end(), [&](const auto& other) {
            return (natural ? naturalCompare(sortKey(*e), sortKey(*other))
                            : caseInsensitiveCompare(sortKey(*e), sortKey(*other))) < 0;
        });
        group.insert(at, std::move(e));
    };

    std::vector<std::unique_ptr<FSEntry>> files, folders;
    for (const Listed& item : listed) {
        if (item.folder || item.name.empty() || item.name[0] == '.')
            continue;
        std::string shown = item.name;
        // With a list of extensions, "groove.mid" passes when it holds "mid" and is shown as
        // "groove". Names without a dot are dropped, and the comparison is case-sensitive. Only
        // the shown text is cut; fileName keeps the full name, which lookups need.
        if (style_.extensions) {
            const size_t dot = shown.rfind('.');
            const std::string ext = dot == std::string::npos ? std::string() : shown.substr(dot + 1);
            const auto& list = *style_.extensions;
            if (dot == std::string::npos || std::find(list.begin(), list.end(), ext) == list.end())
                continue;
            if (!style_.keepExtension)
                shown.resize(dot);
        }
        std::string display = plainNames ? shown : decoded(shown);
        const bool hidden = !display.empty() && display[0] == ' ';
        if (hidden)
            display.erase(0, 1);
        auto e = createEntry(display.c_str());
        e->fileName = item.name;
        e->hidden = hidden;
        static_cast<MRV2lsEntry*>(e.get())->tooltipText = display;
        insertRow(files, std::move(e), false);
    }
    if (!rawNames) {
        // With a prefix filter, a header waits here until a visible folder follows it, so sections
        // left empty by the filter show no header. From header H1, header H2 and folder F only H2
        // and F remain, and a header at the very end is dropped.
        std::unique_ptr<FSEntry> heldHeader;
        for (const Listed& item : listed) {
            if (!item.folder || item.name.empty() || item.name[0] == '.')
                continue;
            // The test asks whether the folder name begins an allowed prefix, not the reverse: the
            // prefix "Rock/Slow" lets the folder "Rock" through.
            if (!allowedPrefixes.empty() &&
                std::none_of(allowedPrefixes.begin(), allowedPrefixes.end(),
                             [&](const std::string& prefix) { return prefix.rfind(item.name, 0) == 0; }))
                continue;
            bool hidden = false;
            std::string display;
            if (pathNode) {
                display = rootFolderName(item.name, hidden);
                if (display.empty())
                    continue;
                // The user's MIDI folder appears only once it has something to show.
                if (item.name == kMyMidiFiles && !holdsVisibleEntry(item.name))
                    continue;
            } else {
                display = decoded(item.name);
                hidden = !display.empty() && display[0] == ' ';
                if (hidden)
                    display.erase(0, 1);
            }
            auto e = createEntry(display.c_str());
            e->fileName = item.name + "\\";
            e->folder = true;
            e->hidden = hidden;
            if (hidden && !allowedPrefixes.empty()) {
                heldHeader = std::move(e);
                continue;
            }
            if (heldHeader)
                insertRow(folders, std::move(heldHeader), false);
            insertRow(folders, std::move(e), false);
        }
    }
    if (pathNode) {
        for (auto& child : pathNode->children) {
            PathTree* node = child.get();
            // A node without a target only adds links to a real folder. If that folder is listed,
            // its row gets the node, whose children then show up in the next column; if not, the
            // node gets a row of its own below.
            if (!node->hasTarget()) {
                bool matched = false;
                for (auto& e : folders)
                    if (e->fileName == node->name + "\\") {
                        e->node = node;
                        matched = true;
                    }
                if (matched)
                    continue;
            }
            std::string display = (node->flags & PathTree::kAmongFolders) ? decoded(node->name) : node->name;
            const bool hidden = !display.empty() && display[0] == ' ';
            if (hidden)
                display.erase(0, 1);
            auto e = createEntry(display.c_str());
            // The link path holds the node's name and the file name holds the target. matchName()
            // prefers the link path, so paths through the row use the node's name wherever the
            // target lies.
            e->setLinkPath((node->name + "\\").c_str());
            e->setFileName(node->target.c_str());
            e->folder = true;
            e->hidden = hidden;
            // The target may be a folder or a container file. If neither exists the row stays, but
            // counts as unavailable and, with a payload, gets the missing-link image.
            e->available = node->hasTarget() && (isDirectory(node->target) || fileExists(node->target));
            e->node = node;
            insertRow(folders, std::move(e), (node->flags & PathTree::kNewNode) != 0);
        }
    }
    if (pathNode || rawNames) {
        // Natural order of the display texts; with a path tree the hidden
        // section headers stay where the first order put them.
        for (auto* group : {&folders, &files}) {
            // Each run between hidden headers is sorted by itself: H1, B, A, H2, D, C becomes H1,
            // A, B, H2, C, D. Rows put at the front earlier stay ahead of the first header but are
            // ordered by text there. Without a tree the whole group is one run.
            auto begin = group->begin();
            while (begin != group->end()) {
                auto end = pathNode ? std::find_if(begin, group->end(), [](const auto& e) { return e->hidden; })
                                    : group->end();
                std::stable_sort(begin, end, [](const auto& a, const auto& b) {
                    return naturalCompare(a->getText(), b->getText()) < 0;
                });
                if (end == group->end())
                    break;
                begin = end + 1;
            }
        }
    }
    std::vector<std::unique_ptr<FSEntry>> rows;
    for (auto* group : {&folders, &files})
        for (auto& e : *group) {
            auto* entry = static_cast<MVPLSEntry*>(e.get());
            if (!entry->hidden) {
                if (entry->node && entry->node->payload)
                    entry->setRowImage(entry->available ? images.linkedFolder : missingLinkImage);
                else
                    entry->setRowImage(entry->folder ? images.folder : images.file);
            }
            rows.push_back(std::move(e));
        }
    setEntries(std::move(rows));
}

// Opens an empty column to fill spare width, if two columns fit and the owner agrees. With 200
// pixel columns and 600 left, the request is 200 + 200 - 600 = -200; the child gets 400 and opens
// one more, which has 200 left and stops.
bool MRV2FileSelector::openFillerColumn()
{
    if (widthLeft < 2 * columnWidth)
        return false;
    if (!owner || !owner->resizeRequest(columnWidth + static_cast<int>(rect.width()) - widthLeft, ownerId))
        return false;
    const int own = static_cast<int>(rect.width());
    const CRect r(rect.right, rect.top, rect.right + columnWidth, rect.bottom);
    // The null path makes the child an empty list; it still gets this column's payload and file
    // system.
    child_ = createChild(nullptr, r, widthLeft - own, nullptr, payload, fs);
    if (isShown())
        child_->attachTo(container);
    if (auto* c = mrvChild())
        c->openChild();
    return true;
}

// Keeps a piece column or child that is already open, so selecting the same file again doesn't
// rebuild it.
void MRV2FileSelector::openAfterFile()
{
    if (activeVendor()) {
        if (!pieceColumn_)
            openPieceColumn();
    } else if (!child_) {
        openFillerColumn();
    }
}

bool MRV2FileSelector::openChild()
{
    FSEntry* e = currentEntry();
    if (!e || !e->folder || entryCount() == 0)
        return openFillerColumn();
    if (!MVPFileSelector::openChild())
        return false;
    if (auto* c = mrvChild()) {
        c->setLabelFlag(markFlag);
        // The new child has no selection yet, so this call ends up in openFillerColumn() and fills
        // the remaining width.
        if (c->widthLeft >= 2 * columnWidth)
            c->openChild();
    }
    return true;
}

void MRV2FileSelector::entrySelected(LSEntry* entry)
{
    auto* e = static_cast<FSEntry*>(entry);
    if (e && !e->folder && activeVendor() && !rawNames) {
        // With a piece vendor a groove file opens its kit pieces, keeping the choice.
        MVPFileSelector::entrySelected(entry);
        if (owner)
            owner->resizeRequest(static_cast<int32_t>(rect.right - widthLeft - rect.left), ownerId);
        return;
    }
    // The old columns go before new ones open, and the owner hears of the selection last, when the
    // columns to the right already match it.
    closeChild();
    if (!rawNames)
        openChild();
    // Nothing but this column is needed after a file, so the request is its width minus the width
    // left: 200 - 600 asks for -400.
    if (owner && e && !e->folder)
        owner->resizeRequest(static_cast<int32_t>(rect.right - widthLeft - rect.left), ownerId);
    if (owner)
        owner->selectionChanged(ownerId);
}

void MRV2FileSelector::clicked(int32_t count)
{
    if (owner && !selectedIsFolder())
        owner->fileClicked(count, this, ownerId);
}

void MRV2FileSelector::chooseRow(FSEntry* e)
{
    if (isShown()) {
        deselectAll();
        select(e);
    } else {
        selectUnlessSelected(e);
    }
}

// Each column consumes one path component and passes the rest to its child; after a file, the rest
// goes to the piece column. False means that some component found no visible row or its column
// could not open.
bool MRV2FileSelector::selectPath(std::string_view p)
{
    std::string_view rest;
    const std::string_view head = splitPathComponent(p, rest);
    for (size_t i = 0; i < entryCount(); ++i) {
        FSEntry* e = fsEntryAt(i);
        if (e->componentName() != head || e->hidden)
            continue;
        // If the row is already current, the child stays open and keeps its own selection for the
        // next step.
        if (getCurrent() != e) {
            closeChild();
            chooseRow(e);
        }
        if (e->folder) {
            // When no column opens, the choice counts as successful only if the path ended at this
            // folder.
            if (!child_ && !openChild())
                return rest.empty();
            if (rest.empty())
                return true;
            return mrvChild() ? mrvChild()->selectPath(rest) : false;
        }
        if (rest.empty()) {
            if (!rawNames) {
                if (owner)
                    owner->selectionChanged(ownerId);
                openAfterFile();
            }
            return true;
        }
        if (!pieceColumn_ && !openPieceColumn())
            return false;
        return pieceColumn_->selectPath(rest);
    }
    return false;
}

bool MRV2FileSelector::selectByName(std::string_view name)
{
    for (size_t i = 0; i < entryCount(); ++i) {
        FSEntry* e = fsEntryAt(i);
        // Matches by leading text, not by component, and expects '/' in the given name. A folder's
        // trailing '\' becomes '/', so "Rock/a.mid" matches the row "Rock\" and leaves "a.mid",
        // while "Rocky/a.mid" doesn't match it.
        std::string n = e->fileName;
        std::replace(n.begin(), n.end(), '\\', '/');
        if (n.empty() || name.substr(0, n.size()) != n)
            continue;
        std::string_view rest = name.substr(n.size());
        if (!rest.empty() && rest.front() == '/')
            rest.remove_prefix(1);
        if (getCurrent() != e) {
            closeChild();
            chooseRow(e);
        }
        if (e->folder) {
            if (!child_ && !openChild())
                return rest.empty();
            return rest.empty() || (mrvChild() && mrvChild()->selectByName(rest));
        }
        if (rest.empty() && !rawNames) {
            if (owner)
                owner->selectionChanged(ownerId);
            openAfterFile();
        }
        return rest.empty();
    }
    return false;
}

void MRV2FileSelector::step(int direction)
{
    // Steps in the deepest column that has a current row, so the keys move through files rather
    // than through their parent folders.
    MRV2FileSelector* column = this;
    while (column->mrvChild() && column->mrvChild()->getCurrent())
        column = column->mrvChild();
    FSEntry* next = column->stepSelectable(direction);
    if (!next)
        return;
    column->chooseRow(next);
    // chooseRow() only moves the selection; this call then deals with the columns to the right, as
    // for a selected row.
    column->entrySelected(next);
}

void MRV2FileSelector::selectNext()
{
    step(1);
}

void MRV2FileSelector::selectPrevious()
{
    step(-1);
}

void MRV2FileSelector::attachTo(CViewContainer* into)
{
    MVPFileSelector::attachTo(into);
    // setLabelFlag() skips the labels while the column isn't shown, so the stored flag is applied
    // once they exist.
    setLabelFlag(markFlag);
}

void MRV2FileSelector::setPlayState(bool on)
{
    if (auto* c = mrvChild())
        c->setPlayState(on);
    if (MRV2lsEntry* e = selectedEntry())
        e->setPlayState(on);
}

void MRV2FileSelector::setPlayPosition(float fraction)
{
    if (auto* c = mrvChild())
        c->setPlayPosition(fraction);
    if (MRV2lsEntry* e = selectedEntry())
        e->setPlayPosition(fraction);
}

void MRV2FileSelector::flashSelection()
{
    if (auto* c = mrvChild())
        c->flashSelection();
    if (MRV2lsEntry* e = selectedEntry(); e && e->getLabel())
        e->rowLabel()->flash();
}

void MRV2FileSelector::setLabelFlag(bool flag)
{
    if (auto* c = mrvChild())
        c->setLabelFlag(flag);
    // Stored even when not shown, for attachTo() and for children opened later.
    markFlag = flag;
    if (!isShown())
        return;
    for (size_t i = 0; i < entryCount(); ++i)
        if (auto* label = dynamic_cast<MVKfsLabel*>(entryAt(i)->getLabel())) {
            label->setMarkFlag(flag);
            label->invalid();
        }
}

bool MRV2FileSelector::hasNoFileSelected() const
{
    const FSEntry* e = currentEntry();
    if (e && !e->folder)
        return false;
    return mrvChild() ? mrvChild()->hasNoFileSelected() : true;
}

void MRV2FileSelector::addToHistory(const std::string& p)
{
    // Newest at the back; beyond the limit the oldest entries drop off the front.
    back.push_back(p);
    while (back.size() > kHistoryLength)
        back.pop_front();
}

// The rightmost column decides, following children as long as they have a file system.
// chainPayload() goes the other way: the leftmost payload that is set wins.
GFileSystem* MRV2FileSelector::chainFileSystem() const
{
    if (auto* c = mrvChild(); c && c->fileSystem())
        return c->chainFileSystem();
    return fs;
}

void* MRV2FileSelector::chainPayload() const
{
    if (payload)
        return payload;
    return mrvChild() ? mrvChild()->chainPayload() : nullptr;
}

std::string MRV2FileSelector::deepestDisplayText() const
{
    if (auto* c = mrvChild(); c && c->getCurrent())
        return c->deepestDisplayText();
    return currentDisplayText();
}

std::string MRV2FileSelector::deepestFileName() const
{
    if (auto* c = mrvChild(); c && c->getCurrent())
        return c->deepestFileName();
    return currentFileName();
}

void MRV2FileSelector::mousePressed(const CPoint& where, CButtonState buttons)
{
    if (!owner)
        return;
    MRV2lsEntry* e = selectedEntry();
    if (e && e->getLabel()) {
        const CRect r = e->getLabel()->getViewSize();
        const int playWidth = images.play ? static_cast<int>(images.play->getWidth()) : 0;
        const int arrowWidth = images.arrow ? static_cast<int>(images.arrow->getWidth()) : 0;
        // Only the lowest kSeekBand pixels of the row act as the seek strip.
        const bool inBand = r.pointInside(where) && where.y > r.bottom - kSeekBand;
        const double span = r.getWidth() - arrowWidth - playWidth;
        // The fraction runs over the part between the controls: in a row from 0 to 240 with 20
        // pixels for each control, x = 120 gives (120 - 20) / 200 = 0.5. It isn't clamped, so x =
        // 10 gives -0.05; a press outside the strip gives -1.
        e->seekValue = inBand && span > 0 ? static_cast<float>((where.x - playWidth - r.left) / span) : -1.f;
    }
    // The row test above needs the original point, while the owner gets the converted one. The
    // seek value holds only during this call and is reset right after.
    owner->rowMousePressed(rowPointToPlacement(where), buttons, ownerId, e);
    if (e)
        e->seekValue = 0.f;
}

bool MRV2FileSelector::isPlaying()
{
    MRV2lsEntry* e = selectedEntry();
    if (e && e->getLabel() && e->rowLabel()->playButton && e->rowLabel()->playButton->isOn())
        return true;
    return mrvChild() ? mrvChild()->isPlaying() : false;
}

void MRV2FileSelector::contextClick(MVPDragLabel* label)
{
    MVPLSEntry* e = label ? label->getMvpEntry() : nullptr;
    if (!e || e->hidden)
        return;
    // A context click on another row moves the selection there and closes the old child without
    // opening a new one. The owner is told even when the row was already current.
    if (getCurrent() != e) {
        closeChild();
        chooseRow(e);
    }
    if (owner)
        owner->selectionChanged(ownerId);
}

void MRV2FileSelector::hoverLabel(MVPDragLabel* label)
{
    for (size_t i = 0; i < entryCount(); ++i) {
        SLabel* other = entryAt(i)->getLabel();
        if (!other || other == label || other->showsSelected())
            continue;
        // The point is a placeholder outside the rows. Sending the exit by hand clears the hover
        // look of other rows; selected rows are skipped and keep theirs.
        CPoint nowhere(-1, -1);
        other->onMouseExited(nowhere, 0);
    }
}
