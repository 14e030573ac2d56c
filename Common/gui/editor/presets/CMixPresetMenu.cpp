/*
 * Builds and runs the drop-down menu of mixer presets. The holder's list becomes entries whose ids
 * are preset indices, the built-in ones first and the user ones in a sub-menu, followed by the
 * commands. Choices and page answers arrive at onMenuChoice, which runs a command or loads through
 * loadMarked and the virtual loadPreset; the subclasses change how that load runs and which tags
 * are signalled. Because the ids are positions in the list, a change that shifts presets needs
 * buildEntries again.
 */
#include "gui/editor/presets/CMixPresetMenu.h"

#include <algorithm>
#include <cctype>

#include "platform/vstgui/view/CTextEdit.h"
#include "platform/vstgui/view/FileManagerName.h"
#include "gui/editor/EditorBase.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "mixer/MixPresetUser.h"
#include "gui/editor/presets/PresetPages.h"
#include "gui/widgets/MenuChoice.h"

using namespace VSTGUI;

namespace {

constexpr const char* kSaveFailed =
    ",bCould not save the preset,\n,bfailed to write to disk.\n\n\nIf the problem persists please\ncontact Brantwick "
    "support.";
constexpr const char* kDeleteFailed =
    ",bCould not delete the preset\n,bon disk.\n\n\nIf the problem persists please\ncontact Brantwick support.";

// Turns the menu's own flags into option menu style bits. The text bit is inverted: it is set when
// kShowsText is missing, and showPresetName reads it back from the style.
int32_t menuStyle(int32_t flags)
{
    int32_t style = (flags & CMixPresetMenuBase::kPlainMenus) ? 0 : COptionMenu::kCheckStyle | CIdMenu::kTracked;
    style |= CIdMenu::kSearched | CIdMenu::kIndependent;
    if (!(flags & CMixPresetMenuBase::kShowsText))
        style |= kNoTextStyle;
    return style;
}

// A title in the menu or in its sub-menus.
bool hasTitle(const COptionMenu* menu, const std::string& title)
{
    for (int32_t i = 0; menu && i < menu->getNbEntries(); ++i) {
        // An entry that opens a sub-menu does not count by its own title; savePresetAs compares
        // with the folder names separately.
        if (title == menu->getEntry(i)->getTitle() && !menu->getSubMenu(i))
            return true;
        if (hasTitle(menu->getSubMenu(i), title))
            return true;
    }
    return false;
}

// The entry with the id inside the user sub-menu or its folders.
int32_t findEntry(const CIdMenu* menu, const std::string& title)
{
    // Searches by title, depth first, and answers the id of the first match. A null menu gives
    // kNoId, so callers may pass a user sub-menu that was not built.
    for (int32_t i = 0; menu && i < menu->getNbEntries(); ++i) {
        if (title == menu->getEntry(i)->getTitle() && !menu->getSubMenu(i))
            return menu->getId(i);
        if (auto* sub = dynamic_cast<const CIdMenu*>(menu->getSubMenu(i)))
            if (int32_t id = findEntry(sub, title); id != CIdMenu::kNoId)
                return id;
    }
    return CIdMenu::kNoId;
}

// Goes down into the folders as well. A null menu is accepted, which covers entries without a
// sub-menu and a missing user sub-menu.
void clearChecks(CIdMenu* menu)
{
    for (int32_t i = 0; menu && i < menu->getNbEntries(); ++i) {
        menu->getEntry(i)->setChecked(false);
        clearChecks(dynamic_cast<CIdMenu*>(menu->getSubMenu(i)));
    }
}

// Makes the entry with the id current in the menu or the folder that holds it.
bool setCurrentIn(CIdMenu* menu, int32_t id)
{
    for (int32_t i = 0; menu && i < menu->getNbEntries(); ++i) {
        // Titles and disabled entries are passed over even if their id matches, because they
        // cannot be chosen.
        if (menu->getId(i) == id && !menu->getSubMenu(i) && menu->getEntry(i)->isSelectable()) {
            menu->setCurrent(i, true);
            menu->checkEntry(i, true);
            return true;
        }
        // The folders on the way to the entry are checked as the recursion returns, so the user
        // can follow the marks down to the preset.
        if (auto* sub = dynamic_cast<CIdMenu*>(menu->getSubMenu(i)); sub && setCurrentIn(sub, id)) {
            menu->checkEntry(i, true);
            return true;
        }
    }
    return false;
}

// Appends the number and shortens the name if needed, so that the result never exceeds
// kMaxNameLength: "Rock" and 2 give "Rock2", while a name already at the limit loses its last
// character for 1 and its last two for 10.
std::string withNumber(const std::string& name, int number)
{
    const std::string digits = std::to_string(number);
    const size_t room = CMixPresetMenuBase::kMaxNameLength - digits.size();
    return name.substr(0, std::min(name.size(), room)) + digits;
}

}  // namespace

