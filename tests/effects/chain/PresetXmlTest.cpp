// The preset document: what is written, checked by xmllint against the
// format's RELAX NG schema; reading it back; errors; documents of older
// versions; files.
#include "effects/runtime/Effect.h"
#include "effects/core/EffectRack.h"
#include "effects/runtime/FrameworkUtilities.h"
#include "effects/runtime/Parameter.h"
#include "effects/runtime/PluginCatalog.h"
#include "effects/chain/Preset.h"
#include "effects/chain/PresetXml.h"
#include "effects/chain/SharedRes.h"

#include <gtest/gtest.h>

#include "tests/effects/chain/ChainTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::TempDir;

// Built from the source folder, so the check does not depend on the directory the tests run in.
std::string schemaPath()
{
    return testsupport::sourceDir() + "/docs/formats/effect-chain-preset.rng";
}

// xmllint's verdict on a file: well-formed, and valid by the schema.
void expectValidDocument(const std::string& path)
{
    if (!testsupport::haveProgram("xmllint"))
    {
        // GTEST_SKIP returns from this helper alone. The calling test goes on with its remaining
        // checks and is reported as skipped.
        GTEST_SKIP() << "xmllint is not installed";
    }
    // Well-formedness is checked before the schema, so a failure shows which of the two broke. The
    // paths are quoted because a shell runs the command, and stderr is joined to the output so
    // that xmllint's message appears in the failure text.
    auto result = testsupport::runCommand("xmllint --noout " + testsupport::shellQuote(path) + " 2>&1");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    result = testsupport::runCommand("xmllint --noout --relaxng " + testsupport::shellQuote(schemaPath()) + " "
                                     + testsupport::shellQuote(path) + " 2>&1");
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

// The test support works with UTF-8 std::string paths, while the preset functions take juce::File.
juce::File fileIn(const TempDir& dir, const char* name)
{
    return juce::File(juce::String::fromUTF8(dir.file(name).c_str()));
}

// Calls the reader directly, without the loader's version upgrade, so the failure reason can be
// compared. The text must be well-formed XML, since the root is dereferenced without a test.
std::unique_ptr<Preset> read(const std::string& text, juce::String* failure = nullptr)
{
    const auto root = parseXml(text);
    juce::String reason;
    auto preset = readPresetXml(*root, reason);
    // The reason is handed out on success as well, so a caller's string is overwritten in either
    // case.
    if (failure != nullptr)
        *failure = reason;
    return preset;
}

// A preset that uses every kind of saved parameter, crossfaders of each type
// and tags.
std::unique_ptr<Preset> richPreset()
{
    // Order matters in this function: an effect must be in its slot before its parameters are set,
    // and a crossfader must exist before it gets interpolations, values or labels.
    auto preset = std::make_unique<Preset>();
    preset->replaceEffect(0, 0, "TA_BRANTWICK_COMPR");
    preset->setParameterValue(ParamAddress::slot(0, 0, "threshold"), -12.5);
    preset->replaceEffect(0, 3, "TA_AUTOWAH");
    preset->setParameterSynced(ParamAddress::slot(0, 3, "speed"), true);
    preset->replaceEffect(1, 0, "TA_CABIR");
    preset->replaceEffect(2, 1, "TA_SAMPLE_PLAYER");
    // Five 32-bit integers make 20 bytes, the size that WriteReadWriteGivesTheSameBytes expects
    // back.
    const int32_t sample[] = {1, 2, 48000, 5, 6};
    // The name holds an ampersand and angle brackets, so the round trip fails if attribute values
    // are not escaped.
    preset->setParameterDataAndName(2, 1, "sample", "snare & <rim>.wav", juce::MemoryBlock(sample, sizeof(sample)));
    preset->replaceEffect(3, 4, "TA_BRANTWICK_EQ2");
    preset->setSlotBypassed(3, 4, true);
    // This is the listed value 2, not position 2; the rack later reports the same number from
    // getSplit.
    preset->setParameterValue(ParamAddress::auxSend(0, "split"), 2);
    preset->setParameterValue(ParamAddress::channel(1, "volume"), -6);
    preset->setLfoTarget(1, ParamAddress::slot(0, 0, "ratio"));
    preset->setTagValue(Preset::kReservedTags, 1, "Kit \"A\"");
    preset->addUserTag("room", "big");
    // The line break must survive inside an attribute, where an XML parser turns an unescaped one
    // into a space.
    preset->setInformation(juce::String::fromUTF8("Line one\nline two, \xc3\xa9"));
    preset->insertXfader(-1, Xfader::kFader);
    // The numbers after the address are minimum, maximum and curve. Fractions and a negative curve
    // make sure that these are stored and not replaced by defaults.
    preset->insertXfaderInterpolation(0, -1, ParamAddress::slot(0, 0, "threshold"), 0.1f, 0.9f, -0.5f, true);
    preset->insertXfaderInterpolation(0, -1, ParamAddress::channel(3, "pan"), 0, 1, 0, true);
    preset->setXfaderValue(0, 0.3f);
    preset->setXfaderLabel(0, "Squash");
    preset->insertXfader(-1, Xfader::kSwitch);
    // Only the on state gets a label here, so the two state labels cannot be mixed up without the
    // test noticing.
    preset->setXfaderStateLabel(1, true, "on!");
    preset->insertXfaderInterpolation(1, -1, ParamAddress::slot(3, 4, "power"), 0, 1, 0, true);
    preset->insertXfader(-1, Xfader::kSelector);
    // Axis 2 is the document's zSmart, and the value is the index of the switch inserted second.
    preset->setSmart(2, 1);
    return preset;
}

TEST(PresetXml, ANewPresetWritesTheDefaultDocument)
{
    Preset preset;
    const auto root = createPresetXml(preset);
    EXPECT_EQ(root->getTagName(), "preset");
    // The version is written as a plain "6", while parameter values get a decimal point;
    // NumberForms checks both forms.
    EXPECT_EQ(root->getStringAttribute("format_version"), "6");
    const auto* channels = root->getChildByName("channels");
    ASSERT_EQ(channels->getNumChildElements(), 4);
    for (const auto* channel : channels->getChildIterator())
    {
        const auto* slots = channel->getChildByName("slots");
        ASSERT_EQ(slots->getNumChildElements(), 5);
        // Empty slots are written out as TA_DUMMY elements. A slot has no index of its own, so its
        // place among its siblings is what identifies it.
        for (const auto* effect : slots->getChildIterator())
            EXPECT_EQ(effect->getStringAttribute("id"), "TA_DUMMY");
    }
    const auto* reserved = root->getChildByName("reserved_tags");
    ASSERT_EQ(reserved->getNumChildElements(), 4);
    for (const auto* tag : reserved->getChildIterator())
        EXPECT_EQ(tag->getStringAttribute("value"), "");
    // With no crossfaders there is no xfader element at all, not an empty one.
    EXPECT_EQ(root->getChildByName("xfader"), nullptr);
    const auto* pad = root->getChildByName("pad3d");
    // The pad element is present even when unassigned, with -1 on its three axes.
    for (const char* axis : {"xSmart", "ySmart", "zSmart"})
        EXPECT_EQ(pad->getStringAttribute(axis), "-1");

    TempDir dir;
    const juce::File file = fileIn(dir, "default.xml");
    ASSERT_TRUE(savePresetToFile(preset, file));
    expectValidDocument(dir.file("default.xml"));
    const std::string text = testsupport::readFile(dir.file("default.xml"));
    // rfind with start position 0 can match only at the beginning, so this is a "starts with"
    // test. The line after the header ends in CR LF on every platform.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0), 0u) << text.substr(0, 60);
    // The slot's on/off state is an ordinary parameter, and a boolean is written as the number
    // 1.0.
    EXPECT_NE(text.find("<parameter name=\"power\" user_value=\"1.0\"/>"), std::string::npos);
}

// Bytes are compared instead of fields, so a value that is lost, reordered or formatted
// differently on the second write fails even if no single check names it.
TEST(PresetXml, WriteReadWriteGivesTheSameBytes)
{
    TempDir dir;
    auto preset = richPreset();
    EXPECT_TRUE(preset->isModified());
    ASSERT_TRUE(savePresetToFile(*preset, fileIn(dir, "first.xml")));
    // A successful save clears the modified flag and records the file as the preset's own,
    // although the caller passes the preset only to be written.
    EXPECT_FALSE(preset->isModified());
    EXPECT_EQ(preset->getFile(), fileIn(dir, "first.xml"));
    expectValidDocument(dir.file("first.xml"));

    auto loaded = loadPresetFromFile(fileIn(dir, "first.xml"));
    ASSERT_NE(loaded, nullptr);
    // Reading goes through the same setters' data, yet a freshly loaded preset must count as
    // unmodified.
    EXPECT_FALSE(loaded->isModified());
    EXPECT_EQ(loaded->getFile(), fileIn(dir, "first.xml"));
    ASSERT_TRUE(savePresetToFile(*loaded, fileIn(dir, "second.xml")));
    // The second file is written from the loaded preset, so equality covers the writer and the
    // reader together.
    EXPECT_EQ(testsupport::readFile(dir.file("first.xml")), testsupport::readFile(dir.file("second.xml")));

    // What came back, and what reached the loaded preset's rack.
    EXPECT_EQ(loaded->getEffectKey(0, 3), "TA_AUTOWAH");
    EXPECT_TRUE(loaded->isParameterSynced(ParamAddress::slot(0, 3, "speed")));
    EXPECT_EQ(loaded->getParameterString(ParamAddress::slot(2, 1, "sample_name")), "snare & <rim>.wav");
    // Raw data passes through text encoding in the document; the 20 bytes are the five integers of
    // richPreset.
    EXPECT_EQ(loaded->getEffectParameter(2, 1, "sample")->getRawData().getSize(), 20u);
    EXPECT_TRUE(loaded->isSlotBypassed(3, 4));
    EXPECT_EQ(loaded->getTagValue(Preset::kReservedTags, 1), "Kit \"A\"");
    EXPECT_EQ(loaded->getInformation(), juce::String::fromUTF8("Line one\nline two, \xc3\xa9"));
    EXPECT_EQ(loaded->getNumXfaders(), 3);
    EXPECT_EQ(loaded->getXfader(1)->getType(), Xfader::kSwitch);
    EXPECT_EQ(loaded->getXfaderStateLabel(1, true), "on!");
    EXPECT_FLOAT_EQ(loaded->getXfaderValue(0), 0.3f);
    EXPECT_EQ(loaded->getSmart(2), 1);
    EXPECT_EQ(loaded->getLfoTarget(1), ParamAddress::slot(0, 0, "ratio"));
    // The checks above read the model. These read the rack, because a load that fills the model
    // alone would look right and sound wrong.
    EffectRack& rack = *loaded->getRack();
    EXPECT_EQ(rack.effectIdAt(0, 0), 182);
    // Compared with the first preset's rack rather than a constant, so the test does not depend on
    // how the threshold's range is scaled.
    EXPECT_FLOAT_EQ(rack.getNormalized(0, 0, 0), preset->getRack()->getNormalized(0, 0, 0));
    EXPECT_EQ(rack.getSplit(0), 2);
    EXPECT_EQ(rack.getLfoTarget(1).row, 0);
    // The bypassed slot is inactive in the rack, so the saved power state has reached the audio
    // side and not just the document.
    EXPECT_FLOAT_EQ(rack.getSlotProperty(3, 4, EffectRack::kPropertyActive), 0.0f);
}

TEST(PresetXml, NumberForms)
{
    Preset preset;
    preset.insertXfader(-1, Xfader::kFader);
    // 0.3 has no exact float form. The writer widens the float to double and prints
    // 0.300000011920929, which reads back to the same float.
    preset.setXfaderValue(0, 0.3f);
    // One million is written as 1.0e6, and whole values keep their ".0". The channel address
    // becomes "0;-1;pan": channel, then -1 where a slot number would stand, then the name.
    preset.insertXfaderInterpolation(0, -1, ParamAddress::channel(0, "pan"), 1.0f, 1000000.0f, 0.5f, true);
    preset.setParameterValue(ParamAddress::global("in_lev"), -12.25);
    const std::string text = documentText(*createPresetXml(preset));
    // The search covers the whole document, but the failure message shows just its first 400
    // characters.
    for (const char* form : {"value=\"0.300000011920929\"", "min=\"1.0\"", "max=\"1.0e6\"", "curve=\"0.5\"",
                             "param=\"0;-1;pan\"", "format_version=\"6\"", "name=\"in_lev\" user_value=\"-12.25\"",
                             "name=\"auxsend,in_aux1,level\" user_value=\"-1000.0\"", "xSmart=\"-1\""})
        EXPECT_NE(text.find(form), std::string::npos) << form << "\n" << text.substr(0, 400);
}

TEST(PresetXml, ReadingFailsWithItsReason)
{
    struct Case
    {
        const char* document;
        const char* failure;
    };
    // Element names are compared by exact case, so Preset and Channels count as missing. Version 5
    // is refused because this reader expects upgraded documents. In the last row a "value"
    // attribute does not stand in for "user_value". A parameter error inside a slot fails the
    // whole document.
    const Case cases[] = {
        {R"(<Preset format_version="6"><channels/></Preset>)", "Wrong preset tag"},
        {R"(<preset format_version="5"><channels/></preset>)", "Expected different format version"},
        {R"(<preset format_version="6"/>)", "Missing channels section"},
        {R"(<preset format_version="6"><Channels/></preset>)", "Missing channels section"},
        {R"(<preset format_version="6"><channels><channel><slots/></channel><chanel/></channels></preset>)",
         "Wrong channel tag"},
        {R"(<preset format_version="6"><channels><channel/></channels></preset>)", "Missing slots section"},
        {R"(<preset format_version="6"><channels><channel><slots><effect id="TA_BRANTWICK_COMPR"><parameters>
            <parameter name="threshold"/></parameters></effect></slots></channel></channels></preset>)",
         "missing \"user_value\" attribute"},
        {R"(<preset format_version="6"><channels><channel><slots><effect id="TA_BRANTWICK_COMPR"><parameters>
            <parameter user_value="1"/></parameters></effect></slots></channel></channels></preset>)",
         "Parameter is missing its \"name\" attribute, which is required"},
        {R"(<preset format_version="6"><channels><channel><slots><effect id="TA_BRANTWICK_COMPR"><parameters>
            <parameter name="threshold" value="x"/></parameters></effect></slots></channel></channels></preset>)",
         "missing \"user_value\" attribute"},
    };
    for (const Case& c : cases)
    {
        juce::String failure;
        // No partly filled preset may come back: a failure gives a null pointer together with its
        // reason.
        EXPECT_EQ(read(c.document, &failure), nullptr) << c.document;
        EXPECT_EQ(failure, c.failure) << c.document;
    }
    // Effects restore only their own state; the message ends with a blank.
    auto hall = SharedRes::getInstance()->getCatalog().createEffect("TA_REVHALL");
    const auto room = parseXml(R"(<effect id="TA_REVROOM"><parameters/></effect>)");
    // The ids are compared before parameters are read, so a reverb of another kind is refused even
    // with an empty parameter list.
    EXPECT_EQ(hall->restoreState(*room, qz::Effect::kPresetRestoreFlags).getErrorMessage(),
              "Mismatching class id: \"TA_REVHALL\" expected, got \"TA_REVROOM\" instead ");

    // The loader logs why nothing came back.
    clearErrorLog();
    EXPECT_EQ(loadPresetFromText(R"(<preset format_version="6"/>)"), nullptr);
    // Callers of the text loader get no more than a null pointer, so the log is the one place
    // where they find the reason.
    EXPECT_NE(errorLogText().find("Missing channels section"), std::string::npos) << errorLogText();
}

