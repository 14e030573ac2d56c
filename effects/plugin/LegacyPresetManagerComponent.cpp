// The older preset-manager panel: children, the two list models, row painting
// with favourite stars, reactions to the manager's action messages and the
// selections remembered in the processor's property set.
#include "effects/plugin/LegacyPresetManagerComponent.h"

#include "foundation/Log.h"
#include "effects/gui/PresetDirtyIndicator.h"
#include "effects/plugin/ProAudioProcessor.h"

namespace qz::legacy {

namespace {

// One property holds the selected bank's row; a family of properties holds the remembered preset
// of each bank, under this prefix plus the bank index. Both live in the processor's property set,
// so the selections outlast the panel that wrote them.
const char* const kSelectedBankKey = "lsB";
const char* const kRememberedPresetPrefix = "lsP;";

// Bank 3 gives "lsP;3". The prefix has to stay in front, because saveSelectionState finds old
// entries by it before deleting them.
juce::String rememberedPresetKey(int bank)
{
    return kRememberedPresetPrefix + juce::String(bank);
}

// The raw pointer returned is handed to the container, which deletes it with the other children.
// The name matters beyond display: buttonClicked chooses its action by it and colourChanged looks
// the button up by it.
juce::Button* makeLegacyButton(bool drawable, const juce::String& name)
{
    if (drawable)
        return new juce::DrawableButton(name, juce::DrawableButton::ImageOnButtonBackground);
    return new juce::TextButton(name);
}

}  // namespace

PresetManagerComponentBase::PresetManagerComponentBase(const juce::String& componentName,
                                                       PresetManager* presetManager,
                                                       PresetManager* factoryPresetManager,
                                                       ProAudioProcessor* processor, int starMode, int buttonStyles)
    : ComponentContainer(componentName, true, true),
      presetManager(presetManager),
      factoryPresetManager(factoryPresetManager),
      processor(processor),
      starMode(starMode)
{
    // Precondition: both pointers are dereferenced before the constructor ends, and again in the
    // destructor, so both objects must outlive the panel. factoryPresetManager is not covered by
    // the check.
    jassert(presetManager != nullptr && processor != nullptr);
    // Any other mode leaves starPath empty.
    if (starMode == 1)
        starPath = createStarPath();

    // The models come before the lists because each ListBox constructor takes its model's raw
    // pointer. This object is the delegate of both models, so the callbacks further down first ask
    // which model is calling.
    bankModel = std::make_unique<BankListBoxModel>();
    bankModel->setDelegate(this);
    presetModel = std::make_unique<PresetListBoxModel>();
    presetModel->setDelegate(this);

    // The ID set here is separate from the component's name: the label has ID "loaded" but is
    // addressed as "loadedPresetLabel" in setLoadedPresetText. Renaming one does not change the
    // other.
    auto add = [this](juce::Component* child, const char* id) {
        child->setComponentID(id);
        addComponent(child, true);
    };
    add(new juce::Label("loadedPresetLabel", "Last Loaded Preset"), "loaded");
    add(new PresetDirtyIndicator("presetDirtyIndicator"), "dirty");
    bankList = new juce::ListBox("bankListBox", bankModel.get());
    add(bankList, "banklist");
    // Slot 2 is an empty place where the preset list comes in the child order: buttons 0 and 1 are
    // added before that list, 3 to 5 after it. The listener loop therefore has to skip null.
    juce::Button* buttons[] = {
        makeLegacyButton((buttonStyles & drawableAddBankButton) != 0, "addBankButton"),
        makeLegacyButton((buttonStyles & drawableRemoveBankButton) != 0, "removeBankButton"),
        nullptr,
        new juce::TextButton("loadPresetButton"),
        new juce::TextButton("savePresetButton"),
        makeLegacyButton((buttonStyles & drawableClearButton) != 0, "clearPresetButton"),
    };
    add(buttons[0], "addbank");
    add(buttons[1], "removebank");
    presetList = new juce::ListBox("presetListBox", presetModel.get());
    add(presetList, "presetlist");
    add(buttons[3], "loadpreset");
    add(buttons[4], "savepreset");
    add(buttons[5], "clearpreset");
    for (auto* button : buttons)
        if (button != nullptr)
            button->addListener(this);

    presetManager->addActionListener(this);
    // Both models are switched on only now that both lists exist, since a callback from one list
    // can touch the other.
    bankModel->setEnabled(true);
    presetModel->setEnabled(true);

    // The order matters. Selecting a bank ends in refreshPresetList, which reads
    // rememberedPresets, so these must be loaded first. updateContent must also run before the
    // selection, because a ListBox refuses rows beyond the count it last fetched. With no stored
    // bank the default 0 opens the first one.
    loadSelectionState();
    bankList->updateContent();
    presetList->updateContent();
    selectBankRow(processor->getProperties().getIntValue(kSelectedBankKey, 0));
}

PresetManagerComponentBase::~PresetManagerComponentBase()
{
    // Saving comes first because it asks bankList for its selected row, which is gone once the
    // lists are detached and deleted.
    saveSelectionState();
    bankModel->setEnabled(false);
    presetModel->setEnabled(false);
    presetManager->removeActionListener(this);
    // The lists must not reach their models while the container deletes them.
    bankList->setModel(nullptr);
    presetList->setModel(nullptr);
    // The lists go before the models they were built on, and bankList and presetList dangle from
    // here on.
    removeAllChildren(true);
    presetModel.reset();
    bankModel.reset();
}

juce::AudioProcessorEditor* PresetManagerComponentBase::findEditor() const
{
    // Searches upwards through the parents and gives null while the panel is not inside an editor.
    return findParentComponentOfClass<juce::AudioProcessorEditor>();
}

// Filter asked by refreshPresetList for each slot of the shown bank. With true for every slot, row
// 4 is preset 4. Once a slot is refused, rows and preset indexes drift apart, which is why
// handlers translate rows through visiblePresets.
bool PresetManagerComponentBase::isPresetShown(int, int)
{
    return true;
}

// Appearance.

void PresetManagerComponentBase::setRowFont(const juce::Font* font)
{
    // The font is copied, so the caller's object may go away after the call. Null keeps the old
    // copy but stops the paint methods from applying it.
    useRowFont = font != nullptr;
    if (font != nullptr)
        rowFont = *font;
    bankList->repaint();
    presetList->repaint();
}

void PresetManagerComponentBase::setNumberColumnWidth(int width)
{
    numberColumnWidth = width;
    bankList->repaint();
    presetList->repaint();
}

// The width shortens the preset names and also moves getStarCentre, so the painted star and its
// clickable area shift together.
void PresetManagerComponentBase::setStarColumnWidth(int width)
{
    starColumnWidth = width;
    bankList->repaint();
    presetList->repaint();
}

void PresetManagerComponentBase::setListOutlineThickness(int thickness)
{
    bankList->setOutlineThickness(thickness);
    presetList->setOutlineThickness(thickness);
}

void PresetManagerComponentBase::setLoadedPresetText(const juce::String& text)
{
    setLabelText("loadedPresetLabel", text, juce::dontSendNotification);
}

void PresetManagerComponentBase::setDirtyIndicatorVisible(bool visible)
{
    setChildVisible("presetDirtyIndicator", visible);
}

void PresetManagerComponentBase::showPreset(const juce::String& presetId)
{
    // An empty or unknown id leaves the current selection as it was.
    if (presetId.isEmpty())
        return;
    int bank = -1;
    int preset = -1;
    if (!presetManager->findPreset(presetId.getLargeIntValue(), bank, preset))
        return;
    // The bank must be selected first: that runs selectedRowsChanged and refreshPresetList, which
    // rebuild visiblePresets for the new bank. Searching earlier would look through the old bank's
    // rows. If the filter hides the preset, the bank is still selected but the preset row is not
    // forced.
    selectBankRow(bank);
    if (const int row = visiblePresets.indexOf(preset); row >= 0)
        selectPresetRow(row);
}

void PresetManagerComponentBase::colourChanged()
{
    // Only colours set explicitly on the panel are passed on. Buttons are looked up by name and
    // skipped when absent.
    for (const char* name :
         {"removeBankButton", "addBankButton", "loadPresetButton", "savePresetButton", "clearPresetButton"})
        if (auto* child = getChild<juce::Component>(name))
            copyAllExplicitColoursTo(*child);
    copyAllExplicitColoursTo(*bankList);
    copyAllExplicitColoursTo(*presetList);
}

// Row painting.

juce::Colour PresetManagerComponentBase::rowColour(int id, bool selected, float alpha) const
{
    // Each row colour has a selected twin at a fixed offset from its normal id, so callers pass
    // the normal id only.
    const int colourId = id + (selected ? kSelectedColourOffset : 0);
    // First choice is a colour set on the panel itself, then one from its look-and-feel. The false
    // argument keeps parent components out of the search.
    if (isColourSpecified(colourId) || getLookAndFeel().isColourSpecified(colourId))
        return findColour(colourId, false).withMultipliedAlpha(alpha);
    // Neither the panel nor its look gives the row colour: the list's own.
    juce::Colour colour;
    // Selected rows borrow the text editor's highlight colours and normal rows the list's own. The
    // two star colours are the same for selected and unselected rows here, a plain star being the
    // list's text colour at 40 percent opacity.
    switch (id)
    {
        case bankRowBackgroundColourId:
        case presetRowBackgroundColourId:
            colour = selected ? findColour(juce::TextEditor::highlightColourId)
                              : findColour(juce::ListBox::backgroundColourId);
            break;
        case starColourId:
            colour = findColour(juce::ListBox::textColourId).withMultipliedAlpha(0.4f);
            break;
        case favouriteStarColourId:
            colour = juce::Colours::gold;
            break;
        default:
            colour = selected ? findColour(juce::TextEditor::highlightedTextColourId)
                              : findColour(juce::ListBox::textColourId);
            break;
    }
    return colour.withMultipliedAlpha(alpha);
}

void PresetManagerComponentBase::paintBankRow(juce::Graphics& g, int bank, int width, int height, bool selected)
{
    if (useRowFont)
        g.setFont(rowFont);
    g.setColour(rowColour(bankRowBackgroundColourId, selected));
    g.fillRect(0, 0, width, height);
    // With a number column of 30 in a row 200 wide, the number is right-aligned in 0 to 30 and the
    // name gets 165 pixels from x = 35. Bank indexes start at 0 but are shown from 1.
    const int n = numberColumnWidth;
    g.setColour(rowColour(bankRowNumberColourId, selected));
    g.drawText(juce::String(bank + 1) + ".", 0, 0, n, height, juce::Justification::centredRight, false);
    g.setColour(rowColour(bankRowNameColourId, selected));
    g.drawText(presetManager->getBankName(bank), n + 5, 0, width - n - 5, height,
               juce::Justification::centredLeft, false);
}

void PresetManagerComponentBase::paintPresetRow(juce::Graphics& g, int bank, int preset, int width, int height,
                                                bool selected)
{
    // An empty slot keeps its row and number, with placeholder text at half opacity; the
    // background is not faded.
    const bool empty = presetManager->isPresetSlotEmpty(bank, preset);
    const juce::String text = empty ? juce::String("<empty>") : presetManager->getPresetName(bank, preset);
    const float alpha = empty ? 0.5f : 1.0f;
    g.setColour(rowColour(presetRowBackgroundColourId, selected));
    g.fillRect(0, 0, width, height);
    if (useRowFont)
        g.setFont(rowFont);
    const int n = numberColumnWidth;
    // The star column is taken off the name's width. With width 200, number column 30 and star
    // column 20, the name starts at 35 and is 145 wide, ending at 180 where the star column
    // begins.
    const int s = hasFavouriteStars() ? starColumnWidth : 0;
    g.setColour(rowColour(presetRowNumberColourId, selected, alpha));
    g.drawText(juce::String(preset + 1) + ".", 0, 0, n, height, juce::Justification::centredRight, false);
    g.setColour(rowColour(presetRowNameColourId, selected, alpha));
    g.drawText(text, n + 5, 0, width - n - s - 5, height, juce::Justification::centredLeft, false);
    if (!hasFavouriteStars())
        return;
    const bool favourite = presetManager->getPresetFlag(bank, preset) != 0;
    // The position comes from the same helper that getStarArea uses for clicks, so what is drawn
    // and what reacts stay aligned.
    const juce::Point<float> centre = getStarCentre();
    g.setColour(rowColour(favourite ? favouriteStarColourId : starColourId, selected));
    g.fillPath(starPath, juce::AffineTransform::translation(centre.x, centre.y));
}

juce::Path PresetManagerComponentBase::createStarPath()
{
    juce::Path star;
    // Five points, inner radius 3 and outer radius 6, centred on the origin so that a plain
    // translation places the star. Its bounds are about 11.4 wide and 10.9 high.
    star.addStar({0.0f, 0.0f}, 5, 3.0f, 6.0f);
    return star;
}

juce::Point<float> PresetManagerComponentBase::getStarCentre()
{
    // Row-relative coordinates, with the star's left edge on the left edge of its column. For a
    // list 200 wide, a star column of 20 and rows 22 high, the centre is about (185.7, 11).
    return {static_cast<float>(presetList->getWidth() - starColumnWidth) + starPath.getBounds().getWidth() * 0.5f,
            static_cast<float>(presetList->getRowHeight()) * 0.5f};
}

juce::Rectangle<int> PresetManagerComponentBase::getStarArea(bool enlarged)
{
    const juce::Point<float> centre = getStarCentre();
    // Rounded outwards to whole pixels, about 12 by 11. The enlarged form adds 3 pixels on each
    // side, giving single clicks a more forgiving target than the drawn star.
    auto area = starPath.getBounds().translated(centre.x, centre.y).getSmallestIntegerContainer();
    if (enlarged)
        area = area.expanded(3);
    return area.withWidth(std::max(0, area.getWidth())).withHeight(std::max(0, area.getHeight()));
}

// Selection memory.

void PresetManagerComponentBase::selectBankRow(int row)
{
    // A negative row means no selection, so a stored -1 can be passed straight in.
    if (row < 0)
    {
        bankList->deselectAllRows();
        return;
    }
    // Scrolls the row into view and drops any other selection. When the selection changes, the
    // list reports it to selectedRowsChanged, and that is what fills the preset list.
    bankList->selectRow(row, false, true);
}

void PresetManagerComponentBase::selectPresetRow(int row)
{
    if (row < 0)
    {
        presetList->deselectAllRows();
        return;
    }
    presetList->selectRow(row, false, true);
}

void PresetManagerComponentBase::loadSelectionState()
{
    // Afterwards the array has exactly one entry per bank, indexed by bank, with -1 where nothing
    // is remembered.
    rememberedPresets.clearQuick();
    const auto& properties = processor->getProperties();
    for (int bank = 0, count = presetManager->getNumBanks(); bank < count; ++bank)
        rememberedPresets.add(properties.getIntValue(rememberedPresetKey(bank), -1));
}

void PresetManagerComponentBase::saveSelectionState()
{
    auto& properties = processor->getProperties();
    // Keys are gathered first and removed afterwards, because getAllProperties refers to the live
    // set and removing inside the loop would change the array being walked.
    juce::StringArray stale;
    {
        const juce::ScopedLock guard(properties.getLock());
        for (const auto& key : properties.getAllProperties().getAllKeys())
            if (key.startsWith(kRememberedPresetPrefix))
                stale.add(key);
    }
    // Clearing the whole family first means banks that no longer exist, or have nothing
    // remembered, leave no old entry behind.
    for (const auto& key : stale)
        properties.removeValue(key);
    // Entries of {4, -1, 0} write "lsP;0" = 4 and "lsP;2" = 0, with no key for bank 1. Preset 0 is
    // a real choice, hence the test for >= 0.
    for (int i = rememberedPresets.size(); --i >= 0;)
        if (rememberedPresets.getUnchecked(i) >= 0)
            properties.setValue(rememberedPresetKey(i), rememberedPresets.getUnchecked(i));
    if (const int row = bankList->getSelectedRow(); row >= 0)
        properties.setValue(kSelectedBankKey, row);
    else
        properties.removeValue(kSelectedBankKey);
}

void PresetManagerComponentBase::restoreBankSelection()
{
    const auto& properties = processor->getProperties();
    // With no stored bank, or one past the current count, the selection stays untouched. A stored
    // -1 passes the check below and clears it.
    if (!properties.containsKey(kSelectedBankKey))
        return;
    const int bank = properties.getIntValue(kSelectedBankKey);
    if (bank < presetManager->getNumBanks())
        selectBankRow(bank);
}

void PresetManagerComponentBase::refreshPresetList()
{
    const int bank = presetModel->shownBank;
    // visiblePresets maps list rows to preset indexes and must be complete before updateContent,
    // which asks getNumRows for its size.
    visiblePresets.clearQuick();
    if (bank >= 0)
        for (int preset = 0, count = presetManager->getNumPresets(bank); preset < count; ++preset)
            if (isPresetShown(bank, preset))
                visiblePresets.add(preset);
    presetList->updateContent();
    // The remembered value is a preset index, not a row. With visible presets {0, 2, 5} and 5
    // remembered, row 2 is selected; with 3 remembered there is no row, so the list is deselected
    // and scrolled to the top.
    const int wanted = juce::isPositiveAndBelow(bank, rememberedPresets.size()) ? rememberedPresets[bank] : -1;
    if (const int row = visiblePresets.indexOf(wanted); wanted >= 0 && row >= 0)
        selectPresetRow(row);
    else
    {
        // Deselecting reports row -1, which selectedRowsChanged ignores for the preset list, so
        // the bank's remembered preset survives being filtered out.
        presetList->deselectAllRows();
        if (presetList->getHeight() > 0)
            presetList->scrollToEnsureRowIsOnscreen(0);
    }
    presetList->repaint();
}

// Keeps entries lined up with their banks when one is added: inserting at 1 turns {4, 0} into {4,
// -1, 0}, so the old bank 1 keeps its memory as bank 2.
void PresetManagerComponentBase::insertRemembered(int index)
{
    // -1 (or past the end) appends, as juce::Array::insert does.
    rememberedPresets.insert(index, -1);
}

// Action messages from the preset manager.

void PresetManagerComponentBase::actionListenerCallback(const juce::String& message)
{
    // "pm_ph;2;7" gives the event "pm_ph", first = 2 and second = 7. A missing field reads as 0,
    // not as an error, so numbers count only in branches whose message carries them.
    const auto fields = juce::StringArray::fromTokens(message, ";", "");
    const juce::String event = fields[0];
    const int first = fields[1].getIntValue();
    const int second = fields[2].getIntValue();
    const int shown = presetModel->shownBank;
    if (event == "pm_bi" || event == "pm_bd")
    {
        bankList->updateContent();
        bankList->repaint();
        if (first == shown)
            refreshPresetList();
    }
    else if (event == "pm_bh")
    {
        // The shown bank's preset rows are redrawn without rebuilding visiblePresets, so its
        // selection and scroll position stay.
        bankList->repaintRow(first);
        if (first == shown)
        {
            presetList->updateContent();
            presetList->repaint();
        }
    }
    else if (event == "pm_ph")
    {
        if (first == shown)
            presetList->repaintRow(second);
    }
    else if (event == "pm_pi" || event == "pm_pd" || event == "pm_be")
    {
        // A manager without fixed slots gains or loses preset rows.
        if (first == shown)
            refreshPresetList();
    }
    else if (event == "pm_bm")
    {
        bankList->updateContent();
        bankList->repaint();
        // Two banks are named here, and the preset list is rebuilt if either of them is the one on
        // show.
        if (first == shown || second == shown)
            refreshPresetList();
    }
    else if (event == "pm_dc")
    {
        // Pairs with "pm_do": the selections are parked in the property set while the lists are
        // refilled. Saving has to come before the array is cleared, or every remembered preset
        // would be lost.
        saveSelectionState();
        rememberedPresets.clearQuick();
        // Emptying the lists deselects the bank row, which would record
        // "lsB" = -1 and lose the selection that "pm_do" restores.
        auto& properties = processor->getProperties();
        const juce::var savedBank = properties.getAllProperties()[kSelectedBankKey];
        bankList->updateContent();
        presetList->updateContent();
        if (savedBank.toString().isNotEmpty())
            properties.setValue(kSelectedBankKey, savedBank);
        bankList->repaint();
        presetList->repaint();
    }
    else if (event == "pm_do")
    {
        // Remembered presets must be back before the bank is reselected, since that selection
        // refreshes the preset list from them.
        loadSelectionState();
        bankList->updateContent();
        presetList->updateContent();
        restoreBankSelection();
        bankList->repaint();
        presetList->repaint();
    }
}

// The list models' delegate.

int PresetManagerComponentBase::getNumRows(ListBoxModelProxy& proxy)
{
    if (isBankModel(proxy))
        return presetManager->getNumBanks();
    if (isPresetModel(proxy))
        return presetModel->shownBank < 0 ? 0 : visiblePresets.size();
    return 0;
}

void PresetManagerComponentBase::paintListBoxItem(ListBoxModelProxy& proxy, int row, juce::Graphics& g, int width,
                                                  int height, bool selected)
{
    // A bank row is the bank index itself, while a preset row goes through visiblePresets. The
    // range check matters because a ListBox may ask to paint rows past the end.
    if (isBankModel(proxy))
        paintBankRow(g, row, width, height, selected);
    else if (isPresetModel(proxy) && presetModel->shownBank >= 0 && juce::isPositiveAndBelow(row, visiblePresets.size()))
        paintPresetRow(g, presetModel->shownBank, visiblePresets.getUnchecked(row), width, height, selected);
}

void PresetManagerComponentBase::selectedRowsChanged(ListBoxModelProxy& proxy, int lastRow)
{
    if (isBankModel(proxy))
    {
        // A cleared selection arrives as -1 and is stored as such; shownBank then becomes -1 too
        // and the preset list empties. shownBank must be set before the refresh, which reads it.
        processor->getProperties().setValue(kSelectedBankKey, lastRow);
        presetModel->shownBank = lastRow;
        refreshPresetList();
    }
    else if (isPresetModel(proxy) && juce::isPositiveAndBelow(lastRow, visiblePresets.size()))
    {
        // As juce::Array::set: past the end appends, a negative index is ignored.
        rememberedPresets.set(presetModel->shownBank, visiblePresets.getUnchecked(lastRow));
    }
}

void PresetManagerComponentBase::backgroundClicked(ListBoxModelProxy& proxy, const juce::MouseEvent&)
{
    if (!isBankModel(proxy))
        return;
    juce::PopupMenu menu = createBackgroundMenu();
    performBackgroundMenuItem(showMenu(menu));
}

void PresetManagerComponentBase::listBoxItemClicked(ListBoxModelProxy& proxy, int row, const juce::MouseEvent& event)
{
    if (isBankModel(proxy))
    {
        // Left clicks need nothing here, as the selection change arrives through
        // selectedRowsChanged.
        if (event.mods.isRightButtonDown())
        {
            juce::PopupMenu menu = createBankMenu(row);
            performBankMenuItem(row, showMenu(menu));
        }
        return;
    }
    const int bank = presetModel->shownBank;
    if (!isPresetModel(proxy) || bank < 0 || !juce::isPositiveAndBelow(row, visiblePresets.size()))
        return;
    const int preset = visiblePresets.getUnchecked(row);
    // A left click on the star of a filled slot flips the flag, 0 to 1 and any other value to 0.
    // The event position is relative to the row, matching getStarArea's coordinates.
    if (hasFavouriteStars() && !presetManager->isPresetSlotEmpty(bank, preset) && event.mods.isLeftButtonDown()
        && getStarArea(true).contains(event.getPosition()))
    {
        presetManager->setPresetFlag(bank, preset, presetManager->getPresetFlag(bank, preset) == 0 ? 1 : 0, true);
        return;
    }
    if (event.mods.isRightButtonDown())
    {
        juce::PopupMenu menu = createPresetMenu(bank, preset);
        performPresetMenuItem(bank, preset, showMenu(menu));
    }
}

void PresetManagerComponentBase::listBoxItemDoubleClicked(ListBoxModelProxy& proxy, int row,
                                                          const juce::MouseEvent& event)
{
    const int bank = presetModel->shownBank;
    if (!isPresetModel(proxy) || bank < 0 || !juce::isPositiveAndBelow(row, visiblePresets.size())
        || !event.mods.isLeftButtonDown())
        return;
    // Two quick clicks on the star are two toggles and must not load the preset as well.
    if (hasFavouriteStars() && getStarArea(false).contains(event.getPosition()))
        return;
    const int preset = visiblePresets.getUnchecked(row);
    if (!presetManager->isPresetSlotEmpty(bank, preset))
        loadPreset(bank, preset);
}

void PresetManagerComponentBase::deleteKeyPressed(ListBoxModelProxy& proxy, int lastRowSelected)
{
    if (isBankModel(proxy))
    {
        // The row is checked against the manager's current count, so an empty list's -1 deletes
        // nothing.
        if (juce::isPositiveAndBelow(lastRowSelected, presetManager->getNumBanks()))
            deleteBank(lastRowSelected, true);
        return;
    }
    const int bank = presetModel->shownBank;
    if (isPresetModel(proxy) && bank >= 0 && juce::isPositiveAndBelow(lastRowSelected, visiblePresets.size()))
        clearPreset(bank, visiblePresets.getUnchecked(lastRowSelected), true);
}

void PresetManagerComponentBase::returnKeyPressed(ListBoxModelProxy& proxy, int lastRowSelected)
{
    // Return acts on the preset list only, and an empty slot is ignored, as with a double click.
    const int bank = presetModel->shownBank;
    if (!isPresetModel(proxy) || bank < 0 || !juce::isPositiveAndBelow(lastRowSelected, visiblePresets.size()))
        return;
    const int preset = visiblePresets.getUnchecked(lastRowSelected);
    if (!presetManager->isPresetSlotEmpty(bank, preset))
        loadPreset(bank, preset);
}

void PresetManagerComponentBase::buttonClicked(juce::Button* button)
{
    // One listener serves all the buttons and tells them apart by the names given in the
    // constructor.
    const juce::String name = button->getName();
    if (name == "addBankButton")
    {
        createBank(-1);
        // The list must recount its rows before it is asked to scroll to the last bank.
        bankList->updateContent();
        bankList->scrollToEnsureRowIsOnscreen(presetManager->getNumBanks() - 1);
        return;
    }
    if (name == "removeBankButton")
    {
        if (const int row = bankList->getSelectedRow(); row >= 0)
            deleteBank(row, true);
        return;
    }
    const int bank = presetModel->shownBank;
    const int row = presetList->getSelectedRow();
    // The remaining buttons act on the selected preset, so without a shown bank and a selected row
    // they do nothing.
    if (bank < 0 || !juce::isPositiveAndBelow(row, visiblePresets.size()))
        return;
    const int preset = visiblePresets.getUnchecked(row);
    if (name == "loadPresetButton")
        loadPreset(bank, preset);
    else if (name == "savePresetButton")
        savePreset(bank, preset);
    else if (name == "clearPresetButton")
        clearPreset(bank, preset, true);
}

}  // namespace qz::legacy
