// Base64, version texts, resource paths, the XML, number and text helpers,
// and the size bounds of imported XML and Base64.
#include "effects/runtime/FrameworkUtilities.h"
#include "effects/runtime/MidiDescriptions.h"
#include "effects/runtime/TextUtilities.h"
#include "effects/runtime/XmlImport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "tests/effects/runtime/RuntimeLog.h"
#include "tests/support/TestSupport.h"

namespace {

// The length comes from strlen, so the closing zero byte is not part of the block, and a text with
// a zero inside would end there.
juce::MemoryBlock bytesOf(const char* text)
{
    return juce::MemoryBlock(text, std::strlen(text));
}

// Gives 768 bytes: the 256 values rising, falling, then rising again. The length divides by three,
// so the Base64 text needs no padding until a caller trims the block. The bounded import test
// relies on exactly this size.
juce::MemoryBlock allByteValues()
{
    juce::MemoryBlock block;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 256; ++i)
        {
            // Turning the middle round backwards gives the values other neighbours and other
            // places in their groups of three. Value 0, for example, sits at indices 0, 511 and
            // 512, which are offsets 0, 1 and 2.
            const auto byte = static_cast<uint8_t>(round == 1 ? 255 - i : i);
            block.append(&byte, 1);
        }
    return block;
}

// RFC 4648's test vectors.
TEST(Base64, Rfc4648Vectors)
{
    // Lengths 0 to 6 pass through each remainder of three at least twice, so endings with no, two
    // and one padding characters all occur.
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors)
    {
        EXPECT_EQ(qz::toBase64(bytesOf(plain)), encoded);
        EXPECT_EQ(qz::memoryBlockFromBase64(encoded), bytesOf(plain));
        // The size is worked out from the text alone and has to discount the padding: "Zg==" is
        // four characters but one byte.
        EXPECT_EQ(qz::base64DecodedSize(encoded), std::strlen(plain));
    }
}

// Every byte value, at every offset in its group of three, through our coder
// and through coreutils' base64.
TEST(Base64, AllByteValuesRoundTripAndMatchCoreutils)
{
    // Trimming 0, 1 or 2 bytes leaves 768, 767 or 766, so the text ends with no, one or two
    // padding characters. It also moves each value to another offset in its group.
    for (size_t trim = 0; trim < 3; ++trim)
    {
        juce::MemoryBlock data = allByteValues();
        data.removeSection(0, trim);
        const juce::String text = qz::toBase64(data);
        EXPECT_EQ(qz::memoryBlockFromBase64(text), data);
        EXPECT_FALSE(text.containsAnyOf("\r\n"));

        // Without the program only the comparison is dropped; the round trip above has already
        // been checked for this trim.
        if (!testsupport::haveProgram("base64"))
            continue;
        testsupport::TempDir dir;
        const std::string path = dir.file("bytes.bin");
        testsupport::writeBytes(path, std::vector<uint8_t>(static_cast<const uint8_t*>(data.getData()),
                                                           static_cast<const uint8_t*>(data.getData()) + data.getSize()));
        // With -w0 the tool neither wraps its output nor ends it with a newline, so the two texts
        // can be compared as they are.
        const auto reference = testsupport::runCommand("base64 -w0 " + testsupport::shellQuote(path));
        EXPECT_EQ(text, juce::String(reference.output));
    }
}

TEST(Base64, DecodingStopsAtPaddingAndKeepsOddCharacters)
{
    EXPECT_EQ(qz::memoryBlockFromBase64("=AAA").getSize(), 0u);
    // Two characters carry 12 bits: Q is 16, so 010000 010000 gives 01000001, which is "A", and
    // the last four bits are dropped.
    EXPECT_EQ(qz::memoryBlockFromBase64("QQ"), bytesOf("A"));        // two characters: one byte
    EXPECT_EQ(qz::memoryBlockFromBase64("QUI"), bytesOf("AB"));
    // A single character holds six bits, too few for a byte, so nothing comes out.
    EXPECT_EQ(qz::memoryBlockFromBase64("Q").getSize(), 0u);
    // The first padding character ends the decoding for good; the complete group after it is not
    // read.
    EXPECT_EQ(qz::memoryBlockFromBase64("Zm8=Zm9v"), bytesOf("fo"));
    // A character outside the alphabet counts as 255 and is not rejected.
    const juce::MemoryBlock odd = qz::memoryBlockFromBase64("A*AA");
    // The 255 is used unmasked: the first byte is 0 << 2 | 255 >> 4 = 0x0f, the second the low
    // eight bits of 255 << 4, 0xf0. Masked to six bits, the first byte would be 0x03.
    ASSERT_EQ(odd.getSize(), 3u);
    EXPECT_EQ(static_cast<uint8_t>(odd[0]), 0x0f);
    EXPECT_EQ(static_cast<uint8_t>(odd[1]), 0xf0);

    // The block starts with contents to show that decoding replaces what is there instead of
    // appending, even when there is nothing to decode.
    juce::MemoryBlock reused = bytesOf("old contents");
    qz::fromBase64("", reused);
    EXPECT_EQ(reused.getSize(), 0u);
}

