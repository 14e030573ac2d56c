// Banks and presets as XML documents: what is written, what is read back, the
// documents that are refused, the converters, and the merge of factory banks.
#include "effects/runtime/FrameworkUtilities.h"
#include "effects/runtime/PresetManager.h"
#include "effects/runtime/XmlBinary.h"
#include "effects/runtime/XmlImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "tests/effects/runtime/MessageLoop.h"
#include "tests/effects/runtime/PresetTestSupport.h"
#include "tests/effects/runtime/RuntimeLog.h"
#include "tests/support/TestSupport.h"

namespace {

using presettest::Recorder;
using presettest::sqlite;
using presettest::stateContent;
using Strings = std::vector<std::string>;

// Managers come from make and work on real files in dir. Action messages arrive through the
// message loop, so a test that compares recorded events has to call settle between the change and
// the comparison.
class PresetExchangeTest : public MessageLoopTest
{
protected:
    // Creates the file and opens it for writing. slots 0 lets banks grow as needed, while a
    // positive number gives a bank that many slots from the start. The checks are EXPECT, since
    // ASSERT can only return from a void function, so a failure here still returns a manager.
    std::unique_ptr<qz::PresetManager> make(const std::string& name, int slots, const juce::String& product = "Product")
    {
        const std::string file = dir.file(name);
        EXPECT_TRUE(qz::PresetManager::createDatabase(juce::File(file)));
        auto manager = std::make_unique<qz::PresetManager>(product, slots, juce::File(file));
        EXPECT_TRUE(manager->open(true, false));
        return manager;
    }

    static std::unique_ptr<juce::XmlElement> parse(const juce::String& text)
    {
        auto element = juce::parseXML(text);
        EXPECT_NE(element, nullptr) << text;
        return element;
    }

    // Names are joined in document order, so a comparison pins the order of the attributes as well
    // as their presence.
    static juce::String attributeNames(const juce::XmlElement& element)
    {
        juce::StringArray names;
        for (int i = 0; i < element.getNumAttributes(); ++i)
            names.add(element.getAttributeName(i));
        return names.joinIntoString(",");
    }

    // Lets the action messages arrive.
    static void settle() { pump(30); }

    testsupport::TempDir dir;
};

TEST_F(PresetExchangeTest, BankOfAFixedSlotManagerWritesOnlyItsFilledSlots)
{
    auto m = make("user.db", 128);
    // The apostrophe and angle brackets have to survive SQL on the way in and XML escaping on the
    // way out.
    ASSERT_TRUE(m->insertBank(0, "Rock 'n' <Roll>", "licensed", false));
    const juce::MemoryBlock first = stateContent("<state gain=\"0.5\"/>");
    const juce::MemoryBlock sixth = stateContent("<state gain=\"0.75\"><bus name=\"kick\"/></state>");
    ASSERT_TRUE(m->setPresetContent(0, 0, first, false));
    ASSERT_TRUE(m->renamePreset(0, 0, "First", false));
    ASSERT_TRUE(m->setPresetContent(0, 5, sixth, false));
    ASSERT_TRUE(m->renamePreset(0, 5, "Sixth", false));
    ASSERT_TRUE(m->setPresetFlag(0, 5, 1, false));

    EXPECT_EQ(m->createPresetXml(0, 1, false), nullptr);   // an empty slot gives no element
    std::unique_ptr<juce::XmlElement> bank(m->createBankXml(0, false));
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->getTagName(), "bank");
    EXPECT_EQ(attributeNames(*bank), "manager_format_version,name,product_name,created_with,allow_condition");
    EXPECT_EQ(bank->getStringAttribute("name"), "Rock 'n' <Roll>");
    EXPECT_EQ(bank->getIntAttribute("created_with"), 5123);
    EXPECT_EQ(bank->getStringAttribute("allow_condition"), "licensed");
    // Of 128 slots the two filled ones are written. Position and slot differ, so the index
    // attribute carries the slot: the second child, at position 1, has index 5.
    ASSERT_EQ(bank->getNumChildElements(), 2);
    const auto* child = bank->getChildElement(1);
    EXPECT_EQ(attributeNames(*child), "manager_format_version,name,flag,product_name,content,index");
    EXPECT_EQ(bank->getChildElement(0)->getIntAttribute("index"), 0);
    EXPECT_EQ(child->getIntAttribute("index"), 5);
    EXPECT_EQ(child->getStringAttribute("flag"), "1");
    EXPECT_EQ(child->getStringAttribute("content"), qz::toBase64(sixth));