TEST(PresetXml, TolerantReading)
{
    // A later version reads like 6; channels beyond four and slots beyond
    // five are ignored, missing ones stay empty.
    auto preset = read(R"(<preset format_version="7" information="later">
        <channels>
          <channel><slots><effect id="TA_BRANTWICK_COMPR"/><effect id="TA_DUMMY"/><x id="TA_BRANTWICK_LIMITER"/></slots></channel>
          <channel><slots><effect id="TA_DUMMY"/><effect id="TA_DUMMY"/><effect id="TA_DUMMY"/><effect id="TA_DUMMY"/>
            <effect id="TA_DUMMY"/><effect id="TA_BRANTWICK_COMPR"/><effect id="TA_BRANTWICK_COMPR"/></slots></channel>
        </channels>
        <global><effect id="TA_GLOBAL"><parameters><parameter name="in_lev" user_value="6"/>
          <parameter name="ch,in,mute"/><parameter name="sidechain_on" user_value="1"/></parameters></effect></global>
        <reserved_tags><tag name="Genre" value="Jazz"/><tag name="Mood" value="x"/></reserved_tags>
        <xfader value="0.5" type="dial"><interpolation param="0;2;gain" min="0" max="1" curve="0"/>
          <interpolation param="0;0;threshold" label="t"/></xfader>
      </preset>)");
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->getInformation(), "later");
    EXPECT_EQ(preset->getEffectKey(0, 0), "TA_BRANTWICK_COMPR");
    // Slot children are not checked by element name: the <x> element still fills slot 2, in
    // contrast to the strict check on channel names.
    EXPECT_EQ(preset->getEffectKey(0, 2), "TA_BRANTWICK_LIMITER");
    EXPECT_TRUE(preset->isEmptySlot(0, 3));
    // Seven effects stand in this channel. The compressors at positions 5 and 6 fall away and must
    // not spill into slot 4.
    EXPECT_TRUE(preset->isEmptySlot(1, 4));
    EXPECT_TRUE(preset->isEmptySlot(2, 0));
    EXPECT_EQ(preset->getRack()->effectIdAt(0, 2), 188);
    // Reserved tags are found by name, not by position: Genre comes first in the document and
    // lands at index 3.
    EXPECT_EQ(preset->getTagValue(Preset::kReservedTags, 3), "Jazz");
    // "Mood" is no reserved name, so it is dropped; it must not turn up among the user tags.
    EXPECT_EQ(preset->getNumTags(Preset::kUserTags), 0);
    // The global restore stops at the unnamed value, keeping what came before.
    EXPECT_FLOAT_EQ(preset->getParameterValue(ParamAddress::global("in_lev")), 6.0f);
    // A missing user_value inside a slot fails the document, but here it merely ends the restore
    // of the global effect. The sidechain switch comes after the gap and so keeps its default.
    EXPECT_FALSE(preset->getParameterBool(ParamAddress::global("sidechain_on")));
    // The level restored before the stop has been sent to the rack as well, so model and engine
    // agree after a partial restore.
    EXPECT_FLOAT_EQ(preset->getRack()->getNormalized(0, -1, 0), 0.625f);
    ASSERT_EQ(preset->getNumXfaders(), 1);
    // The unknown type "dial" falls back to a fader instead of failing.
    EXPECT_EQ(preset->getXfader(0)->getType(), Xfader::kFader);
    EXPECT_FALSE(preset->isInterpolationEnabled(0, 0));   // the slot has no "gain"
    EXPECT_TRUE(preset->isInterpolationEnabled(0, 1));
    // The second interpolation names neither min nor max, and the maximum defaults to 1.
    EXPECT_FLOAT_EQ(preset->getInterpolationMax(0, 1), 1.0f);
    // Without a pad3d element the axes stay unassigned.
    EXPECT_EQ(preset->getSmart(0), -1);

    auto five = read(R"(<preset format_version="6"><channels><channel><slots/></channel><channel><slots/></channel>
        <channel><slots/></channel><channel><slots/></channel><Channel/></channels></preset>)");
    // The fifth element is named Channel, which would be a wrong tag among the first four. It is
    // accepted because reading stops after four channels.
    EXPECT_NE(five, nullptr);
}