TEST(Base64, BoundedImportRefusesOversizedData)
{
    const juce::String text = qz::toBase64(allByteValues());   // 768 bytes
    juce::MemoryBlock out = bytesOf("x");
    // The limit is inclusive: 768 bytes pass at 768 and are refused at 767. The refusal must also
    // empty the block, which still holds the 768 bytes of this call.
    EXPECT_TRUE(qz::fromBase64Bounded(text, out, 768));
    EXPECT_EQ(out.getSize(), 768u);
    clearErrorLog();
    EXPECT_FALSE(qz::fromBase64Bounded(text, out, 767));
    EXPECT_EQ(out.getSize(), 0u);
    EXPECT_NE(errorLogText().find("Base64 data of 768 bytes exceeds the limit of 767 bytes"), std::string::npos);
}

// The strict form accepts exactly what Python's strict decoder accepts, and
// decodes it to the same bytes.
TEST(Base64, StrictFormAgreesWithPythonsStrictDecoder)
{
    // The last literal is split because a hex escape takes all hex digits that follow; joined, the
    // "A" would be read as part of \xa9.
    const char* const texts[] = {"Zm9v",   "Zm8=",     "Zg==", "",    "QR==",     "Zm9vYmFy", "+/+/",
                                 "Zm9",    "Zm9v!",    "Zm 9v", "Zm8=Zm9v", "Z===", "Zg=",      "Zm9v\n",
                                 "Zg=a",   "Zg===",    "A*AA", "=AAA", "Zm9v\xc3\xa9" "A="};
    std::string arguments;
    std::vector<std::string> ours;
    for (const char* text : texts)
    {
        // Filled beforehand, so that a refusal which leaves the block untouched is noticed.
        juce::MemoryBlock out = bytesOf("x");
        const bool accepted = qz::fromBase64Strict(juce::String::fromUTF8(text), out, 1024);
        if (!accepted) {
            EXPECT_EQ(out.getSize(), 0u) << text;
        }
        ours.push_back(accepted ? juce::String::toHexString(out.getData(), (int) out.getSize(), 0).toStdString()
                                : "refused");
        // The texts travel as hex because some hold a newline or bytes outside ASCII, which then
        // reach the script unchanged by shell and argument decoding.
        arguments += " " + testsupport::shellQuote(juce::String::toHexString(text, (int) std::strlen(text), 0)
                                                       .toStdString());
    }
    // Valid text beyond the bound is refused too.
    juce::MemoryBlock out;
    // The text decodes to six bytes, one more than allowed.
    EXPECT_FALSE(qz::fromBase64Strict("Zm9vYmFy", out, 5));
    EXPECT_EQ(out.getSize(), 0u);

    // The skip comes after the checks that need no Python, so those still count on a machine
    // without it.
    if (!testsupport::haveProgram(testsupport::kPython))
        GTEST_SKIP() << "no python3";
    // Prints one line per argument, in order, with the same word for a refusal as above. The
    // except clause also catches a TypeError, so an interpreter that doesn't know strict_mode
    // would print "refused" for every text.
    const std::string script = "import binascii, sys\n"
                               "for text in sys.argv[1:]:\n"
                               "    try: print(binascii.a2b_base64(bytes.fromhex(text), strict_mode=True).hex())\n"
                               "    except Exception: print('refused')\n";
    const auto python = testsupport::runCommand(std::string(testsupport::kPython) + " -c "
                                                + testsupport::shellQuote(script) + arguments);
    std::string expected;
    for (size_t i = 0; i < ours.size(); ++i)
        expected += ours[i] + "\n";
    EXPECT_EQ(python.output, expected);
}

