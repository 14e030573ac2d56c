// The preset-manager panel: children, layout, row painting, the lists'
// models and the selections kept in the core's editor state.
#include "effects/plugin/PluginPresetManagerComponent.h"

#include "effects/plugin/PluginCore.h"
#include "effects/runtime/PluginResources.h"
#include "effects/gui/PresetDirtyIndicator.h"
#include "effects/plugin/PresetListBoxes.h"

namespace qz {

namespace {

const juce::Identifier kLastSelectedBank{"lastSelectedBank"};
// Holds preset ids rather than positions. An id finds its bank and slot again through findPreset,
// even after banks or presets were moved. Renaming either key would leave selections already
// stored under the old name unread.
const juce::Identifier kPresetsSelectedInBanks{"presetsSelectedInBanks"};

// The caller owns the result. A drawable button gets neither text nor image here, so whoever asks
// for that style has to supply the images; the tooltip is set on both kinds.
juce::Button* makeButton(bool drawable, const juce::String& name, const juce::String& text,
                         const juce::String& tooltip)
{
    juce::Button* button = nullptr;
    if (drawable)
        button = new juce::DrawableButton(name, juce::DrawableButton::ImageOnButtonBackground);
    else
        button = new juce::TextButton(name);
    if (!drawable)
        button->setButtonText(text);
    button->setTooltip(tooltip);
    return button;
}

}  // namespace

// Builds the models first, then the children, and fills the lists last, since filling them needs
// both. The children are made with plain new and stay in the container until the destructor has it
// delete them. buttonStyle is a set of bits, one for each button that can be drawable.
PluginPresetManagerComponent::PluginPresetManagerComponent(const juce::String& componentName, PluginCore* core,
                                                           int buttonStyle)
    : ComponentContainer(componentName, true, true), core(core)
{
    // Without resources there is no user manager. The functions below test for that and show no
    // banks, so the panel can still be built.
    if (auto* resources = getPluginResources())
    {
        userManager = resources->getUserPresetManager();
        factoryManager = resources->getFactoryPresetManager();
    }

    // The row colours are set on the panel, but the rows look them up from their list with parent
    // lookup switched on. A colour set here thus reaches both lists, and one set on a single list
    // overrides it there.
    setColour(rowBackgroundColourId, juce::Colours::transparentBlack);
    setColour(rowNameColourId, juce::Colours::black);
    setColour(rowNumberColourId, juce::Colours::black);
    setColour(selectedRowBackgroundColourId, juce::Colour(0xff0000ff));
    setColour(selectedRowNameColourId, juce::Colours::white);
    setColour(selectedRowNumberColourId, juce::Colours::white);
    setColour(starColourId, juce::Colour(0xff808080).withAlpha(0.4f));
    setColour(favouriteStarColourId, juce::Colour(0xffffa500));
    setColour(dirtyIndicatorColourId, juce::Colours::black);
    setColour(dropIndicatorColourId, juce::Colour(0xffffff00));

    // Both models report to this object, so the delegate functions further down begin by asking
    // isBankModel which list is calling.
    bankModel = std::make_unique<ListBoxModelProxy>();
    bankModel->setDelegate(this);
    presetModel = std::make_unique<PresetListBoxModel>();
    presetModel->setDelegate(this);

    label = new juce::Label("loadedPresetLabel", "Last Loaded Preset");
    label->setTooltip("This is the name of the latest loaded preset");
    // JUCE shows the tooltip of the component under the mouse, so the label has to take part in
    // mouse hits. The same goes for the dirty indicator.
    label->setInterceptsMouseClicks(true, false);
    label->setJustificationType(juce::Justification::centred);
    addComponent(label, true);

    dirtyIndicator = new PresetDirtyIndicator("presetDirtyIndicator");
    dirtyIndicator->setJustification(juce::Justification::topLeft);
    dirtyIndicator->setTooltip("Indicates whether the current preset has been changed since its latest save");
    dirtyIndicator->setInterceptsMouseClicks(true, false);
    // Starts out in step with the core; a panel without a core counts as unchanged.
    addComponent(dirtyIndicator, core != nullptr && core->isDirty());

    bankList = new BankListBox("bankListBox", *this);
    bankList->setModel(bankModel.get());
    addComponent(bankList, true);

    addBankButton = makeButton((buttonStyle & drawableAddBankButton) != 0, "bankAddButton", "+",
                               "Create a new empty bank");
    removeBankButton = makeButton((buttonStyle & drawableRemoveBankButton) != 0, "bankRemoveButton", "-",
                                  "Delete the highlighted bank");

    presetList = new PresetListBox("presetListBox", *this);
    presetList->setModel(presetModel.get());

    // Load and save have no bit in buttonStyle and are text buttons in every style.
    loadButton = makeButton(false, "presetLoadButton", "LOAD", "Load the highlighted preset");
    saveButton = makeButton(false, "presetSaveButton", "SAVE", "Save the current state in the highlighted slot");
    clearButton = makeButton((buttonStyle & drawableClearButton) != 0, "presetClearButton", "X",
                             "Clear the content of the highlighted preset");

    addComponent(addBankButton, true);
    addComponent(removeBankButton, true);
    addComponent(presetList, true);
    // All five buttons get the listener, but the two bank buttons were added above, ahead of the
    // preset list, and must not be added a second time.
    for (auto* button : {addBankButton, removeBankButton, loadButton, saveButton, clearButton})
    {
        button->addListener(this);
        if (button != addBankButton && button != removeBankButton)
            addComponent(button, true);
    }

    if (userManager != nullptr)
    {
        // Removing first leaves exactly one registration, whether or not there was one before.
        userManager->removeListener(this);
        userManager->addListener(this);
    }
    // Both lists exist by now. A bank selection needs that, because selectedRowsChanged goes on to
    // rebuild the preset list.
    bankModel->setEnabled(true);
    presetModel->setEnabled(true);
    // The rows must be there before restoreSelections picks one of them, since a list cannot
    // select a row it does not have.
    refreshBankRows();
    restoreSelections();
}

PluginPresetManagerComponent::~PluginPresetManagerComponent()
{
    // Comes first because it reads the bank list's selected row and the remembered presets, and
    // the steps below take the lists apart.
    saveSelections();
    bankModel->setEnabled(false);
    presetModel->setEnabled(false);
    if (userManager != nullptr)
        userManager->removeListener(this);
    // The lists must not reach their models while the container deletes them.
    bankList->setModel(nullptr);
    presetList->setModel(nullptr);
    removeAllChildren(true);
    // A JUCE list box holds its model as a raw pointer, so the models are released after the
    // lists.
    bankModel.reset();
    presetModel.reset();
}

// A hidden bank gets no row, so row numbers and bank numbers drift apart: with banks 0 to 3 and
// bank 1 hidden, rows 0, 1 and 2 stand for banks 0, 2 and 3. bankOfRow and rowOfBank translate
// between the two.
bool PluginPresetManagerComponent::isBankVisible(int)
{
    return true;
}

// False keeps the bank's row from being dragged; paintBankRow is given the answer too, though the
// version here draws both cases alike.
bool PluginPresetManagerComponent::isBankEditable(int)
{
    return true;
}

// Works for presets as isBankVisible does for banks: a hidden preset is left out of visiblePresets
// and has no row.
bool PluginPresetManagerComponent::isPresetVisible(int, int)
{
    return true;
}

bool PluginPresetManagerComponent::isPresetEditable(int, int)
{
    return true;
}

void PluginPresetManagerComponent::bankEditRefused(int) {}

void PluginPresetManagerComponent::presetEditRefused(int, int) {}

// A panel without area is not laid out, as the subtractions in layoutChildren would give negative
// sizes.
void PluginPresetManagerComponent::resized()
{
    if (getWidth() >= 1 && getHeight() >= 1)
        layoutChildren();
}

// The upper half holds the banks and the lower half the presets. At 200 by 400, c is 200 and d is
// 90: the bank list covers y 20 to 180, its buttons 180 to 200, and the preset list 203 to 380. In
// the bottom row, load takes x 0 to 90, save 90 to 180 and clear the last 20 pixels.
void PluginPresetManagerComponent::layoutChildren()
{
    const int w = getWidth();
    const int h = getHeight();
    const int c = h / 2;
    const int d = (w - 20) / 2;
    label->setBounds(0, 0, w - 10, 20);
    dirtyIndicator->setBounds(w - 10, 5, 10, 10);
    bankList->setBounds(0, 20, w, c - 40);
    addBankButton->setBounds(0, c - 20, w / 2, 20);
    removeBankButton->setBounds(w / 2, c - 20, w / 2, 20);
    presetList->setBounds(0, c + 3, w, h - c - 23);
    loadButton->setBounds(0, h - 20, d, 20);
    saveButton->setBounds(d, h - 20, d, 20);
    clearButton->setBounds(w - 20, h - 20, 20, 20);
}

// The set of rows stays the same; the refresh is used because it ends in rebuildPresetRows, which
// repaints the preset list.
void PluginPresetManagerComponent::setStarsShown(bool shown)
{
    starsShown = shown;
    refreshBankRows();
}

void PluginPresetManagerComponent::setLoadingEmptySlotsAllowed(bool allowed)
{
    loadEmptySlots = allowed;
    refreshBankRows();
}

// Answers -1 for a row outside the list. JUCE reports -1 when nothing is selected, so "no row"
// turns into "no bank" without a special case.
int PluginPresetManagerComponent::bankOfRow(int row) const
{
    return juce::isPositiveAndBelow(row, visibleBanks.size()) ? visibleBanks[row] : -1;
}

int PluginPresetManagerComponent::presetOfRow(int row) const
{
    return juce::isPositiveAndBelow(row, visiblePresets.size()) ? visiblePresets[row] : -1;
}

int PluginPresetManagerComponent::getRememberedPreset(int bank) const
{
    return juce::isPositiveAndBelow(bank, rememberedPresets.size()) ? rememberedPresets[bank] : -1;
}

// The array is indexed by bank and grows on demand, with -1 for a bank without a remembered
// preset. With 2 entries and bank 4, three entries of -1 are added and the last of them is then
// replaced. A negative bank, meaning none is shown, is ignored.
void PluginPresetManagerComponent::rememberPreset(int bank, int preset)
{
    if (bank < 0)
        return;
    while (rememberedPresets.size() <= bank)
        rememberedPresets.add(-1);
    rememberedPresets.set(bank, preset);
}

// Painting.

void PluginPresetManagerComponent::paintBankRow(juce::Graphics& g, int bank, int width, int height, bool selected,
                                                bool, int)
{
    const juce::Component& list = *bankList;
    g.fillAll(list.findColour(selected ? selectedRowBackgroundColourId : rowBackgroundColourId, true));
    g.setColour(list.findColour(selected ? selectedRowNumberColourId : rowNumberColourId, true));
    // Numbers are shown from 1. They are right-aligned in the first 30 pixels, so the dots line up
    // and the names can start at 35.
    g.drawText(juce::String(bank + 1) + ".", 0, 0, 30, height, juce::Justification::centredRight, false);
    g.setColour(list.findColour(selected ? selectedRowNameColourId : rowNameColourId, true));
    g.drawText(userManager != nullptr ? userManager->getBankName(bank) : juce::String(), 35, 0, width - 35, height,
               juce::Justification::centredLeft, false);
}

void PluginPresetManagerComponent::paintPresetRow(juce::Graphics& g, int bank, int preset, int width, int height,
                                                  bool selected, bool)
{
    const juce::Component& list = *presetList;
    // A missing manager counts as an empty slot. The calls to getPresetName and getPresetFlag
    // below rely on this, as they are made only for a slot that is not empty.
    const bool empty = userManager == nullptr || userManager->isPresetSlotEmpty(bank, preset);
    const float alpha = empty ? 0.5f : 1.0f;
    g.fillAll(list.findColour(selected ? selectedRowBackgroundColourId : rowBackgroundColourId, true));
    g.setColour(list.findColour(selected ? selectedRowNumberColourId : rowNumberColourId, true).withAlpha(alpha));
    g.drawText(juce::String(preset + 1) + ".", 0, 0, 30, height, juce::Justification::centredRight, false);
    g.setColour(list.findColour(selected ? selectedRowNameColourId : rowNameColourId, true).withAlpha(alpha));
    // The space is reserved on empty rows too, although they get no star, so the name column has
    // the same width in every row.
    const int starSpace = starsShown ? 20 : 0;
    g.drawText(empty ? juce::String("<empty>") : userManager->getPresetName(bank, preset), 35, 0,
               width - 35 - starSpace, height, juce::Justification::centredLeft, false);
    if (starsShown && !empty)
    {
        juce::Path star;
        // The star is built around the origin and then moved to 10 pixels from the right edge, at
        // half the row's height. hitsStar uses the same centre, so the two must be changed
        // together.
        star.addStar({}, 5, 3.0f, 6.0f, 0.0f);
        // The lowest bit of the flag marks a favourite; other bits may be set without affecting
        // the star.
        const bool favourite = (userManager->getPresetFlag(bank, preset) & 1) != 0;
        g.setColour(findColour(favourite ? favouriteStarColourId : starColourId));
        g.fillPath(star, juce::AffineTransform::translation(static_cast<float>(width - 10),
                                                            static_cast<float>(height) / 2.0f));
    }
}

// The radius of 8 leaves a margin around the drawn star, whose points reach 6 pixels. In a row of
// 200 by 20 the centre is (190, 10): a click at (184, 14) is about 7.2 away and hits, while one at
// (182, 10) is exactly 8 away and misses. Whether a star is drawn in that row is not checked here.
bool PluginPresetManagerComponent::hitsStar(juce::Point<int> position, int rowWidth, int rowHeight)
{
    const juce::Point<float> centre(static_cast<float>(rowWidth - 10), static_cast<float>(rowHeight) / 2.0f);
    return position.toFloat().getDistanceFrom(centre) < 8.0f;
}

// Rows and selections.

void PluginPresetManagerComponent::refreshBankRows()
{
    visibleBanks.clearQuick();
    // A closed database leaves the list without rows.
    if (userManager != nullptr && userManager->isOpen())
        for (int bank = 0, count = userManager->getNumBanks(); bank < count; ++bank)
            if (isBankVisible(bank))
                visibleBanks.add(bank);
    // Noted before the selection is cleared: deselecting calls selectedRowsChanged with row -1,
    // which sets shownBank to -1. Without the copy the bank could not be selected again below.
    const int noted = presetModel->shownBank;
    bankList->deselectAllRows();
    bankList->updateContent();
    if (const int row = rowOfBank(noted); row >= 0)
        selectBankRow(row);
    // Runs even if no row was selected above, so that the preset list never keeps the rows of a
    // bank that is no longer shown.
    rebuildPresetRows();
}

// Takes a row, not a bank number. The rest follows from the list's callback: selectedRowsChanged
// sets shownBank and rebuilds the presets. JUCE makes no callback if the row is already the only
// one selected.
void PluginPresetManagerComponent::selectBankRow(int row)
{
    bankList->selectRow(row);
}

void PluginPresetManagerComponent::rebuildPresetRows()
{
    visiblePresets.clearQuick();
    const int bank = presetModel->shownBank;
    if (bank >= 0 && userManager != nullptr)
        for (int preset = 0, count = userManager->getNumPresets(bank); preset < count; ++preset)
            if (isPresetVisible(bank, preset))
                visiblePresets.add(preset);
    // The list has to learn its new row count first, because JUCE ignores the selection of a row
    // beyond the count it knows.
    presetList->updateContent();
    if (const int row = rowOfPreset(getRememberedPreset(bank)); row >= 0)
        presetList->selectRow(row);
    else
    {
        // Clearing the selection does not erase the remembered preset, since selectedRowsChanged
        // ignores row -1 for the preset list.
        presetList->deselectAllRows();
        // Before the first layout the list has no height and there is nothing to scroll.
        if (presetList->getHeight() > 0)
            presetList->scrollToEnsureRowIsOnscreen(0);
    }
    // Another bank can have just as many rows, so a changed row count is not enough to get the new
    // names drawn.
    presetList->repaint();
}

void PluginPresetManagerComponent::saveSelections()
{
    if (core == nullptr)
        return;
    juce::Array<juce::var> ids;
    if (userManager != nullptr)
        for (int bank = rememberedPresets.size(); --bank >= 0;)
            if (const int preset = rememberedPresets[bank]; preset >= 0)
                ids.add(userManager->getPresetId(bank, preset));
    auto& values = core->getEditorState();
    values.set(kPresetsSelectedInBanks, ids);
    if (const int row = bankList->getSelectedRow(); row >= 0)
        values.set(kLastSelectedBank, row);
    else
        values.remove(kLastSelectedBank);
}

// Puts back the remembered presets first and then picks a bank, because selecting a bank rebuilds
// the preset rows from what is remembered. The bank comes from the stored value if it is in range,
// otherwise from the core's current preset, and failing that the first row is taken.
void PluginPresetManagerComponent::restoreSelections()
{
    const int numBanks = userManager != nullptr ? userManager->getNumBanks() : 0;
    rememberedPresets.clearQuick();
    rememberedPresets.insertMultiple(0, -1, numBanks);
    if (core == nullptr)
        return;
    auto& values = core->getEditorState();
    // A missing entry yields a void value whose getArray is null, so a fresh editor state simply
    // skips the loop.
    if (const auto* ids = values[kPresetsSelectedInBanks].getArray(); ids != nullptr && userManager != nullptr)
        for (int i = ids->size(); --i >= 0;)
        {
            int bank = -1;
            int preset = -1;
            // An id that is no longer found is dropped, and its bank stays at -1.
            if (userManager->findPreset(static_cast<juce::int64>((*ids)[i]), bank, preset))
                rememberPreset(bank, preset);
        }

    const juce::var* last = values.getVarPointer(kLastSelectedBank);
    const juce::String currentId = core->getPresetIdentifier();
    // A list left without selection records -1: that restores no bank.
    if (last != nullptr && juce::isPositiveAndBelow(static_cast<int>(*last), numBanks))
        selectBankRow(static_cast<int>(*last));
    else if (! selectPresetById(currentId))
        selectBankRow(0);
    label->setText(core->getPresetName(), juce::dontSendNotification);
}

// True means the preset exists, not that it was selected: if its bank is hidden there is no row to
// select, and restoreSelections still does not fall back to the first bank.
bool PluginPresetManagerComponent::selectPresetById(const juce::String& identifier)
{
    int bank = -1;
    int preset = -1;
    if (identifier.isEmpty() || userManager == nullptr
        || ! userManager->findPreset(identifier.getLargeIntValue(), bank, preset))
        return false;
    if (const int row = rowOfBank(bank); row >= 0)
    {
        // Remembered before the bank is selected, so that the rebuild triggered by the selection
        // already picks this preset. The explicit selection below covers a bank whose row was
        // selected before, where JUCE makes no callback.
        rememberPreset(bank, preset);
        selectBankRow(row);
        if (const int presetRow = rowOfPreset(preset); presetRow >= 0)
            presetList->selectRow(presetRow);
    }
    return true;
}

void PluginPresetManagerComponent::showPresetName(const juce::String& name)
{
    label->setText(name, juce::dontSendNotification);
}

juce::String PluginPresetManagerComponent::getShownPresetName() const { return label->getText(); }

void PluginPresetManagerComponent::setDirtyShown(bool shown) { dirtyIndicator->setVisible(shown); }

bool PluginPresetManagerComponent::isDirtyShown() const { return dirtyIndicator->isVisible(); }

// Listener reactions.

void PluginPresetManagerComponent::databaseOpened(PresetManager&)
{
    refreshBankRows();
    restoreSelections();
    bankList->repaint();
    presetList->repaint();
}

void PluginPresetManagerComponent::databaseClosed(PresetManager&)
{
    // Has to come before the remembered presets are cleared, or nothing would be left to store.
    saveSelections();
    rememberedPresets.clearQuick();
    // With no bank noted, refreshBankRows does not try to select one again.
    presetModel->shownBank = -1;
    refreshBankRows();
    bankList->repaint();
    presetList->repaint();
}

void PluginPresetManagerComponent::bankInserted(PresetManager&, int bank)
{
    // Done before the refresh to keep the array in line with the bank numbers, as the refresh
    // reads it to select a preset. Inserting at 1 turns [3, -1, 5] into [3, -1, -1, 5].
    rememberedPresets.insert(bank, -1);
    refreshBankRows();
    bankList->repaint();
    if (const int row = rowOfBank(bank); row >= 0)
        bankList->scrollToEnsureRowIsOnscreen(row);
    const int shown = presetModel->shownBank;
    // The refresh selects the old number again, which now belongs to the bank before. With bank 2
    // shown and one inserted at 1, it selects 2, the former bank 1; the step below moves on to 3,
    // the one shown before.
    if (shown >= bank && shown >= 0)
    {
        // The shown bank moved one down.
        if (const int row = rowOfBank(shown + 1); row >= 0)
            selectBankRow(row);
        if (presetModel->shownBank == bank)
            rebuildPresetRows();
    }
}

void PluginPresetManagerComponent::bankDeleted(PresetManager&, int bank)
{
    // Later banks move down by one, and so do their remembered presets: [4, 7, -1] without bank 0
    // is [7, -1].
    rememberedPresets.remove(bank);
    const bool wasShown = presetModel->shownBank == bank;
    refreshBankRows();
    bankList->repaint();
    if (wasShown || presetModel->shownBank == bank)
        rebuildPresetRows();
}

void PluginPresetManagerComponent::bankChanged(PresetManager&, int bank)
{
    if (const int row = rowOfBank(bank); row >= 0)
        bankList->repaintRow(row);
    if (bank == presetModel->shownBank)
    {
        refreshBankRows();
        presetList->repaint();
    }
}

void PluginPresetManagerComponent::bankMoved(PresetManager&, int from, int to)
{
    rememberedPresets.move(from, to);
    // Asked before the refresh, which clears the selection on its way and so may change shownBank.
    const bool wasShown = presetModel->shownBank == from;
    refreshBankRows();
    bankList->repaint();
    if (wasShown)
        if (const int row = rowOfBank(to); row >= 0)
            selectBankRow(row);
}

void PluginPresetManagerComponent::presetChanged(PresetManager&, int bank, int preset)
{
    // Presets of other banks have no rows at the moment; they are read from the manager once their
    // bank is selected.
    if (bank == presetModel->shownBank)
        if (const int row = rowOfPreset(preset); row >= 0)
            presetList->repaintRow(row);
}

void PluginPresetManagerComponent::presetMoved(PresetManager&, int bank, int from, int to)
{
    if (bank == presetModel->shownBank && getRememberedPreset(bank) == from)
    {
        rememberPreset(bank, to);
        rebuildPresetRows();
    }
}

void PluginPresetManagerComponent::bankEmptied(PresetManager&, int bank)
{
    if (bank == presetModel->shownBank)
        rebuildPresetRows();
}

void PluginPresetManagerComponent::presetInserted(PresetManager&, int bank, int)
{
    if (bank == presetModel->shownBank)
        rebuildPresetRows();
}

void PluginPresetManagerComponent::presetDeleted(PresetManager&, int bank, int)
{
    if (bank == presetModel->shownBank)
        rebuildPresetRows();
}

// The lists' models.

int PluginPresetManagerComponent::getNumRows(ListBoxModelProxy& proxy)
{
    return isBankModel(proxy) ? visibleBanks.size() : visiblePresets.size();
}

void PluginPresetManagerComponent::paintListBoxItem(ListBoxModelProxy& proxy, int row, juce::Graphics& g, int width,
                                                    int height, bool selected)
{
    if (isBankModel(proxy))
    {
        // A row past the end maps to -1 and is left unpainted.
        if (const int bank = bankOfRow(row); bank >= 0)
            paintBankRow(g, bank, width, height, selected, isBankEditable(bank), row);
        return;
    }
    const int bank = presetModel->shownBank;
    const int preset = presetOfRow(row);
    if (bank >= 0 && preset >= 0)
        paintPresetRow(g, bank, preset, width, height, selected, isPresetEditable(bank, preset));
}

void PluginPresetManagerComponent::selectedRowsChanged(ListBoxModelProxy& proxy, int lastRow)
{
    if (isBankModel(proxy))
    {
        // With no row selected this becomes -1, and the rebuild below then empties the preset
        // list.
        presetModel->shownBank = bankOfRow(lastRow);
        if (core != nullptr)
            core->getEditorState().set(kLastSelectedBank, presetModel->shownBank);
        rebuildPresetRows();
        return;
    }
    // Row -1 is skipped so that clearing the list, as a rebuild does, leaves the bank's remembered
    // preset in place.
    if (lastRow >= 0)
        rememberPreset(presetModel->shownBank, presetOfRow(lastRow));
}

// JUCE starts no drag when the description is void, which is how rows that may not be edited are
// held in place. Otherwise the description is the first selected row, not a bank or preset number,
// so the receiver has to translate it with bankOfRow or presetOfRow.
juce::var PluginPresetManagerComponent::getDragSourceDescription(ListBoxModelProxy& proxy,
                                                                 const juce::SparseSet<int>& rows)
{
    if (rows.isEmpty())
        return {};
    const int row = rows[0];
    if (isBankModel(proxy))
    {
        const int bank = bankOfRow(row);
        return bank >= 0 && isBankEditable(bank) ? juce::var(row) : juce::var();
    }
    const int bank = presetModel->shownBank;
    const int preset = presetOfRow(row);
    return bank >= 0 && preset >= 0 && isPresetEditable(bank, preset) ? juce::var(row) : juce::var();
}

}  // namespace qz
