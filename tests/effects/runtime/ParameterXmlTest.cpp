// Parameters made from XML definitions, their state elements written and read
// back, and the error texts of restoring.
#include "effects/runtime/EngineParameters.h"
#include "effects/runtime/ParamPath.h"
#include "effects/runtime/ParameterFactory.h"
#include "effects/runtime/XmlImport.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

// Text that does not parse records a test failure and gives null. A definition the factory refuses
// also gives null but records nothing, which lets the unknown type words below be checked through
// the same helper. Callers that dereference the result at once rely on a definition the factory
// accepts.
std::unique_ptr<qz::Parameter> fromXml(const char* text)
{
    const auto definition = juce::parseXML(juce::String(text));
    EXPECT_NE(definition, nullptr) << text;
    return definition != nullptr ? qz::createParameterFromXml(*definition) : nullptr;
}

// Unlike fromXml this expects nothing of the text: malformed XML comes back as null, and the
// callers dereference it directly, so the literals passed in must be well formed.
std::unique_ptr<juce::XmlElement> parameterXml(const char* text)
{
    return juce::parseXML(juce::String(text));
}

// Each definition carries little more than its type word. "engine_discrete" and "engine_list" have
// no positions here and must still produce a parameter.
TEST(ParameterFactory, TypeWordsSelectKinds)
{
    struct Case
    {
        const char* definition;
        qz::ParameterKind kind;
    };
    const Case cases[] = {
        {R"(<param type="constant" name="model" default="7"/>)", qz::kParameterConstant},
        {R"(<param type="engine_continuous" name="gain" unit="dB"/>)", qz::kParameterEngineContinuous},
        {R"(<param type="float" name="f"/>)", qz::kParameterFloat},
        {R"(<param type="bool" name="b"/>)", qz::kParameterBool},
        {R"(<param type="engine_bool" name="b"/>)", qz::kParameterEngineBool},
        {R"(<param type="discrete" name="d"><position label="x"/></param>)", qz::kParameterDiscrete},
        {R"(<param type="engine_discrete" name="d"/>)", qz::kParameterEngineDiscrete},
        {R"(<param type="list" name="l"><position label="x" user_value="1"/></param>)", qz::kParameterList},
        {R"(<param type="engine_list" name="l"/>)", qz::kParameterEngineList},
        {R"(<param type="engine_syncable" name="rate"/>)", qz::kParameterEngineSyncable},
        {R"(<param type="engine_raw" name="ir"/>)", qz::kParameterEngineRaw},
        {R"(<param type="string" name="s"/>)", qz::kParameterString},
    };
    for (const auto& c : cases)
    {
        const auto p = fromXml(c.definition);
        // Stops the test before the null pointer is dereferenced below.
        ASSERT_NE(p, nullptr) << c.definition;
        EXPECT_EQ(p->getKind(), c.kind) << c.definition;
        // A parameter fresh from the factory belongs to no effect yet.
        EXPECT_EQ(p->getEffect(), nullptr);
    }
    // Case matters, and events are made only in code.
    for (const char* unknown : {R"(<param type="Float" name="f"/>)", R"(<param type="event" name="e"/>)",
                                R"(<param name="f"/>)"})
        EXPECT_EQ(fromXml(unknown), nullptr) << unknown;
}

