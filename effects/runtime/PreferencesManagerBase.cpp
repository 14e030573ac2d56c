/*
 * Moves single values between a derived class's members and one property file. setFile opens the
 * file and hands over to readPreferences, where the derived class calls the readers; a reader
 * takes the stored value, writes the member's own value if the key is absent, and reports whether
 * the member changed. The writers go the other way: member first, then file, then notification.
 * Members survive a change of file, so a value read from the previous file is the default for the
 * next one.
 */
#include "effects/runtime/PreferencesManagerBase.h"

#include "foundation/Log.h"

namespace qz {

void PreferencesManagerBase::setFile(const juce::File& file, bool notify)
{
    // Closing comes before the test for an empty file, so passing juce::File() detaches the
    // manager: the members keep their values and readPreferences is not called.
    propertyFile.reset();
    if (file == juce::File())
        return;

    propertyFile = std::make_unique<PropertyFile>(file, true);  // saved on every change
    if (file.existsAsFile() && !propertyFile->isValidFile())
        logError("Preferences file '%s' could not be read; its values are replaced as they are read\n",
                 file.getFullPathName().toRawUTF8());
    readPreferences(notify);
}

PropertyFile* PreferencesManagerBase::fileForReading(const juce::String& key) const
{
    if (propertyFile == nullptr)
        logError("Preference '%s' read without a preferences file; kept as it is\n", key.toRawUTF8());
    return propertyFile.get();
}

void PreferencesManagerBase::storeWhenMissing(const juce::String& key, const juce::var& value)
{
    // Uses propertyFile without a null check, so the readers call this after fileForReading has
    // returned a file.
    if (!propertyFile->containsKey(key))
        propertyFile->setValue(key, value);
}

namespace {

template <typename Value>
bool assignWhenDifferent(Value& member, const Value& value)
{
    if (value == member)  // a NaN never equals
        return false;
    member = value;
    return true;
}

}  // namespace

bool PreferencesManagerBase::readBool(bool& member, const juce::String& key)
{
    auto* file = fileForReading(key);
    if (file == nullptr)
        return false;
    // The member serves as the default: with the key absent and the member true, value is true,
    // true is stored, and the answer is false because nothing changed.
    const bool value = file->getBoolValue(key, member);
    storeWhenMissing(key, value);
    return assignWhenDifferent(member, value);
}

bool PreferencesManagerBase::readInt(int& member, const juce::String& key)
{
    auto* file = fileForReading(key);
    if (file == nullptr)
        return false;
    const int value = file->getIntValue(key, member);
    storeWhenMissing(key, value);
    return assignWhenDifferent(member, value);
}

bool PreferencesManagerBase::readFloat(float& member, const juce::String& key)
{
    auto* file = fileForReading(key);
    if (file == nullptr)
        return false;
    const auto value = static_cast<float>(file->getDoubleValue(key, member));
    storeWhenMissing(key, value);
    return assignWhenDifferent(member, value);
}

bool PreferencesManagerBase::readInt64(juce::int64& member, const juce::String& key)
{
    auto* file = fileForReading(key);
    if (file == nullptr)
        return false;
    // Going through text keeps all 64 bits: 4294967296 comes back intact, though it would not fit
    // the int of readInt.
    const juce::String text = file->getValue(key, juce::String(member));
    storeWhenMissing(key, text);
    return assignWhenDifferent(member, text.getLargeIntValue());
}

bool PreferencesManagerBase::readString(juce::String& member, const juce::String& key)
{
    auto* file = fileForReading(key);
    if (file == nullptr)
        return false;
    const juce::String value = file->getValue(key, member);
    storeWhenMissing(key, value);
    return assignWhenDifferent(member, value);
}

bool PreferencesManagerBase::readFile(juce::File& member, const juce::String& key)
{
    auto* file = fileForReading(key);
    if (file == nullptr)
        return false;
    // An empty member has an empty path, which is stored as empty text and read back as
    // juce::File(). A rejected path stays in the file, since storeWhenMissing leaves an existing
    // key alone.
    const juce::String path = file->getValue(key, member.getFullPathName());
    storeWhenMissing(key, path);
    // juce::File takes absolute paths only; anything else would silently
    // become relative to the working folder.
    if (path.isNotEmpty() && !juce::File::isAbsolutePath(path))
    {
        logError("Preference '%s' holds a path that is not absolute: \"%s\"; ignored\n", key.toRawUTF8(),
                 path.toRawUTF8());
        return false;
    }
    return assignWhenDifferent(member, path.isEmpty() ? juce::File() : juce::File(path));
}

void PreferencesManagerBase::writeFile(juce::File& member, const juce::File& newValue, const juce::String& key,
                                       bool notify)
{
    if (newValue == member)
        return;
    // Assigned before the notification, so preferenceChanged already sees the new value; with
    // notify it is called even when no file is open.
    member = newValue;
    if (propertyFile != nullptr)
        propertyFile->setValue(key, newValue.getFullPathName());
    if (notify)
        preferenceChanged(key);
}

void PreferencesManagerBase::writeInt64(juce::int64& member, juce::int64 newValue, const juce::String& key,
                                        bool notify)
{
    if (newValue == member)
        return;
    member = newValue;
    if (propertyFile != nullptr)
        propertyFile->setValue(key, juce::String(newValue));
    if (notify)
        preferenceChanged(key);
}

}  // namespace qz
