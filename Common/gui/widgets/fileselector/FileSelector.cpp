// File lists and their column chains.
#include "gui/widgets/fileselector/FileSelector.h"

#include <algorithm>
#include <cctype>

#include "foundation/FileSystem.h"
#include "sampledata/GFSNode.h"
#include "sampledata/GFSRefCounted.h"
#include "sampledata/GFileSystem.h"
#include "foundation/GrooveNames.h"
#include "foundation/Log.h"
#include "foundation/StringUtil.h"

using namespace VSTGUI;

namespace {

// Only spaces and dots part words, so "Half-Time" counts as one word and gives one initial.
bool isWordSeparator(char c)
{
    return c == ' ' || c == '.';
}

bool isSkippedInKeys(char c)
{
    return !std::isalnum(static_cast<unsigned char>(c));
}

// The next key character after c: 'z' -> 'A', 'Z' -> '1', '9' -> none (append).
char advanceKeyChar(char c)
{
    if (c == 'z')
        return 'A';
    if (c == 'Z')
        return '1';
    return static_cast<char>(c + 1);
}

// A row without a key still takes up its display text, so a new key may not equal that either.
const std::string& keyOf(const FSEntry& e)
{
    return e.key.empty() ? e.getText() : e.key;
}

// Rows are told apart by address, so the entry may itself be in the group. On a clash, with
// receives the first row that has the same key; otherwise it is left alone.
bool keyClashes(const FSEntry& entry, const std::vector<FSEntry*>& group, const FSEntry** with)
{
    for (const FSEntry* other : group) {
        if (other == &entry)
            continue;
        if (keyOf(*other) == entry.key) {
            *with = other;
            return true;
        }
    }
    return false;
}

// Takes off one separator of either kind, not a whole run of them.
std::string withoutFinalSeparator(std::string text)
{
    if (!text.empty() && (text.back() == '/' || text.back() == '\\'))
        text.pop_back();
    return text;
}

}  // namespace

// --- keys ------------------------------------------------------------------------

std::string makeEntryKey(std::string_view text)
{
    // Collects the first character of each word until there are three. A word of exactly two
    // digits goes in whole if it fits: "Rock 08 Fill" gives "R08", while "Funk Rock 08" already
    // has two characters and gives "FR0". Text without any word gives "_", so the result is not
    // empty.
    std::string key;
    size_t i = 0;
    while (i < text.size() && key.size() < 3) {
        while (i < text.size() && isWordSeparator(text[i]))
            ++i;
        if (i >= text.size())
            break;
        size_t end = i;
        while (end < text.size() && !isWordSeparator(text[end]))
            ++end;
        const std::string_view word = text.substr(i, end - i);
        const bool twoDigits = word.size() == 2 && std::isdigit(static_cast<unsigned char>(word[0])) &&
                               std::isdigit(static_cast<unsigned char>(word[1]));
        if (twoDigits && key.size() < 2)
            key.append(word);
        else
            key.push_back(word[0]);
        i = end;
    }
    if (key.size() > 3)
        key.resize(3);
    return key.empty() ? "_" : key;
}