// --- construction -------------------------------------------------------------------------------

CMixPresetMenuBase::CMixPresetMenuBase(EditorBase35* editor, PresetSelectionSource* selectionSource,
                                       const CRect& size, CControlListener* listener, int32_t tag,
                                       CBitmap* background, MixPresetUser& holder, int32_t flags,
                                       std::optional<ChannelMask> filter, std::string name)
    : ComplexMenu(size, listener, tag, background, menuStyle(flags), nullptr)
    , editor(editor)
    , selectionSource(selectionSource)
    , holder(holder)
    , flags(flags)
    , filter(filter)
    , name(std::move(name))
    , subMenuStyle(menuStyle(flags) & ~kNoTextStyle)
{
    relay.setTarget(this);
    buildEntries(filter);
}

CMixPresetMenuBase::~CMixPresetMenuBase() = default;

// --- the holder's list ----------------------------------------------------------------------------

int CMixPresetMenuBase::totalCount() const
{
    return holder.presets.totalCount;
}

// With kAllFactory the whole list counts as built in, so isUserPreset is false for each index.
// Otherwise the minimum keeps the built-in range inside a list that is shorter than builtInCount.
int CMixPresetMenuBase::factoryCount() const
{
    return (flags & kAllFactory) ? totalCount() : std::min(holder.presets.builtInCount, totalCount());
}

int CMixPresetMenuBase::currentIndex() const
{
    return holder.presets.selected;
}

// The list is split at factoryCount(): with 10 built-in presets of 14, the indices 10 to 13 are
// the user's.
bool CMixPresetMenuBase::isUserPreset(int index) const
{
    return index >= factoryCount() && index < totalCount();
}

// Headers and names that begin with '>' are listed but cannot be loaded, overwritten or stepped
// to. A preset with an empty name is still loadable.
bool CMixPresetMenuBase::isLoadable(int index) const
{
    const MixPreset* preset = holder.presets.at(index);
    return preset && !preset->isHeader() && (preset->name.empty() || preset->name[0] != '>');
}

std::string CMixPresetMenuBase::presetName(int32_t index)
{
    const MixPreset* preset = holder.presets.at(index);
    return preset ? preset->name : std::string();
}

// --- entries --------------------------------------------------------------------------------------------

void CMixPresetMenuBase::addPresets(int from, int to, CIdMenu* section, int32_t kindTag,
                                    const std::optional<ChannelMask>& only)
{
    // section is where new folders are attached, target is where the next entry goes. They differ
    // while a folder is being filled.
    const bool user = kindTag == kKindUser;
    CIdMenu* target = section;
    for (int i = from; i < to; ++i) {
        // From this preset on the new sub-menu replaces the section itself, so later folders nest
        // in it and the main menu marker leads back to it, not to the top.
        if (!user && i == holder.firstSubmenuPreset) {
            CIdMenu* sub = makeSubMenu(kindTag, subMenuStyle, section);
            section->addSubMenu(sub, holder.firstSubmenuTitle.c_str(), -100);
            section = target = sub;
        }
        const MixPreset* preset = holder.presets.at(i);
        // Unnamed user presets are left out; an unnamed built-in one keeps its entry.
        if (!preset || (user && preset->name.empty()))
            continue;
        // A category above 31 is never tested against the filter, so such a preset stays listed
        // whatever the filter holds.
        if (only && preset->category <= 31 && !only->test(preset->category))
            continue;
        // A folder runs until the next one starts. With "Rock" starting at 12 and the main menu
        // marker at 15, presets 12 to 14 go into Rock and 15 goes back into the section.
        for (const MixPresets::Submenu& folder : holder.presets.submenuList()) {
            if (folder.start != i)
                continue;
            if (folder.name == MixPresets::kMainMenu) {
                target = section;
            } else {
                CIdMenu* sub = makeSubMenu(kindTag, subMenuStyle, section);
                section->addSubMenu(sub, folder.name.c_str(), -100);
                target = sub;
            }
        }
        if (preset->isHeader()) {
            // The blank title is a spacer above the header, left out when the header opens its
            // menu.
            if (target->getNbEntries() > 0)
                target->addTitle(" ");
            target->addTitle(preset->name.c_str());
        } else {
            // The id is the preset's index, which onMenuChoice later loads without any lookup.
            target->addEntry(i, preset->name.c_str());
        }
    }
}