TEST(PresetXml, UnknownEffectsAreKeptAndWrittenBack)
{
    clearErrorLog();
    auto preset = read(R"(<preset format_version="6"><channels><channel><slots>
        <effect id="TA_DUMMY"/><effect id="TA_SE5" colour="red"><parameters><parameter name="gain" user_value="3"/></parameters></effect>
        </slots></channel></channels></preset>)");
    ASSERT_NE(preset, nullptr);
    EXPECT_NE(errorLogText().find("The effect with id=\"TA_SE5\" is unknown"), std::string::npos) << errorLogText();
    // The slot reports empty and unknown at once, so code that treats isEmptySlot as "nothing to
    // lose" has to ask hasUnknownEffect too.
    EXPECT_TRUE(preset->isEmptySlot(0, 1));
    EXPECT_TRUE(preset->hasUnknownEffect(0, 1));
    EXPECT_EQ(preset->getUnknownEffectKey(0, 1), "TA_SE5");
    // The rack runs the same effect 94 as for an empty slot, since no engine exists for the
    // unknown id.
    EXPECT_EQ(preset->getRack()->effectIdAt(0, 1), 94);
    const std::string text = documentText(*createPresetXml(*preset));
    const auto written = parseXml(text);
    const auto* kept = written->getChildByName("channels")->getChildElement(0)->getChildByName("slots")->getChildElement(1);
    // The element is written back whole, including the attribute "colour" that this program does
    // not read, so saving here does not strip data from another program's effect.
    EXPECT_EQ(kept->toString(juce::XmlElement::TextFormat().withoutHeader().singleLine()),
              R"(<effect id="TA_SE5" colour="red"><parameters><parameter name="gain" user_value="3"/></parameters></effect>)");

    // Swapping carries the kept state; putting an effect in the slot ends it.
    EXPECT_TRUE(preset->swapEffects(0, 1, 2, 2));
    EXPECT_TRUE(preset->hasUnknownEffect(2, 2));
    // Even putting the empty effect into a slot that already counts as empty is a real change: it
    // discards the kept element, and the next document no longer holds it.
    EXPECT_TRUE(preset->replaceEffect(2, 2, "TA_DUMMY"));
    EXPECT_FALSE(preset->hasUnknownEffect(2, 2));
    EXPECT_EQ(documentText(*createPresetXml(*preset)).find("TA_SE5"), std::string::npos);
}

