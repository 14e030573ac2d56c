/*
 * Holds preference values in memory by id and turns them into JSON text when they are saved. Usual
 * order: addPreference for each id, setFile, load, then changes through setValue, which can save
 * at once or through the timer and then tells the listeners. A carer closes the loop with a
 * widget: a user's change goes to setValue, the notification comes back to the carer, and
 * updateWidget sets the widget without sending a further one. Load before anything that saves,
 * because save writes the whole set and defaults would replace stored values.
 */
#include "effects/runtime/PreferencesSet.h"

#include "foundation/Log.h"

namespace qz {

namespace {

// JSON texts keep 15 decimal places, JUCE's own limit for doubles.
constexpr int kJsonDecimalPlaces = 15;

// JSON::fromString answers void both for "null" and for text that does not
// parse; only the second is worth a log line.
juce::var parseStoredJson(const juce::String& key, const juce::String& text)
{
    juce::var value = juce::JSON::fromString(text);
    if (value.isVoid() && text.trim() != "null")
        logError("Preference '%s' holds no JSON value: \"%s\"; read as empty\n", key.toRawUTF8(),
                 text.substring(0, 80).toRawUTF8());
    return value;
}

}  // namespace

PreferencesSet::~PreferencesSet()
{
    // Has to come before the file is closed; it also stops a pending timer. Carers call
    // removeListener on the set from their destructors, so they must be destroyed before it.
    save();
    listeners.clear();
    propertyFile.reset();
}

void PreferencesSet::addPreference(int id, const juce::String& key, const juce::var& defaultValue, bool saveNow)
{
    keys[id] = key;
    values[id] = defaultValue;
    if (saveNow)
        save();
}

bool PreferencesSet::setValue(int id, const juce::var& value, bool saveNow, bool notify)
{
    // The conditional yields an int, which selects the other overload. The argument's type matters
    // to callers too: true saves now, while 1 means a delay of one millisecond.
    return setValue(id, value, saveNow ? 0 : -1, notify);
}

bool PreferencesSet::setValue(int id, const juce::var& value, int delayMilliseconds, bool notify)
{
    auto entry = values.find(id);
    if (entry == values.end() || entry->second == value)
        return false;
    entry->second = value;

    // A negative delay leaves a running timer alone, and the save that timer makes will include
    // this value as well. The result of save is not passed on: true below means changed, not
    // written.
    if (delayMilliseconds == 0)
        save();
    else if (delayMilliseconds > 0)
        startTimer(delayMilliseconds);

    if (notify)
        notifyListeners(id);
    return true;
}

const juce::var& PreferencesSet::getValue(int id) const
{
    static const juce::var none;
    auto entry = values.find(id);
    return entry != values.end() ? entry->second : none;
}

void PreferencesSet::setFile(const juce::File& file)
{
    if (propertyFile != nullptr)
    {
        propertyFile->saveIfNeeded();
        propertyFile.reset();
    }
    if (file == juce::File())
        return;

    propertyFile = std::make_unique<PropertyFile>(file, false);  // the set saves by itself
    if (file.existsAsFile() && !propertyFile->isValidFile())
        logError("Preferences file '%s' could not be read; its values are replaced at the next save\n",
                 file.getFullPathName().toRawUTF8());
}

void PreferencesSet::load()
{
    if (propertyFile == nullptr)
        return;
    for (const auto& [id, key] : keys)
    {
        auto entry = values.find(id);
        if (entry == values.end() || !propertyFile->containsKey(key))
            continue;
        // The text null gives a void value without a log line. Preferences whose key is absent
        // from the file were skipped above and keep their current value.
        entry->second = parseStoredJson(key, propertyFile->getValue(key));
    }
}

bool PreferencesSet::save()
{
    // A juce::Timer repeats until stopped, so this makes a delayed save happen once. It also drops
    // a pending delay when another save comes first, since that one writes the same values.
    stopTimer();
    if (propertyFile == nullptr)
        return true;
    for (const auto& [id, value] : values)
    {
        auto key = keys.find(id);
        if (key != keys.end())
            propertyFile->setValue(key->second, juce::JSON::toString(value, false, kJsonDecimalPlaces));
    }
    if (!propertyFile->saveIfNeeded())
    {
        logError("Preferences file '%s' could not be written\n", propertyFile->getFile().getFullPathName().toRawUTF8());
        return false;
    }
    return true;
}

void PreferencesSet::addListener(Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere(listener);
}

void PreferencesSet::removeListener(Listener* listener)
{
    listeners.removeFirstMatchingValue(listener);
}

void PreferencesSet::timerCallback()
{
    save();
}

void PreferencesSet::notifyListeners(int id)
{
    // Last added first. A listener may add or remove listeners while it is
    // called: walk a copy, skipping those removed meanwhile.
    const auto walk = listeners;
    // The live list is asked just before each call, so a carer destroyed by an earlier listener is
    // not touched. A listener added during the walk is first told of the next change.
    for (int i = walk.size(); --i >= 0;)
        if (listeners.contains(walk.getUnchecked(i)))
            walk.getUnchecked(i)->preferenceChanged(*this, id);
}

// ---------------------------------------------------------------------------

PreferencesSet::Carer::Carer(PreferencesSet& set) : set(set)
{
    // Registers without updating the widget, as the derived part does not exist yet. Call refresh
    // after construction and after setting options such as setUsesItemIds.
    set.addListener(this);
}

PreferencesSet::Carer::~Carer()
{
    set.removeListener(this);
}

void PreferencesSet::SinglePreferenceCarer::preferenceChanged(PreferencesSet&, int id)
{
    if (id == preferenceId)
        refresh();
}

PreferencesSet::ComboBoxCarer::ComboBoxCarer(PreferencesSet& set, int preferenceId, juce::ComboBox& comboBox)
    : SinglePreferenceCarer(set, preferenceId), comboBox(comboBox)
{
    // The widget is held by reference and used again in the destructor, so it must outlive the
    // carer.
    comboBox.addListener(this);
}

PreferencesSet::ComboBoxCarer::~ComboBoxCarer()
{
    comboBox.removeListener(this);
}

void PreferencesSet::ComboBoxCarer::updateWidget()
{
    const int value = set.getValue(preferenceId);
    // The two modes store different numbers: the third item with id 10 is 2 as an index and 10 as
    // an id. With nothing selected, JUCE gives -1 as the index and 0 as the id.
    if (usesItemIds)
        comboBox.setSelectedId(value, juce::dontSendNotification);
    else
        comboBox.setSelectedItemIndex(value, juce::dontSendNotification);
}

void PreferencesSet::ComboBoxCarer::comboBoxChanged(juce::ComboBox*)
{
    const int value = usesItemIds ? comboBox.getSelectedId() : comboBox.getSelectedItemIndex();
    set.setValue(preferenceId, value, saveOnChange, true);
}

PreferencesSet::SwitchCarer::SwitchCarer(PreferencesSet& set, int preferenceId, juce::Button& button)
    : SinglePreferenceCarer(set, preferenceId), button(button)
{
    button.addListener(this);
}

PreferencesSet::SwitchCarer::~SwitchCarer()
{
    button.removeListener(this);
}

void PreferencesSet::SwitchCarer::updateWidget()
{
    const juce::var& value = set.getValue(preferenceId);
    if (value == onValue)
        button.setToggleState(true, juce::dontSendNotification);
    else if (value == offValue)
        button.setToggleState(false, juce::dontSendNotification);
}

void PreferencesSet::SwitchCarer::buttonClicked(juce::Button*)
{
    // Reads the state after the click, so the button has to toggle itself when clicked; otherwise
    // the value written is the one already shown.
    set.setValue(preferenceId, button.getToggleState() ? onValue : offValue, saveOnChange, true);
}

PreferencesSet::RadioCarer::RadioCarer(PreferencesSet& set, int preferenceId, const juce::var& value,
                                       juce::Button& button)
    : SinglePreferenceCarer(set, preferenceId), button(button), value(value)
{
    button.addListener(this);
}

PreferencesSet::RadioCarer::~RadioCarer()
{
    button.removeListener(this);
}

void PreferencesSet::RadioCarer::updateWidget()
{
    button.setToggleState(set.getValue(preferenceId) == value, juce::dontSendNotification);
}

void PreferencesSet::RadioCarer::buttonClicked(juce::Button*)
{
    // Writes this button's value without looking at its toggle state. The notification then
    // reaches the carers of the same preference, and each compares the new value with its own,
    // which switches the previous button off.
    set.setValue(preferenceId, value, saveOnChange, true);
}

}  // namespace qz
