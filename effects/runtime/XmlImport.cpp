#include "effects/runtime/XmlImport.h"

#include "foundation/BufferedFile.h"
#include "foundation/Log.h"
#include "foundation/StringUtil.h"
#include "foundation/XMLDocument.h"

#include <algorithm>
#include <limits>
#include <string>

namespace qz {
namespace {

juce::String fromCheckedUtf8(const std::string& text)
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

bool isBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// JUCE looks through an element's attributes before it adds one, so that
// adding n of them takes time in n squared: more than any preset element
// carries are refused.
constexpr size_t kMaxAttributes = 256;

bool attributesWithinLimit(const XML::Node& node)
{
    if (node.attributes().size() > kMaxAttributes)
        return false;
    for (size_t i = 0; i < node.childCount(); ++i)
        if (!attributesWithinLimit(*node.child(i)))
            return false;
    return true;
}

// The parsed tree as JUCE elements. Text that is not only white space becomes
// a text element after the element's children (JUCE's reader keeps empty
// text out the same way); the tree's depth is bounded by the parser. After
// the children, not ahead of them: JUCE's one-line writer, which wrapped
// states use, gives an element that follows a text element the indentation
// of a many-line text and reads its missing line end (a crash).
std::unique_ptr<juce::XmlElement> toJuce(const XML::Node& node)
{
    auto element = std::make_unique<juce::XmlElement>(fromCheckedUtf8(node.name()));
    for (const auto& [name, value] : node.attributes())
        element->setAttribute(juce::Identifier(fromCheckedUtf8(name)), fromCheckedUtf8(value));
    if (!isBlank(node.text()))
        element->prependChildElement(juce::XmlElement::createTextElement(fromCheckedUtf8(node.text())));
    // Prepended from the last: JUCE appends by walking the whole list, which
    // would make a long list of children take quadratic time.
    for (size_t i = node.childCount(); i-- > 0;)
        element->prependChildElement(toJuce(*node.child(i)).release());
    return element;
}

}  // namespace

std::unique_ptr<juce::XmlElement> parseXmlBytes(std::string_view bytes, const char* origin, juce::int64 maxBytes)
{
    if (static_cast<juce::int64>(bytes.size()) > maxBytes)
    {
        logError("XML text from %s of %zu bytes is larger than %lld bytes; not read\n", origin, bytes.size(),
                 static_cast<long long>(maxBytes));
        return nullptr;
    }
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        bytes.remove_prefix(kByteOrderMark.size());
    size_t bad = 0;
    if (!isValidUtf8(bytes, &bad))
    {
        logError("XML text from %s is not valid UTF-8 (byte %zu); not read\n", origin, bad);
        return nullptr;
    }
    XML::Document document;
    if (!document.parse(bytes, static_cast<size_t>(std::max<juce::int64>(maxBytes, 0))))
    {
        logError("Cannot read XML from %s: %s\n", origin, document.errorText().c_str());
        return nullptr;
    }
    if (!attributesWithinLimit(*document.root()))
    {
        logError("Cannot read XML from %s: an element has more than %zu attributes\n", origin, kMaxAttributes);
        return nullptr;
    }
    return toJuce(*document.root());
}

std::unique_ptr<juce::XmlElement> readXmlFileBounded(const juce::File& file, juce::int64 maxBytes)
{
    const std::string path = file.getFullPathName().toStdString();
    // fileOpen opens regular files only, and never waits for a pipe's writer.
    BufferedFile* stream = fileOpen(path.c_str(), "r");
    if (stream == nullptr)
    {
        logError("Cannot open XML file %s\n", path.c_str());
        return nullptr;
    }
    // Read one byte beyond the limit rather than trusting the size the file
    // had a moment ago: it may be growing.
    const juce::int64 limit = std::clamp<juce::int64>(maxBytes, 0, std::numeric_limits<int>::max() - 1);
    std::string data;
    char chunk[65536];
    size_t got = 0;
    while (static_cast<juce::int64>(data.size()) <= limit && (got = fileRead(chunk, 1, sizeof chunk, stream)) > 0)
        data.append(chunk, std::min<size_t>(got, static_cast<size_t>(limit + 1) - data.size()));
    fileClose(stream);
    if (static_cast<juce::int64>(data.size()) > limit)
    {
        logError("XML file %s is larger than %lld bytes; not read\n", path.c_str(), static_cast<long long>(limit));
        return nullptr;
    }
    return parseXmlBytes(data, path.c_str(), limit);
}

std::unique_ptr<juce::XmlElement> parseXmlBounded(const juce::String& text, juce::int64 maxBytes)
{
    const char* utf8 = text.toRawUTF8();
    return parseXmlBytes(std::string_view(utf8, text.getNumBytesAsUTF8()), "text", maxBytes);
}

}  // namespace qz
