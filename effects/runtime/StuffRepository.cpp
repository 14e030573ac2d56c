/*
 * Keeps named user-interface resources in one map per kind and fills those maps from single
 * streams, ZIP archives or an enciphered archive on disk. Data runs from loadEncipheredArchive
 * through loadZipData and loadZip to addResource, which picks a loader by file name. That loader
 * takes the bytes through readBounded, checks or parses them and stores the result through the
 * same setters that outside code can call. A key is the entry's path without its extension, and
 * for images also without the scale mark. Loading order matters: the first image under a key
 * stays, while a later XML document, point, rectangle or typeface replaces an earlier one.
 */
#include "effects/runtime/StuffRepository.h"

#include "effects/runtime/EncipheredArchive.h"
#include "effects/runtime/GraphicsHelpers.h"
#include "foundation/Log.h"

#include <juce_cryptography/juce_cryptography.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace qz {
namespace {

// The file name's extension (after the last "." of its last element),
// without the dot.
juce::String extensionOf(const juce::String& name)
{
    // Both searches give -1 when nothing is found, so a name with neither character has no
    // extension. A dot in a folder name does not count: "a.b/c" has its dot at 1 and its slash at
    // 3, which gives an empty string.
    const int slash = name.lastIndexOfChar('/');
    const int dot = name.lastIndexOfChar('.');
    return dot > slash ? name.substring(dot + 1) : juce::String();
}

juce::String withoutExtension(const juce::String& name)
{
    const int slash = name.lastIndexOfChar('/');
    const int dot = name.lastIndexOfChar('.');
    return dot > slash ? name.substring(0, dot) : name;
}

// The key of an archive entry: its path without extension, beginning with "/".
juce::String keyOfEntry(const juce::String& entryName)
{
    // "gui/a.png" and "/gui/a.png" both give "/gui/a". Entries that differ only in extension share
    // a key too, so "a.svg" and "a.xml" write to the same XML slot.
    const juce::String stem = withoutExtension(entryName);
    return stem.startsWithChar('/') ? stem : "/" + stem;
}

// The rest of the stream, or none (logged) when it holds more than the entry
// limit, whatever size the archive declares.
std::optional<juce::MemoryBlock> readBounded(juce::InputStream& stream, const juce::String& fileName)
{
    const auto refuse = [&fileName] {
        logError("Resource %s unpacks to more than %lld bytes; skipped\n", fileName.toRawUTF8(),
                 static_cast<long long>(StuffRepository::kMaxEntryBytes));
        return std::nullopt;
    };
    // An early way out for streams that declare their size. A stream of unknown length reports a
    // negative number and passes, so the loop below still counts what really arrives.
    if (stream.getTotalLength() > StuffRepository::kMaxEntryBytes)
        return refuse();
    juce::MemoryBlock data;
    size_t used = 0;
    char buffer[32768];
    for (;;)
    {
        const int got = stream.read(buffer, sizeof buffer);
        if (got <= 0)
            break;
        // Tested before the block grows or takes the bytes, so the count of used bytes stays
        // within the limit. Exactly kMaxEntryBytes is still accepted.
        if (static_cast<int64_t>(used) + got > StuffRepository::kMaxEntryBytes)
            return refuse();
        // Doubling keeps the number of reallocations small. With full reads the block grows to
        // 32768, then 65536, then 131072 bytes for the third read, and the fourth fits without
        // growing.
        if (used + static_cast<size_t>(got) > data.getSize())
            data.setSize(std::max(data.getSize() * 2, used + static_cast<size_t>(got)));
        data.copyFrom(buffer, static_cast<int>(used), static_cast<size_t>(got));
        used += static_cast<size_t>(got);
    }
    // Cuts off the spare room left by doubling, because callers take getSize() as the length of
    // the data. An empty stream gives an empty block, not a refusal.
    data.setSize(used);
    return data;
}

// Each byte is widened before its shift, since a plain byte would become a signed int and 0x80 or
// more shifted by 24 would not fit. The bytes 00 00 01 02 give 258. The caller must have checked
// that four bytes are there.
uint32_t bigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Width and height from a PNG or JPEG header, read before anything is
// decoded; none for data that is neither.
std::optional<std::pair<int64_t, int64_t>> imageSizeFromHeader(const juce::MemoryBlock& data)
{
    const auto* p = static_cast<const uint8_t*>(data.getData());
    const size_t n = data.getSize();
    static constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The 24 bytes are the signature (8), the first chunk's length (4) and type (4), then width
    // (4) and height (4). That places the type at 12, the width at 16 and the height at 20. The
    // length test comes first so that the comparisons stay inside the data.
    if (n >= 24 && std::memcmp(p, kPngSignature, 8) == 0 && std::memcmp(p + 12, "IHDR", 4) == 0)
        return std::pair<int64_t, int64_t>{bigEndian32(p + 16), bigEndian32(p + 20)};
    if (n < 4 || p[0] != 0xff || p[1] != 0xd8)
        return std::nullopt;
    // JPEG: walk the segments to the first start-of-frame marker.
    size_t i = 2;
    // Four bytes are needed per round: two for the marker and two for the length that normally
    // follows.
    while (i + 4 <= n)
    {
        if (p[i] != 0xff)
            return std::nullopt;
        const uint8_t marker = p[i + 1];
        if (marker == 0xff)
        {
            // Moves on by one byte, not two, because the second 0xff may itself be the start of
            // the real marker.
            ++i;   // fill byte
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
        {
            i += 2;   // markers without a length
            continue;
        }
        // The length counts its own two bytes but not the marker's two, hence the step of 2 +
        // length below. A segment at 2 with length 16 is followed by the next one at 20.
        const size_t length = (size_t(p[i + 2]) << 8) | p[i + 3];
        // The three values left out lie in the same range but mark Huffman tables, a reserved
        // extension and arithmetic coding settings, whose bytes hold no image size.
        const bool startOfFrame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 &&
                                  marker != 0xcc;
        if (startOfFrame)
        {
            // The size ends at offset 8 of the segment, beyond the four bytes the loop condition
            // has checked.
            if (i + 9 > n)
                return std::nullopt;
            // A frame header holds the sample precision at offset 4, the height at 5 and 6 and the
            // width at 7 and 8. The height comes first in the data, so the two are swapped into
            // width and height here.
            return std::pair<int64_t, int64_t>{(int64_t(p[i + 7]) << 8) | p[i + 8], (int64_t(p[i + 5]) << 8) | p[i + 6]};
        }
        // A length has to cover at least its own two bytes. A smaller one would put the next step
        // inside this segment's header.
        if (length < 2)
            return std::nullopt;
        i += 2 + length;
    }
    return std::nullopt;
}

// A walk over a serialised typeface (after its GZIP layer) that checks every
// count against the bytes left, before JUCE's reader trusts them: a count
// read from a damaged file would make it add glyphs for billions of rounds.
bool serialisedTypefaceIsWhole(const juce::MemoryBlock& plain)
{
    // Reads the block in place without copying it, so the block must outlive the stream.
    juce::MemoryInputStream in(plain, false);
    const auto left = [&in] { return in.getTotalLength() - in.getPosition(); };
    const auto skip = [&in, &left](int64_t bytes) {
        if (left() < bytes)
            return false;
        in.skipNextBytes(bytes);
        return true;
    };
    // Characters are stored as 16-bit units. A unit from 0xd800 to 0xdfff is half of a pair, so a
    // second unit must follow and is read as well; the comma expression turns that read into true.
    const auto skipChar = [&in, &left] {
        if (left() < 2)
            return false;
        const auto unit = static_cast<uint16_t>(in.readShort());
        return unit < 0xd800 || unit > 0xdfff || (left() >= 2 && (in.readShort(), true));
    };
    // Name (0-terminated), bold and italic flags, ascent, default character.
    const auto* bytes = static_cast<const char*>(plain.getData());
    // Finding the terminator first keeps the name within the block. For the name "Abc" the skip
    // covers 3 + 1 + 2 + 4 = 10 bytes; the default character follows, and four bytes must then
    // remain for the glyph count.
    const void* end = std::memchr(bytes, 0, plain.getSize());
    if (end == nullptr || !skip(static_cast<const char*>(end) - bytes + 1 + 2 + 4) || !skipChar() || left() < 4)
        return false;
    const int glyphs = in.readInt();
    // A glyph takes at least its character, width and path end: 7 bytes.
    if (glyphs < 0 || glyphs > left() / 7)
        return false;
    // Reads each glyph to its end, since paths vary in length and the kerning count can be found
    // only by passing all of them.
    for (int g = 0; g < glyphs; ++g)
    {
        if (!skipChar() || !skip(4))
            return false;
        // Each round uses up one marker byte or fails, so a path without its end marker stops at
        // the end of the data.
        for (bool pathEnded = false; !pathEnded;)
        {
            if (left() < 1)
                return false;
            switch (in.readByte())
            {
                // The markers differ in how many points follow, each point being two 4-byte
                // floats: one point for a move or a line, two for a quadratic curve and three for
                // a cubic one. The markers handled below without a skip carry no coordinates.
                case 'm': case 'l': if (!skip(8)) return false; break;
                case 'q': if (!skip(16)) return false; break;
                case 'b': if (!skip(24)) return false; break;
                case 'c': case 'n': case 'z': break;
                case 'e': pathEnded = true; break;
                default: return false;
            }
        }
    }
    if (left() < 4)
        return false;
    // The pairs themselves are not walked: they have no counts of their own, so bounding their
    // number is enough. With 80 bytes left, up to 10 pairs pass.
    const int kerningPairs = in.readInt();
    // A pair takes two characters and an amount: at least 8 bytes.
    return kerningPairs >= 0 && kerningPairs <= left() / 8;
}

// Whether FreeType reads the bytes as a font face: JUCE's font loader uses
// the face without looking, and crashes on a file that is none.
bool isFontFace(const juce::MemoryBlock& data)
{
    // Uses a FreeType library object of its own for this one test, so nothing is shared with
    // JUCE's font code and both objects are released before returning.
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    // FreeType reads the caller's bytes in place, so the block has to stay alive until the face is
    // released. Index 0 asks for the first face in the file.
    const bool readable = FT_New_Memory_Face(library, static_cast<const FT_Byte*>(data.getData()),
                                             static_cast<FT_Long>(data.getSize()), 0, &face) == 0;
    // The face belongs to the library and is released before it; after a failed open there is no
    // face to release.
    if (face != nullptr)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return readable;
}

}  // namespace

// --- lookups -------------------------------------------------------------

bool StuffRepository::hasXml(const juce::String& name) const
{
    return xmlDocuments.count(name) != 0;
}

// The repository keeps ownership, so the pointer must not be kept across a setXml for the same
// name. Null means an unknown name or a null element stored under it; hasXml tells the two apart.
juce::XmlElement* StuffRepository::getXml(const juce::String& name) const
{
    const auto it = xmlDocuments.find(name);
    return it != xmlDocuments.end() ? it->second.get() : nullptr;
}

// Matches the prefix in either case but returns the names as they are stored, ready to pass to
// getXml.
juce::StringArray StuffRepository::getXmlNamesStartingWith(const juce::String& prefix) const
{
    juce::StringArray names;
    for (const auto& [name, element] : xmlDocuments)
        if (name.startsWithIgnoreCase(prefix))
            names.add(name);
    return names;
}

void StuffRepository::setXml(const juce::String& name, std::unique_ptr<juce::XmlElement> element)
{
    xmlDocuments[name] = std::move(element);
}

bool StuffRepository::hasPoint(const juce::String& name) const
{
    return points.count(name) != 0;
}

// An unknown name gives (0, 0), which a stored point may also be; ask hasPoint where the
// difference matters.
juce::Point<int> StuffRepository::getPoint(const juce::String& name) const
{
    const auto it = points.find(name);
    return it != points.end() ? it->second : juce::Point<int>();
}

void StuffRepository::setPoint(const juce::String& name, juce::Point<int> point)
{
    points[name] = point;
}

bool StuffRepository::hasRectangle(const juce::String& name) const
{
    return rectangles.count(name) != 0;
}

// An unknown name gives an empty rectangle at (0, 0), the same answer as for one stored that way;
// hasRectangle separates them.
juce::Rectangle<int> StuffRepository::getRectangle(const juce::String& name) const
{
    const auto it = rectangles.find(name);
    return it != rectangles.end() ? it->second : juce::Rectangle<int>();
}

void StuffRepository::setRectangle(const juce::String& name, juce::Rectangle<int> rectangle)
{
    rectangles[name] = rectangle;
}

bool StuffRepository::hasImage(const juce::String& name) const
{
    return images.count(name) != 0;
}

// Points into the map's own entry, so removeImage for this name ends the pointer's life.
const ScaledImage* StuffRepository::getImage(const juce::String& name) const
{
    const auto it = images.find(name);
    return it != images.end() ? &it->second : nullptr;
}

const ScaledImage& StuffRepository::getImageOrEmpty(const juce::String& name) const
{
    if (const ScaledImage* image = getImage(name))
        return *image;
    // Built at the first miss and then shared by all repositories. Its constructor asks for the
    // desktop's scale, which is one reason not to build it during program start.
    static const ScaledImage empty;
    return empty;
}

void StuffRepository::setImage(const juce::String& name, const ScaledImage& image)
{
    // Replaces an existing entry without first making a default ScaledImage, as indexing would for
    // a new name; that constructor asks for the desktop's scale.
    images.insert_or_assign(name, image);
}

void StuffRepository::removeImage(const juce::String& name)
{
    images.erase(name);
}

bool StuffRepository::hasImageList(const juce::String& name) const
{
    return imageLists.count(name) != 0;
}

// Null stands for an unknown name as well as for a null list stored through setImageList. The list
// stays owned by the repository.
const StuffRepository::ImageList* StuffRepository::getImageList(const juce::String& name) const
{
    const auto it = imageLists.find(name);
    return it != imageLists.end() ? it->second.get() : nullptr;
}

juce::StringArray StuffRepository::getImageListNames() const
{
    juce::StringArray names;
    for (const auto& entry : imageLists)
        names.add(entry.first);
    return names;
}

void StuffRepository::setImageList(const juce::String& name, std::unique_ptr<ImageList> list)
{
    imageLists[name] = std::move(list);
}

void StuffRepository::removeImageList(const juce::String& name)
{
    imageLists.erase(name);
}

bool StuffRepository::hasDrawable(const juce::String& name) const
{
    return drawables.count(name) != 0;
}

juce::Drawable* StuffRepository::getDrawable(const juce::String& name) const
{
    const auto it = drawables.find(name);
    return it != drawables.end() ? it->second.get() : nullptr;
}

void StuffRepository::setDrawable(const juce::String& name, std::unique_ptr<juce::Drawable> drawable)
{
    drawables[name] = std::move(drawable);
}

bool StuffRepository::hasLookAndFeel(const juce::String& name) const
{
    return lookAndFeels.count(name) != 0;
}

juce::LookAndFeel* StuffRepository::getLookAndFeel(const juce::String& name) const
{
    const auto it = lookAndFeels.find(name);
    return it != lookAndFeels.end() ? it->second.get() : nullptr;
}

juce::StringArray StuffRepository::getLookAndFeelNames() const
{
    juce::StringArray names;
    for (const auto& entry : lookAndFeels)
        names.add(entry.first);
    return names;
}

void StuffRepository::setLookAndFeel(const juce::String& name, std::unique_ptr<juce::LookAndFeel> lookAndFeel)
{
    lookAndFeels[name] = std::move(lookAndFeel);
}

bool StuffRepository::hasTypeface(const juce::String& name) const
{
    return typefaces.count(name) != 0;
}

// Returns a counted reference, so the caller's typeface lives on after the entry is replaced or
// erased.
juce::Typeface::Ptr StuffRepository::getTypeface(const juce::String& name) const
{
    const auto it = typefaces.find(name);
    return it != typefaces.end() ? it->second : nullptr;
}

juce::StringArray StuffRepository::getTypefaceNames() const
{
    juce::StringArray names;
    for (const auto& entry : typefaces)
        names.add(entry.first);
    return names;
}

void StuffRepository::setTypeface(const juce::String& name, juce::Typeface::Ptr typeface)
{
    // Null erases the entry instead of being stored. hasTypefaceWithName relies on this, as it
    // uses each stored pointer without testing it.
    if (typeface == nullptr)
        typefaces.erase(name);
    else
        typefaces[name] = typeface;
}

// Compares the name the typeface itself reports, not the key, which for loaded fonts is the
// entry's path. It looks through the entries one by one and respects case.
bool StuffRepository::hasTypefaceWithName(const juce::String& familyName) const
{
    for (const auto& entry : typefaces)
        if (entry.second->getName() == familyName)
            return true;
    return false;
}

bool StuffRepository::hasText(const juce::String& name) const
{
    return texts.count(name) != 0;
}

juce::String StuffRepository::getText(const juce::String& name) const
{
    const auto it = texts.find(name);
    return it != texts.end() ? it->second : juce::String();
}

void StuffRepository::setText(const juce::String& name, const juce::String& text)
{
    texts[name] = text;
}

// --- loading -------------------------------------------------------------

bool StuffRepository::addResource(const juce::String& path, const juce::String& fileName, juce::InputStream& stream)
{
    const juce::String extension = extensionOf(fileName).toLowerCase();
    if (extension == "xml")
        return addXml(path, fileName, stream, false);
    if (extension == "png" || extension == "jpg" || extension == "jpeg")
        return addImage(path, fileName, stream);
    // Comes after the XML and image tests and before the SVG one: a PNG under "fonts/" is still
    // loaded as an image, while an SVG there goes to addTypeface and is turned down.
    if (fileName.startsWith("fonts/"))
        return addTypeface(path, fileName, stream);
    // Either the whole name or the part after a slash must match, so "mypoints.txt" is not taken
    // for a points file.
    if (fileName.endsWithIgnoreCase("/points.txt") || fileName.equalsIgnoreCase("points.txt"))
        return addPoints(path, fileName, stream);
    if (fileName.endsWithIgnoreCase("/rectangles.txt") || fileName.equalsIgnoreCase("rectangles.txt"))
        return addRectangles(path, fileName, stream);
    if (extension == "svg")
        return addXml(path, fileName, stream, true);
    // Other kinds of file are passed over without a log message, and their stream is left unread.
    return false;
}

bool StuffRepository::addXml(const juce::String& path, const juce::String& fileName, juce::InputStream& stream,
                             bool svg)
{
    const auto data = readBounded(stream, fileName);
    if (!data)
        return false;
    auto element = juce::XmlDocument::parse(juce::String::createStringFromData(data->getData(),
                                                                               static_cast<int>(data->getSize())));
    if (element == nullptr)
    {
        logError("Resource %s is not an XML document; skipped\n", fileName.toRawUTF8());
        return false;
    }
    // Must come before the element is moved into the map below. An SVG that gives no drawable is
    // still kept as XML and still counts as stored.
    if (svg)
    {
        if (auto drawable = juce::Drawable::createFromSVG(*element))
            setDrawable(path, std::move(drawable));
        else
            logError("Resource %s gives no drawable\n", fileName.toRawUTF8());
    }
    setXml(path, std::move(element));
    return true;
}

bool StuffRepository::addImage(const juce::String& path, const juce::String& fileName, juce::InputStream& stream)
{
    // Scale variants share one key; the first one added wins.
    const juce::String key = path.upToLastOccurrenceOf("@", false, false);
    // "/knobs/a@2x" and "/knobs/a@1x" both become "/knobs/a". Testing before the stream is read
    // saves unpacking and decoding a variant that would not be used.
    if (hasImage(key))
        return false;
    const auto data = readBounded(stream, fileName);
    if (!data)
        return false;
    const auto size = imageSizeFromHeader(*data);
    if (!size)
    {
        logError("Resource %s is not a PNG or JPEG image; skipped\n", fileName.toRawUTF8());
        return false;
    }
    if (size->first * size->second > kMaxImagePixels)
    {
        logError("Resource %s is an image of %lld x %lld pixels, more than %lld; skipped\n", fileName.toRawUTF8(),
                 static_cast<long long>(size->first), static_cast<long long>(size->second),
                 static_cast<long long>(kMaxImagePixels));
        return false;
    }
    juce::Image image = juce::ImageFileFormat::loadFrom(data->getData(), data->getSize());
    if (!image.isValid())
    {
        logError("Resource %s does not decode as an image; skipped\n", fileName.toRawUTF8());
        return false;
    }
    // Rounded as in loadZip, so both agree on which variant fits the display. The lower bound
    // keeps a scale such as 0.4 from rounding to 0, which ScaledImage does not accept.
    const int targetScale = std::max(1, juce::roundToInt(getDesktopScale()));
    const int fileScale = ScaledImage::scaleFromFileName(withoutExtension(fileName));
    // A 2x file on a 1x display is resized by 1 / 2 = 0.5; the casts matter, as integer division
    // would give 0. A file without a mark keeps its pixels and is taken to be at the display's
    // scale already, so 96 pixels count as 48 logical units at scale 2.
    if (fileScale != 0 && fileScale != targetScale)
        image = rescaleImage(image, static_cast<float>(targetScale) / static_cast<float>(fileScale));
    // Leaves the key free after a failed resize, so another variant can still fill it.
    if (!image.isValid())
        return false;
    setImage(key, ScaledImage::fromImage(image, targetScale));
    return true;
}

bool StuffRepository::addTypeface(const juce::String& path, const juce::String& fileName, juce::InputStream& stream)
{
    const juce::String extension = extensionOf(fileName).toLowerCase();
    // Other files under "fonts/", such as a text file, are passed over without a message.
    if (extension != "bin" && extension != "ttf" && extension != "otf")
        return false;
    const auto data = readBounded(stream, fileName);
    if (!data)
        return false;
    juce::Typeface::Ptr typeface;
    if (extension == "bin")
    {
        // The serialised form is GZIP-compressed: unpack it within the entry
        // limit and check its counts before JUCE's reader trusts them.
        juce::MemoryInputStream packed(*data, false);
        juce::GZIPDecompressorInputStream unpacking(packed);
        const auto plain = readBounded(unpacking, fileName);
        if (!plain)
            return false;
        if (!serialisedTypefaceIsWhole(*plain))
        {
            logError("Resource %s is not a whole serialised typeface; skipped\n", fileName.toRawUTF8());
            return false;
        }
        // Starts again from the compressed bytes, because JUCE's typeface reader does the GZIP
        // unpacking itself and the first stream has already been read.
        juce::MemoryInputStream serialised(*data, false);
        typeface = new juce::CustomTypeface(serialised);
    }
    else if (isFontFace(*data))
        typeface = juce::Typeface::createSystemTypefaceFor(data->getData(), data->getSize());
    // Reached with null both when isFontFace turned the data down and when JUCE could make no
    // typeface from it.
    if (typeface == nullptr)
    {
        logError("Resource %s is not a typeface; skipped\n", fileName.toRawUTF8());
        return false;
    }
    setTypeface(path, typeface);
    return true;
}

namespace {

// The lines of a points or rectangles file as (name, values) after cutting
// "#" comments; blank lines are skipped, lines without a name logged.
std::vector<std::pair<juce::String, juce::String>> namedLines(const juce::MemoryBlock& data,
                                                              const juce::String& fileName)
{
    std::vector<std::pair<juce::String, juce::String>> lines;
    const auto text = juce::String::createStringFromData(data.getData(), static_cast<int>(data.getSize()));
    int number = 0;
    for (const auto& raw : juce::StringArray::fromLines(text))
    {
        // Counted before blank and comment lines are skipped, so the number in the log is the
        // line's number in the file.
        ++number;
        const juce::String line = raw.upToFirstOccurrenceOf("#", false, false).trim();
        if (line.isEmpty())
            continue;
        const juce::String name = line.upToFirstOccurrenceOf(":", false, false).trim();
        // Without a colon the name above would be the whole line, so the colon has to be tested
        // for separately.
        if (!line.containsChar(':') || name.isEmpty())
        {
            logError("Resource %s line %d has no \"name:\"; skipped\n", fileName.toRawUTF8(), number);
            continue;
        }
        // Splits at the first colon: "origin: 12, 34 # note" gives the name "origin" and the
        // values " 12, 34". The leading space does no harm, as the number parser skips it.
        lines.emplace_back(name, line.fromFirstOccurrenceOf(":", false, false));
    }
    return lines;
}

}  // namespace

bool StuffRepository::addPoints(const juce::String& path, const juce::String& fileName, juce::InputStream& stream)
{
    const auto data = readBounded(stream, fileName);
    if (!data)
        return false;
    // Names are placed in the file's own folder: with the path "/gui/points", a line named
    // "origin" is stored as "/gui/origin".
    const juce::String prefix = path.upToLastOccurrenceOf("/", true, false);
    bool stored = false;
    for (const auto& [name, values] : namedLines(*data, fileName))
    {
        // " 12, 34" gives (12, 34). A missing or non-numeric part reads as 0, so "12" alone gives
        // (12, 0). A name repeated in the file keeps its last value.
        setPoint(prefix + name, {values.upToFirstOccurrenceOf(",", false, false).getIntValue(),
                                 values.fromFirstOccurrenceOf(",", false, false).getIntValue()});
        stored = true;
    }
    return stored;
}

bool StuffRepository::addRectangles(const juce::String& path, const juce::String& fileName,
                                    juce::InputStream& stream)
{
    const auto data = readBounded(stream, fileName);
    if (!data)
        return false;
    const juce::String prefix = path.upToLastOccurrenceOf("/", true, false);
    bool stored = false;
    for (const auto& [name, values] : namedLines(*data, fileName))
    {
        // The values are x, y, width and height. Asking for a token past the end gives an empty
        // string, which reads as 0, so "1,2,3" is a rectangle of height 0; further tokens are
        // ignored.
        const auto tokens = juce::StringArray::fromTokens(values, ",", "");
        setRectangle(prefix + name, {tokens[0].getIntValue(), tokens[1].getIntValue(), tokens[2].getIntValue(),
                                     tokens[3].getIntValue()});
        stored = true;
    }
    return stored;
}

int StuffRepository::loadZip(juce::ZipFile& zip)
{
    // Variants made for the display come first, so that they win; the scale
    // is compared as the integer images are stored at (a 1.5 display takes
    // the 2x pictures).
    const int displayScale = std::max(1, juce::roundToInt(getDesktopScale()));
    std::vector<int> order;
    size_t atDisplayScale = 0;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const juce::String name = zip.getEntry(i)->filename;
        // Skips folder entries and files whose own name begins with a dot. Dots at the start of a
        // parent folder's name are not looked at.
        if (name.endsWithChar('/') || name.fromLastOccurrenceOf("/", false, false).startsWithChar('.'))
            continue;
        const int fileScale = ScaledImage::scaleFromFileName(withoutExtension(name));
        // Keeps three groups in order: display scale, other scales, no mark. At display scale 2
        // the entries a@1x, a@2x, b.xml, c@2x (0 to 3) end up as 3, 1, 0, 2. Within the first two
        // groups the archive's order is reversed, and an unmarked "a.png" comes after its marked
        // variants.
        if (fileScale == displayScale)
        {
            order.insert(order.begin(), i);
            ++atDisplayScale;
        }
        else if (fileScale != 0)
            order.insert(order.begin() + static_cast<std::ptrdiff_t>(atDisplayScale), i);
        else
            order.push_back(i);
    }
    int stored = 0;
    for (const int i : order)
    {
        const juce::String name = zip.getEntry(i)->filename;
        const std::unique_ptr<juce::InputStream> stream(zip.createStreamForEntry(i));
        if (stream == nullptr)
        {
            logError("Archive entry %s cannot be read; skipped\n", name.toRawUTF8());
            continue;
        }
        // Counts what was stored, leaving out refused entries, unknown kinds and image variants
        // whose key was already filled.
        if (addResource(keyOfEntry(name), name, *stream))
            ++stored;
    }
    return stored;
}