// Makes the whole menu again from the holder's list. Pointers and positions of the previous build
// are reset first, since the early return below leaves them unset. The argument filters the
// built-in presets; user presets are listed whatever it says.
void CMixPresetMenuBase::buildEntries(std::optional<ChannelMask> only)
{
    removeAllEntry();
    forgetSubMenus();
    userSubMenu = nullptr;
    saveStart = saveEnd = -1;
    const int factory = factoryCount(), total = totalCount(), current = currentIndex();

    addPresets(0, factory, this, kKindFactory, only);
    // Built-in preset 0 gets no mark here; markPresetEntry follows the same rule.
    if (current >= 1 && current < factory)
        setCurrentById(current);

    // Without a user sub-menu or heading the menu ends after the built-in presets: no commands
    // follow, and saveStart and saveEnd stay -1.
    if ((flags & kNoUserSubMenu) && !(flags & kUserHeading)) {
        if (flags & kShowsText)
            showPresetName(-1);
        entriesBuilt();
        return;
    }

    if (getNbEntries() > 0)
        addSeparator();
    bool plainUserPreset = false;
    // In this form the user presets are not listed: there is just a disabled heading above the
    // commands.
    if (flags & kNoUserSubMenu) {
        addEntry(kNoId, "-GUser Presets");
        getEntry(getNbEntries() - 1)->setEnabled(false);
    } else {
        int32_t userStyle = subMenuStyle & ~kIndependent;
        userSubMenu = makeSubMenu(kKindUser, userStyle);
        addSubMenu(kUserSubMenuId, userSubMenu, name.c_str());
        addPresets(factory, total, userSubMenu, kKindUser, std::nullopt);
        if (isUserPreset(current)) {
            setCurrentIn(userSubMenu, current);
            checkSubMenuEntry(userSubMenu, true);
            // Save and Delete make sense for a loadable user preset alone, so a current header
            // leaves them disabled.
            plainUserPreset = isLoadable(current);
        }
    }
    addSeparator();
    if (selectionSource) {
        if (holder.canLoadSelectedOnly())
            addEntry(kNextLoadSelectedOnly, "Next Load Selected Only");
        if (holder.canSaveSelected())
            addEntry(kSaveSelectedAs, "Save Selected As...");
    }
    addEntry(kSaveAs, "Save As...");
    // The range starts after "Save As...", which stays available for built-in presets too. If that
    // entry is at position 7, Save is 8, Delete is 9 and saveEnd becomes 10.
    saveStart = getNbEntries();
    addEntry(kSave, "Save");
    addEntry(kDelete, "Delete");
    // Without the user sub-menu plainUserPreset is false, so starting the range here disables the
    // selection commands and "Save As..." together with Save and Delete.
    if ((flags & kNoUserSubMenu) && indexOfId(kNextLoadSelectedOnly) >= 0)
        saveStart = indexOfId(kNextLoadSelectedOnly);
    saveEnd = getNbEntries();
    const std::string& folder = holder.presets.folder();
    if (!(flags & kNoManageEntries) && !folder.empty()) {
        addEntry(kManage, ("Manage in " + fileManagerName()).c_str());
        addEntry(kRescan, ("Rescan " + name).c_str());
        // The path is tested without its last character. The check for an empty folder above keeps
        // size() - 1 from wrapping.
        const bool folderMissing = !isDirectory(std::string_view(folder).substr(0, folder.size() - 1));
        // The range grows by one entry, the Manage one, so that it is switched together with Save
        // and Delete while the folder does not exist.
        if ((flags & kNeedsFolder) && !(flags & kNoUserSubMenu) && folderMissing)
            ++saveEnd;
    } else {
        saveEnd = getNbEntries();
    }
    enableSaveRange(plainUserPreset);
    if (flags & kShowsText)
        showPresetName(-1);
    entriesBuilt();
}