    // Through a bank file, as the panels write and read them.
    const juce::File file(dir.file("Rock.sxb"));
    ASSERT_TRUE(bank->writeTo(file));
    EXPECT_TRUE(file.loadFileAsString().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // A second parser judges the file. xmllint --noout prints nothing for good XML, and echo runs
    // only when it succeeds, so a complaint or failure changes the output.
    EXPECT_EQ(testsupport::runCommand("xmllint --noout " + testsupport::shellQuote(file.getFullPathName().toStdString())
                                      + " && echo well-formed")
                  .output,
              "well-formed\n");
    auto document = qz::readXmlFileBounded(file);
    ASSERT_NE(document, nullptr);
    Recorder recorder(*m);
    // Index -1 appends behind bank 0. With true as last argument the listener is called directly
    // first, and the action message comes later through the loop, which is why settle has to run
    // before the comparison.
    ASSERT_TRUE(m->insertBankFromXml(-1, *document, "", true));
    settle();
    EXPECT_EQ(recorder.events(), (Strings{"bankInserted 1", "message pm_bi;1"}));
    EXPECT_EQ(m->getNumPresets(1), 128);
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(m->isPresetSlotEmpty(1, i), i != 0 && i != 5) << i;
    juce::MemoryBlock read;
    ASSERT_TRUE(m->getPresetContent(1, 5, read));
    EXPECT_EQ(read, sixth);
    EXPECT_EQ(m->getPresetName(1, 5), "Sixth");
    EXPECT_EQ(m->getPresetFlag(1, 5), 1);
    EXPECT_EQ(m->getBankAllowCondition(1), "licensed");
    EXPECT_EQ(presettest::checkFile(m->getFile().getFullPathName().toStdString(), 128), "ok\n");
}

TEST_F(PresetExchangeTest, WithoutFixedSlotsTheGapsBelowTheLargestIndexAreFilled)
{
    auto m = make("user.db", 0);
    // The larger index comes first to show that order in the document does not matter. Index 3
    // makes 3 + 1 = 4 presets, and places 1 and 2 are filled with empty ones. The Base64 text AAEC
    // stands for the bytes 0, 1, 2.
    const auto bank = parse("<bank manager_format_version=\"1\" name=\"Gaps\" product_name=\"Product\">"
                            "<preset index=\"3\" name=\"Three\" flag=\"0\" product_name=\"Product\" content=\"AAEC\"/>"
                            "<preset index=\"0\" name=\"Zero\" flag=\"2\" product_name=\"Product\" content=\"\"/>"
                            "</bank>");
    ASSERT_TRUE(m->insertBankFromXml(0, *bank, "", false));
    ASSERT_EQ(m->getNumPresets(0), 4);
    EXPECT_EQ(m->getPresetName(0, 0), "Zero");
    EXPECT_TRUE(m->isPresetSlotEmpty(0, 1));
    EXPECT_TRUE(m->isPresetSlotEmpty(0, 2));
    EXPECT_EQ(m->getPresetName(0, 3), "Three");
    EXPECT_EQ(m->getBankCreatedWith(0), 5123);   // absent: the current version
    juce::MemoryBlock read;
    ASSERT_TRUE(m->getPresetContent(0, 3, read));
    EXPECT_EQ(read, juce::MemoryBlock("\x00\x01\x02", 3));
    EXPECT_EQ(presettest::checkFile(m->getFile().getFullPathName().toStdString(), 0), "ok\n");
}

TEST_F(PresetExchangeTest, InlineXmlReadsBackToTheSameState)
{
    auto m = make("user.db", 4);
    ASSERT_TRUE(m->insertBank(0, "B", "", false));
    const juce::String state = "<state version=\"3\"><param id=\"gain\" value=\"-6.5\"/><text>a &amp; b</text></state>";
    ASSERT_TRUE(m->setPresetContent(0, 1, stateContent(state), false));
    ASSERT_TRUE(m->renamePreset(0, 1, "Inline", false));

    std::unique_ptr<juce::XmlElement> preset(m->createPresetXml(0, 1, true));
    ASSERT_NE(preset, nullptr);
    EXPECT_FALSE(preset->hasAttribute("content"));
    ASSERT_NE(preset->getChildByName("state"), nullptr);

    Recorder recorder(*m);
    // false writes into slot 3 rather than inserting a new preset. Content and name both change,
    // yet a single presetChanged is announced.
    ASSERT_TRUE(m->insertPresetFromXml(false, 0, 3, *preset, "Inline", true));
    settle();
    EXPECT_EQ(recorder.events(), (Strings{"presetChanged 0 3", "message pm_ph;0;3"}));
    juce::MemoryBlock read;
    ASSERT_TRUE(m->getPresetContent(0, 3, read));
    const auto unwrapped = qz::getXmlFromBinary(read.getData(), read.getSize());
    ASSERT_NE(unwrapped, nullptr);
    // Compared as elements, since the wrapped bytes may differ in spacing. The false makes the
    // order of attributes count.
    EXPECT_TRUE(unwrapped->isEquivalentTo(parse(state).get(), false));
    EXPECT_EQ(m->getPresetName(0, 3), "Inline");

    // Content that is not a wrapped state is written as Base64 even inline.
    ASSERT_TRUE(m->setPresetContent(0, 2, juce::MemoryBlock("raw", 3), false));
    std::unique_ptr<juce::XmlElement> raw(m->createPresetXml(0, 2, true));
    EXPECT_EQ(raw->getStringAttribute("content"), "cmF3");
}

// The binary form agrees with what JUCE's AudioProcessor writes: "VC2!", the
// text's length, the text on one line and a zero byte.
TEST_F(PresetExchangeTest, StateBinaryFormHasTheHostChunkLayout)
{
    const auto element = parse("<state a=\"1\"><b/></state>");
    // Starts filled to show that copyXmlToBinary replaces the block's content: appended output
    // would be 5 bytes too long.
    juce::MemoryBlock block("stale", 5);
    qz::copyXmlToBinary(*element, block);
    const juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <state a=\"1\"><b/></state>";
    // Four bytes of mark, four of length, the text and a zero. Here that is 8 + 64 + 1 = 73;
    // characters and bytes agree because the text is ASCII.
    ASSERT_EQ(block.getSize(), 8u + static_cast<size_t>(text.length()) + 1u);
    const auto* bytes = static_cast<const uint8_t*>(block.getData());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 4), "VC2!");
    // The length is stored low byte first and leaves out the closing zero: 64 is written as 64, 0,
    // 0, 0.
    EXPECT_EQ(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24, text.length());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes) + 8, static_cast<size_t>(text.length())),
              text.toStdString());
    EXPECT_EQ(bytes[block.getSize() - 1], 0);
    EXPECT_TRUE(qz::getXmlFromBinary(block.getData(), block.getSize())->isEquivalentTo(element.get(), false));
    EXPECT_EQ(qz::getXmlFromBinary("VC2!", 4), nullptr);
    // Here the announced 5 bytes are present, the element and the literal's own zero, so the wrong
    // mark alone is the reason for null. The block in the check above stops before its length
    // field.
    EXPECT_EQ(qz::getXmlFromBinary("XXXX\x05\x00\x00\x00<a/>", 13), nullptr);

    // Text beside elements that have elements of their own (the fuzzer's
    // finding: JUCE's one-line writer crashed on the element after the text).
    const std::string mixed = "<state>(<text><state></state></text></state>";
    std::string wrapped = "VC2!";
    // Writes the text length, 44, low byte first as 44, 0, 0, 0. No zero byte follows the text, so
    // the reader has to go by the length.
    for (int i = 0; i < 4; ++i)
        wrapped += static_cast<char>((mixed.size() >> (8 * i)) & 0xFF);
    wrapped += mixed;
    const auto read = qz::getXmlFromBinary(wrapped.data(), wrapped.size());
    ASSERT_NE(read, nullptr);
    juce::MemoryBlock again;
    qz::copyXmlToBinary(*read, again);
    const auto readAgain = qz::getXmlFromBinary(again.getData(), again.getSize());
    ASSERT_NE(readAgain, nullptr);
    EXPECT_TRUE(readAgain->isEquivalentTo(read.get(), false));
    EXPECT_EQ(readAgain->getAllSubText(), "(");
}

