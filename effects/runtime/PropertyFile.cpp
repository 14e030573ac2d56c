#include "effects/runtime/PropertyFile.h"

#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "effects/runtime/XmlImport.h"

#include <cerrno>
#include <cstring>

namespace qz {
namespace {

constexpr const char* kFileTag = "PROPERTIES";
constexpr const char* kValueTag = "VALUE";
constexpr const char* kNameAttribute = "name";
constexpr const char* kValueAttribute = "val";

// Preferences are a few hundred short texts.
constexpr juce::int64 kMaxPropertyFileBytes = 4 * 1024 * 1024;

}  // namespace

PropertyFile::PropertyFile(const juce::File& file, bool saveOnChange)
    : juce::PropertySet(false), file(file), saveOnChange(saveOnChange)
{
    loadedOk = load();
}

PropertyFile::~PropertyFile()
{
    saveIfNeeded();
}

bool PropertyFile::load()
{
    if (!file.exists())
        return true;
    const auto root = readXmlFileBounded(file, kMaxPropertyFileBytes);
    if (root == nullptr || !root->hasTagName(kFileTag))
    {
        if (root != nullptr)
            logError("Property file %s holds no %s element\n", file.getFullPathName().toRawUTF8(), kFileTag);
        return false;
    }
    const juce::ScopedValueSetter<bool> reading(loading, true);
    for (auto* entry : root->getChildWithTagNameIterator(kValueTag))
    {
        const juce::String name = entry->getStringAttribute(kNameAttribute);
        if (name.isEmpty())
            continue;
        // A value that is XML itself is kept as its one-line text, as JUCE's
        // own reader keeps it.
        const auto* inner = entry->getFirstChildElement();
        setValue(name, inner != nullptr && !inner->isTextElement()
                           ? inner->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader())
                           : entry->getStringAttribute(kValueAttribute));
    }
    return true;
}

void PropertyFile::propertyChanged()
{
    if (loading)
        return;
    needsWriting = true;
    if (saveOnChange)
        save();
}

bool PropertyFile::needsToBeSaved() const
{
    const juce::ScopedLock guard(getLock());
    return needsWriting;
}

bool PropertyFile::saveIfNeeded()
{
    const juce::ScopedLock guard(getLock());
    return !needsWriting || save();
}

bool PropertyFile::save()
{
    const juce::ScopedLock guard(getLock());
    if (file == juce::File() || file.isDirectory() || !file.getParentDirectory().createDirectory())
        return false;
    // Every value as text: a value that looks like XML is never parsed here.
    juce::XmlElement root(kFileTag);
    const auto& properties = getAllProperties();
    for (int i = 0; i < properties.size(); ++i)
    {
        auto* entry = root.createNewChildElement(kValueTag);
        entry->setAttribute(kNameAttribute, properties.getAllKeys()[i]);
        entry->setAttribute(kValueAttribute, properties.getAllValues()[i]);
    }
    const juce::String text = root.toString();
    const std::string path = file.getFullPathName().toStdString();
    if (!replaceFile(path, std::string_view(text.toRawUTF8(), text.getNumBytesAsUTF8())))
    {
        logError("Property file %s could not be written: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    needsWriting = false;
    return true;
}

}  // namespace qz