// Both ends are entry positions noted by buildEntries, not ids: an entry inserted above saveStart
// afterwards would shift the range onto the wrong commands.
void CMixPresetMenuBase::enableSaveRange(bool on)
{
    if (on)
        enableEntries(saveStart, saveEnd);
    else
        disableEntries(saveStart, saveEnd);
}

// Marks a user preset. The old marks go first because the preset may sit in another folder than
// the last one; setCurrentIn then checks the folders that lead to it.
void CMixPresetMenuBase::makeUserCurrent(int index)
{
    for (int32_t i = 0; i < getNbEntries(); ++i)
        getEntry(i)->setChecked(false);
    clearChecks(userSubMenu);
    setCurrentIn(userSubMenu, index);
    checkSubMenuEntry(userSubMenu, true);
    // The check style marks the current entry: the user sub-menu's.
    setCurrent(indexOfId(kUserSubMenuId));
}

// Puts the menu's current entry back on the preset after a command was chosen, since the command
// must not stay current.
void CMixPresetMenuBase::markPresetEntry()
{
    const int current = currentIndex();
    if (isUserPreset(current) && userSubMenu) {
        setCurrent(indexOfId(kUserSubMenuId));
        return;
    }
    // As the entries are built: a built-in preset other than the first is
    // found in the folders too.
    if (current >= 1 && current < factoryCount() && setCurrentById(current))
        return;
    // The qualified name is needed because this class's currentIndex() hides the option menu's
    // field. -1 means that no entry is current.
    COptionMenu::currentIndex = -1;
}

// --- showing and choosing -----------------------------------------------------------------------------

void CMixPresetMenuBase::showPresetName(int index)
{
    // -10 or lower stands for the current preset. An index without a preset shows the holder's
    // kind name instead.
    if (index <= -10)
        index = currentIndex();
    const MixPreset* preset = holder.presets.at(index);
    if (!preset) {
        setDisplayText(holder.kindName());
        invalid();
        return;
    }
    if (getStyle() & kNoTextStyle)
        return;
    setDisplayText(preset->name.c_str());
    invalid();
}

// Moves the marks, the Save and Delete state and the shown name to a preset, but loads nothing:
// stepPreset and deleteCurrentPreset call loadMarked afterwards. An index that fits neither group,
// such as -1, clears the marks.
void CMixPresetMenuBase::selectPreset(int index)
{
    if (index >= 0 && index < factoryCount()) {
        clearChecks(userSubMenu);
        checkSubMenuEntry(userSubMenu, false);
        // A built-in preset can be neither overwritten nor deleted.
        enableSaveRange(false);
        setCurrentById(index);
    } else if (isUserPreset(index) && userSubMenu) {
        makeUserCurrent(index);
        enableSaveRange(isLoadable(index));
    } else {
        clearChecks(this);
        COptionMenu::currentIndex = -1;   // nothing marked
        enableSaveRange(false);
    }
    showPresetName(index);
}

void CMixPresetMenuBase::selectCurrent()
{
    selectPreset(currentIndex());
}

// Steps to the next loadable preset, answering 1 after a load and 0 at either end; it does not
// wrap around. With a header at 3, a step forward from 2 lands on 4, and from -1 (nothing
// selected) the search starts at 0. User presets take part if their sub-menu exists.
int CMixPresetMenuBase::stepPreset(int direction)
{
    const int last = userSubMenu ? totalCount() - 1 : factoryCount() - 1;
    int index = currentIndex();
    do
        index += direction < 0 ? -1 : 1;
    while (index >= 0 && index <= last && !isLoadable(index));
    if (index < 0 || index > last)
        return 0;
    selectPreset(index);
    loadMarked(index);
    return 1;
}