TEST(ParameterFactory, CommonAttributesAndTheirDefaults)
{
    // With nothing but type and name, the label falls back to the name, and -1 stands for "no
    // index" in both the automation and the engine index.
    const auto bare = fromXml(R"(<param type="float" name="gain"/>)");
    EXPECT_EQ(bare->getLabel(), "gain");
    EXPECT_EQ(bare->getAutomationIndex(), -1);
    EXPECT_TRUE(bare->isPersistent());
    EXPECT_FALSE(bare->isRetainable());
    EXPECT_EQ(bare->getEngineIndex(), -1);
    EXPECT_EQ(bare->getProperties().size(), 0);

    // A label that is present but empty stays empty; only a missing one falls back to the name.
    // "volatile" is the inverse of isPersistent(), so "1" turns persistence off.
    const auto full = fromXml(R"(<param type="float" name="gain" label="" automation="12" volatile="1"
                                  tooltip="Level" engine_index="3" _master="1" _knob="big" unit="dB"/>)");
    EXPECT_EQ(full->getLabel(), "");
    EXPECT_EQ(full->getAutomationIndex(), 12);
    EXPECT_FALSE(full->isPersistent());
    EXPECT_TRUE(full->isRetainable());
    EXPECT_EQ(full->getTooltip(), "Level");
    EXPECT_EQ(full->getEngineIndex(), 3);
    // The two attributes with a leading underscore are kept as properties under their full names,
    // underscore included, and their values stay text. "unit" is an ordinary attribute and does
    // not show up among them.
    EXPECT_EQ(full->getProperties().size(), 2);
    EXPECT_EQ(full->getProperties()["_master"].toString(), "1");
    EXPECT_EQ(full->getProperties()["_knob"].toString(), "big");
    EXPECT_FALSE(full->getProperties().contains("unit"));

    // The flag is read from the word "true" here, while the flags above were given as "1".
    EXPECT_TRUE(fromXml(R"(<param type="bool" name="b" retainable="true"/>)")->isRetainable());
    // A constant from a definition is saved like the others.
    EXPECT_TRUE(fromXml(R"(<param type="constant" name="c"/>)")->isPersistent());
}

TEST(ParameterFactory, KindAttributes)
{
    // "default" is an index into the positions, not a user value: 1 selects "1/4", the second
    // position. Were it taken as a user value, the nearest position would be "1/2" with 0.5.
    const auto list = fromXml(R"(<param type="list" name="div" default="1">
        <position label="1/8" user_value="0.125"/><position label="1/4"/><position label="1/2" user_value="0.5"/>
      </param>)");
    EXPECT_EQ(list->getStepTexts(), (juce::StringArray{"1/8", "1/4", "1/2"}));
    EXPECT_FLOAT_EQ(list->getUserValue(), 0.0f);   // a position without "user_value" holds 0
    list->setIndex(2);
    EXPECT_FLOAT_EQ(list->getUserValue(), 0.5f);

    // The two display texts become the step texts in the order off, on, so index 0 reads "Mono"
    // and index 1 "Stereo".
    const auto toggle = fromXml(R"(<param type="engine_bool" name="t" default="true" off_display="Mono"
                                    on_display="Stereo" engine_index="4"/>)");
    EXPECT_TRUE(toggle->getBoolValue());
    EXPECT_EQ(toggle->getStepTexts(), (juce::StringArray{"Mono", "Stereo"}));
    EXPECT_EQ(toggle->getEngineIndex(), 4);

    // One element configures three parts, each with its own engine index: the free value (2), the
    // synced step (3) and the switch between them (4). "default_synced" is a step index, so 1
    // means "1/8", and "default_sync" starts the parameter in synced mode.
    const auto sync = fromXml(R"(<param type="engine_syncable" name="rate" label="Rate" automation="5"
        engine_unsynced="2" default_unsynced="0.5" unit="s" engine_synced="3" default_synced="1"
        engine_sync="4" default_sync="1"><position label="1/4"/><position label="1/8"/></param>)");
    // The cast is unchecked and holds only because the definition's type is "engine_syncable".
    // `sync` keeps ownership, so the reference must not outlive it.
    auto& syncable = static_cast<qz::EngineSyncableParameter&>(*sync);
    EXPECT_TRUE(syncable.isSynced());
    // While synced, the index of the whole parameter is that of its synced part.
    EXPECT_EQ(syncable.getIndex(), 1);
    EXPECT_EQ(syncable.getSyncSwitch().getEngineIndex(), 4);
    EXPECT_EQ(syncable.getFreePart().getEngineIndex(), 2);
    EXPECT_EQ(syncable.getSyncedPart().getEngineIndex(), 3);
    EXPECT_FLOAT_EQ(syncable.getFreePart().getUserValue(), 0.5f);
    EXPECT_EQ(syncable.getSyncedPart().getLabel(), "Rate");
    // The automation index of the definition reaches the switch, and the label reaches the synced
    // part.
    EXPECT_EQ(syncable.getSyncSwitch().getAutomationIndex(), 5);
    EXPECT_EQ(syncable.getSyncSwitch().getStepTexts(), (juce::StringArray{"Not synced", "Synced"}));

    // "md5" in any letter case selects the digest.
    const auto raw = fromXml(R"(<param type="engine_raw" name="ir" hash="md5" default="YWJj"/>)");
    // The default is Base64 text that is decoded to bytes: four characters give the three bytes of
    // "abc".
    EXPECT_EQ(raw->getRawData(), juce::MemoryBlock("abc", 3));
    EXPECT_EQ(raw->getStringValue(), "900150983cd24fb0d6963f7d28e17f72");   // RFC 1321's "abc"
    // The same bytes without the digest: the string value of a raw parameter is its hash, so it is
    // empty here although data is present.
    const auto unhashed = fromXml(R"(<param type="engine_raw" name="ir" hash="none" default="YWJj"/>)");
    EXPECT_EQ(unhashed->getStringValue(), "");

    const auto text = fromXml(R"(<param type="string" name="path" default="kick.wav"/>)");
    EXPECT_EQ(text->getStringValue(), "kick.wav");
    EXPECT_EQ(text->getAutomationIndex(), -1);
}