// Wrapped states from outside (a host's chunk, an imported preset's content)
// are checked before they are parsed: text that is not UTF-8 or that would
// take JUCE's reader quadratic time gives no element, quickly, and a preset
// holding such content still exports, as Base64.
TEST_F(PresetExchangeTest, WrappedStatesFromOutsideAreCheckedBeforeTheyAreParsed)
{
    // Announces the true size, so a case is refused for its text and not for a wrong header.
    auto wrapped = [](const std::string& text) {
        std::string bytes = "VC2!";
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((text.size() >> (8 * i)) & 0xFF);
        return bytes + text;
    };
    std::string manyAttributes = "<state";
    for (int i = 0; i < 40000; ++i)
        manyAttributes += " a" + std::to_string(i) + "=\"1\"";
    manyAttributes += "/>";
    // C3 opens a two-byte character and F0 a four-byte one, and the text ends too early for both.
    // C0 AF is the slash, 2F, in two bytes instead of one. ED A0 80 would be D800, half of a
    // surrogate pair.
    const std::pair<const char*, std::string> cases[] = {
        {"a lead byte at the end", wrapped("<state name=\"a\"/>\xC3")},
        {"a lead byte before the announced end", wrapped("<state name=\"\xF0\x9F")},
        {"an overlong form", wrapped("<state name=\"\xC0\xAF\"/>")},
        {"a surrogate", wrapped("<state name=\"\xED\xA0\x80\"/>")},
        {"40000 attributes", wrapped(manyAttributes)},
        {"a document type", wrapped("<!DOCTYPE s [<!ENTITY e \"x\">]><state name=\"&e;\"/>")},
    };
    auto m = make("user.db", 8);
    ASSERT_TRUE(m->insertBank(0, "B", "", false));
    int slot = 0;
    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE(name);
        // The two seconds cover reading, storing and exporting, and the export asks for inline XML
        // and so meets the same content again. steady_clock does not jump when the system time is
        // set.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(qz::getXmlFromBinary(bytes.data(), bytes.size()), nullptr);
        ASSERT_TRUE(m->setPresetContent(0, slot, juce::MemoryBlock(bytes.data(), bytes.size()), false));
        std::unique_ptr<juce::XmlElement> preset(m->createPresetXml(0, slot, true));
        ASSERT_NE(preset, nullptr);
        EXPECT_EQ(preset->getNumChildElements(), 0);
        EXPECT_EQ(preset->getStringAttribute("content"),
                  qz::toBase64(juce::MemoryBlock(bytes.data(), bytes.size())));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        ++slot;
    }
}