TEST(PresetXml, RawDataTheEngineWouldRefuseIsKeptButNotSent)
{
    clearErrorLog();
    // 64 zero bytes, a size that does not fit the profile data. The content does not matter, as
    // the log message names the length.
    const juce::MemoryBlock wrong(64, true);
    const std::string document = "<preset format_version=\"6\"><channels><channel><slots>"
                                 "<effect id=\"TA_BW_MATCHINGEQ\"><parameters><parameter name=\"profiles\" data=\""
                                 + qz::toBase64(wrong).toStdString()
                                 + "\"/></parameters></effect></slots></channel></channels></preset>";
    // The mismatch is no reading error: the preset loads, the log records the size, and the engine
    // is spared the data.
    auto preset = read(document);
    ASSERT_NE(preset, nullptr);
    EXPECT_NE(errorLogText().find("64 bytes in \"profiles\" of TA_BW_MATCHINGEQ"), std::string::npos) << errorLogText();
    // The model keeps the bytes exactly as read, so they are still there when the preset is
    // examined or written again.
    EXPECT_EQ(preset->getEffectParameter(0, 0, "profiles")->getRawData(), wrong);
}

// A version 1 document: three channels (in, aux1, out) whose settings are
// attributes, bypassed slots, the aux crossfader and old interpolation names.
const char* const kVersion1 = R"(<preset format_version="1" in_lev="3">
  <channels>
    <channel volume_user_value="-3" pan_user_value="10" bypassed="0" muted="1" solo="0" phase_inverted="1">
      <slots><effect id="TA_BRANTWICK_COMPR" bypassed="1"><parameters><parameter name="threshold" user_value="-20"/></parameters></effect>
        <effect id="TA_DUMMY" power="0"><parameters/></effect></slots>
    </channel>
    <channel volume_user_value="-12" pan_user_value="0" bypassed="0" muted="0" solo="1" phase_inverted="0">
      <slots><effect id="TA_DUMMY"><parameters/></effect></slots>
    </channel>
    <channel volume_user_value="2" pan_user_value="-20" bypassed="0" muted="1" solo="0" phase_inverted="0">
      <slots><effect id="TA_BRANTWICK_LIMITER"><parameters/></effect></slots>
    </channel>
  </channels>
  <sidechain enabled="1" mix="40"/>
  <xfader index="0" value="0.25" label="A">
    <interpolation name="slot(2-3)gain" label="g" min="0" max="1" curve="0"/>
    <interpolation name="channelPan-2" label="p" min="0" max="1" curve="0"/>
  </xfader>
  <xfader index="1" value="0.9" label="old aux"/>
  <auxxfader value="0.1" label="Aux" enabled="0"><interpolation name="slot(0-0)threshold"/></auxxfader>