// loadingFactory is true just while a built-in preset is being loaded, so the holder and the
// listeners signalled by loadPreset can tell the two kinds apart.
void CMixPresetMenuBase::loadMarked(int index)
{
    holder.loadingFactory = index < factoryCount();
    loadPreset(index);
    holder.loadingFactory = false;
}

// The listener is signalled last, so it finds the preset applied and the selection updated.
void CMixPresetMenuBase::loadPreset(int index)
{
    holder.applyPreset(index);
    currentChanged(index);
    signalListener(getMenuTag());
}

// Tells the holder which channels the next store or load covers; null stands for no selection.
// Callers clear selectedOnly right after, so a selection serves one operation.
void CMixPresetMenuBase::applySelection()
{
    if (!selectedOnly) {
        holder.setOwnerData(nullptr);
        return;
    }
    selection.clear();
    if (selectionSource)
        selection = selectionSource->selectionSet(holder.alternateSelection ? 1 : 0);
    // The holder gets a pointer to this menu's member, not to a local set, so it stays valid after
    // the return.
    holder.setOwnerData(&selection);
}

std::string CMixPresetMenuBase::sanitizeName(std::string_view text, bool keepBlanks) const
{
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '.'))
        ++at;
    std::string out;
    for (; at < text.size(); ++at) {
        // isalnum is undefined for negative values, which a plain char can hold for bytes above
        // 127.
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c < 128 && (std::isalnum(c) || c == '-' || c == '.' || c == '_'))
            out += char(c);
        else if (c == ' ' || c == '\t')
            out += keepBlanks ? ' ' : '_';
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

void CMixPresetMenuBase::showMessage(const char* text)
{
    if (editor)
        editor->openModalPage(new MessagePresetPopUpBase(text));
}

// --- saving and deleting --------------------------------------------------------------------------------

void CMixPresetMenuBase::savePresetAs(std::string wanted)
{
    // The name is cut before the comparison, so that it is checked in the form in which it would
    // be stored.
    wanted.resize(std::min(wanted.size(), kMaxNameLength));
    auto taken = [&](const std::string& candidate) {
        if (hasTitle(userSubMenu, candidate))
            return true;
        for (const MixPresets::Submenu& folder : holder.presets.submenuList())
            if (folder.name == candidate)
                return true;
        return false;
    };
    std::string chosen = wanted;
    // The number is added to the wanted name, not to the last attempt: with "Rock" and "Rock1"
    // taken the result is "Rock2", not "Rock12".
    for (int number = 1; taken(chosen); ++number)
        chosen = withNumber(wanted, number);
    const int index = holder.storeAs(chosen);
    if (userSubMenu) {
        // The entry is added without rebuilding the menu, which relies on storeAs leaving the
        // indices of the existing presets as they are.
        userSubMenu->addEntry(index, chosen.c_str());
        makeUserCurrent(index);
    }
    showPresetName(index);
    enableSaveRange(true);
    currentChanged(index);
    presetsChanged();
}

// Writing in place moves no preset, so the entries stay valid. presetSaved runs only when the
// holder reports success.
void CMixPresetMenuBase::savePresetOver(int index)
{
    if (holder.savePreset(index))
        presetSaved();
    else
        showMessage(kSaveFailed);
}

void CMixPresetMenuBase::deleteCurrentPreset()
{
    const int current = currentIndex();
    if (!isUserPreset(current))
        return;
    if (!holder.deletePreset(current)) {
        showMessage(kDeleteFailed);
        return;
    }
    // The presets after the deleted one moved up a place: the entries are
    // made again so that every id names its preset.
    holder.presets.selected = -1;
    // The selection is already -1 here, so the rebuilt menu marks no preset and has Save and
    // Delete disabled.
    buildEntries(filter);
    showPresetName(-1);
    currentChanged(-1);
    if (flags & kLoadAfterDelete) {
        // The first loadable preset of the whole list is taken, whether built in or the user's.
        for (int i = 0; i < totalCount(); ++i) {
            if (!isLoadable(i))
                continue;
            selectPreset(i);
            loadMarked(i);
            break;
        }
    }
    presetsChanged();
}