// Documents that are refused leave the file as it was; inside a bank a bad
// child is skipped and the rest imported.
TEST_F(PresetExchangeTest, BadDocumentsAreRefused)
{
    auto m = make("user.db", 0);
    ASSERT_TRUE(m->insertBank(0, "B", "", false));
    // Gives index 0 a target, so that a refusal is due to the document and not to the index.
    ASSERT_TRUE(m->insertEmptyPreset(0, 0, false));
    const std::string file = m->getFile().getFullPathName().toStdString();
    // Contents are counted so that one left behind by a refused preset, with no row pointing at
    // it, would show.
    const std::string rows = "SELECT * FROM banks; SELECT * FROM presets; SELECT count(*) FROM presetcontents;";

    // Each text departs from an acceptable preset in one point: format version, product, absent
    // product, name or flag, tag, a character outside Base64, and data after the padding.
    const char* const presets[] = {
        "<preset manager_format_version=\"2\" name=\"n\" flag=\"0\" product_name=\"Product\" content=\"\"/>",
        "<preset manager_format_version=\"1\" name=\"n\" flag=\"0\" product_name=\"Other\" content=\"\"/>",
        "<preset manager_format_version=\"1\" name=\"n\" flag=\"0\" content=\"\"/>",
        "<preset manager_format_version=\"1\" flag=\"0\" product_name=\"Product\" content=\"\"/>",
        "<preset manager_format_version=\"1\" name=\"n\" product_name=\"Product\" content=\"\"/>",
        "<patch manager_format_version=\"1\" name=\"n\" flag=\"0\" product_name=\"Product\" content=\"\"/>",
        "<preset manager_format_version=\"1\" name=\"n\" flag=\"0\" product_name=\"Product\" content=\"AA*A\"/>",
        "<preset manager_format_version=\"1\" name=\"n\" flag=\"0\" product_name=\"Product\" content=\"QQ==QQ==\"/>",
    };
    const std::string before = sqlite(file, rows);
    for (const char* text : presets)
    {
        SCOPED_TRACE(text);
        auto document = parse(text);
        // Both ways in are tried: false writes over preset 0, true inserts a new one there.
        EXPECT_FALSE(m->insertPresetFromXml(false, 0, 0, *document, "", true));
        EXPECT_FALSE(m->insertPresetFromXml(true, 0, 0, *document, "", true));
    }
    const char* const banks[] = {
        "<bank manager_format_version=\"2\" name=\"b\" product_name=\"Product\"/>",
        "<bank manager_format_version=\"1\" name=\"b\" product_name=\"Other\"/>",
        "<bank manager_format_version=\"1\" product_name=\"Product\"/>",
        "<folder manager_format_version=\"1\" name=\"b\" product_name=\"Product\"/>",
    };
    for (const char* text : banks)
    {
        SCOPED_TRACE(text);
        auto document = parse(text);
        EXPECT_FALSE(m->insertBankFromXml(0, *document, "", true));
    }
    EXPECT_EQ(sqlite(file, rows), before);

    // A preset element without a format version and no converter is version 0.
    auto old = parse("<preset name=\"Old\" flag=\"0\" product_name=\"Product\" content=\"AAAA\"/>");
    EXPECT_TRUE(m->insertPresetFromXml(false, 0, 0, *old, "", false));
    EXPECT_EQ(m->getPresetName(0, 0), "Old");
}