</preset>)";

// Finds the crossfader by its place in the document, not by its index attribute. "(none)" tells a
// missing crossfader from a missing attribute, which reads as an empty string. The interpolation
// itself must exist, because its element is used without a test.
juce::String interpolationName(const juce::XmlElement& root, int xfader, int interpolation, const char* attribute)
{
    int x = 0;
    for (const auto* element : root.getChildWithTagNameIterator("xfader"))
    {
        // The counter is compared before it is raised, so 0 selects the first xfader element.
        if (x++ == xfader)
            return element->getChildElement(interpolation)->getStringAttribute(attribute);
    }
    return "(none)";
}

TEST(PresetXml, Version1ConvertsStepByStep)
{
    auto root = parseXml(kVersion1);
    // One call changes the tree in place by a single version and returns the version reached,
    // which lets the test look at the state between steps.
    EXPECT_EQ(upgradePresetXmlOnce(*root), 2);
    // Slot power from "bypassed"; aux2 inserted as the third channel.
    const auto* channels = root->getChildByName("channels");
    ASSERT_EQ(channels->getNumChildElements(), 4);
    const auto* first = channels->getChildElement(0)->getChildByName("slots")->getChildElement(0);
    EXPECT_FALSE(first->hasAttribute("bypassed"));
    // The meaning is turned round: bypassed="1" becomes power="0". The second slot already carries
    // power="0" and keeps it.
    EXPECT_EQ(first->getStringAttribute("power"), "0");
    EXPECT_EQ(channels->getChildElement(0)->getChildByName("slots")->getChildElement(1)->getStringAttribute("power"), "0");
    const auto* aux2 = channels->getChildElement(2);
    EXPECT_EQ(aux2->getStringAttribute("muted"), "0");
    // The new channel comes with its five slots filled in and sits before the old out channel,
    // which therefore moves from index 2 to 3 with its volume of 2.
    EXPECT_EQ(aux2->getChildByName("slots")->getNumChildElements(), 5);
    EXPECT_EQ(channels->getChildElement(3)->getStringAttribute("volume_user_value"), "2");
    // Interpolation names: channel 2 (the old out) becomes 3.
    EXPECT_EQ(interpolationName(*root, 0, 0, "name"), "e;1;3;3;gain");
    EXPECT_EQ(interpolationName(*root, 0, 1, "name"), "c;1;3");
    // The aux crossfader replaces the old crossfader 1, in its own place.
    int xfaders = 0;
    for (const auto* element : root->getChildWithTagNameIterator("xfader"))
    {
        ++xfaders;
        if (element->getStringAttribute("index") == "1")
        {
            EXPECT_EQ(element->getAttributeName(0), "index");
            EXPECT_EQ(element->getStringAttribute("label"), "Aux");
            EXPECT_FALSE(element->hasAttribute("enabled"));
            // The crossfader's old position, 0.1, is discarded. The new one comes from aux1's
            // volume of -12: (-12 + 36) / 48 = 0.5, so the position matches the volume the
            // document holds.
            EXPECT_DOUBLE_EQ(element->getDoubleAttribute("value"), (-12.0 + 36.0) / 48.0);
            ASSERT_EQ(element->getNumChildElements(), 1);
            // The old interpolation on a slot's threshold is replaced by one on aux1's volume. In
            // this form the digit after "c;" tells volume, 0, from pan, 1.
            EXPECT_EQ(element->getChildElement(0)->getStringAttribute("name"), "c;0;1");
            EXPECT_EQ(element->getChildElement(0)->getStringAttribute("label"), "AUX1 Volume");
        }
    }
    EXPECT_EQ(xfaders, 2);
    EXPECT_EQ(root->getChildByName("auxxfader"), nullptr);

    EXPECT_EQ(upgradePresetXmlOnce(*root), 3);
    EXPECT_EQ(upgradePresetXmlOnce(*root), 4);
    EXPECT_EQ(upgradePresetXmlOnce(*root), 5);
    EXPECT_EQ(upgradePresetXmlOnce(*root), 6);
    // Once at version 6 a further call changes no version number, so a caller can repeat the step
    // until the result stops rising.
    EXPECT_EQ(upgradePresetXmlOnce(*root), 6);
    // The final step turns the old "name" forms into the address text used today: "e;1;3;3;gain"
    // becomes "3;3;gain" and "c;1;3" becomes "3;-1;pan".
    EXPECT_EQ(interpolationName(*root, 0, 0, "param"), "3;3;gain");
    EXPECT_EQ(interpolationName(*root, 0, 1, "param"), "3;-1;pan");
    EXPECT_EQ(interpolationName(*root, 1, 0, "param"), "1;-1;volume");
    // The old attribute is removed, not kept beside the new one.
    EXPECT_EQ(interpolationName(*root, 0, 0, "name"), "");

    // The whole document as the loader reads it.
    auto preset = loadPresetFromXml(*parseXml(kVersion1), true, juce::File());
    // This parses the text afresh, because the tree above has already been upgraded.
    ASSERT_NE(preset, nullptr);
    EXPECT_TRUE(preset->isModified());
    EXPECT_TRUE(preset->isSlotBypassed(0, 0));
    EXPECT_TRUE(preset->isSlotBypassed(0, 1));
    EXPECT_FLOAT_EQ(preset->getParameterValue(ParamAddress::slot(0, 0, "threshold")), -20.0f);
    EXPECT_EQ(preset->getEffectKey(3, 0), "TA_BRANTWICK_LIMITER");
    // The level stood on the root element in version 1 and now belongs to the global effect.
    EXPECT_FLOAT_EQ(preset->getParameterValue(ParamAddress::global("in_lev")), 3.0f);
    EXPECT_TRUE(preset->getParameterBool(ParamAddress::global("sidechain_on")));
    EXPECT_FLOAT_EQ(preset->getParameterValue(ParamAddress::global("sidechain_mix")), 40.0f);
    EXPECT_TRUE(preset->getParameterBool(ParamAddress::channel(0, "mute")));
    EXPECT_TRUE(preset->getParameterBool(ParamAddress::channel(0, "phase")));
    EXPECT_FLOAT_EQ(preset->getParameterValue(ParamAddress::channel(0, "pan")), 10.0f);
    EXPECT_TRUE(preset->getParameterBool(ParamAddress::channel(1, "solo")));
    EXPECT_FLOAT_EQ(preset->getParameterValue(ParamAddress::channel(1, "volume")), -12.0f);
    EXPECT_FLOAT_EQ(preset->getParameterValue(ParamAddress::channel(3, "volume")), 2.0f);
    EXPECT_FLOAT_EQ(preset->getParameterValue(ParamAddress::channel(3, "pan")), -20.0f);
    // The out channel was muted, not bypassed; its mute turns into the bypass of the output
    // effect, as the version 3 test shows in detail.
    EXPECT_TRUE(preset->getParameterBool(ParamAddress::channel(3, "bypass")));
    // The old document has no sends and no LFOs, so these three values are what a converted preset
    // gets in their absence.
    EXPECT_FLOAT_EQ(preset->getParameterValue(ParamAddress::auxSend(2, "level")), -1000.0f);
    EXPECT_FLOAT_EQ(preset->getParameterValue(ParamAddress::auxSend(2, "split")), 1000.0f);
    EXPECT_FLOAT_EQ(preset->getParameterValue(ParamAddress::lfo(2, "depth")), 25.0f);
    ASSERT_EQ(preset->getNumXfaders(), 2);
    EXPECT_EQ(preset->getXfaderLabel(1), "Aux");
    // Addresses that find no parameter leave the interpolation in place but disabled, so its
    // position in the list is kept.
    EXPECT_FALSE(preset->isInterpolationEnabled(0, 0));   // slot 3, 3 is empty
    EXPECT_TRUE(preset->isInterpolationEnabled(0, 1));
    // The out channel is bypassed: its slot stays off although powered.
    EXPECT_FLOAT_EQ(preset->getRack()->getSlotProperty(3, 0, EffectRack::kPropertyActive), 0.0f);

    // No version at all is version 1.
    auto unversioned = parseXml(R"(<preset><channels/></preset>)");
    EXPECT_EQ(upgradePresetXmlOnce(*unversioned), 2);
}