// Changes entry.key until no other row in the group has it. Short keys first grow by the next
// letter or digit where the display text differs from the clashing row; after that the last
// character is counted up. The key must not be empty on entry, since its last character is read.
void makeKeyUnique(FSEntry& entry, const std::vector<FSEntry*>& group)
{
    const std::string& text = entry.getText();
    const FSEntry* with = nullptr;
    size_t differAt = 0;   // where extending from the display text goes on
    int guard = 0;
    while (keyClashes(entry, group, &with)) {
        std::string& key = entry.key;
        if (++guard > 4096) {
            // Nothing shorter fits: a number that only this row can have.
            const std::string tail = std::to_string(entry.getIndex()) + "_" + std::to_string(guard);
            key = key.substr(0, FSEntry::kMaxKeyLength - std::min(tail.size(), FSEntry::kMaxKeyLength)) + tail;
            key.resize(std::min(key.size(), FSEntry::kMaxKeyLength));
            if (guard > 8192)
                break;
            continue;
        }
        // With "Rock Fill" already holding "RF", "Rock Funk" also starts as "RF". The scan passes
        // the common text and stops at 'u', which gives "RFu"; a further clash would go on after
        // that 'u'.
        if (key.size() <= 3 && differAt != std::string::npos) {
            const std::string& other = with->getText();
            size_t i = differAt;
            while (i < text.size() && (isSkippedInKeys(text[i]) || (i < other.size() && text[i] == other[i])))
                ++i;
            if (i < text.size()) {
                key.push_back(text[i]);
                differAt = i + 1;
            } else {
                // The text is used up, so later passes count instead. Three rows called "Funk" get
                // "F", "Fb" and "Fc".
                differAt = std::string::npos;
                key.push_back('b');
            }
            continue;
        }
        char& last = key.back();
        // '9' is the last character in the counting order, so the key grows by a new 'a'. At full
        // length it can only wrap round, which is why the loop needs its guard.
        if (last == '9') {
            if (key.size() < FSEntry::kMaxKeyLength)
                key.push_back('a');
            else
                last = 'a';
        } else {
            last = advanceKeyChar(last);
        }
    }
}