TEST_F(PresetExchangeTest, BadChildrenOfABankAreSkippedAndTheResultIsFalse)
{
    auto m = make("user.db", 0);
    auto fixed = make("fixed.db", 8);
    // Holds the preset counts expected after the import, without fixed slots and with eight. The
    // good child sits at index 1, so the first count is 2 when the other child is skipped: a
    // filled gap at 0 and the good preset.
    struct Case
    {
        const char* why;
        const char* child;
        int presetsWithout, presetsFixed;
    };
    const char* const good = "<preset index=\"1\" name=\"Good\" flag=\"0\" product_name=\"Product\" content=\"AAAA\"/>";
    // Index 8 is one past the last of eight slots, but without fixed slots it is taken and gives 9
    // presets. A million is refused there too, so such an index cannot make the gap filling write
    // a million rows. For a taken index the first child wins.
    const Case cases[] = {
        {"no index", "<preset name=\"x\" flag=\"0\" product_name=\"Product\" content=\"AAAA\"/>", 2, 8},
        {"negative index", "<preset index=\"-1\" name=\"x\" flag=\"0\" product_name=\"Product\" content=\"\"/>", 2,
         8},
        {"index not a number", "<preset index=\"two\" name=\"x\" flag=\"0\" product_name=\"Product\"/>", 2, 8},
        {"index taken", "<preset index=\"1\" name=\"Twin\" flag=\"0\" product_name=\"Product\" content=\"\"/>", 2, 8},
        {"index beyond the slots", "<preset index=\"8\" name=\"x\" flag=\"0\" product_name=\"Product\"/>", 9, 8},
        {"index of a million", "<preset index=\"1000000\" name=\"x\" flag=\"0\" product_name=\"Product\"/>", 2, 8},
        {"invalid Base64", "<preset index=\"3\" name=\"x\" flag=\"0\" product_name=\"Product\" content=\"A=A=\"/>",
         2, 8},
        {"another product", "<preset index=\"3\" name=\"x\" flag=\"0\" product_name=\"Other\" content=\"\"/>", 2, 8},
    };
    int banksWithout = 0, banksFixed = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        const juce::String text = juce::String("<bank manager_format_version=\"1\" name=\"") + c.why
                                  + "\" product_name=\"Product\">" + good + c.child + "</bank>";
        // The one case whose result differs between the managers. Its child has no content
        // attribute, and that does not count against it.
        const bool acceptedWithout = std::string(c.why) == "index beyond the slots";
        // Parsed anew for each manager, because an import can change the document it is given, as
        // the converter test shows.
        auto forWithout = parse(text);
        EXPECT_EQ(m->insertBankFromXml(-1, *forWithout, "", false), acceptedWithout);
        // A false result does not mean that nothing was imported: the bank is appended even so,
        // hence the count that goes up either way.
        ++banksWithout;
        auto forFixed = parse(text);
        EXPECT_FALSE(fixed->insertBankFromXml(-1, *forFixed, "", false));
        ++banksFixed;
        // The bank itself and its good child are imported.
        EXPECT_EQ(m->getBankName(banksWithout - 1), c.why);
        EXPECT_EQ(m->getPresetName(banksWithout - 1, 1), "Good");
        EXPECT_EQ(m->getNumPresets(banksWithout - 1), c.presetsWithout);
        EXPECT_EQ(fixed->getPresetName(banksFixed - 1, 1), "Good");
        EXPECT_EQ(fixed->getNumPresets(banksFixed - 1), c.presetsFixed);
    }
    EXPECT_EQ(presettest::checkFile(m->getFile().getFullPathName().toStdString(), 0), "ok\n");
    EXPECT_EQ(presettest::checkFile(fixed->getFile().getFullPathName().toStdString(), 8), "ok\n");
    // Fixed slots take no new preset between them.
    auto preset = parse(good);
    EXPECT_FALSE(fixed->insertPresetFromXml(true, 0, 0, *preset, "", false));
}