TEST(PresetXml, Version3OutChannelSwitchesBecomeItsBypass)
{
    struct Case
    {
        const char* muted;
        const char* bypassed;
        const char* expected;
    };
    // The bypass is the "or" of both old switches: muted 1 or bypassed 1 gives 1, and two zeros
    // give 0.
    for (const Case c : {Case{"1", "0", "1"}, Case{"0", "1", "1"}, Case{"0", "0", "0"}})
    {
        const std::string document = std::string(R"(<preset format_version="3"><channels>
            <channel/><channel/><channel/><channel muted=")") + c.muted + R"(" bypassed=")" + c.bypassed
                                     + R"(" volume_user_value="-4.5" pan_user_value="5"/></channels></preset>)";
        auto root = parseXml(document);
        EXPECT_EQ(upgradePresetXmlOnce(*root), 4);
        const auto* out = root->getChildByName("out")->getChildByName("effect");
        EXPECT_EQ(out->getStringAttribute("id"), "TA_OUTPUT");
        const auto* parameters = out->getChildByName("parameters");
        // Three parameters are made: bypass, volume and pan. The old mute gets none of its own
        // because it is merged into the bypass.
        ASSERT_EQ(parameters->getNumChildElements(), 3);
        EXPECT_EQ(parameters->getChildElement(0)->getStringAttribute("name"), "ch,out,bypass");
        EXPECT_EQ(parameters->getChildElement(0)->getStringAttribute("user_value"), c.expected) << c.muted << c.bypassed;
        EXPECT_EQ(parameters->getChildElement(1)->getStringAttribute("user_value"), "-4.5");
        // The settings move rather than being copied, so the channel element no longer carries the
        // old attribute.
        EXPECT_FALSE(root->getChildByName("channels")->getChildElement(3)->hasAttribute("muted"));
    }
}

