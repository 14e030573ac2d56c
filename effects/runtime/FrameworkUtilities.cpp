#include "effects/runtime/FrameworkUtilities.h"

#include "foundation/Log.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdint>

namespace qz {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Character value in the alphabet; every other character counts as 255.
constexpr std::array<uint8_t, 256> makeDecodeTable()
{
    std::array<uint8_t, 256> table{};
    for (auto& entry : table)
        entry = 255;
    for (uint8_t i = 0; i < 64; ++i)
        table[static_cast<uint8_t>(kAlphabet[i])] = i;
    return table;
}

constexpr std::array<uint8_t, 256> kDecode = makeDecodeTable();

// Base64 is ASCII; a character beyond one byte is outside the alphabet.
uint32_t valueOf(juce::juce_wchar c)
{
    return c >= 0 && c < 256 ? kDecode[static_cast<size_t>(c)] : 255u;
}

// The characters that take part in decoding: those before the first "=".
size_t significantLength(const juce::String& text)
{
    const int equals = text.indexOfChar('=');
    return static_cast<size_t>(equals < 0 ? text.length() : equals);
}

size_t decodedSizeOf(size_t characters)
{
    const size_t rest = characters % 4;
    return characters / 4 * 3 + (rest >= 2 ? rest - 1 : 0);
}

}  // namespace

juce::String toBase64(const juce::MemoryBlock& data)
{
    const auto* bytes = static_cast<const uint8_t*>(data.getData());
    const size_t size = data.getSize();
    std::string text;
    text.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= size; i += 3)
    {
        const uint32_t group = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += kAlphabet[(group >> 6) & 63];
        text += kAlphabet[group & 63];
    }
    if (size - i == 1)
    {
        const uint32_t group = uint32_t(bytes[i]) << 16;
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += "==";
    }
    else if (size - i == 2)
    {
        const uint32_t group = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8);
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += kAlphabet[(group >> 6) & 63];
        text += '=';
    }
    return juce::String(text.data(), text.size());
}

void fromBase64(const juce::String& text, juce::MemoryBlock& out)
{
    out.reset();
    const size_t characters = significantLength(text);
    const size_t size = decodedSizeOf(characters);
    if (size == 0)
        return;
    out.setSize(size, false);
    auto* bytes = static_cast<uint8_t*>(out.getData());
    auto c = text.getCharPointer();
    size_t written = 0;
    for (size_t done = 0; done < characters;)
    {
        const size_t groupLength = std::min<size_t>(4, characters - done);
        uint32_t v[4] = {0, 0, 0, 0};
        for (size_t k = 0; k < groupLength; ++k)
            v[k] = valueOf(c.getAndAdvance());
        done += groupLength;
        // The bit arithmetic of the classic decoder: a value of 255 spills
        // into the neighbouring bits instead of being rejected.
        const uint8_t decoded[3] = {
            static_cast<uint8_t>((v[0] << 2) | (v[1] >> 4)),
            static_cast<uint8_t>((v[1] << 4) | (v[2] >> 2)),
            static_cast<uint8_t>((v[2] << 6) | v[3]),
        };
        const size_t count = groupLength == 4 ? 3 : (groupLength >= 2 ? groupLength - 1 : 0);
        for (size_t k = 0; k < count; ++k)
            bytes[written++] = decoded[k];
    }
}

juce::MemoryBlock memoryBlockFromBase64(const juce::String& text)
{
    juce::MemoryBlock block;
    fromBase64(text, block);
    return block;
}

size_t base64DecodedSize(const juce::String& text)
{
    return decodedSizeOf(significantLength(text));
}

bool fromBase64Bounded(const juce::String& text, juce::MemoryBlock& out, size_t maxBytes)
{
    const size_t size = base64DecodedSize(text);
    if (size > maxBytes)
    {
        out.reset();
        logError("Base64 data of %zu bytes exceeds the limit of %zu bytes; ignored\n", size, maxBytes);
        return false;
    }
    fromBase64(text, out);
    return true;
}

bool fromBase64Strict(const juce::String& text, juce::MemoryBlock& out, size_t maxBytes)
{
    out.reset();
    const size_t characters = significantLength(text);
    auto c = text.getCharPointer();
    for (size_t i = 0; i < characters; ++i)
    {
        const juce::juce_wchar character = c.getAndAdvance();
        if (valueOf(character) == 255)
        {
            logError("Base64 text has the character U+%04X at position %zu outside the alphabet; ignored\n",
                     static_cast<unsigned>(character), i);
            return false;
        }
    }
    // Whole groups of 4, of which the last may end in "=" or "==", and
    // nothing but padding after the first "=".
    const size_t length = static_cast<size_t>(text.length());
    const size_t padding = length - characters;
    const bool onlyPadding = text.substring(static_cast<int>(characters)).removeCharacters("=").isEmpty();
    if (length % 4 != 0 || padding > 2 || !onlyPadding)
    {
        logError("Base64 text of %zu characters is not made of padded groups of 4; ignored\n", length);
        return false;
    }
    return fromBase64Bounded(text, out, maxBytes);
}

int compareVersionStrings(const juce::String& a, const juce::String& b)
{
    const juce::StringArray partsA = juce::StringArray::fromTokens(a, ".", "");
    const juce::StringArray partsB = juce::StringArray::fromTokens(b, ".", "");
    const int count = std::max(partsA.size(), partsB.size());
    for (int i = 0; i < count; ++i)
    {
        // Out-of-range parts read as the empty text, whose value is 0.
        const juce::int64 partA = partsA[i].getLargeIntValue();
        const juce::int64 partB = partsB[i].getLargeIntValue();
        if (partA != partB)
            return partA < partB ? -1 : 1;
    }
    return 0;
}

juce::String fontResourcePath(const juce::String& name)
{
    return name.containsChar('/') ? name : "/fonts/" + name;
}

juce::String imageResourcePath(const juce::String& name)
{
    return name.containsChar('/') ? name : "/images/" + name;
}

const juce::XmlElement* findElementWithAttribute(const juce::XmlElement& element,
                                                 const juce::String& attributeName,
                                                 const juce::String& value)
{
    if (element.getStringAttribute(attributeName) == value)
        return &element;
    for (const auto* child : element.getChildIterator())
        if (const auto* found = findElementWithAttribute(*child, attributeName, value))
            return found;
    return nullptr;
}

float snapTo(float value, float target, float tolerance)
{
    return std::fabs(value - target) < tolerance ? target : value;
}

int snapTo(int value, int target, int tolerance)
{
    const long long distance = std::llabs(static_cast<long long>(value) - target);
    return distance < tolerance ? target : value;
}

int classifyTexts(const juce::StringArray& texts, int flags)
{
    for (const auto& text : texts)
        if (text.isEmpty() || !juce::String("+-0123456789.").containsChar(text[0]))
            return flags | 1;
    return flags | 2;
}

}  // namespace qz