TEST_F(PresetExchangeTest, ConvertersBringOlderAndForeignDocumentsIn)
{
    // Turns a document of another form into a current preset, taking the name from title, and
    // refuses by returning null. Banks are refused throughout. calls keeps the order and the
    // source text of the requests.
    struct Format : qz::PresetManager::FormatConverter
    {
        juce::StringArray calls;
        juce::XmlElement* convertPreset(const juce::XmlElement& document, const juce::String& source, int) override
        {
            calls.add("preset " + source);
            if (document.getStringAttribute("title") == "refuse")
                return nullptr;
            // The new element passes to the caller. It has to carry the version and attributes
            // that the import checks, since the result is read in place of the original.
            auto* result = new juce::XmlElement("preset");
            result->setAttribute("manager_format_version", 1);
            result->setAttribute("name", document.getStringAttribute("title"));
            result->setAttribute("flag", 0);
            result->setAttribute("product_name", "Product");
            result->setAttribute("content", "AAAA");
            return result;
        }
        juce::String getPresetFilePatterns() override { return "*.fxp"; }
        juce::XmlElement* convertBank(const juce::XmlElement&, const juce::String& source) override
        {
            calls.add("bank " + source);
            return nullptr;
        }
        juce::String getBankFilePatterns() override { return "*.fxb"; }
        bool handlesPresets() override { return true; }
        bool handlesBanks() override { return true; }
    };
    struct Reverse : qz::PresetManager::ProductConverter
    {
        // Reversal makes a conversion visible in the stored bytes. A returned block belongs to the
        // caller; null refuses the content, here when it is empty.
        juce::MemoryBlock* convert(const juce::MemoryBlock& content) override
        {
            if (content.getSize() == 0)
                return nullptr;
            auto* out = new juce::MemoryBlock(content);
            std::reverse(static_cast<char*>(out->getData()), static_cast<char*>(out->getData()) + out->getSize());
            return out;
        }
    };

    auto m = make("user.db", 4);
    ASSERT_TRUE(m->insertBank(0, "B", "", false));
    auto* format = new Format;
    m->setFormatConverter(format);
    EXPECT_EQ(m->getFormatConverter(), format);

    // The document has no format version and a foreign tag, so it goes to the converter. The text
    // given with the import, past, reaches it as the source.
    auto old = parse("<patch title=\"From the past\"/>");
    ASSERT_TRUE(m->insertPresetFromXml(false, 0, 0, *old, "past", false));
    EXPECT_EQ(m->getPresetName(0, 0), "From the past");
    EXPECT_EQ(old->getTagName(), "preset");   // the document took the converter's result
    auto refused = parse("<patch title=\"refuse\"/>");
    EXPECT_FALSE(m->insertPresetFromXml(false, 0, 1, *refused, "no", false));
    auto oldBank = parse("<bank name=\"b\" product_name=\"Product\"/>");
    EXPECT_FALSE(m->insertBankFromXml(0, *oldBank, "old bank", false));
    EXPECT_EQ(format->calls.joinIntoString("|"), "preset past|preset no|bank old bank");

    // Another product's content goes through its converter; without one the
    // document is refused.
    auto foreign = parse("<preset manager_format_version=\"1\" name=\"F\" flag=\"1\" product_name=\"Sister\" "
                         "content=\"AQID\"/>");
    // The refusal must leave the document usable as it was, because the same one is imported again
    // after the converter is set.
    EXPECT_FALSE(m->insertPresetFromXml(false, 0, 2, *foreign, "", false));
    m->setProductConverter("Sister", new Reverse);
    ASSERT_TRUE(m->insertPresetFromXml(false, 0, 2, *foreign, "", false));
    juce::MemoryBlock read;
    ASSERT_TRUE(m->getPresetContent(0, 2, read));
    EXPECT_EQ(read, juce::MemoryBlock("\x03\x02\x01", 3));
    EXPECT_EQ(foreign->getStringAttribute("product_name"), "Product");

    auto foreignBank = parse("<bank manager_format_version=\"1\" name=\"Sisters\" product_name=\"Sister\">"
                             "<preset manager_format_version=\"1\" index=\"0\" name=\"a\" flag=\"0\" "
                             "product_name=\"Sister\" content=\"AAE=\"/>"
                             "<preset manager_format_version=\"1\" index=\"2\" name=\"b\" flag=\"0\" "
                             "product_name=\"Sister\" content=\"AgM=\"/>"
                             "</bank>");
    // Appended as bank 1 behind B. AgM= is 2, 3, stored reversed, and the child keeps its index 2.
    ASSERT_TRUE(m->insertBankFromXml(-1, *foreignBank, "", false));
    ASSERT_TRUE(m->getPresetContent(1, 2, read));
    EXPECT_EQ(read, juce::MemoryBlock("\x03\x02", 2));
    // A content the converter refuses refuses the whole bank.
    auto refusedBank = parse("<bank manager_format_version=\"1\" name=\"No\" product_name=\"Sister\">"
                             "<preset index=\"0\" name=\"a\" flag=\"0\" product_name=\"Sister\" content=\"\"/></bank>");
    // The empty content makes Reverse return null. Unlike a bad child, which is skipped, this
    // stops the bank, so the count stays at 2.
    EXPECT_FALSE(m->insertBankFromXml(-1, *refusedBank, "", false));
    EXPECT_EQ(m->getNumBanks(), 2);
}