// Returns -1, 0 or 1. Letters decide first, then length, and case only breaks a tie: "ab" sorts
// after "AB", but "ab" sorts before "ABC". Zero therefore means that the texts are identical.
int caseInsensitiveCompare(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    int caseDifference = 0;
    for (size_t i = 0; i < n; ++i) {
        // Upper case, so that '_' sorts after the letters.
        const int la = std::toupper(static_cast<unsigned char>(a[i]));
        const int lb = std::toupper(static_cast<unsigned char>(b[i]));
        if (la != lb)
            return la < lb ? -1 : 1;
        if (caseDifference == 0 && a[i] != b[i])
            caseDifference = static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return caseDifference;
}

// --- FSEntry ---------------------------------------------------------------------------

FSEntry::FSEntry(const char* text, const FileSelectorStyle* style) : LSEntry(text, &style->list), fsStyle(style) {}

// The name by which paths find this row. A link answers to its name in the path tree, because its
// fileName holds the target instead.
const std::string& FSEntry::matchName() const
{
    if (!linkPath.empty())
        return linkPath;
    if (!fileName.empty())
        return fileName;
    return getText();
}

std::string FSEntry::componentName() const
{
    std::string n = matchName();
    if (!n.empty() && (n.back() == '\\' || n.back() == '/'))
        n.pop_back();
    return n;
}

void FSEntry::restyle()
{
    // The look lives in the label, so without one there is nothing to set.
    if (!label)
        return;
    if (folder && !hidden)
        label->setTextInsets(fsStyle->folderLeftInset, 0, fsStyle->folderRightInset, 0);
    // Hidden wins over linked: a hidden row with a node gets only the hidden look, and its empty
    // mouse area keeps clicks away.
    if (hidden) {
        label->setMouseableArea(CRect());
        // The look goes on before the warning colour, which would otherwise be open to being
        // overwritten by it.
        LabelStyle::applyTo(fsStyle->hiddenLook, label);
        if (warning)
            label->setFontColor(kWarningColour);
    } else if (node) {
        LabelStyle::applyTo(fsStyle->linkedLook, label);
        if (!fsStyle->linkedTooltip.empty())
            label->setTooltipText(fsStyle->linkedTooltip.c_str());
    }
}

// --- FileSelectorBase -----------------------------------------------------------------------

FileSelectorBase::FileSelectorBase(FSListener* owner, const CRect& rect, int32_t ownerId,
                                   const FileSelectorStyle& style, PathTree* pathNode, void* payload,
                                   GFileSystem* fileSystem, std::string_view startFolder)
    : LabelSelector(style.list), owner(owner), ownerId(ownerId), rect(rect), pathNode(pathNode), payload(payload),
      style_(style), startFolder(startFolder), fs(fileSystem)
{
    // The column listens to its own list. A file system passed in gets a reference of its own
    // here, matching the release in the destructor; one opened later by setPath already comes with
    // its reference.
    setListener(this);
    if (fs)
        fs->addRef();
}

FileSelectorBase::~FileSelectorBase()
{
    // In a base destructor this runs the base version, which knows nothing of child columns. The
    // rows go before style_, to which they hold pointers, and the folder node is released ahead of
    // the file system it came from.
    detachView();
    deleteEntries();
    GFSRef::release(folderNode_);
    GFSRef::release(fs);
}

// Takes over the caller's reference: the old node is released, but the new one gets no addRef.
void FileSelectorBase::setFolderNode(GFSNode* node)
{
    GFSRef::release(folderNode_);
    folderNode_ = node;
}

// The entry keeps a pointer to this column's style_, so it must not outlive the column.
std::unique_ptr<FSEntry> FileSelectorBase::createEntry(const char* text)
{
    return std::make_unique<FSEntry>(text, &style_);
}

void FileSelectorBase::entryClickedAgain(LSEntry* entry)
{
    // Only file rows can start a drag; a second click on a folder does nothing here.
    auto* e = static_cast<FSEntry*>(entry);
    if (owner && e && !e->folder)
        owner->dragStarted();
}

void FileSelectorBase::beforeWheelScroll(LabelSelector*)
{
    // The point and the distance are left at zero, so the owner learns only that the wheel moved
    // over this column.
    if (owner)
        owner->wheelMoved(ownerId, CPoint(), 0.f);
}

// Only the first path counts; later calls return at once, and a null path does not use up that one
// chance. Afterwards folderPath is either empty, meaning the root of the file system, or ends in
// '\\', so that a file name can be appended directly.
void FileSelectorBase::setPath(const char* newPath)
{
    if (pathSet || !newPath)
        return;
    // Without a file system the path itself is tried as one. If that works, it becomes rootPath
    // and the column shows its root, hence the empty folderPath. If not, the path is treated as a
    // plain folder.
    if (!fs) {
        GFileSystem* opened = openFileSystem(newPath, startFolder);
        if (opened && opened->valid()) {
            fs = opened;
            ownsFs = true;
            rootPath = newPath;
            folderPath.clear();
            pathSet = true;
            return;
        }
        GFSRef::release(opened);
    }
    pathSet = true;
    std::string p = newPath;
    if (p.empty()) {
        folderPath.clear();
        return;
    }
    // A final '/' is swapped for '\\', so "Rock/" becomes "Rock\\". Separators inside the path
    // stay as they are.
    if (p.back() == '/')
        p.pop_back();
    if (p.empty() || p.back() != '\\')
        p.push_back('\\');
    folderPath = p;
}

void FileSelectorBase::resolve(std::string_view name, std::string& outPath, void** outPayload) const
{
    if (outPayload)
        *outPayload = payload;
    // The final separator is dropped and none is added back, so without a path node the name has
    // to bring its own: "Rock\\" with "/Fill.mid" gives "Rock/Fill.mid".
    outPath = folderPath.empty() ? std::string() : folderPath.substr(0, folderPath.size() - 1);
    if (pathNode)
        pathNode->resolve(name, outPath, outPayload);
    else
        outPath.append(name);
}

std::string FileSelectorBase::currentDisplayText() const
{
    FSEntry* e = currentEntry();
    return e ? e->getText() : std::string();
}

std::string FileSelectorBase::currentFileName() const
{
    FSEntry* e = currentEntry();
    return e ? e->fileName : std::string();
}

// The path is relative to the root of the file system. For a folder row it ends in '\\', as that
// is part of the row's fileName.
std::string FileSelectorBase::currentFilePath() const
{
    FSEntry* e = currentEntry();
    return e ? folderPath + e->fileName : std::string();
}

std::string FileSelectorBase::fullPath() const
{
    std::string p = currentFilePath();
    // A path that begins with a separator is taken as complete and gets no root in front.
    if (p.empty() || rootPath.empty() || p.front() == '/' || p.front() == '\\')
        return p;
    std::string root = rootPath;
    // A leading '&' in the root is not part of the path given out: "&Packs" and "Rock\\Fill.mid"
    // give "Packs\\Rock\\Fill.mid".
    if (!root.empty() && root.front() == '&')
        root.erase(0, 1);
    if (root.back() != '\\' && root.back() != '/')
        root.push_back('\\');
    return root + p;
}

std::string FileSelectorBase::keyPath() const
{
    FSEntry* e = currentEntry();
    return e ? e->key : std::string();
}

std::string FileSelectorBase::path() const
{
    FSEntry* e = currentEntry();
    return e ? withoutFinalSeparator(e->matchName()) : std::string();
}

bool FileSelectorBase::selectFileByName(std::string_view name)
{
    for (size_t i = 0; i < entryCount(); ++i) {
        FSEntry* e = fsEntryAt(i);
        // The match is exact, so a folder is found only with its final '\\'.
        if (e->fileName == name) {
            if (isShown())
                select(e);
            else
                selectUnlessSelected(e);
            return true;
        }
    }
    return false;
}

// Selects the row and then runs entrySelected itself, whether or not the column is shown. The path
// and key searches depend on this, since in FileSelector that step opens the child column in which
// they go on.
void FileSelectorBase::choose(FSEntry* entry)
{
    if (!entry)
        return;
    if (isShown()) {
        // Rows can be selected several at a time, so the others are cleared first to leave just
        // this one.
        for (size_t i = 0; i < entryCount(); ++i)
            if (entryAt(i) != entry)
                entryAt(i)->deselect();
        select(entry);
    } else {
        selectUnlessSelected(entry);
    }
    entrySelected(entry);
}

bool FileSelectorBase::selectPath(std::string_view p)
{
    std::string_view rest;
    const std::string_view head = splitPathComponent(p, rest);
    for (size_t i = 0; i < entryCount(); ++i) {
        FSEntry* e = fsEntryAt(i);
        const std::string& n = e->matchName();
        // The name must end after the head or go on with '\\', so "Rock" finds "Rock\\" but not
        // "Rockabilly\\".
        if (n.compare(0, head.size(), head) == 0 && (n.size() == head.size() || n[head.size()] == '\\')) {
            choose(e);
            // A single column can settle only one component. With more to come the row is chosen,
            // yet the answer is false.
            return rest.empty();
        }
    }
    return false;
}

bool FileSelectorBase::selectByKeyPath(std::string_view text)
{
    FSEntry* best = nullptr;
    for (size_t i = 0; i < entryCount(); ++i) {
        FSEntry* e = fsEntryAt(i);
        // The longest fitting key wins: with rows "RF" and "RFu", the text "RFu" must not stop at
        // "RF". Between keys of equal length the earlier row stays.
        if (!e->key.empty() && text.substr(0, e->key.size()) == e->key && (!best || e->key.size() > best->key.size()))
            best = e;
    }
    if (!best)
        return false;
    choose(best);
    return true;
}

FSEntry* FileSelectorBase::stepSelectable(int direction) const
{
    const size_t n = entryCount();
    if (n == 0)
        return nullptr;
    const FSEntry* cur = currentEntry();
    // With no current row the start is placed so that the first step lands on the first row going
    // forward, or on the last one going back.
    size_t start = cur ? static_cast<size_t>(cur->getIndex()) : (direction > 0 ? n - 1 : 0);
    for (size_t step = 1; step <= n; ++step) {
        // Wraps at both ends. Going back from row 1 of 5, the steps give 0, 4 and 3. Adding n
        // first keeps the unsigned value from dropping below zero. The last step comes back to the
        // start row, so a lone selectable row is found again.
        const size_t i = direction > 0 ? (start + step) % n : (start + n - step % n) % n;
        FSEntry* e = fsEntryAt(i);
        if (isSelectable(e))
            return e;
    }
    return nullptr;
}

void FileSelectorBase::selectNext()
{
    if (FSEntry* e = stepSelectable(1))
        choose(e);
}

void FileSelectorBase::selectPrevious()
{
    if (FSEntry* e = stepSelectable(-1))
        choose(e);
}

void FileSelectorBase::attachTo(CViewContainer* into)
{
    container = into;
    attachView(into, rect);
}

void FileSelectorBase::detachView()
{
    removeView();
    container = nullptr;
}

void FileSelectorBase::forgetView()
{
    // The rows went with the container: nothing of them is touched.
    forgetScrollView();
    container = nullptr;
}

void FileSelectorBase::reportWidth()
{
    if (owner)
        owner->resizeRequest(static_cast<int32_t>(rect.right - widthLeft - rect.left), ownerId);
}

void FileSelectorBase::setColumnHeight(int height)
{
    rect.bottom = rect.top + height;
    setHeight(height);
}

// The owner is told the change in width, not the new width, and only if tellOwner is set. Callers
// acting on the owner's behalf can leave it out.
void FileSelectorBase::setColumnWidth(int width, bool tellOwner)
{
    const int old = static_cast<int>(rect.width());
    rect.right = rect.left + width;
    widthLeft -= width - old;
    setWidth(width);
    if (tellOwner && owner)
        owner->resizeRequest(width - old, ownerId);
}

void FileSelectorBase::setColumnLeft(int left)
{
    // rect is moved even when nothing is shown, because attachTo builds the view from it later. A
    // shown view needs its mouse area moved too, as VSTGUI keeps that apart from the view's size.
    rect.offset(left - rect.left, 0);
    if (auto* view = getScrollView()) {
        CRect r = view->getViewSize();
        r.offset(left - r.left, 0);
        view->setViewSize(r);
        view->setMouseableArea(r);
    }
}

void FileSelectorBase::setColumnTop(int top)
{
    rect.offset(0, top - rect.top);
    if (auto* view = getScrollView()) {
        CRect r = view->getViewSize();
        r.offset(0, top - r.top);
        view->setViewSize(r);
        view->setMouseableArea(r);
    }
}

void FileSelectorBase::setEntries(std::vector<std::unique_ptr<FSEntry>> rows)
{
    // Noted before the view is removed, since isShown answers differently afterwards. removeView
    // is used rather than detachView, which would also forget the container.
    CViewContainer* shownIn = isShown() ? container : nullptr;
    if (shownIn)
        removeView();
    deleteEntries();
    for (size_t i = 0; i < rows.size(); ++i) {
        // The index must equal the row's position: stepSelectable starts counting from it.
        rows[i]->setIndex(static_cast<int32_t>(i));
        addEntry(std::move(rows[i]));
    }
    if (shownIn)
        attachView(shownIn, rect);
}

// --- FileSelector ---------------------------------------------------------------------------

FileSelector::FileSelector(FSListener* owner, int32_t mode, const char* p, const CRect& rect, int32_t ownerId,
                           const FileSelectorStyle& style, PathTree* pathNode, void* payload, GFileSystem* fileSystem,
                           std::string_view startFolder, int32_t width)
    : FileSelectorBase(owner, rect, ownerId, style, pathNode, payload, fileSystem, startFolder), mode(mode)
{
    widthLeft = width;
    // Without a path the column starts with no rows. The qualified call makes plain that a
    // constructor cannot reach an override in a derived class.
    if (p)
        FileSelector::readFolder(p);
}

FileSelector::~FileSelector()
{
    // Must happen here, as the base destructor does not know of child_.
    closeChild();
}

namespace {

// Inserts in the list's order; an entry with an equal file name replaces the older one.
void insertOrdered(std::vector<std::unique_ptr<FSEntry>>& group, std::unique_ptr<FSEntry> entry, bool natural)
{
    // A replacement keeps the old position, which is still right because the names are equal.
    // Entries with an empty name are not merged.
    for (auto& existing : group) {
        if (existing->fileName == entry->fileName && !entry->fileName.empty()) {
            existing = std::move(entry);
            return;
        }
    }
    auto before = [&](const std::unique_ptr<FSEntry>& e) {
        const int c = natural ? naturalCompare(entry->fileName, e->fileName)
                              : caseInsensitiveCompare(entry->fileName, e->fileName);
        return c < 0;
    };
    // Goes in front of the first entry that sorts after it, so entries that compare equal stay in
    // order of arrival.
    group.insert(std::find_if(group.begin(), group.end(), before), std::move(entry));
}

// Runs before the entry joins its group. Keys are made unique within that group only, so a folder
// and a file may share one.
void assignKey(FSEntry& entry, std::vector<std::unique_ptr<FSEntry>>& group)
{
    entry.key = makeEntryKey(entry.getText());
    std::vector<FSEntry*> others;
    for (auto& e : group)
        others.push_back(e.get());
    makeKeyUnique(entry, others);
}

}  // namespace

void FileSelector::readFolder(const char* p)
{
    if (!fs)
        setPath(p);
    else
        setPath(p);
    if (!fs)
        return;
    const std::string inside = withoutFinalSeparator(folderPath);
    GFSNode* folderNode = fs->findNode(inside);
    std::vector<std::unique_ptr<FSEntry>> files, folders, links;
    if (folderNode && fs->list(folderNode, "*")) {
        while (fs->next()) {
            const std::string name = fs->name();
            if (name.empty() || name[0] == '.')
                continue;
            const bool isFolder = fs->isFolder();
            std::string shown = name;
            if (!isFolder && style_.extensions) {
                const size_t dot = name.rfind('.');
                // With an extension list set, a file without an extension is left out. The
                // comparison is exact, including case, and the list holds extensions without the
                // dot. "Fill.v2.mid" is tested as "mid" and shown as "Fill.v2".
                if (dot == std::string::npos || dot == 0)
                    continue;
                const std::string ext = name.substr(dot + 1);
                const auto& list = *style_.extensions;
                if (std::find(list.begin(), list.end(), ext) == list.end())
                    continue;
                if (!style_.keepExtension)
                    shown = name.substr(0, dot);
            }
            std::string display = grooveDisplayName(shown);
            // A leading space in the display name marks the row as hidden. It is cut off before
            // the label and the key are made from the text.
            const bool hidden = !display.empty() && display[0] == ' ';
            if (hidden)
                display.erase(0, 1);
            auto entry = createEntry(display.c_str());
            // The added '\\' tells a folder from a file of the same name and lets openChild append
            // the name to folderPath as it is.
            entry->fileName = isFolder ? name + "\\" : name;
            entry->folder = isFolder;
            entry->hidden = hidden;
            auto& group = isFolder ? folders : files;
            assignKey(*entry, group);
            insertOrdered(group, std::move(entry), style_.naturalOrder);
        }
    }
    // Hands over the reference from findNode; it must not be released again here.
    setFolderNode(folderNode);
    if (pathNode) {
        for (auto& child : pathNode->children) {
            PathTree* node = child.get();
            const std::string linkName = node->name + "\\";
            // A tree node without a target only marks the listed row of the same name, folder or
            // file. If there is no such row it gets one of its own below, which is then not
            // available.
            if (!node->hasTarget()) {
                bool matched = false;
                for (auto* group : {&folders, &files})
                    for (auto& e : *group)
                        if (e->fileName == linkName || e->fileName == node->name) {
                            e->node = node;
                            matched = true;
                        }
                if (matched)
                    continue;
            }
            auto entry = createEntry(grooveDisplayName(node->name).c_str());
            entry->setLinkPath(linkName.c_str());
            entry->folder = true;
            // Looked up once, while reading; a target that appears later shows as available only
            // after the folder is read again.
            entry->available = node->hasTarget() && (isDirectory(node->target) || fileExists(node->target));
            entry->node = node;
            entry->setFileName(node->target.c_str());
            auto& group = (node->flags & PathTree::kAmongFolders) || style_.linksAmongFolders ? folders : links;
            assignKey(*entry, group);
            insertOrdered(group, std::move(entry), style_.naturalOrder);
        }
    }
    std::vector<std::unique_ptr<FSEntry>> rows;
    // Fixed order of the groups: folders, links, files. Sorting happens within each group only.
    for (auto* group : {&folders, &links, &files})
        for (auto& e : *group)
            rows.push_back(std::move(e));
    setEntries(std::move(rows));
}

std::unique_ptr<FileSelector> FileSelector::createChild(const char* p, const CRect& r, int32_t width, PathTree* node,
                                                        void* childPayload, GFileSystem* fileSystem)
{
    return std::make_unique<FileSelector>(owner, mode, p, r, ownerId, style_, node, childPayload, fileSystem,
                                          std::string_view(), width);
}

bool FileSelector::openChild()
{
    FSEntry* e = currentEntry();
    if (!e || !e->folder)
        return false;
    const int columnWidth = static_cast<int>(rect.width());
    // Both this column and the child have to fit. At width 120 with 200 left the owner is asked
    // for 40 more; if it refuses, no child opens. Otherwise widthLeft becomes 240 and the child
    // receives 120.
    if (widthLeft < 2 * columnWidth) {
        if (!owner || !owner->resizeRequest(2 * columnWidth - widthLeft, ownerId))
            return false;
        widthLeft = std::max(widthLeft, 2 * columnWidth);
    }
    CRect r(rect.right, rect.top, rect.right + columnWidth, rect.bottom);
    // A link target lies outside this file system, so the child gets none and opens its own, with
    // the node's payload. Other folders share fs and the payload of this column.
    if (e->node && e->node->hasTarget())
        child_ = createChild(e->node->target.c_str(), r, widthLeft - columnWidth, e->node, e->node->payload, nullptr);
    else
        child_ = createChild((folderPath + e->fileName).c_str(), r, widthLeft - columnWidth, e->node, payload, fs);
    if (child_ && isShown())
        child_->attachTo(container);
    return child_ != nullptr;
}

void FileSelector::closeChild()
{
    if (!child_)
        return;
    // The view is taken down while the child still exists; its own children are closed by its
    // destructor.
    child_->detachView();
    child_.reset();
}

// Replaces the child column to suit the new row. If a file such as "Fill 1.mid" was selected in
// the old child, the same name is looked for in the new one.
void FileSelector::entrySelected(LSEntry* entry)
{
    auto* e = static_cast<FSEntry*>(entry);
    std::string remembered;
    if (child_) {
        remembered = child_->currentFileName();
        closeChild();
    }
    // The owner hears of a chosen file at once, but of a chosen folder only if the remembered name
    // was found again inside it.
    bool report = e && !e->folder;
    if (e && e->folder && openChild() && !remembered.empty())
        report = child_->selectFileByName(remembered);
    if (report && owner)
        owner->selectionChanged(0);
}

void FileSelector::clicked(int32_t count)
{
    if (owner)
        owner->fileClicked(count, this, ownerId);
}

bool FileSelector::reopenChild()
{
    closeChild();
    return openChild();
}

void FileSelector::forgetView()
{
    // The children share the container that is gone, so they have to drop their views as well.
    if (child_)
        child_->forgetView();
    FileSelectorBase::forgetView();
}

int32_t FileSelector::columnCount() const
{
    return 1 + (child_ ? child_->columnCount() : 0);
}

int32_t FileSelector::lastColumnRight() const
{
    // Zero stands for "not shown", so the search falls back from the deepest column to the nearest
    // one on screen.
    const int32_t right = child_ ? child_->lastColumnRight() : 0;
    if (right != 0)
        return right;
    return isShown() ? static_cast<int32_t>(rect.right) : 0;
}

std::vector<std::string> FileSelector::selectedPaths(std::vector<std::string> list, bool links) const
{
    // Only the first string of the list is used, as the prefix for this column's rows.
    const std::string prefix = list.empty() ? std::string() : list.front();
    std::vector<std::string> out;
    std::string mine;
    for (size_t i = 0; i < entryCount(); ++i) {
        FSEntry* e = fsEntryAt(i);
        // Labels can show several rows as selected; without a label only the current row counts.
        if (e->getLabel() ? e->getLabel()->showsSelected() : e == currentEntry()) {
            mine = prefix + withoutFinalSeparator(links && !e->linkPath.empty() ? e->linkPath : e->fileName) + "/";
            out.push_back(mine);
        }
    }
    // The child's rows are put under the last selected row of this column. "Rock" with "Fill.mid"
    // inside gives "Rock/" and "Rock/Fill.mid/", so files end in '/' too.
    if (child_ && !mine.empty()) {
        auto deeper = child_->selectedPaths({mine}, links);
        out.insert(out.end(), deeper.begin(), deeper.end());
    }
    return out;
}

std::string FileSelector::currentFilePath() const
{
    // The deepest selection wins. Its path already holds the folders above it, so nothing is
    // joined here.
    if (child_) {
        const std::string deeper = child_->currentFilePath();
        if (!deeper.empty())
            return deeper;
    }
    return FileSelectorBase::currentFilePath();
}

std::string FileSelector::path() const
{
    std::string p = FileSelectorBase::path();
    if (child_) {
        const std::string deeper = child_->path();
        // Each column adds one component, as in "Rock/Fill.mid"; a child without a selection adds
        // nothing.
        if (!deeper.empty())
            p += "/" + deeper;
    }
    return withoutFinalSeparator(p);
}

std::string FileSelector::keyPath() const
{
    std::string k = FileSelectorBase::keyPath();
    if (child_) {
        const std::string deeper = child_->keyPath();
        // '_' joins the keys of the columns, and selectByKeyPath skips it again.
        if (!deeper.empty())
            k += "_" + deeper;
    }
    return k;
}

bool FileSelector::selectPath(std::string_view p)
{
    std::string_view rest;
    splitPathComponent(p, rest);
    const bool found = FileSelectorBase::selectPath(p);
    // The base result counts only for the last component, since it is false whenever more follows.
    if (rest.empty())
        return found;
    FSEntry* e = currentEntry();
    if (!e || !e->folder || !child_)
        return false;
    return child_->selectPath(rest);
}

bool FileSelector::selectByKeyPath(std::string_view text)
{
    if (!FileSelectorBase::selectByKeyPath(text))
        return false;
    FSEntry* e = currentEntry();
    // For "RF_Fu" the row "RF" is chosen, the '_' is passed over and "Fu" goes to the child that
    // this choice opened. Text left over with no child to take it means failure.
    std::string_view rest = text.substr(std::min(text.size(), e->key.size()));
    if (!rest.empty() && rest.front() == '_')
        rest.remove_prefix(1);
    if (rest.empty() || !e->folder || !child_)
        return rest.empty();
    return child_->selectByKeyPath(rest);
}

FileSelector* FileSelector::deepestSelected()
{
    // A child without a selection is not entered, so stepping stays in the column that holds the
    // current row.
    if (child_ && child_->currentEntry())
        return child_->deepestSelected();
    return this;
}

void FileSelector::selectNext()
{
    FileSelector* column = deepestSelected();
    if (FSEntry* e = column->stepSelectable(1))
        column->choose(e);
}

void FileSelector::selectPrevious()
{
    FileSelector* column = deepestSelected();
    if (FSEntry* e = column->stepSelectable(-1))
        column->choose(e);
}

void FileSelector::attachTo(CViewContainer* into)
{
    FileSelectorBase::attachTo(into);
    if (child_)
        child_->attachTo(into);
}

void FileSelector::detachView()
{
    if (child_)
        child_->detachView();
    FileSelectorBase::detachView();
}

void FileSelector::setColumnHeight(int height)
{
    FileSelectorBase::setColumnHeight(height);
    if (child_)
        child_->setColumnHeight(height);
}

void FileSelector::setColumnLeft(int left)
{
    // Worked out before the base call changes rect. Children move by the same distance, which
    // keeps the columns side by side.
    const int shift = left - static_cast<int>(rect.left);
    FileSelectorBase::setColumnLeft(left);
    if (child_)
        child_->setColumnLeft(static_cast<int>(child_->getRect().left) + shift);
}

void FileSelector::setColumnTop(int top)
{
    FileSelectorBase::setColumnTop(top);
    if (child_)
        child_->setColumnTop(top);
}

void FileSelector::setVisible(bool on)
{
    // Stored even without a view; the views stay attached and are only switched on or off.
    visible = on;
    if (auto* view = getScrollView())
        view->setVisible(on);
    if (child_)
        child_->setVisible(on);
}
