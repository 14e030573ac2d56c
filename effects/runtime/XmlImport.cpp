#include "XmlImport.h"

#include "Log.h"

#include <algorithm>
#include <limits>

namespace qz {
namespace {

std::unique_ptr<juce::XmlElement> parseDocument(const juce::String& text, const juce::String& origin)
{
    // Without an input source JUCE's parser resolves no external entity.
    juce::XmlDocument document(text);
    auto element = document.getDocumentElement();
    if (element == nullptr)
        logError("Cannot read XML from %s: %s\n", origin.toRawUTF8(),
                 document.getLastParseError().toRawUTF8());
    return element;
}

}  // namespace

std::unique_ptr<juce::XmlElement> readXmlFileBounded(const juce::File& file, juce::int64 maxBytes)
{
    const juce::String path = file.getFullPathName();
    juce::FileInputStream stream(file);
    if (stream.failedToOpen())
    {
        logError("Cannot open XML file %s: %s\n", path.toRawUTF8(), stream.getStatus().getErrorMessage().toRawUTF8());
        return nullptr;
    }
    // Read one byte beyond the limit rather than trusting the size the file
    // had a moment ago: it may be growing, or be a pipe.
    juce::MemoryBlock data;
    // JUCE texts are sized by int.
    const juce::int64 limit = std::clamp<juce::int64>(maxBytes, 0, std::numeric_limits<int>::max() - 1);
    const size_t read = stream.readIntoMemoryBlock(data, static_cast<ssize_t>(limit + 1));
    if (static_cast<juce::int64>(read) > limit)
    {
        logError("XML file %s is larger than %lld bytes; not read\n", path.toRawUTF8(),
                 static_cast<long long>(limit));
        return nullptr;
    }
    return parseDocument(juce::String::createStringFromData(data.getData(), static_cast<int>(data.getSize())), path);
}

std::unique_ptr<juce::XmlElement> parseXmlBounded(const juce::String& text, juce::int64 maxBytes)
{
    const auto bytes = static_cast<juce::int64>(text.getNumBytesAsUTF8());
    if (bytes > maxBytes)
    {
        logError("XML text of %lld bytes is larger than %lld bytes; not read\n", static_cast<long long>(bytes),
                 static_cast<long long>(maxBytes));
        return nullptr;
    }
    return parseDocument(text, "text");
}

}  // namespace qz
