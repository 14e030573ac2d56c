// The resource repository filled from archives that Python's zipfile writes:
// scale variants chosen by the display, points, rectangles, XML, SVG and
// typefaces, skipped entries, size limits, and enciphered archives.
#include "effects/runtime/StuffRepository.h"

#include "effects/runtime/EncipheredArchive.h"
#include "tests/effects/runtime/ImageFixtures.h"
#include "tests/effects/runtime/ImageTestBase.h"
#include "foundation/Registry.h"
#include "tests/effects/runtime/RuntimeLog.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using fixtures::Entry;
using fixtures::Png;

Png solid(int width, int height, juce::Colour colour)
{
    Png png;
    png.width = width;
    png.height = height;
    png.fill = colour;
    return png;
}

class StuffRepositoryTest : public ImageTest
{
protected:
    // Runs after every test, even one that an ASSERT ended early, so that a key written by the
    // archive test does not stay in the registry for later tests.
    ~StuffRepositoryTest() override { registryWrite(1, qz::kArchiveKeySetting, nullptr); }

    // Writes the archive and loads it; answers how many entries stored something.
    int load(const std::vector<Entry>& entries)
    {
        // The counter gives each call its own file name, so a second load in the same test does
        // not overwrite the first archive.
        const std::string path = folder.file("archive" + std::to_string(++archives) + ".zip");
        fixtures::writeZip(path, entries);
        juce::ZipFile zip{juce::File(path)};
        return repository.loadZip(zip);
    }

    qz::StuffRepository repository;
    int archives = 0;
};

// One colour for each variant, so a single pixel tells which file was stored.
const juce::Colour kPlain(0xffff0000), kOnce(0xff00ff00), kTwice(0xff0000ff);

// Whatever the archive's order, the display's variant wins.
TEST_F(StuffRepositoryTest, ScaleVariantsFollowTheDisplay)
{
    // The sizes tell the variants apart too: 10 pixels at 1x and 20 at 2x both come to 10 logical
    // units, while the unmarked picture has 8 pixels.
    const Entry plain = Entry::image("knob.png", solid(8, 8, kPlain));
    const Entry once = Entry::image("knob@1x.png", solid(10, 10, kOnce));
    const Entry twice = Entry::image("knob@2x.png", solid(20, 20, kTwice));
    struct Case
    {
        double display;
        juce::Colour colour;
        int scale;
    };
    // 1.5 stores at scale 2 and so takes the 2x pictures, not the 1x ones
    // resampled.
    const Case cases[] = {{2.0, kTwice, 2}, {1.0, kOnce, 1}, {1.5, kTwice, 2}};
    const std::vector<std::vector<Entry>> orders = {
        {plain, once, twice}, {twice, plain, once}, {once, twice, plain}, {plain, twice, once}};
    for (const auto& c : cases)
        for (size_t order = 0; order < orders.size(); ++order)
        {
            displayScale(c.display);
            // Each round needs an empty repository, since one that already holds "/knob" would
            // hide what this order of entries does.
            qz::StuffRepository fresh;
            const std::string path = folder.file("variants.zip");
            fixtures::writeZip(path, orders[order]);
            juce::ZipFile zip{juce::File(path)};
            // The three files share the key "/knob", and the answer is 1 in every order. A variant
            // that is passed over or replaced therefore does not add to the count.
            EXPECT_EQ(fresh.loadZip(zip), 1);
            const qz::ScaledImage* knob = fresh.getImage("/knob");
            ASSERT_NE(knob, nullptr);
            SCOPED_TRACE(testing::Message() << "display " << c.display << " order " << order);
            EXPECT_EQ(knob->getScale(), c.scale);
            EXPECT_EQ(knob->getBounds(), juce::Rectangle<int>(0, 0, 10, 10));
            EXPECT_EQ(knob->getPixelAt(5, 5), c.colour);
        }
}