TEST_F(PresetExchangeTest, ReplacingABankWritesTheNewOneBeforeTheOldOneGoes)
{
    // The new bank fills slot 2 and the old bank B slot 0, so the slots tell afterwards which of
    // the two is in place.
    auto source = make("source.db", 4);
    ASSERT_TRUE(source->insertBank(0, "Factory", "", false));
    ASSERT_TRUE(source->setPresetContent(0, 2, stateContent("<state marker=\"2\"/>"), false));
    const std::unique_ptr<juce::XmlElement> document(source->createBankXml(0, false));
    ASSERT_NE(document, nullptr);

    auto user = make("user.db", 4);
    for (const char* name : {"A", "B", "C"})
        ASSERT_TRUE(user->insertBank(user->getNumBanks(), name, "", false));
    ASSERT_TRUE(user->setPresetContent(1, 0, stateContent("<state marker=\"1\"/>"), false));
    // group_concat joins in the order its rows arrive, so the sorting has to happen in the inner
    // query.
    const auto names = [&] {
        return sqlite(dir.file("user.db"), "SELECT group_concat(name, ',') FROM (SELECT name FROM banks ORDER BY bankindex);");
    };

    // The database refuses the new bank: the old one stays, nothing is announced.
    user->close(false);
    // The trigger makes an insert into banks fail while deletes still work. A replacement that
    // dropped the old bank first and stopped there would leave A,C in the list below.
    sqlite(dir.file("user.db"), "CREATE TRIGGER refuse BEFORE INSERT ON banks BEGIN SELECT RAISE(ABORT, 'full'); END;");
    ASSERT_TRUE(user->open(true, false));
    Recorder recorder(*user);
    EXPECT_FALSE(user->replaceBankFromXml(1, *document, {}, true));
    EXPECT_FALSE(user->replaceBankFromXml(3, *document, {}, true));
    settle();
    EXPECT_EQ(recorder.events(), Strings{});
    EXPECT_EQ(names(), "A,B,C\n");
    EXPECT_FALSE(user->isPresetSlotEmpty(1, 0));

    sqlite(dir.file("user.db"), "DROP TRIGGER refuse;");
    EXPECT_TRUE(user->replaceBankFromXml(1, *document, {}, true));
    settle();
    // The deletion is announced before the insertion, so a listener that keeps its own list
    // removes index 1 and then inserts there. Both direct calls come ahead of both messages.
    EXPECT_EQ(recorder.events(), (Strings{"bankDeleted 1", "bankInserted 1", "message pm_bd;1", "message pm_bi;1"}));
    EXPECT_EQ(names(), "A,Factory,C\n");
    EXPECT_EQ(user->getBankName(1), "Factory");
    EXPECT_TRUE(user->isPresetSlotEmpty(1, 0));
    EXPECT_FALSE(user->isPresetSlotEmpty(1, 2));
    EXPECT_EQ(presettest::checkFile(dir.file("user.db"), 4), "ok\n");
}

// Adds a factory file beside the user file; a merge copies banks from the first into the second.
class MergeTest : public PresetExchangeTest
{
protected:
    // A factory file with banks created with the given version codes, opened
    // read-only as the plug-in opens it.
    std::unique_ptr<qz::PresetManager> makeFactory(const std::vector<int>& createdWith)
    {
        // Written through an ordinary writable manager first, then closed and opened read-only.
        // Bank i holds one preset in slot 2 with the same number in its name, so a copied bank can
        // be traced to its origin.
        auto factory = make("factory.db", 16);
        for (size_t i = 0; i < createdWith.size(); ++i)
        {
            const juce::String text = "<bank manager_format_version=\"1\" name=\"Factory " + juce::String((int) i)
                                      + "\" product_name=\"Product\" created_with=\"" + juce::String(createdWith[i])
                                      + "\"><preset index=\"2\" name=\"Preset " + juce::String((int) i)
                                      + "\" flag=\"0\" product_name=\"Product\" content=\"AAAA\"/></bank>";
            auto document = parse(text);
            EXPECT_TRUE(factory->insertBankFromXml(-1, *document, "", false));
        }
        factory->close(false);
        EXPECT_TRUE(factory->open(false, false));
        return factory;
    }