// Writes every kind's state, checks it with xmllint, reads it into fresh
// parameters of the same definitions and compares.
TEST(ParameterState, WrittenAndReadBack)
{
    // The order matters: definition i, edited[i] and child i of the states element must describe
    // the same parameter when they are compared below.
    const char* definitions[] = {
        R"(<param type="float" name="gain" unit="dB" default="-3"/>)",
        R"(<param type="bool" name="on"/>)",
        R"(<param type="discrete" name="mode"><position label="a"/><position label="b"/><position label="c"/></param>)",
        R"(<param type="list" name="div"><position label="x" user_value="0.3"/><position label="y" user_value="2"/></param>)",
        R"(<param type="engine_syncable" name="rate" unit="s"><position label="1/4"/><position label="1/8"/></param>)",
        R"(<param type="engine_raw" name="ir" hash="MD5"/>)",
        R"(<param type="string" name="path"/>)",
        R"(<param type="constant" name="model" default="7"/>)",
    };
    // One of each byte value, so that zero and values above 127 must survive the text encoding
    // too.
    juce::MemoryBlock bytes;
    // Copies the first byte of the int in memory, which is the low byte on a little-endian
    // machine: i = 255 appends 0xFF.
    for (int i = 0; i < 256; ++i)
        bytes.append(&i, 1);

    juce::XmlElement states("states");
    std::vector<std::unique_ptr<qz::Parameter>> edited;
    for (const char* definition : definitions)
    {
        auto p = fromXml(definition);
        // Every setter below is called on every kind, whether or not it applies; the comparison
        // later uses whatever the parameter holds afterwards. The list gets 0.3, one of its own
        // values and one that a float cannot hold exactly, so it also tests the precision of the
        // written number.
        p->setUserValue(p->getKind() == qz::kParameterList ? 0.3f : 1.0f);
        p->setRawData(bytes);
        // Angle brackets, the ampersand and the quotes have a meaning in XML and must be escaped
        // in the file and restored on reading.
        p->setStringValue("dir/<snare> & \"tom\".wav");
        p->setSynced(true);
        // The states element takes ownership of the released child and deletes it.
        states.addChildElement(p->createStateXml().release());
        edited.push_back(std::move(p));
    }
    testsupport::TempDir dir;
    const juce::File file(dir.file("states.xml"));
    ASSERT_TRUE(states.writeTo(file));
    // An outside check that the file is well formed. It is skipped where xmllint is not installed,
    // and the rest of the test still runs.
    if (testsupport::haveProgram("xmllint"))
    {
        const std::string path = file.getFullPathName().toStdString();
        EXPECT_EQ(testsupport::runCommand("xmllint --noout " + testsupport::shellQuote(path)).exitCode, 0);
    }

    const auto read = qz::readXmlFileBounded(file);
    ASSERT_NE(read, nullptr);
    // Protects the loop below, which dereferences child i for each edited parameter.
    ASSERT_EQ(read->getNumChildElements(), static_cast<int>(edited.size()));
    for (size_t i = 0; i < edited.size(); ++i)
    {
        // Starts from the defaults of the definition, so values that were edited away from them
        // can only match through the restored state.
        auto fresh = fromXml(definitions[i]);
        SCOPED_TRACE(fresh->getName());
        EXPECT_TRUE(fresh->restoreStateFromXml(*read->getChildElement(static_cast<int>(i))).wasOk());
        // Compared exactly, not within a tolerance: the decimal text must read back as the very
        // same float.
        EXPECT_EQ(fresh->getUserValue(), edited[i]->getUserValue());
        EXPECT_EQ(fresh->getIndex(), edited[i]->getIndex());
        EXPECT_EQ(fresh->isSynced(), edited[i]->isSynced());
        EXPECT_EQ(fresh->getStringValue(), edited[i]->getStringValue());
        EXPECT_EQ(fresh->getRawData(), edited[i]->getRawData());
        // Writing the restored state gives the same element.
        EXPECT_TRUE(fresh->createStateXml()->isEquivalentTo(read->getChildElement(static_cast<int>(i)), false));
    }
}