void CMixPresetMenuBase::manageFolder()
{
    const std::string& folder = holder.presets.folder();
    if (folder.empty())
        return;
    // While there are no user presets the folder may not have been made yet, so it is created
    // before it is opened.
    if (factoryCount() >= totalCount()) {
        const int base = holder.presets.relativeStart();
        if (base > 0)
            makeDirectories(folder, size_t(base), 1);
        else
            makeDirectory(folder);
    }
    if (!editor || !editor->shellOpen(folder.c_str(), nullptr))
        logDebug("ShellExecute %d '%s' '%s'\n", 0, folder.c_str(), "(null)");
}

// --- choices --------------------------------------------------------------------------------------------

int32_t CMixPresetMenuBase::onMenuChoice(CControl* control)
{
    const int32_t tag = control ? control->getTag() : -1;
    logDebug("CMixPresetMenuBase %p %p %d\n", static_cast<void*>(this), static_cast<void*>(control), tag);
    // The low 11 bits of a tag name the kind of control, and the bits above can carry a preset
    // index: index 5 is 5 * 2048 plus the kind.
    const int32_t kind = tag & 0x7ff;
    if (!control || kind > kKindNone)
        return 0;
    int32_t id = chosenMenuId(control).value_or(kNoMenuId);
    switch (kind) {
    case kKindMenu:
        // Switching the option on ends here with its entry checked. Switching it off runs on into
        // the command block, which removes the check and clears selectedOnly.
        if (id == kNextLoadSelectedOnly) {
            selectedOnly = !selectedOnly;
            const int current = currentIndex();
            if (current > 0 && current < factoryCount())
                setCurrentById(current);
            if (selectedOnly) {
                checkEntryById(kNextLoadSelectedOnly, true);
                showPresetName(-10);
                return 1;
            }
        }
        // Ids in this range are commands, not preset indices, so a new command handled here needs
        // an id between these two.
        if (id >= kSaveAs && id <= kNextLoadSelectedOnly) {
            checkEntryById(id, false);
            showPresetName(-10);
            selectedOnly = false;
            const int current = currentIndex();
            switch (id) {
            case kSaveSelectedAs:
                // Stays set while the name page is open; applySelection uses it when the typed
                // name arrives.
                selectedOnly = true;
                [[fallthrough]];
            case kSaveAs:
                // Without a page or an editor nobody can type a name, so the preset is stored as
                // "preset", numbered if that name is taken.
                if (ModalPage* page = createSavePage(); page && editor)
                    editor->openModalPage(page);
                else
                    savePresetAs("preset");
                break;
            case kManage:
                manageFolder();
                break;
            case kRescan:
                holder.rescan();
                buildEntries(std::nullopt);
                selectPreset(currentIndex());
                presetsChanged();
                break;
            case kDelete:
                if (!isUserPreset(current))
                    break;
                if (ModalPage* page = createDeletePage(presetName(current)); page && editor)
                    editor->openModalPage(page);
                else
                    deleteCurrentPreset();
                break;
            case kSave:
                if (isUserPreset(current))
                    savePresetOver(current);
                break;
            default:
                break;
            }
            // Choosing a command made its entry current, so the mark goes back to the preset.
            markPresetEntry();
            return 1;
        }
        if (id < 0)
            return 0;
        [[fallthrough]];
    case kKindFactory:
        // An id chosen in the main menu or a built-in folder is a built-in preset, so the user
        // sub-menu loses its marks.
        clearChecks(userSubMenu);
        checkSubMenuEntry(userSubMenu, false);
        enableSaveRange(false);
        break;
    case kKindUser:
        enableSaveRange(isLoadable(id));
        makeUserCurrent(id);
        break;
    case kKindOverwrite: {
        // The control stands for one preset and carries its index above the 11 kind bits.
        const int index = tag >> 11;
        savePresetOver(index);
        currentChanged(index);
        holder.presets.selected = index;
        selectPreset(index);
        return 1;
    }
    case kKindName:
    case kKindNumberedName: {
        // The selection must reach the holder before savePresetAs stores the preset.
        applySelection();
        selectedOnly = false;
        auto* field = dynamic_cast<CTextEdit*>(control);
        const std::string typed = sanitizeName(field ? field->getText() : "", true);
        if (typed.empty())
            return 0;
        if (kind == kKindName) {
            const int32_t found = findEntry(userSubMenu, typed);
            const int index = found == kNoId ? -1 : found;
            const bool listed = holder.presets.findIndex(typed) >= 0;
            logDebug("SavePreset %s %d %p\n", typed.c_str(), index,
                     listed ? static_cast<const void*>(&holder.presets) : nullptr);
            // A name already listed is not saved: the answer is -1 - index, so 0 gives -1 and 5
            // gives -6. It is always negative, apart from the 0 and 1 of the other paths, and the
            // same formula gives the index back. kKindNumberedName skips this test and lets
            // savePresetAs add a number.
            if (found != kNoId)
                return -1 - found;
        }
        savePresetAs(typed);
        return 1;
    }
    case kKindDelete:
        deleteCurrentPreset();
        return 1;
    case kKindNone:
        selectPreset(-1);
        return 1;
    default:
        return 0;
    }
    // The load step of a chosen preset.
    if (id < 0 || id >= totalCount())
        return 0;
    // As for saving, the selection is set before the load and then cleared, which limits "Next
    // Load Selected Only" to one load.
    applySelection();
    selectedOnly = false;
    loadMarked(id);
    return 1;
}