    std::string userPath() const { return dir.file("user.db"); }
};

TEST_F(MergeTest, NewFactoryBanksAreCopiedOnceAndTheVersionRaised)
{
    // With user version 4500 and 5123 as the new one, banks 0, 1 and 3 are newer and are copied;
    // 4000 lies below and is left out. They follow Mine as banks 1, 2 and 3 in factory order.
    auto factory = makeFactory({5000, 5123, 4000, 5123});
    auto user = make("user.db", 16);
    ASSERT_TRUE(user->insertBank(0, "Mine", "", false));
    ASSERT_TRUE(user->writeUserVersion(4500));

    Recorder recorder(*user);
    EXPECT_EQ(user->mergeNewBanks(*factory, 5123, true), 3);
    settle();
    EXPECT_EQ(recorder.messages(), (Strings{"pm_bi;1", "pm_bi;2", "pm_bi;3"}));
    EXPECT_EQ(recorder.events().front(), "bankInserted 1");
    // Raised in the manager and in the file, which is what stops the second merge below from
    // copying again.
    EXPECT_EQ(user->getUserVersion(), 5123);
    EXPECT_EQ(sqlite(userPath(), "PRAGMA user_version;"), "5123\n");
    EXPECT_EQ(user->getBankName(1), "Factory 0");
    EXPECT_EQ(user->getBankName(2), "Factory 1");
    EXPECT_EQ(user->getBankName(3), "Factory 3");
    EXPECT_EQ(user->getBankCreatedWith(1), 5000);
    EXPECT_EQ(user->getPresetName(3, 2), "Preset 3");

    // Equal to the user version: nothing is copied again.
    EXPECT_EQ(user->mergeNewBanks(*factory, 5123, true), 0);
    EXPECT_EQ(user->getNumBanks(), 4);
    EXPECT_EQ(presettest::checkFile(userPath(), 16), "ok\n");

    // Closed, read-only or unusable versions.
    EXPECT_EQ(user->mergeNewBanks(*factory, 0, false), -1);
    EXPECT_EQ(factory->mergeNewBanks(*user, 6000, false), -1);   // the factory file is read-only
    factory->close(false);
    EXPECT_EQ(user->mergeNewBanks(*factory, 6000, false), -1);
}

// A bank that cannot be written leaves the user version where it was, and
// nothing of the merge in the file: the next merge offers every bank again
// without copying any twice.
TEST_F(MergeTest, AFailingBankLeavesTheVersionAndTheFileAsTheyWere)
{
    auto factory = makeFactory({5123, 5123, 5123});
    auto user = make("user.db", 16);
    user->close(false);
    // Only the second bank is refused, so Factory 0 is already inserted when the merge fails and
    // has to be taken back out.
    sqlite(userPath(), "CREATE TRIGGER refuse BEFORE INSERT ON banks WHEN NEW.name = 'Factory 1' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    ASSERT_TRUE(user->open(true, false));
    Recorder recorder(*user);
    clearErrorLog();
    EXPECT_EQ(user->mergeNewBanks(*factory, 5123, true), -1);
    settle();
    // No event for Factory 0 either: banks are announced when the merge as a whole has succeeded,
    // not as they are written.
    EXPECT_EQ(recorder.events(), Strings{});
    EXPECT_NE(errorLogText().find("Factory bank 'Factory 1' cannot be merged"), std::string::npos);
    EXPECT_EQ(user->getUserVersion(), 0);
    EXPECT_EQ(sqlite(userPath(), "PRAGMA user_version; SELECT count(*) FROM banks; SELECT count(*) FROM presets;"),
              "0\n0\n0\n");

    sqlite(userPath(), "DROP TRIGGER refuse;");
    // Three again and not two: nothing of the first attempt stayed, and with the version still at
    // 0 the three banks count as new.
    EXPECT_EQ(user->mergeNewBanks(*factory, 5123, false), 3);
    EXPECT_EQ(user->getUserVersion(), 5123);
    EXPECT_EQ(presettest::checkFile(userPath(), 16), "ok\n");
}

}  // namespace