TEST(ParameterState, NumberAndAttributeForms)
{
    // The default index is 0, so the value is 0.3f. The nearest float to 0.3 is slightly larger,
    // and 15 significant digits of it give 0.300000011920929.
    const auto list = fromXml(R"(<param type="list" name="div"><position label="x" user_value="0.3"/></param>)");
    EXPECT_EQ(list->createStateXml()->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()),
              R"(<parameter name="div" user_value="0.300000011920929"/>)");
    // A bool writes its user value in the number form of a float, "1.0", not as "1" or "true".
    const auto on = fromXml(R"(<param type="bool" name="on" default="1"/>)");
    EXPECT_EQ(on->createStateXml()->getStringAttribute("user_value"), "1.0");
    // A syncable parameter saves the free value, the synced value and the switch separately, so
    // the part not in use is kept as well. The name comes first.
    const auto rate = fromXml(R"(<param type="engine_syncable" name="rate"><position label="1/4"/></param>)");
    const auto state = rate->createStateXml();
    EXPECT_EQ(state->getAttributeName(0), "name");
    EXPECT_TRUE(state->hasAttribute("unsynced_user_value"));
    EXPECT_TRUE(state->hasAttribute("synced_user_value"));
    EXPECT_TRUE(state->hasAttribute("sync_user_value"));
    // The bytes are written as the same Base64 text that the definition gave.
    const auto raw = fromXml(R"(<param type="engine_raw" name="ir" default="AAEC"/>)");
    EXPECT_EQ(raw->createStateXml()->getStringAttribute("data"), "AAEC");
}

