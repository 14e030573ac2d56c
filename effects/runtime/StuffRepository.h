// The framework's store of named GUI resources: XML documents, points,
// rectangles, images at the display's scale, image lists, drawables,
// look-and-feels, typefaces and texts. Filled from ZIP archives (in memory, in
// a file, or enciphered) whose entries' extensions decide what each becomes;
// keys are entry paths without extension, with a leading "/". One exists per
// process, owned by the plug-in resources. Message thread only, no locking.
#pragma once

#include "effects/runtime/ScaledImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

namespace qz {

class StuffRepository
{
public:
    // An entry is skipped (and logged) when it unpacks to more than this ...
    static constexpr int64_t kMaxEntryBytes = int64_t(64) << 20;
    // ... or is an image of more than kMaxImagePixels pixels.

    // One picture of an image list and where it is drawn.
    struct ImageListEntry
    {
        juce::Image image;
        juce::Point<int> position;
    };
    using ImageList = juce::Array<ImageListEntry>;

    StuffRepository() = default;
    virtual ~StuffRepository() = default;
    StuffRepository(const StuffRepository&) = delete;
    StuffRepository& operator=(const StuffRepository&) = delete;

    // XML documents (owned).
    bool hasXml(const juce::String& name) const;
    juce::XmlElement* getXml(const juce::String& name) const;
    // Every key that begins with the prefix, ignoring case, in key order.
    juce::StringArray getXmlNamesStartingWith(const juce::String& prefix) const;
    void setXml(const juce::String& name, std::unique_ptr<juce::XmlElement> element);

    bool hasPoint(const juce::String& name) const;
    // (0, 0) when absent.
    juce::Point<int> getPoint(const juce::String& name) const;
    void setPoint(const juce::String& name, juce::Point<int> point);

    bool hasRectangle(const juce::String& name) const;
    // Empty when absent.
    juce::Rectangle<int> getRectangle(const juce::String& name) const;
    void setRectangle(const juce::String& name, juce::Rectangle<int> rectangle);

    bool hasImage(const juce::String& name) const;
    // Null when absent.
    const ScaledImage* getImage(const juce::String& name) const;
    // The stored image, or one shared null image at the display's scale.
    const ScaledImage& getImageOrEmpty(const juce::String& name) const;
    void setImage(const juce::String& name, const ScaledImage& image);
    void removeImage(const juce::String& name);

    // Image lists (owned; setting a name again releases the old list).
    bool hasImageList(const juce::String& name) const;
    const ImageList* getImageList(const juce::String& name) const;
    juce::StringArray getImageListNames() const;
    void setImageList(const juce::String& name, std::unique_ptr<ImageList> list);
    void removeImageList(const juce::String& name);

    // Drawables (owned).
    bool hasDrawable(const juce::String& name) const;
    juce::Drawable* getDrawable(const juce::String& name) const;
    void setDrawable(const juce::String& name, std::unique_ptr<juce::Drawable> drawable);

    // Look-and-feels (owned; they must outlive the components that use them).
    bool hasLookAndFeel(const juce::String& name) const;
    juce::LookAndFeel* getLookAndFeel(const juce::String& name) const;
    juce::StringArray getLookAndFeelNames() const;
    void setLookAndFeel(const juce::String& name, std::unique_ptr<juce::LookAndFeel> lookAndFeel);

    // Typefaces (shared). Setting a null typeface removes the entry.
    bool hasTypeface(const juce::String& name) const;
    juce::Typeface::Ptr getTypeface(const juce::String& name) const;
    juce::StringArray getTypefaceNames() const;
    void setTypeface(const juce::String& name, juce::Typeface::Ptr typeface);
    // True when a stored typeface's own name is the family name.
    bool hasTypefaceWithName(const juce::String& familyName) const;

    bool hasText(const juce::String& name) const;
    // Empty when absent.
    juce::String getText(const juce::String& name) const;
    void setText(const juce::String& name, const juce::String& text);

    // Interprets one archive entry by its file name: ".xml" documents, ".png",
    // ".jpg" and ".jpeg" images (the first scale variant of a name wins;
    // others are resampled to the display's scale), typefaces under "fonts/"
    // (".bin" serialised, ".ttf", ".otf"), "points.txt" and "rectangles.txt"
    // files, and ".svg" pictures (an XML document and a drawable under one
    // key). Anything else, and anything that does not parse or decode, is
    // skipped (logged). Answers whether something was stored.
    virtual bool addResource(const juce::String& path, const juce::String& fileName, juce::InputStream& stream);

    // Adds every entry except folders and hidden files, those made for the
    // display's scale first, then those of another scale, then those without
    // a scale mark. Answers how many entries stored something.
    int loadZip(juce::ZipFile& zip);
    // loadZip over the bytes, which are read in place (not copied).
    int loadZipData(const void* data, size_t size);
    // Loads an archive enciphered for shipping: the file's MD5 digest must be
    // the expected hexadecimal text, and the archive key (a setting or the
    // build's, see EncipheredArchive.h) must decipher it into a ZIP archive.
    // False, and nothing loaded, for a missing file, a digest mismatch, no key
    // or a wrong one.
    bool loadEncipheredArchive(const juce::File& file, const juce::String& expectedDigest);

private:
    bool addImage(const juce::String& path, const juce::String& fileName, juce::InputStream& stream);
    bool addTypeface(const juce::String& path, const juce::String& fileName, juce::InputStream& stream);
    bool addPoints(const juce::String& path, const juce::String& fileName, juce::InputStream& stream);
    bool addRectangles(const juce::String& path, const juce::String& fileName, juce::InputStream& stream);
    bool addXml(const juce::String& path, const juce::String& fileName, juce::InputStream& stream, bool svg);

    std::map<juce::String, std::unique_ptr<juce::XmlElement>> xmlDocuments;
    std::map<juce::String, juce::Point<int>> points;
    std::map<juce::String, juce::Rectangle<int>> rectangles;
    std::map<juce::String, ScaledImage> images;
    std::map<juce::String, std::unique_ptr<ImageList>> imageLists;
    std::map<juce::String, std::unique_ptr<juce::Drawable>> drawables;
    std::map<juce::String, std::unique_ptr<juce::LookAndFeel>> lookAndFeels;
    std::map<juce::String, juce::Typeface::Ptr> typefaces;
    std::map<juce::String, juce::String> texts;
};

}  // namespace qz