// --- CMixPresetMenu --------------------------------------------------------------------------------------

ModalPage* CMixPresetMenu::createSavePage()
{
    return new PresetNamePage(editor, this);
}

ModalPage* CMixPresetMenu::createDeletePage(const std::string& presetName)
{
    return new DeletePresetPage(this, presetName);
}

// --- CMixPresetMenuSuspending ----------------------------------------------------------------------------

CMixPresetMenuSuspending::CMixPresetMenuSuspending(EditorBase35* editor, const CRect& size,
                                                   CControlListener* listener, int32_t tag, CBitmap* background,
                                                   MixPresetUser& holder, PresetLoadSuspension* instrument,
                                                   int32_t flags)
    : CMixPresetMenu(editor, nullptr, size, listener, tag, background, holder, flags, std::nullopt, kUserPresets)
    , instrument(instrument)
{
}

// Loads with the sound muted and audio processing suspended, then undoes the steps. The volume is
// read before it is set to 0 so that it can be restored, and the answer of raisePresetLoading is
// handed back to lowerPresetLoading.
void CMixPresetMenuSuspending::loadPreset(int index)
{
    if (!instrument) {
        CMixPresetMenu::loadPreset(index);
        return;
    }
    const float volume = instrument->masterVolume();
    const bool nested = instrument->raisePresetLoading();
    instrument->setMasterVolume(0.0f);
    // A block still running after the wait (or the suspension) would read
    // what the load changes: nothing is loaded then.
    const bool away = instrument->waitForAudioBlock();
    // Suspending is tried only after the audio block has ended; a failed wait skips both the
    // suspension and the load.
    const bool suspended = away && instrument->suspendProcessing();
    if (suspended) {
        CMixPresetMenu::loadPreset(index);
        // The mixer is refreshed while processing is still suspended.
        instrument->refreshMixer();
    } else {
        logError("The preset was not loaded: the audio thread did not leave its block\n");
    }
    // Tied to the wait, not to the suspension: processing is resumed even when suspendProcessing
    // answered false.
    if (away)
        instrument->resumeProcessing();
    instrument->setMasterVolume(volume);
    instrument->lowerPresetLoading(nested);
}

// Reached from the base loadPreset, so a load that was refused leaves the holder's selection
// alone.
void CMixPresetMenuSuspending::currentChanged(int index)
{
    holder.presets.selected = index;
}

// --- the kit menu -------------------------------------------------------------------------------