// A picture whose scale differs from the display's is resampled when it is loaded. Its pixel size
// changes, but its logical size stays as it was.
TEST_F(StuffRepositoryTest, OtherScalesAreResampledToTheDisplay)
{
    displayScale(1.0);
    Png blocks;
    blocks.width = 20;
    blocks.height = 20;
    // With blocks two pixels wide, each pixel of the halved picture comes from within one block,
    // so its expected colour is known without working out a blend.
    blocks.blocks = 2;
    EXPECT_EQ(load({Entry::image("images/dial@2x.png", blocks), Entry::image("images/badge@1x.png", solid(3, 3, kOnce)),
                    Entry::image("images/flat.png", solid(6, 4, kPlain))}),
              3);
    const auto& dial = repository.getImageOrEmpty("/images/dial");
    EXPECT_EQ(dial.getScale(), 1);
    ASSERT_EQ(dial.getImage().getWidth(), 10);
    // Samples columns 1, 3, 5 and 7 on rows 1, 4 and 7. The outermost pixels are left out, as a
    // resampling filter has fewer neighbours to work with there.
    for (int y = 1; y < 9; y += 3)
        for (int x = 1; x < 9; x += 2)
            EXPECT_TRUE(fixtures::near(dial.getPixelAt(x, y), fixtures::blockColour(x, y), 3)) << x << ", " << y;
    // Unmarked pictures are taken as made for the display.
    EXPECT_EQ(repository.getImage("/images/flat")->getBounds(), juce::Rectangle<int>(0, 0, 6, 4));

    displayScale(2.0);
    qz::StuffRepository doubled;
    fixtures::writeZip(folder.file("up.zip"), {Entry::image("badge@1x.png", solid(3, 3, kOnce))});
    juce::ZipFile zip{juce::File(folder.file("up.zip"))};
    doubled.loadZip(zip);
    const auto* badge = doubled.getImage("/badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->getScale(), 2);
    // The other direction: 3 pixels at 1x become 6 at scale 2, and the logical size remains 3 x 3.
    EXPECT_EQ(badge->getImage().getWidth(), 6);
    EXPECT_EQ(badge->getBounds(), juce::Rectangle<int>(0, 0, 3, 3));
}

TEST_F(StuffRepositoryTest, PointsAndRectanglesFiles)
{
    clearErrorLog();
    load({Entry::textFile("ui/points.txt", "a: 3, 4 # note\n# only a comment\n\n   \n  b :-5,6\nno colon here\n"),
          Entry::textFile("points.txt", "c: 1,2\r\n"),
          Entry::textFile("layout/Rectangles.txt", "r: 1, 2, 30, 40\nshort: 5, 6 # the rest reads as 0\n")});
    // A key is made of the file's folder and the name on the line, without the file's own name:
    // "a" in ui/points.txt becomes "/ui/a", and "c" in a file at the top becomes "/c".
    EXPECT_EQ(repository.getPoint("/ui/a"), juce::Point<int>(3, 4));
    EXPECT_EQ(repository.getPoint("/ui/b"), juce::Point<int>(-5, 6));
    // This line ends in a carriage return and a line feed, and the carriage return must not spoil
    // the last number.
    EXPECT_EQ(repository.getPoint("/c"), juce::Point<int>(1, 2));
    // An empty or blank line taken for an entry would leave a point with an empty name under this
    // key.
    EXPECT_FALSE(repository.hasPoint("/ui/"));
    EXPECT_FALSE(repository.hasPoint("/ui/no colon here"));
    EXPECT_FALSE(repository.hasPoint("/ui/# only a comment"));
    EXPECT_NE(errorLogText().find("ui/points.txt line 6 has no \"name:\""), std::string::npos);
    // The file is called Rectangles.txt with a capital letter, so its kind is recognised in that
    // spelling as well.
    EXPECT_EQ(repository.getRectangle("/layout/r"), juce::Rectangle<int>(1, 2, 30, 40));
    EXPECT_EQ(repository.getRectangle("/layout/short"), juce::Rectangle<int>(5, 6, 0, 0));
    // An unknown name answers (0, 0), the same as a real point at the origin. Only hasPoint can
    // tell the two apart.
    EXPECT_EQ(repository.getPoint("/missing"), juce::Point<int>());
}

TEST_F(StuffRepositoryTest, FoldersHiddenFilesAndUnknownKindsAddNothing)
{
    // A leading dot hides a file at the top and in a folder alike, even when its extension is a
    // known one. The last two entries are of kinds that are not stored: a text file is not kept as
    // text just because it is readable.
    EXPECT_EQ(load({Entry::folder("images/"), Entry::image(".hidden.png", solid(2, 2, kPlain)),
                    Entry::image("images/.shadow@2x.png", solid(2, 2, kPlain)),
                    Entry::textFile("layout/.notes.xml", "<a/>"), Entry::textFile("readme.md", "# hello"),
                    Entry::textFile("fonts/licence.txt", "OFL")}),
              0);
    EXPECT_FALSE(repository.hasImage("/.hidden"));
    EXPECT_FALSE(repository.hasImage("/images/.shadow"));
    EXPECT_FALSE(repository.hasXml("/layout/.notes"));
    EXPECT_FALSE(repository.hasText("/readme"));
}

TEST_F(StuffRepositoryTest, XmlAndSvgDocuments)
{
    const char* svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\">"
                      "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#00ff00\"/></svg>";
    clearErrorLog();
    // Four of the five entries count. The broken document adds nothing, and the SVG counts once
    // although it stores two things. The extension is matched in either case, and XML is taken
    // from any folder.
    EXPECT_EQ(load({Entry::textFile("layout/Main.xml", "<layout width=\"300\"><panel/></layout>"),
                    Entry::textFile("layout/second.XML", "<layout/>"), Entry::textFile("other/x.xml", "<x/>"),
                    Entry::textFile("layout/broken.xml", "<layout><unclosed></layout>"),
                    Entry::textFile("icons/play.svg", svg)}),
              4);
    ASSERT_TRUE(repository.hasXml("/layout/Main"));
    EXPECT_EQ(repository.getXml("/layout/Main")->getIntAttribute("width"), 300);
    // The prefix is compared without regard to case, while the names come back in their own
    // spelling. "/other/x" lies outside the prefix.
    EXPECT_EQ(repository.getXmlNamesStartingWith("/LAYOUT/"), juce::StringArray({"/layout/Main", "/layout/second"}));
    EXPECT_FALSE(repository.hasXml("/layout/broken"));
    EXPECT_NE(errorLogText().find("layout/broken.xml is not an XML document"), std::string::npos);

    // An SVG gives its document and a drawable under one key.
    ASSERT_TRUE(repository.hasXml("/icons/play"));
    EXPECT_EQ(repository.getXml("/icons/play")->getTagName(), "svg");
    juce::Drawable* drawable = repository.getDrawable("/icons/play");
    ASSERT_NE(drawable, nullptr);
    juce::Image picture(juce::Image::ARGB, 20, 10, true);
    {
        juce::Graphics g(picture);
        drawable->draw(g, 1.0f);
    }
    // The rectangle fills only the left half of the 20 x 10 picture, so (5, 5) is green and (15,
    // 5) must still be transparent.
    EXPECT_EQ(picture.getPixelAt(5, 5), juce::Colour(0xff00ff00));
    EXPECT_EQ(picture.getPixelAt(15, 5).getAlpha(), 0);
}

juce::String hexOf(const juce::MemoryBlock& block)
{
    // The group size of 0 gives one unbroken run of digits; other sizes would put spaces between
    // them.
    return juce::String::toHexString(block.getData(), static_cast<int>(block.getSize()), 0);
}

// A serialised typeface as JUCE writes it, with the glyphs of "A" to "C".
juce::MemoryBlock serialisedTypeface(juce::Typeface& source)
{
    juce::CustomTypeface custom;
    // This name is stored inside the data, and hasTypefaceWithName later looks for it. The key
    // comes from the file name instead.
    custom.setCharacteristics("Serialised Face", source.getAscent(), false, false, 0);
    custom.addGlyphsFromOtherTypeface(source, 'A', 3);
    juce::MemoryOutputStream out;
    custom.writeToStream(out);
    return out.getMemoryBlock();
}

// The header of a serialised typeface that claims 2^31 - 1 glyphs and holds none.
juce::MemoryBlock hostileTypeface()
{
    // The values must be written in the order in which a CustomTypeface reads them: name, bold,
    // italic, ascent, default character and glyph count. A changed order would be rejected for
    // some other reason than the count.
    juce::MemoryOutputStream plain;
    plain.writeString("Hostile");
    plain.writeBool(false);
    plain.writeBool(false);
    plain.writeFloat(0.8f);
    plain.writeShort(0);
    // The stream ends right after this number, so a reader that took it at its word would go on
    // asking for glyphs that never come.
    plain.writeInt(0x7fffffff);
    juce::MemoryOutputStream packed;
    {
        // The compressor writes its last bytes when it is destroyed. The block must therefore
        // close before the packed data is taken, or the result would be cut short.
        juce::GZIPCompressorOutputStream zip(packed);
        zip.write(plain.getData(), plain.getDataSize());
    }
    return packed.getMemoryBlock();
}

TEST_F(StuffRepositoryTest, Typefaces)
{
    const std::string ttf = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
    if (!juce::File(ttf).existsAsFile())
        GTEST_SKIP() << "fonts-liberation2 is not installed";
    juce::MemoryBlock fontData;
    juce::File(ttf).loadFileAsData(fontData);
    const auto source = juce::Typeface::createSystemTypefaceFor(fontData.getData(), fontData.getSize());
    ASSERT_NE(source, nullptr);

    clearErrorLog();
    // Only the first two entries hold a whole typeface, so the load answers 2; the other two must
    // fail without stopping it.
    EXPECT_EQ(load({Entry::copyOf("fonts/Sans.ttf", ttf),
                    Entry::bytes("fonts/serialised.bin", hexOf(serialisedTypeface(*source)).toStdString()),
                    Entry::bytes("fonts/hostile.bin", hexOf(hostileTypeface()).toStdString()),
                    Entry::textFile("fonts/garbage.otf", "not a font at all")}),
              2);
    ASSERT_TRUE(repository.hasTypeface("/fonts/Sans"));
    // This is the name the font itself carries, not the key "/fonts/Sans".
    EXPECT_TRUE(repository.hasTypefaceWithName("Liberation Sans"));
    EXPECT_TRUE(repository.hasTypefaceWithName("Serialised Face"));
    const auto serialised = repository.getTypeface("/fonts/serialised");
    ASSERT_NE(serialised, nullptr);
    // The serialised typeface holds just the glyphs of "A" to "C", so the widths can be compared
    // only on text made of these letters.
    EXPECT_NEAR(serialised->getStringWidth("ABC"), source->getStringWidth("ABC"), 1e-3);
    EXPECT_FALSE(repository.hasTypeface("/fonts/hostile"));
    EXPECT_FALSE(repository.hasTypeface("/fonts/garbage"));
    EXPECT_NE(errorLogText().find("fonts/hostile.bin is not a whole serialised typeface"), std::string::npos);
    EXPECT_EQ(repository.getTypefaceNames(), juce::StringArray({"/fonts/Sans", "/fonts/serialised"}));
    // Storing null works as a removal: afterwards hasTypeface must not answer true for a key
    // without a typeface.
    repository.setTypeface("/fonts/Sans", nullptr);
    EXPECT_FALSE(repository.hasTypeface("/fonts/Sans"));
}

// A stream that declares a small size and goes on far beyond it, as a
// damaged or hostile archive entry would.
class LyingStream : public juce::InputStream
{
public:
    juce::int64 getTotalLength() override { return 10; }
    bool isExhausted() override { return position >= kActual; }
    int read(void* buffer, int bytes) override
    {
        // Near the end less is left than was asked for, so the smaller number is delivered, and 0
        // once everything is read. The comparison is made in 64 bits, and its result never exceeds
        // the int that was passed in.
        const int n = static_cast<int>(std::min<juce::int64>(bytes, kActual - position));
        std::memset(buffer, ' ', static_cast<size_t>(n));
        position += n;
        return n;
    }
    juce::int64 getPosition() override { return position; }
    // There is no seeking, so a reader has to take the content in one forward pass.
    bool setPosition(juce::int64) override { return false; }

    static constexpr juce::int64 kActual = 2 * qz::StuffRepository::kMaxEntryBytes;
    // Public, so that the test can see how far the reader got.
    juce::int64 position = 0;
};

TEST_F(StuffRepositoryTest, OversizedEntriesAreSkipped)
{
    clearErrorLog();
    Png huge;
    // Only the header is written, so the size has to be judged from the stated width and height
    // before any pixels are decoded. 9000 x 8000 is 72,000,000, while 64 Mi is 67,108,864.
    huge.width = 9000;   // 72 million pixels, more than 64 Mi
    huge.height = 8000;
    huge.headerOnly = true;
    // big.xml is one byte over the limit, the smallest size that must be refused. Each bad entry
    // is skipped on its own, so small.xml further on is still stored and is the only one counted.
    EXPECT_EQ(load({Entry::zeroBytes("big.xml", qz::StuffRepository::kMaxEntryBytes + 1),
                    Entry::image("huge.png", huge), Entry::textFile("small.xml", "<small/>"),
                    Entry::textFile("text.png", "no picture")}),
              1);
    EXPECT_TRUE(repository.hasXml("/small"));
    EXPECT_FALSE(repository.hasXml("/big"));
    EXPECT_FALSE(repository.hasImage("/huge"));
    const std::string log = errorLogText();
    EXPECT_NE(log.find("big.xml unpacks to more than 67108864 bytes"), std::string::npos);
    EXPECT_NE(log.find("huge.png is an image of 9000 x 8000 pixels"), std::string::npos);
    EXPECT_NE(log.find("text.png is not a PNG or JPEG image"), std::string::npos);

    LyingStream lying;
    // Passed to addResource directly, since an ordinary archive would not give a stream whose
    // length disagrees with its content.
    EXPECT_FALSE(repository.addResource("/lying", "lying.xml", lying));
    EXPECT_LT(lying.position, LyingStream::kActual);   // reading stopped at the limit
}

TEST_F(StuffRepositoryTest, EncipheredArchives)
{
    const std::string keyHex = "000102030405060708090a0b0c0d0e0f";
    fixtures::writeZip(folder.file("plain.zip"), {Entry::image("images/lamp@1x.png", solid(4, 4, kOnce)),
                                                  Entry::textFile("ui/points.txt", "p: 7, 8")});
    const std::string digest = fixtures::encipher(folder.file("plain.zip"), folder.file("stuff.bin"), keyHex,
                                                  "f0e0d0c0b0a090807060504030201000");
    ASSERT_EQ(digest.size(), 32u);
    const juce::File archive = file("stuff.bin");
    displayScale(1.0);

    clearErrorLog();
    const bool buildHasKey = qz::resourceArchiveKey().has_value();   // a build may bring a key of its own
    // A build with its own key would not report a missing one, so this check makes sense only
    // without it.
    if (!buildHasKey)
    {
        EXPECT_FALSE(repository.loadEncipheredArchive(archive, digest));
        EXPECT_NE(errorLogText().find("No archive key"), std::string::npos);
    }
    // The setting is looked up again on each load, so the repository that found no key above can
    // use this one straight away.
    ASSERT_TRUE(registryWrite(1, qz::kArchiveKeySetting, keyHex.c_str()));
    // The key is right here and the digest alone is wrong, which must be enough to refuse the
    // archive.
    EXPECT_FALSE(repository.loadEncipheredArchive(archive, "0123456789abcdef0123456789abcdef"));
    EXPECT_FALSE(repository.loadEncipheredArchive(file("missing.bin"), digest));
    // The refused loads must leave nothing behind, not even part of the archive.
    EXPECT_FALSE(repository.hasImage("/images/lamp"));

    // The digest is compared without regard to case.
    EXPECT_TRUE(repository.loadEncipheredArchive(archive, juce::String(digest).toUpperCase()));
    EXPECT_TRUE(repository.hasImage("/images/lamp"));
    EXPECT_EQ(repository.getPoint("/ui/p"), juce::Point<int>(7, 8));

    // A new repository, because the first one now holds the lamp and the last check needs one that
    // never loaded it.
    qz::StuffRepository other;
    clearErrorLog();
    // A well-formed key that is not the archive's own must fail even though the digest is right.
    ASSERT_TRUE(registryWrite(1, qz::kArchiveKeySetting, "ffffffffffffffffffffffffffffffff"));
    EXPECT_FALSE(other.loadEncipheredArchive(archive, digest));
    ASSERT_TRUE(registryWrite(1, qz::kArchiveKeySetting, "not a key"));
    if (!buildHasKey)
    {
        EXPECT_FALSE(other.loadEncipheredArchive(archive, digest));
    }
    EXPECT_FALSE(qz::archiveKeyFromHex("not a key"));
    // Called only for its log entry, as the load above is skipped on a build that has its own key.
    qz::resourceArchiveKey();
    EXPECT_NE(errorLogText().find("ResourceArchiveKey is not 32 hexadecimal digits"), std::string::npos);
    EXPECT_FALSE(other.hasImage("/images/lamp"));
}

TEST_F(StuffRepositoryTest, MapsStoreReplaceAndRelease)
{
    displayScale(2.0);
    const qz::ScaledImage& empty = repository.getImageOrEmpty("/none");
    EXPECT_TRUE(empty.isNull());
    // Every miss gives the same null image, so the returned reference does not point to a
    // temporary.
    EXPECT_EQ(&empty, &repository.getImageOrEmpty("/other"));
    EXPECT_EQ(repository.getImage("/none"), nullptr);

    repository.setImage("/a", qz::ScaledImage::createBlank(3, 3, 1));
    EXPECT_TRUE(repository.hasImage("/a"));
    repository.removeImage("/a");
    EXPECT_FALSE(repository.hasImage("/a"));

    auto list = std::make_unique<qz::StuffRepository::ImageList>();
    list->add({filled(2, 2, kPlain), {1, 2}});
    // The repository owns the list from here on, and the local pointer is empty after the move.
    // Storing another list under the same key destroys this one, so pointers to it must not be
    // kept.
    repository.setImageList("/list", std::move(list));
    repository.setImageList("/list", std::make_unique<qz::StuffRepository::ImageList>());   // releases the first
    EXPECT_EQ(repository.getImageList("/list")->size(), 0);
    EXPECT_EQ(repository.getImageListNames(), juce::StringArray({"/list"}));
    repository.removeImageList("/list");
    EXPECT_EQ(repository.getImageList("/list"), nullptr);

    repository.setXml("/x", std::make_unique<juce::XmlElement>("first"));
    // A second document under the same key replaces the first, which is destroyed with it.
    repository.setXml("/x", std::make_unique<juce::XmlElement>("second"));
    EXPECT_EQ(repository.getXml("/x")->getTagName(), "second");
    EXPECT_EQ(repository.getXml("/y"), nullptr);

    repository.setLookAndFeel("/laf", std::make_unique<juce::LookAndFeel_V2>());
    EXPECT_EQ(repository.getLookAndFeelNames(), juce::StringArray({"/laf"}));
    EXPECT_NE(repository.getLookAndFeel("/laf"), nullptr);
    // Each kind of resource has its own set of keys: "/laf" names a look and feel, and asking for
    // a drawable under it finds nothing.
    EXPECT_EQ(repository.getDrawable("/laf"), nullptr);

    repository.setText("/t", "text");
    EXPECT_EQ(repository.getText("/t"), "text");
    // Text and rectangles answer an empty value for an unknown key, while documents, image lists
    // and drawables answer nullptr, which a caller must check before use.
    EXPECT_EQ(repository.getText("/u"), "");
    repository.setRectangle("/r", {1, 2, 3, 4});
    EXPECT_TRUE(repository.hasRectangle("/r"));
    EXPECT_TRUE(repository.getRectangle("/s").isEmpty());
}

}  // namespace