TEST(PresetXml, Version4And5Steps)
{
    auto root = parseXml(R"(<preset format_version="4"><channels><channel><slots>
        <effect id="TA_BRANTWICK_COMPR" power="0"><parameters/></effect>
        <effect id="TA_DUMMY" power="0"><parameters><parameter name="power" user_value="1"/></parameters></effect>
        <effect id="TA_DUMMY" power="0"/></slots></channel></channels>
      <global><effect id="TA_GLOBAL" power="1"><parameters><parameter name="sidechain_mix" normal_value="0.3"/></parameters></effect></global>
      <out><effect id="TA_OUTPUT" power="1"><parameters/></effect></out>
      <xfader index="2" label="two"/><xfader index="0" label="zero"/><xfader index="0" label="zero again"/>
      <xfader index="12" label="far"/>
      <pad3d xSmart="0" ySmart="-1" zSmart="-1"/></preset>)");
    // Slot power moves from an attribute to a parameter in this step. The three slots cover an
    // empty parameter list, a list that already has a power entry, and no list at all.
    EXPECT_EQ(upgradePresetXmlOnce(*root), 5);
    const auto* slots = root->getChildByName("channels")->getChildElement(0)->getChildByName("slots");
    const auto* moved = slots->getChildElement(0);
    EXPECT_FALSE(moved->hasAttribute("power"));
    const auto* power = moved->getChildByName("parameters")->getChildElement(0);
    EXPECT_EQ(power->getStringAttribute("name"), "power");
    EXPECT_EQ(power->getStringAttribute("user_value"), "0");
    // Here the existing parameter says 1 and the attribute says 0. The step leaves both as they
    // are, so the parameter is not overridden.
    EXPECT_TRUE(slots->getChildElement(1)->hasAttribute("power"));   // already has the parameter
    EXPECT_TRUE(slots->getChildElement(2)->hasAttribute("power"));   // no parameter list
    const auto* mix = root->getChildByName("global")->getChildByName("effect")->getChildByName("parameters")->getChildElement(0);
    // The attribute is renamed and the number kept: 0.3 passes through a float and is written as
    // its widened double, without rescaling.
    EXPECT_EQ(mix->getStringAttribute("user_value"), "0.300000011920929");   // read as a float
    EXPECT_FALSE(mix->hasAttribute("normal_value"));

    EXPECT_EQ(upgradePresetXmlOnce(*root), 6);
    juce::StringArray labels;
    for (const auto* xfader : root->getChildWithTagNameIterator("xfader"))
    {
        labels.add(xfader->getStringAttribute("label"));
        EXPECT_FALSE(xfader->hasAttribute("index"));
        EXPECT_EQ(xfader->getStringAttribute("type"), "fader");
    }
    // The index decides the order: 0, then 2. The second crossfader with index 0 finds its place
    // taken and comes after them, and 12 goes last. None is dropped, and gaps in the numbering
    // close up.
    EXPECT_EQ(labels, juce::StringArray({"zero", "two", "zero again", "far"}));
    // The crossfaders now follow the other children.
    EXPECT_EQ(root->getChildElement(root->getNumChildElements() - 1)->getStringAttribute("label"), "far");
    // An old document with nothing but an empty channels element must pass through the remaining
    // steps; the optional sections they convert may be absent.
    EXPECT_NE(loadPresetFromXml(*parseXml(R"(<preset format_version="2"><channels/></preset>)"), false, juce::File()),
              nullptr);

    // A mix already stored as "user_value" keeps its value.
    auto stored = parseXml(R"(<preset format_version="4"><global><effect id="TA_GLOBAL"><parameters>
        <parameter name="sidechain_mix" user_value="35"/></parameters></effect></global></preset>)");
    upgradePresetXmlOnce(*stored);
    EXPECT_EQ(stored->getChildByName("global")->getChildByName("effect")->getChildByName("parameters")
                  ->getChildElement(0)->getStringAttribute("user_value"),
              "35");
}