TEST(ParameterState, RestoreChecksAndTheirTexts)
{
    struct Case
    {
        const char* definition;
        const char* state;
        const char* error;   // empty: restores
    };
    // The cases also pin which check comes first and how strict it is. The float refuses the tag
    // "param" but takes "PARAMETER" in capitals, while the syncable accepts "param" and the string
    // even "other". The syncable state named "tempo" lacks its values too, yet the name is
    // reported. With all three values missing, the unsynced one is reported first.
    const Case cases[] = {
        {R"(<param type="float" name="gain"/>)", R"(<param name="gain" user_value="1"/>)", "wrong parameter tag"},
        {R"(<param type="float" name="gain"/>)", R"(<PARAMETER name="gain" user_value="1"/>)", ""},
        {R"(<param type="float" name="gain"/>)", R"(<parameter name="level" user_value="1"/>)",
         R"(wrong name: expected "gain", got "level")"},
        {R"(<param type="float" name="gain"/>)", R"(<parameter name="gain"/>)", R"(missing "user_value" attribute)"},
        {R"(<param type="engine_syncable" name="rate"/>)",
         R"(<param name="rate" unsynced_user_value="1" synced_user_value="0" sync_user_value="1"/>)", ""},
        {R"(<param type="engine_syncable" name="rate"/>)", R"(<parameter name="rate" unsynced_user_value="1"/>)",
         R"(missing "synced_user_value" attribute for parameter rate)"},
        {R"(<param type="engine_syncable" name="rate"/>)", R"(<parameter name="rate"/>)",
         R"(missing "unsynced_user_value" attribute for parameter rate)"},
        {R"(<param type="engine_syncable" name="rate"/>)", R"(<parameter name="tempo"/>)",
         R"(wrong name: expected "rate", got "tempo")"},
        {R"(<param type="engine_raw" name="ir"/>)", R"(<parameter name="ir"/>)", R"(missing "data" attribute)"},
        {R"(<param type="string" name="s"/>)", R"(<parameter name="s"/>)", R"(missing "value" attribute)"},
        {R"(<param type="string" name="s"/>)", R"(<other name="s" value="x"/>)", ""},
        {R"(<param type="constant" name="c" default="7"/>)", R"(<parameter name="c" user_value="3"/>)", ""},
    };
    for (const auto& c : cases)
    {
        auto p = fromXml(c.definition);
        // Taken before the restore, because a failed one must leave the user value as it was.
        const float before = p->getUserValue();
        // The parsed element is a temporary that lives until the end of this statement, which is
        // long enough for the call.
        const auto result = p->restoreStateFromXml(*parameterXml(c.state));
        SCOPED_TRACE(c.state);
        EXPECT_EQ(result.getErrorMessage(), c.error);
        // An empty text stands for success, so the result must be ok exactly when no error is
        // expected.
        EXPECT_EQ(result.wasOk(), juce::String(c.error).isEmpty());
        if (result.failed())
        {
            EXPECT_EQ(p->getUserValue(), before);
        }
    }
    // A constant keeps its value although the state restores.
    auto constant = fromXml(R"(<param type="constant" name="c" default="7"/>)");
    // The state carries 3 and is accepted, so that a saved constant does not make a restore fail,
    // but 7 from the definition stays.
    EXPECT_TRUE(constant->restoreStateFromXml(*parameterXml(R"(<parameter name="c" user_value="3"/>)")).wasOk());
    EXPECT_FLOAT_EQ(constant->getUserValue(), 7.0f);
    // A bool switches at 0.5.
    auto on = fromXml(R"(<param type="bool" name="on" default="1"/>)");
    // Starts on, so that 0.49, just below the threshold, has to switch it off.
    on->restoreStateFromXml(*parameterXml(R"(<parameter name="on" user_value="0.49"/>)"));
    EXPECT_FALSE(on->getBoolValue());
}

TEST(ParamPath, JoinsSplitsAndEdits)
{
    // With one argument the constructor takes the separator and starts an empty path; the form
    // with two arguments, used further down, splits its first by its second.
    qz::ParamPath path(";");
    EXPECT_EQ(path.toString(), "");
    // The first part gets no separator before it.
    path.appendInt(0);
    EXPECT_EQ(path.toString(), "0");
    path.appendInt(3);
    path.append("gain");
    EXPECT_EQ(path.toString(), "0;3;gain");
    EXPECT_EQ(path.size(), 3);
    EXPECT_EQ(path.part(2), "gain");
    // An index outside the path, past the end or negative, reads as empty text.
    EXPECT_EQ(path.part(3), "");
    EXPECT_EQ(path.part(-1), "");
    // Removing a part that does not exist changes nothing. Removing part 0 then shifts the others
    // down, and no separator is left at the front.
    path.removePart(7);
    path.removePart(0);
    EXPECT_EQ(path.toString(), "3;gain");
    path.clear();
    EXPECT_EQ(path.size(), 0);

    // A separator at the end opens one more, empty part: "-1;-1;" holds "-1", "-1" and "". In the
    // same way ";;" gives three empty parts, but empty text gives none rather than one.
    const qz::ParamPath split("-1;-1;", ";");
    EXPECT_EQ(split.size(), 3);
    EXPECT_EQ(split.part(2), "");
    EXPECT_EQ(qz::ParamPath("", ";").size(), 0);
    EXPECT_EQ(qz::ParamPath(";;", ";").size(), 3);
    // A separator of several characters counts as a whole, so "::" yields three parts with no
    // empty ones between the colons.
    EXPECT_EQ(qz::ParamPath("a::b::c", "::").toString(), "a::b::c");
    EXPECT_EQ(qz::ParamPath("a::b::c", "::").part(1), "b");
}

}  // namespace