TEST(XmlImport, FilesAndTextsAreBounded)
{
    testsupport::TempDir dir;
    const juce::File file(dir.file("preset.xml"));
    testsupport::writeFile(dir.file("preset.xml"), "<?xml version=\"1.0\"?>\n<preset version=\"6\"><a/></preset>\n");
    const auto small = qz::readXmlFileBounded(file);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->getTagName(), "preset");
    // A file of exactly the limit is still read; one byte less in the limit refuses it.
    EXPECT_EQ(qz::readXmlFileBounded(file, file.getSize()) != nullptr, true);
    clearErrorLog();
    EXPECT_EQ(qz::readXmlFileBounded(file, file.getSize() - 1), nullptr);
    EXPECT_NE(errorLogText().find("preset.xml is larger than"), std::string::npos);

    // A missing file and a malformed one both end in a null pointer, so the result alone does not
    // tell a caller which it was.
    EXPECT_EQ(qz::readXmlFileBounded(juce::File(dir.file("missing.xml"))), nullptr);
    testsupport::writeFile(dir.file("broken.xml"), "<preset><a></preset>");
    EXPECT_EQ(qz::readXmlFileBounded(juce::File(dir.file("broken.xml"))), nullptr);

    // An endless source stops at the limit instead of filling memory.
    EXPECT_EQ(qz::readXmlFileBounded(juce::File("/dev/zero"), 4096), nullptr);

    EXPECT_NE(qz::parseXmlBounded("<a/>", 4), nullptr);
    EXPECT_EQ(qz::parseXmlBounded("<a/>", 3), nullptr);
}

TEST(XmlImport, ExternalEntitiesAreNotFetched)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("secret.txt"), "SECRET");
    // The entity names the file by its full path in a file URL, so a parser that resolves external
    // entities would put the file's text inside the element.
    const std::string document = "<?xml version=\"1.0\"?>\n<!DOCTYPE p [<!ENTITY e SYSTEM \"file://"
                                 + dir.file("secret.txt") + "\">]>\n<p>&e;</p>\n";
    testsupport::writeFile(dir.file("p.xml"), document);
    const auto element = qz::readXmlFileBounded(juce::File(dir.file("p.xml")));
    // Refusing the document and reading it with the entity left out are both accepted; only the
    // file's text turning up in the element fails the test.
    if (element != nullptr)
    {
        EXPECT_FALSE(element->getAllSubText().contains("SECRET"));
    }
}

// Bytes that are not UTF-8 once overran JUCE's decoder (heap buffer overflow
// under AddressSanitizer); now they are refused before any text is made.
TEST(XmlImport, BytesThatAreNotUtf8AreRefusedWithALogLine)
{
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const std::string head = "<preset format_version=\"6\" name=\"";
    const std::string tail = "\"><channels/></preset>";
    // C0 AF spells "/" in two bytes where one is enough, ED A0 80 would be U+D800, and E2 82 is
    // the start of a three-byte sequence.
    const Case cases[] = {
        {"byte F5 (never in UTF-8)", head + "\xF5\xF5\xF5\xF5" + tail},
        {"sequence cut short at the end", "<preset format_version=\"6\"/>\xE2\x82"},
        {"overlong slash", head + "\xC0\xAF" + tail},
        {"surrogate", head + "\xED\xA0\x80" + tail},
        {"lone continuation byte in text", "<preset format_version=\"6\">\x80</preset>"},
    };
    for (const Case& c : cases)
    {
        clearErrorLog();
        EXPECT_EQ(qz::parseXmlBytes(c.bytes, "test"), nullptr) << c.name;
        // Malformed XML gives a null pointer too, so the log line is what shows that the encoding
        // check made the refusal.
        EXPECT_NE(errorLogText().find("XML text from test is not valid UTF-8"), std::string::npos) << c.name;
    }

    // Real UTF-8 (and a byte order mark) reads as the characters it spells.
    const auto good = qz::parseXmlBytes("\xEF\xBB\xBF<p name=\"Caf\xC3\xA9 \xF0\x9F\xA5\x81\">x</p>", "test");
    ASSERT_NE(good, nullptr);
    // The expected text goes through CharPointer_UTF8 because a juce::String built from a plain
    // char pointer expects ASCII.
    EXPECT_EQ(good->getStringAttribute("name"), juce::String(juce::CharPointer_UTF8("Caf\xC3\xA9 \xF0\x9F\xA5\x81")));
    EXPECT_EQ(good->getAllSubText(), "x");

    // Files go the same way.
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("bad.xml"), cases[0].bytes);
    clearErrorLog();
    EXPECT_EQ(qz::readXmlFileBounded(juce::File(dir.file("bad.xml"))), nullptr);
    EXPECT_NE(errorLogText().find("is not valid UTF-8"), std::string::npos);
}