TEST(PresetXml, Files)
{
    TempDir dir;
    clearErrorLog();
    // Four ways to fail follow: no file, a folder instead of a file, broken XML, and well-formed
    // XML with another root. Each one returns null and does not throw.
    EXPECT_EQ(loadPresetFromFile(fileIn(dir, "missing.xml")), nullptr);
    EXPECT_EQ(loadPresetFromFile(juce::File(juce::String(dir.path()))), nullptr);
    testsupport::writeFile(dir.file("broken.xml"), "<preset format_version=\"6\"><channels>");
    EXPECT_EQ(loadPresetFromFile(fileIn(dir, "broken.xml")), nullptr);
    testsupport::writeFile(dir.file("other.xml"), "<kit/>");
    EXPECT_EQ(loadPresetFromFile(fileIn(dir, "other.xml")), nullptr);
    EXPECT_NE(errorLogText().find("Wrong preset tag"), std::string::npos) << errorLogText();

    // A folder that cannot be written keeps the preset as it was.
    Preset preset;
    preset.setInformation("unsaved");
    const juce::File blocked = fileIn(dir, "no/such/folder/preset.xml");
    // A plain file named "no" takes the place of the first folder, so the path cannot be created
    // whatever rights the test runs with.
    testsupport::writeFile(dir.file("no"), "a file where a folder would be");
    EXPECT_FALSE(savePresetToFile(preset, blocked));
    // The flag and the file name may change only after a successful write; otherwise the unsaved
    // text would look saved.
    EXPECT_TRUE(preset.isModified());
    EXPECT_EQ(preset.getFile(), juce::File());

    // The instrument's text path.
    const juce::String text = createPresetXml(*richPreset())->toString();
    auto fromText = loadPresetFromText(text);
    ASSERT_NE(fromText, nullptr);
    // A preset read from text starts unmodified and has no file, so a later save cannot assume
    // that a target is known.
    EXPECT_FALSE(fromText->isModified());
    EXPECT_EQ(fromText->getFile(), juce::File());
    EXPECT_EQ(fromText->getEffectKey(1, 0), "TA_CABIR");
    // Text that is not XML yields no root element, which the loader has to catch before it looks
    // for a version.
    EXPECT_EQ(loadPresetFromText("not xml"), nullptr);
}

}  // namespace