int StuffRepository::loadZipData(const void* data, size_t size)
{
    // Does not copy the data, so it must stay valid during the call. The stream is declared before
    // the ZIP reader, which refers to it and is therefore destroyed first.
    juce::MemoryInputStream stream(data, size, false);
    juce::ZipFile zip(stream);
    return loadZip(zip);
}

bool StuffRepository::loadEncipheredArchive(const juce::File& file, const juce::String& expectedDigest)
{
    // Held in a named variable because path points into its characters and is used by the messages
    // further down.
    const juce::String fullPath = file.getFullPathName();
    const char* path = fullPath.toRawUTF8();
    if (!file.existsAsFile())
    {
        logError("No resource archive %s\n", path);
        return false;
    }
    juce::MemoryBlock enciphered;
    if (!file.loadFileAsData(enciphered))
    {
        logError("Resource archive %s cannot be read\n", path);
        return false;
    }
    // The digest is taken over the file as stored, before the key is asked for or anything is
    // deciphered. Letter case and surrounding spaces in the expected text do not matter, but an
    // empty one matches no file.
    if (!juce::MD5(enciphered).toHexString().equalsIgnoreCase(expectedDigest.trim()))
    {
        logError("Resource archive %s does not have the expected digest; not loaded\n", path);
        return false;
    }
    const auto key = resourceArchiveKey();
    if (!key)
    {
        logError("No archive key (setting %s) for %s; not loaded\n", kArchiveKeySetting, path);
        return false;
    }
    const auto archive = decipherArchive(enciphered, *key);
    // A ZIP archive begins with a local header, or the end record when empty.
    if (!archive || archive->getSize() < 4 || std::memcmp(archive->getData(), "PK", 2) != 0)
    {
        logError("Resource archive %s does not decipher into a ZIP archive; not loaded\n", path);
        return false;
    }
    // The number of stored entries is not passed on: true means that the archive was deciphered
    // and handed to the loader, even if it is empty or some entries were skipped.
    loadZipData(archive->getData(), archive->getSize());
    return true;
}

}  // namespace qz