namespace {

// Counts the CPU time of the calling thread, in milliseconds, not wall time, so other load on the
// machine hardly affects the limits below.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The part repeated until the text has about `bytes` bytes, between head and tail.
std::string filled(const std::string& head, const std::string& part, const std::string& tail, size_t bytes)
{
    std::string text = head;
    // Adds only whole parts that still leave room for the tail. With "<p>", a 10-byte part, "</p>"
    // and 40 bytes, three parts fit and the text has 37 bytes. An empty part would never make the
    // text grow, hence the first condition.
    while (!part.empty() && text.size() + part.size() + tail.size() <= bytes)
        text += part;
    return text + tail;
}

}  // namespace

// Processing instructions and document types inside elements once held
// JUCE's parser for minutes on a few kilobytes. Such documents are refused at
// once; documents that read take time in proportion to their length.
TEST(XmlImport, NoDocumentHoldsTheReaderUp)
{
    // The two flags are kept apart because the reader could be stricter than xmllint. In every row
    // here they agree, so what is refused is malformed to an independent parser as well.
    struct Case
    {
        const char* name;
        std::string head, part, tail;
        bool readable;     // by us
        bool wellFormed;   // by xmllint
    };
    const Case cases[] = {
        {"XML declarations inside elements", "<preset format_version=\"6\">", "<a><?xml version=\"1.0\"?>  </a>",
         "</preset>", false, false},
        {"document types inside elements", "<p>", "<!DOCTYPE p [<!ENTITY e \"x\">]>", "</p>", false, false},
        {"unterminated comment", "<p><!--", "- -> <!-- ", "", false, false},
        {"deep nesting", "", "<a>", "", false, false},
        {"many small elements", "<p>", "<q r=\"1\"/>", "</p>", true, true},
        {"long text", "<p>", "text &amp; more ", "</p>", true, true},
    };
    // Attributes need names of their own.
    std::string attributes;
    // Repeated names would make the document malformed, and it would then be refused for that
    // instead of for the number of attributes.
    for (int i = 0; attributes.size() < 65536; ++i)
        attributes += " a" + std::to_string(i) + "=\"1\"";
    for (const size_t bytes : {size_t(16384), size_t(65536)})
    {
        // Cuts just before a space, so no attribute is split and the document stays well formed.
        // Searching from bytes - 8 leaves room for the four characters of "<p" and "/>".
        const std::string document = "<p" + attributes.substr(0, attributes.rfind(' ', bytes - 8)) + "/>";
        const double start = threadCpuMs();
        EXPECT_EQ(qz::parseXmlBytes(document, "test"), nullptr) << "more attributes than any preset element has";
        EXPECT_LT(threadCpuMs() - start, 100.0);
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        double ms[2] = {};
        for (const size_t bytes : {size_t(16384), size_t(65536)})
        {
            const std::string document = filled(c.head, c.part, c.tail, bytes);
            const double start = threadCpuMs();
            const auto element = qz::parseXmlBytes(document, "test");
            // Index 0 takes the time for 16 KB and index 1 that for 64 KB. The time is taken
            // before the checks and the xmllint run, which must not count.
            ms[bytes == 65536] = threadCpuMs() - start;
            EXPECT_EQ(element != nullptr, c.readable) << bytes;
            if (testsupport::haveProgram("xmllint"))
            {
                testsupport::TempDir dir;
                testsupport::writeFile(dir.file("doc.xml"), document);
                const auto lint = testsupport::runCommand("xmllint --noout "
                                                          + testsupport::shellQuote(dir.file("doc.xml")) + " 2>/dev/null");
                EXPECT_EQ(lint.exitCode == 0, c.wellFormed) << "xmllint, " << bytes;
            }
        }
        // Refusals have a fixed limit. For readable documents linear work would take 4 times as
        // long and quadratic work 16 times; 8 lies between, and the 5 ms absorb noise in tiny
        // timings. If 16 KB take 1 ms, 64 KB must stay under 13 ms.
        if (!c.readable)
            EXPECT_LT(ms[1], 100.0) << "refused at once";
        else
            EXPECT_LT(ms[1], 8.0 * ms[0] + 5.0) << "four times the text, not sixteen times the work";
    }

    // The 11 KB document that held the old reader for minutes.
    const std::string found = filled("<preset format_version=\"6\"><channels>",
                                     "<slot><?xml version=\"1.0\" encoding=\"UTF-8\"?>\n</slot>", "</channels></preset>",
                                     11 * 1024);
    const double start = threadCpuMs();
    EXPECT_EQ(qz::parseXmlBytes(found, "test"), nullptr);
    EXPECT_LT(threadCpuMs() - start, 100.0);
}