CMixPresetMenuDrumKit::CMixPresetMenuDrumKit(EditorBase35* editor, PresetSelectionSource* selectionSource,
                                             const CRect& size, CControlListener* listener, int32_t tag,
                                             CBitmap* background, MixPresetUser& holder, PresetFrontLock* instrument,
                                             int32_t signalTag, int32_t flags, std::optional<ChannelMask> filter,
                                             std::string name)
    : CMixPresetMenu(editor, selectionSource, size, listener, tag, background, holder, flags, filter,
                     std::move(name))
    , instrument(instrument)
    , signal(signalTag)
{
}

void CMixPresetMenuDrumKit::loadPreset(int index)
{
    if (!instrument) {
        CMixPresetMenu::loadPreset(index);
        return;
    }
    // A block still running after the wait would read the kit the load changes.
    if (instrument->lockFront())
        CMixPresetMenu::loadPreset(index);
    else
        logError("The kit preset was not loaded: the audio thread did not leave its block\n");
    // Runs after a failed lockFront too, so each lockFront is matched by one unlockFront.
    instrument->unlockFront();
}

// With a negative lastCurrent the selection is dropped and the listener hears nothing; otherwise
// it is signalled with this menu's second tag.
void CMixPresetMenuDrumKit::presetsChanged()
{
    if (lastCurrent < 0)
        holder.presets.selected = -1;
    else
        signalListener(signalTag());
}

void CMixPresetMenuDrumKit::presetSaved()
{
    signalListener(signalTag());
}

// --- the callback menu ---------------------------------------------------------------------------

CMixPresetMenuJustCallback::CMixPresetMenuJustCallback(EditorBase35* editor, const CRect& size,
                                                       CControlListener* listener, int32_t tag, CBitmap* background,
                                                       MixPresetUser& holder, PresetMenuSettings* settings,
                                                       SignalTags tags, int32_t flags)
    : CMixPresetMenu(editor, nullptr, size, listener, tag, background, holder, flags, std::nullopt, kUserPresets)
    , settings(settings)
    , tags(tags)
{
    setStyle((getStyle() & ~CIdMenu::kIndependent) | CIdMenu::kSeparatorGroups);
    addOwnEntries();
}

void CMixPresetMenuJustCallback::addOwnEntries()
{
    // The entry goes in at the Manage entry's place, below Save and Delete, so the start of their
    // range stays right.
    if (settings && settings->exportOptionOn())
        addEntry(kExportToG2, "Export to G2", indexOfId(kManage));
    addSeparator();
    addEntry(kPresetSetsRouting, "Preset Sets Routing");
    checkEntryById(kPresetSetsRouting, settings && settings->presetSetsRouting());
}

// Records the index and signals, without applying anything through the holder: the load itself is
// left to the listener. The index is stored first so that the listener can read it.
void CMixPresetMenuJustCallback::loadPreset(int index)
{
    holder.presets.selected = index;
    signalListener(getMenuTag());
}

// Unlike the kit menu, this one signals the listener in both cases.
void CMixPresetMenuJustCallback::presetsChanged()
{
    if (lastCurrent < 0)
        holder.presets.selected = -1;
    signalListener(tagOrOwn(tags.listChanged));
}

void CMixPresetMenuJustCallback::presetSaved()
{
    signalListener(tagOrOwn(tags.saved));
}

int32_t CMixPresetMenuJustCallback::onMenuChoice(CControl* control)
{
    // This menu's two own ids are taken out before the base class sees them, as it would go on to
    // treat an id outside its command range as a preset. They answer 0 because no preset was
    // loaded.
    if (control && (control->getTag() & 0x7ff) == kKindMenu) {
        switch (chosenMenuId(control).value_or(kNoMenuId)) {
        case kExportToG2:
            signalListener(tagOrOwn(tags.exported));
            return 0;
        case kPresetSetsRouting:
            if (settings) {
                settings->setPresetSetsRouting(!settings->presetSetsRouting());
                // The mark is read back from the settings, so it shows what they hold after the
                // change.
                checkEntryById(kPresetSetsRouting, settings->presetSetsRouting());
            }
            return 0;
        default:
            break;
        }
    }
    return CMixPresetMenu::onMenuChoice(control);
}