TEST(FrameworkUtilities, VersionTexts)
{
    struct Case
    {
        const char* a;
        const char* b;
        int sign;
    };
    // Parts compare as numbers, so 1.10 is above 1.9 although it sorts lower as text, and absent
    // parts count as zero, which makes 1.2 equal to 1.2.0.
    const Case cases[] = {{"1.2.3", "1.2.3", 0}, {"1.10", "1.9", 1},  {"", "0.0.0", 0}, {"1.2", "1.2.0", 0},
                          {"2", "10", -1},        {"1.2.3", "1.3", -1}, {"3.0.1", "3", 1}};
    for (const auto& c : cases)
    {
        // Only the sign of the result is checked; the expression below reduces it to -1, 0 or 1.
        const int order = qz::compareVersionStrings(c.a, c.b);
        EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(FrameworkUtilities, PathsSnapsAndClassification)
{
    // A bare name gets the resource folder in front; a name that already contains a slash is
    // returned unchanged.
    EXPECT_EQ(qz::imageResourcePath("knob.png"), "/images/knob.png");
    EXPECT_EQ(qz::imageResourcePath("skin/knob.png"), "skin/knob.png");
    EXPECT_EQ(qz::fontResourcePath("Sans"), "/fonts/Sans");
    EXPECT_EQ(qz::fontResourcePath("/x/Sans"), "/x/Sans");

    EXPECT_FLOAT_EQ(qz::snapTo(0.49f, 0.5f, 0.02f), 0.5f);
    EXPECT_FLOAT_EQ(qz::snapTo(0.47f, 0.5f, 0.02f), 0.47f);
    // The distance must be smaller than the tolerance: 98 is 2 away from 100 and snaps, 97 is
    // exactly 3 away and stays.
    EXPECT_EQ(qz::snapTo(98, 100, 3), 100);
    EXPECT_EQ(qz::snapTo(97, 100, 3), 97);

    // The result is 2 when every text starts like a number, so "4 ms" and ".5" count, and 1 as
    // soon as one does not. An empty list has nothing against it and gives the 2 on top of the 8
    // passed in.
    EXPECT_EQ(qz::classifyTexts({"12", "-3"}, 0), 2);
    EXPECT_EQ(qz::classifyTexts({"12", "dB"}, 0), 1);
    EXPECT_EQ(qz::classifyTexts({"4 ms", ".5"}, 0), 2);
    EXPECT_EQ(qz::classifyTexts({"4", ""}, 0), 1);
    EXPECT_EQ(qz::classifyTexts({}, 8), 10);
}

TEST(FrameworkUtilities, FindElementWithAttributeDepthFirst)
{
    const auto root = juce::parseXML(R"(<a id="r"><b><c id="x" n="1"/></b><d id="x" n="2"/></a>)");
    ASSERT_NE(root, nullptr);
    // The search includes the element it starts from, and it returns a pointer into the tree, so
    // the result is valid only as long as the root lives.
    EXPECT_EQ(qz::findElementWithAttribute(*root, "id", "r"), root.get());
    const auto* found = qz::findElementWithAttribute(*root, "id", "x");
    ASSERT_NE(found, nullptr);
    // The match nested in <b> comes first in document order. A search level by level would have
    // found <d>, with n = 2.
    EXPECT_EQ(found->getStringAttribute("n"), "1");
    EXPECT_EQ(qz::findElementWithAttribute(*root, "id", "y"), nullptr);
}

TEST(TextUtilities, BytesTokensAndLines)
{
    // Where one block is the beginning of the other, the shorter one sorts first.
    EXPECT_EQ(qz::compareBytes(bytesOf("ab"), bytesOf("abc")), -1);
    EXPECT_EQ(qz::compareBytes(bytesOf("abc"), bytesOf("ab")), 1);
    EXPECT_EQ(qz::compareBytes({}, {}), 0);
    // Read as signed char, 0x80 would be -128 and sort below 0x7f.
    EXPECT_EQ(qz::compareBytes(bytesOf("\x80"), bytesOf("\x7f")), 1);   // unsigned bytes
    EXPECT_EQ(qz::compareBytes(bytesOf("abd"), bytesOf("abc")), 1);

    // Quoted text stays one token and keeps its quotes, and the separator at the end yields an
    // empty last token.
    EXPECT_EQ(qz::tokensOf("load \"my kit\"\tnow\n"), (juce::StringArray{"load", "\"my kit\"", "now", ""}));
    EXPECT_EQ(qz::tokensOfWith("a;b|'c;d'", ";|", "'"), (juce::StringArray{"a", "b", "'c;d'"}));
    // Each line break character becomes a space of its own, so "\r\n" leaves two.
    EXPECT_EQ(qz::withoutLineBreaks("one\r\ntwo\nthree"), "one  two three");
}

TEST(MidiDescriptions, MessageTexts)
{
    struct Case
    {
        juce::MidiMessage message;
        const char* text;
    };
    // The cast picks the overload with a velocity from 0 to 127; a plain int would be ambiguous
    // between it and the float one.
    juce::MidiMessage late = juce::MidiMessage::noteOn(10, 38, static_cast<juce::uint8>(127));
    late.setTimeStamp(480.0);
    const uint8_t sysex[] = {0x7e, 0x01};
    // All sound off shares its text with all notes off, and messages that belong to no channel
    // show channel 0. The sysex text lists only the payload, without the F0 and F7 that
    // createSysExMessage puts around it.
    const Case cases[] = {
        {juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), "note 60 on vel: 100 (ch: 1 timestamp: 0)"},
        {juce::MidiMessage::noteOff(2, 61), "note 61 off vel: 0 (ch: 2 timestamp: 0)"},
        {late, "note 38 on vel: 127 (ch: 10 timestamp: 480)"},
        {juce::MidiMessage::controllerEvent(1, 7, 90), "CC 7: 90 (ch: 1 timestamp: 0)"},
        {juce::MidiMessage::allNotesOff(3), "all notes off (ch: 3 timestamp: 0)"},
        {juce::MidiMessage::allSoundOff(3), "all notes off (ch: 3 timestamp: 0)"},
        {juce::MidiMessage::programChange(1, 5), "program change: 5 (ch: 1 timestamp: 0)"},
        {juce::MidiMessage::pitchWheel(1, 8192), "pitch: 8192 (ch: 1 timestamp: 0)"},
        {juce::MidiMessage::createSysExMessage(sysex, 2), "sysex: 7e 01 (ch: 0 timestamp: 0)"},
        {juce::MidiMessage::timeSignatureMetaEvent(7, 8), "time signature meta event: 7/8 (ch: 0 timestamp: 0)"},
        {juce::MidiMessage::midiClock(), "MIDI clock (ch: 0 timestamp: 0)"},
        {juce::MidiMessage::songPositionPointer(32), "song position pointer: 32 (ch: 0 timestamp: 0)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qz::describeMidiMessage(c.message), c.text);
}

TEST(MidiDescriptions, ChannelRanges)
{
    juce::AudioBuffer<float> buffer(4, 8);
    buffer.clear();
    // JUCE keeps a flag for a cleared buffer and can skip work while it is set, so the copy below
    // has to reset it.
    EXPECT_TRUE(buffer.hasBeenCleared());
    qz::copyChannelToRange(buffer, 1, 3);
    EXPECT_FALSE(buffer.hasBeenCleared());   // marked not clear, even for a silent source

    // A ramp in channel 0, the source of the copy, makes the last sample 7, so a copy that stopped
    // early would show there.
    for (int i = 0; i < 8; ++i)
        buffer.setSample(0, i, static_cast<float>(i));
    qz::copyChannelToRange(buffer, 1, 9);     // channels past the buffer are left alone
    for (int ch = 1; ch < 4; ++ch)
        EXPECT_EQ(buffer.getSample(ch, 7), 7.0f);
    // Channel 1 lies before the range and must keep its copy, while 2 and 3 fall silent.
    qz::clearChannelRange(buffer, 2, 4);
    EXPECT_EQ(buffer.getSample(1, 7), 7.0f);
    EXPECT_EQ(buffer.getSample(2, 7), 0.0f);
    EXPECT_EQ(buffer.getSample(3, 7), 0.0f);

    // With channels but no samples there is nothing to copy, and the call must leave the buffer's
    // size alone.
    juce::AudioBuffer<float> empty(2, 0);
    qz::copyChannelToRange(empty, 1, 2);
    EXPECT_EQ(empty.getNumSamples(), 0);
}

}  // namespace
