// The older parameter model: kinds from the description, the property-code
// interface with its separate stores, value texts, and the XML state with its
// numbered failure codes.
#include "effects/legacy/LegacyParameters.h"

#include "effects/runtime/FrameworkUtilities.h"

#include <gtest/gtest.h>

#include <memory>

namespace qz::legacy {
namespace {

// The null check is non-fatal: malformed text records a failure, and the null element still goes
// back to the caller.
std::unique_ptr<juce::XmlElement> xml(const char* text)
{
    auto element = juce::parseXML(juce::String(text));
    EXPECT_NE(element, nullptr) << text;
    return element;
}

// Null can mean two things here. Malformed text has already recorded a failure in xml(), so a null
// without a recorded failure means the factory refused the description, which is what the tests of
// unknown types rely on.
std::unique_ptr<Parameter> fromXml(const char* text, bool autogroups = false)
{
    auto element = xml(text);
    return element ? Parameter::createFromXml(*element, autogroups) : nullptr;
}

// The string starts empty, so a code that writes nothing reads as "". The step matters to codes
// that name one step's label, such as 2 on a discrete parameter and 3 on a syncable one.
juce::String text(const Parameter& p, int32_t code, int32_t step = 0)
{
    juce::String out;
    p.getText(code, out, step);
    return out;
}

// Pins the numeric type codes 1 to 10. The type attribute does not settle the kind alone: a "bool"
// named power or force_mono becomes a kind of its own, with its own code and the engine flag set,
// while any other name stays a plain bool. The raw kind reports no engine flag despite its type
// name.
TEST(LegacyParameterKinds, TypesCodesAndEngineFlagFromTheDescription)
{
    struct Case
    {
        const char* xml;
        int32_t code;
        const char* typeName;
        bool engine;
    };
    const Case cases[] = {
        {R"(<param name="gain" type="engine_continuous" engine_index="3" default="-6" unit="dB"/>)", 1,
         "engine_continuous", true},
        {R"(<param name="x" type="bool"/>)", 2, "bool", false},
        {R"(<param name="power" type="bool"/>)", 3, "power_bool", true},
        {R"(<param name="force_mono" type="bool"/>)", 4, "force_mono_bool", true},
        {R"(<param name="on" type="engine_bool"/>)", 5, "engine_bool", true},
        {R"(<param name="mode" type="engine_discrete"><position label="a"/></param>)", 6, "engine_discrete", true},
        {R"(<param name="bits" type="engine_list"><position label="8" user_value="8"/></param>)", 7, "engine_list",
         true},
        {R"(<param name="time" type="engine_syncable"/>)", 8, "engine_syncable", true},
        {R"(<param name="ir" type="engine_raw"/>)", 9, "engine_raw", false},
        {R"(<param name="note" type="string"/>)", 10, "string", false},
    };
    for (const Case& c : cases) {
        auto p = fromXml(c.xml);
        // This check has to end the test, because the lines below dereference the pointer.
        ASSERT_NE(p, nullptr) << c.xml;
        EXPECT_EQ(p->getTypeCode(), c.code) << c.xml;
        EXPECT_EQ(p->getTypeName(), c.typeName) << c.xml;
        EXPECT_EQ(p->isEngineParameter(), c.engine) << c.xml;
        // A copy is the same kind with the same values.
        EXPECT_EQ(p->clone()->getTypeCode(), c.code);
    }
    // An unknown type gives no parameter at all rather than a default kind.
    EXPECT_EQ(fromXml(R"(<param name="x" type="dial"/>)"), nullptr);
    EXPECT_EQ(fromXml(R"(<param name="x" type="Bool"/>)"), nullptr);   // compared exactly
}

TEST(LegacyParameterKinds, DescriptionFieldsAndAutogroups)
{
    auto p = fromXml(R"(<param name="eq.low" label="Low" group="tone" automation="7" constant="1" volatile="true"
                         tooltip="tip" _master="1" _x="y" type="engine_continuous" default="2"/>)");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getLabel(), "Low");
    EXPECT_EQ(p->getGroup(), "tone");
    EXPECT_EQ(p->getAutomationIndex(), 7);
    EXPECT_TRUE(p->isAutomatable());
    EXPECT_TRUE(p->isConstant());
    EXPECT_TRUE(p->isVolatile());
    EXPECT_EQ(p->getTooltip(), "tip");
    // Attributes with a leading underscore are kept as properties under their full name,
    // underscore included. An attribute with a field of its own, like the tooltip, is not repeated
    // there.
    EXPECT_EQ(p->getProperties().getValue("_x", {}), "y");
    EXPECT_TRUE(p->getProperties().containsKey("_master"));
    EXPECT_FALSE(p->getProperties().containsKey("tooltip"));
    // With autogroups the name's prefix is the group, the attribute ignored.
    auto grouped = fromXml(R"(<param name="eq.low" group="tone" type="bool"/>)", true);
    EXPECT_EQ(grouped->getGroup(), "eq");
    // Without a dot there is no prefix, so the group is empty even though the attribute names one.
    EXPECT_EQ(fromXml(R"(<param name="gain" group="tone" type="bool"/>)", true)->getGroup(), "");
    auto plain = fromXml(R"(<param name="gain" type="bool"/>)");
    // A missing automation attribute reads as -1, and that is also what makes the parameter not
    // automatable.
    EXPECT_EQ(plain->getAutomationIndex(), -1);
    EXPECT_FALSE(plain->isAutomatable());
    EXPECT_EQ(plain->getLabel(), "");
}

// Float code 1 is the value, 3 its default, and 0 and 2 are two separate positions in the
// normalized range. Both positions read -1 until something writes them, and writing any one of
// these stores leaves the others as they were.
TEST(LegacyParameterCodes, ContinuousKeepsValueAndPositionApart)
{
    auto p = fromXml(R"(<param name="f" type="engine_continuous" engine_index="4" default="440" unit="Hz"/>)");
    EXPECT_EQ(p->getFloat(0), -1.0f);
    EXPECT_EQ(p->getFloat(2), -1.0f);
    EXPECT_EQ(p->getFloat(1), 440.0f);
    EXPECT_EQ(p->getFloat(3), 440.0f);
    EXPECT_EQ(p->getInt(0), 4);
    p->setFloat(1, 1500.0f, false);
    EXPECT_EQ(p->getFloat(0), -1.0f);   // never converted
    p->setFloat(0, 0.25f, false);
    EXPECT_EQ(p->getFloat(1), 1500.0f);
    p->setFloat(2, 0.5f, false);
    p->setFloat(3, 1.0f, false);        // the default value has no setter
    EXPECT_EQ(p->getFloat(2), 0.5f);
    EXPECT_EQ(p->getFloat(3), 440.0f);
    // Code 0 applies the unit's rules, so 1500 with "Hz" is shown as 1.50 kHz; code 1 gives the
    // bare number, unscaled.
    EXPECT_EQ(text(*p, 0), "1.50 kHz");
    EXPECT_EQ(text(*p, 1), "1500");
    EXPECT_EQ(text(*p, 4), "Hz");
    EXPECT_EQ(text(*p, 7), "");
}

TEST(LegacyParameterCodes, DiscreteAndListSteps)
{
    // With one step, step / (count - 1) would divide by zero, so the position is fixed at 0.5 and
    // every position written selects step 0.
    auto one = fromXml(R"(<param name="m" type="engine_discrete" default="0"><position label="only"/></param>)");
    EXPECT_EQ(one->getFloat(0), 0.5f);
    one->setFloat(0, 0.9f, false);
    EXPECT_EQ(one->getInt(7), 0);

    auto d = fromXml(R"(<param name="m" type="engine_discrete" engine_index="2" default="1">
                        <position label="a"/><position label="b"/><position label="c"/></param>)");
    EXPECT_EQ(d->getInt(6), 3);
    // Three steps lie at 0, 0.5 and 1, so the default step 1 reads as 1 / (3 - 1) = 0.5.
    EXPECT_EQ(d->getFloat(0), 0.5f);
    // 0.8 is nearer to step 2 at 1.0 than to step 1 at 0.5.
    d->setFloat(0, 0.8f, false);
    EXPECT_EQ(d->getInt(7), 2);
    // Code 1 takes a step number as a float, not a position: 0.4 becomes step 0, while the default
    // behind codes 3 and 8 stays at step 1.
    d->setFloat(1, 0.4f, false);
    EXPECT_EQ(d->getInt(7), 0);
    EXPECT_EQ(d->getFloat(3), 1.0f);
    EXPECT_EQ(d->getInt(8), 1);
    EXPECT_EQ(text(*d, 0), "a");
    EXPECT_EQ(text(*d, 2, 2), "c");
    // Step 3 is one past the last, and its label is empty instead of an error.
    EXPECT_EQ(text(*d, 2, 3), "");

    // Builds a list description from space-separated values, one step per token in the order
    // given. The token 7 becomes a step labelled "v7" with the value 7.
    auto list = [](const char* values) {
        juce::String x = R"(<param name="l" type="engine_list" default="0">)";
        for (const auto& v : juce::StringArray::fromTokens(values, " ", ""))
            x << "<position label=\"v" << v << "\" user_value=\"" << v << "\"/>";
        // The raw pointer belongs to a temporary string that lives until the end of this full
        // expression, long enough for the parse.
        return fromXml((x + "</param>").toRawUTF8());
    };
    struct Case
    {
        const char* values;
        float x;
        int32_t step;
    };
    // A value selects the nearest step, and the values need not be sorted: 6.9 against 0, 7 and 1
    // is 0.1 away from step 1. Equal values follow neither a first-match nor a last-match rule: 5
    // picks step 0 in "5 1 5" but step 2 in "1 5 5", so a simple scan in either direction would
    // break one of these rows. Values outside the range take the closest step, as -100 does with
    // the single 3.
    for (const Case& c : {Case{"0 7 1", 6.9f, 1}, Case{"5 1 5", 5.0f, 0}, Case{"1 5 5", 5.0f, 2},
                          Case{"3", -100.0f, 0}, Case{"1 2 3", 2.4f, 1}}) {
        auto l = list(c.values);
        l->setFloat(1, c.x, false);
        EXPECT_EQ(l->getInt(7), c.step) << c.values << " x " << c.x;
    }
    auto l = list("0 7 1");
    l->setInt(7, 1, false);
    EXPECT_EQ(l->getFloat(1), 7.0f);
    EXPECT_EQ(l->getFloat(3), 0.0f);
    EXPECT_EQ(text(*l, 0), "v7");
    l->setInt(7, 9, false);   // stored unchanged; the value reads as the last step's
    EXPECT_EQ(l->getInt(7), 9);
    EXPECT_EQ(l->getFloat(1), 1.0f);
    // The label is not clamped the way the value is: step 9 has none, so the text is empty.
    EXPECT_EQ(text(*l, 0), "");
}

// A syncable parameter holds a free value, a division and a sync flag. The flag decides which of
// the two the general codes 0 and 1 act on, while code 5 reaches each directly: the free value as
// a float, the division as an int.
TEST(LegacyParameterCodes, SyncableActsOnTheDivisionOnlyWhileSynced)
{
    auto p = fromXml(R"(<param name="t" type="engine_syncable" engine_unsynced="1" default_unsynced="0.25" unit="s"
                        engine_synced="2" default_synced="1" engine_sync="3" default_sync="0">
                        <position label="1/4"/><position label="1/8"/><position label="1/16"/></param>)");
    EXPECT_FALSE(p->getBool(0));
    // The engine index follows the active half: 1 for the free value here, 2 once synced.
    EXPECT_EQ(p->getInt(0), 1);
    EXPECT_EQ(p->getInt(1), 3);
    EXPECT_EQ(p->getInt(4), 3);
    EXPECT_EQ(p->getFloat(1), 0.25f);   // free value
    EXPECT_EQ(p->getFloat(0), -1.0f);
    EXPECT_EQ(text(*p, 0), "250 ms");
    // While unsynced, a write through code 1 lands in the free value, seen again at code 5. Code 7
    // keeps the default of 0.25.
    p->setFloat(1, 0.5f, false);
    EXPECT_EQ(p->getFloat(5), 0.5f);
    EXPECT_EQ(p->getFloat(7), 0.25f);
    p->setBool(0, true, false);
    EXPECT_EQ(p->getInt(0), 2);
    EXPECT_EQ(p->getFloat(1), 1.0f);    // the division now
    // Division 1 of three lies at 1 / (3 - 1) = 0.5. The free value had no position and read -1 at
    // this code.
    EXPECT_EQ(p->getFloat(0), 0.5f);
    p->setFloat(0, 1.0f, false);
    EXPECT_EQ(p->getInt(5), 2);
    EXPECT_EQ(text(*p, 0), "1/16");
    EXPECT_EQ(text(*p, 3, 0), "1/4");
    EXPECT_EQ(p->getFloat(5), 0.5f);    // the free value stayed
    p->setInt(5, 0, false);
    EXPECT_EQ(p->getFloat(1), 0.0f);
}

// The last argument of the setters is the force flag. Without it a write to a constant parameter
// is dropped silently, with no error for the caller to see.
TEST(LegacyParameterCodes, ConstantParametersNeedForce)
{
    auto p = fromXml(R"(<param name="g" type="engine_continuous" default="1" constant="1"/>)");
    p->setFloat(1, 5.0f, false);
    EXPECT_EQ(p->getFloat(1), 1.0f);
    p->setFloat(1, 5.0f, true);
    EXPECT_EQ(p->getFloat(1), 5.0f);
    auto s = fromXml(R"(<param name="s" type="string" default="a" constant="1"/>)");
    s->setText(8, "b", false);
    EXPECT_EQ(text(*s, 8), "a");
    auto b = fromXml(R"(<param name="b" type="bool" default="1" constant="1" off_display="Off" on_display="On"/>)");
    b->setBool(1, false, false);
    EXPECT_TRUE(b->getBool(1));
    EXPECT_EQ(text(*b, 0), "On");
    // A forced position of 0.2 turns the bool off, while the default step at code 8 remains 1.
    b->setFloat(0, 0.2f, true);
    EXPECT_FALSE(b->getBool(1));
    EXPECT_EQ(b->getInt(6), 2);
    EXPECT_EQ(b->getInt(8), 1);
    EXPECT_EQ(text(*b, 5), "Off");
}

// The digest at text code 7 follows the data on each write, and the hash name is accepted in lower
// case too.
TEST(LegacyParameterCodes, RawDataKeepsItsDigest)
{
    // "abc" in Base64, and its MD5 as every MD5 implementation gives it.
    auto p = fromXml(R"(<param name="ir" type="engine_raw" engine_index="5" hash="md5" default="YWJj"/>)");
    juce::MemoryBlock data;
    p->getData(0, data);
    EXPECT_EQ(data.toString(), "abc");
    EXPECT_EQ(text(*p, 7), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(p->getInt(0), 5);
    // An empty block still has a digest, the MD5 of no bytes, which differs from the empty text
    // given when no digest was made.
    p->setData(0, juce::MemoryBlock("", 0), false);
    EXPECT_EQ(text(*p, 7), "d41d8cd98f00b204e9800998ecf8427e");
    auto constant = fromXml(R"(<param name="ir" type="engine_raw" hash="MD5" default="YWJj" constant="1"/>)");
    constant->getData(0, data);
    // The block still held "abc" from the first read, so size 0 shows that getData replaces its
    // contents. A constant raw parameter does not take its default data, and therefore has no
    // digest either.
    EXPECT_EQ(data.getSize(), 0u);
    EXPECT_EQ(text(*constant, 7), "");
    auto noHash = fromXml(R"(<param name="ir" type="engine_raw" default="YWJj"/>)");
    EXPECT_EQ(text(*noHash, 7), "");
}

// The normalized position matters only to the Q units, where the ends of the range name a filter
// shape instead of a number: "Qxl" with 0.7 reads L-Shelf at 0 and HPF at 1. Leaving out the unit
// also stops the scaling, so 0.25 s is "0.250" and not 250. For "%LR" the sign turns into the side
// letter, and without the unit both are dropped, making -30 read "30.0".
TEST(LegacyValueText, RulesByUnit)
{
    struct Case
    {
        float normalized, value;
        const char* unit;
        bool withUnit;
        const char* text;
    };
    const Case cases[] = {
        {0.5f, 1500.0f, "Hz", true, "1.50 kHz"}, {0.5f, 440.0f, "Hz", true, "440 Hz"},
        {0.5f, 1500.0f, "Hz", false, "1500"},     {0.5f, 0.25f, "s", true, "250 ms"},
        {0.5f, 0.25f, "s", false, "0.250"},       {0.0f, 0.7f, "Qs", true, "Shelf"},
        {0.3f, 0.7f, "Qs", true, "0.70"},         {0.0f, 0.7f, "Qxl", true, "L-Shelf"},
        {1.0f, 0.7f, "Qxl", true, "HPF"},         {0.0f, 0.7f, "Qxh", true, "H-Shelf"},
        {1.0f, 0.7f, "Qxh", true, "LPF"},         {0.5f, 1.234f, "Qxh", true, "1.23"},
        {0.5f, -1000.0f, "dB", true, "-oo"},      {0.5f, -6.0f, "dB", true, "-6.0 dB"},
        {0.5f, -6.0f, "dB", false, "-6.0"},       {0.5f, -1200.0f, "dB-2digit", true, "-oo"},
        {0.5f, -6.0f, "dB-2digit", true, "-6.0 dB"}, {0.5f, 12.34f, "dB-3digit", true, "12.3 dB"},
        {0.5f, 0.0f, "+%", true, "Original"},     {0.5f, 5.0f, "+%", true, "+5 %"},
        {0.5f, -12.0f, "+%", false, "-12 %"},     {0.5f, -30.0f, "%LR", true, "L 30.0"},
        {0.5f, 30.0f, "%LR", true, "R 30.0"},     {0.5f, 0.0f, "%LR", true, "0"},
        {0.5f, -30.0f, "%LR", false, "30.0"},     {0.5f, 3.0f, "ms", true, "3.00 ms"},
        {0.5f, 3.0f, "", true, "3.00"},           {0.5f, 2500.0f, "x", true, "2500 x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatValueText(c.normalized, c.value, c.unit, c.withUnit), c.text)
            << c.value << " " << c.unit << " " << c.withUnit;
}

// Every kind written and read back into a fresh parameter of the same
// description; each failure code of each kind.
TEST(LegacyParameterXml, RoundTripAndFailureCodes)
{
    struct Case
    {
        const char* description;
        // Each kind has its own hundred for failures: base + 1 for a wrong tag, + 2 for another
        // parameter's name, + 3 for a missing value attribute.
        int32_t base;
        const char* attribute;   // the kind's value attribute
    };
    const Case cases[] = {
        {R"(<param name="p" type="engine_continuous" default="1"/>)", 200, "user_value"},
        {R"(<param name="p" type="bool"/>)", 300, "user_value"},
        {R"(<param name="p" type="engine_bool"/>)", 300, "user_value"},
        {R"(<param name="p" type="engine_discrete" default="0"><position label="a"/><position label="b"/></param>)",
         500, "user_value"},
        {R"(<param name="p" type="engine_raw" hash="MD5"/>)", 700, "data"},
        {R"(<param name="p" type="engine_list" default="0"><position label="a" user_value="0.5"/>
            <position label="b" user_value="7"/></param>)", 800, "user_value"},
        {R"(<param name="p" type="string" default="x"/>)", 900, "value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        auto edited = fromXml(c.description);
        // All five setters run on every kind, so their order matters where two reach the same
        // store. On the discrete kind setInt replaces what setFloat left; on the list 7.0 already
        // selects step 1, and setInt writes that step again.
        edited->setFloat(1, 7.0f, false);      // continuous, list
        edited->setInt(7, 1, false);           // discrete, list
        edited->setBool(1, true, false);       // bools
        // The explicit size of 9 keeps the zero byte and what follows it: 3 + 1 + 5 bytes.
        // Building from the literal as a C string would stop after "raw".
        edited->setData(0, juce::MemoryBlock("raw\0bytes", 9), false);
        // Quotes, ampersand and angle brackets survive only if they are escaped on writing and
        // restored on parsing.
        edited->setText(8, "text \"quoted\" & <b>", false);
        auto state = edited->createXml();
        ASSERT_EQ(state->getTagName(), "parameter");
        EXPECT_EQ(state->getStringAttribute("name"), "p");
        ASSERT_TRUE(state->hasAttribute(c.attribute));
        // Through text, as files carry it.
        auto reread = juce::parseXML(state->toString());
        auto fresh = fromXml(c.description);
        int32_t code = -1;
        ASSERT_TRUE(fresh->restoreFromXml(*reread, &code));
        // Success leaves the caller's code untouched, so it has meaning only after a false return.
        EXPECT_EQ(code, -1);
        // Writing the restored parameter again compares the whole state at once, including
        // attributes the getters below do not cover.
        EXPECT_EQ(fresh->createXml()->toString(), state->toString());
        for (int32_t k : {0, 1, 8})
            EXPECT_EQ(text(*fresh, k), text(*edited, k)) << k;
        for (int32_t k : {1, 7})
            EXPECT_EQ(fresh->getFloat(k), edited->getFloat(k));

        // Only the case of the tag changes, so name and value are still valid and the tag alone
        // causes the failure.
        auto wrongTag = juce::parseXML(state->toString().replace("<parameter", "<Parameter"));
        EXPECT_FALSE(fresh->restoreFromXml(*wrongTag, &code));
        EXPECT_EQ(code, c.base + 1);
        juce::XmlElement other(*state);
        other.setAttribute("name", "q");
        EXPECT_FALSE(fresh->restoreFromXml(other, &code));
        EXPECT_EQ(code, c.base + 2);
        juce::XmlElement missing(*state);
        missing.removeAttribute(c.attribute);
        EXPECT_FALSE(fresh->restoreFromXml(missing, &code));
        EXPECT_EQ(code, c.base + 3);
        EXPECT_FALSE(fresh->restoreFromXml(missing));   // no code wanted
    }
}

// The syncable kind has three value attributes and numbers its failures differently: 401 is the
// name, 402 to 404 the free value, division and sync flag in the order they are read, and 405 the
// tag.
TEST(LegacyParameterXml, SyncableCodesAndPartialRestore)
{
    const char* description = R"(<param name="t" type="engine_syncable" default_unsynced="0.25" default_synced="0">
                                 <position label="1/4"/><position label="1/8"/></param>)";
    auto edited = fromXml(description);
    edited->setFloat(5, 0.75f, false);
    edited->setInt(5, 1, false);
    edited->setBool(0, true, false);
    auto state = edited->createXml();
    EXPECT_EQ(state->getStringAttribute("synced_user_value"), "1");
    EXPECT_EQ(state->getStringAttribute("sync_user_value"), "1");
    auto fresh = fromXml(description);
    ASSERT_TRUE(fresh->restoreFromXml(*state));
    EXPECT_EQ(fresh->getFloat(5), 0.75f);
    EXPECT_EQ(fresh->getInt(5), 1);
    EXPECT_TRUE(fresh->getBool(0));

    int32_t code = 0;
    juce::XmlElement noSync(*state);
    noSync.removeAttribute("sync_user_value");
    auto partial = fromXml(description);
    // Each attribute is applied as soon as it is read, and there is no rollback. With the sync
    // flag missing, the free value and division have already changed when 404 is returned, and the
    // flag keeps its default.
    EXPECT_FALSE(partial->restoreFromXml(noSync, &code));
    EXPECT_EQ(code, 404);
    EXPECT_EQ(partial->getFloat(5), 0.75f);   // applied before the failure
    EXPECT_EQ(partial->getInt(5), 1);
    EXPECT_FALSE(partial->getBool(0));
    juce::XmlElement noSynced(*state);
    noSynced.removeAttribute("synced_user_value");
    EXPECT_FALSE(fromXml(description)->restoreFromXml(noSynced, &code));
    EXPECT_EQ(code, 403);
    juce::XmlElement noFree(*state);
    noFree.removeAttribute("unsynced_user_value");
    EXPECT_FALSE(fromXml(description)->restoreFromXml(noFree, &code));
    EXPECT_EQ(code, 402);
    juce::XmlElement renamed(*state);
    renamed.setAttribute("name", "x");
    EXPECT_FALSE(fromXml(description)->restoreFromXml(renamed, &code));
    EXPECT_EQ(code, 401);
    // This element has no name either, so getting 405 and not 401 shows that the tag is checked
    // before the name.
    juce::XmlElement wrongTag("param");
    EXPECT_FALSE(fromXml(description)->restoreFromXml(wrongTag, &code));
    EXPECT_EQ(code, 405);
}

// A true result does not mean that the value was taken: a constant continuous parameter accepts
// the state and keeps its default.
TEST(LegacyParameterXml, ConstantsRestoreSuccessfullyWithoutChanging)
{
    auto p = fromXml(R"(<param name="g" type="engine_continuous" default="1" constant="1"/>)");
    auto state = xml(R"(<parameter name="g" user_value="9"/>)");
    EXPECT_TRUE(p->restoreFromXml(*state));
    EXPECT_EQ(p->getFloat(1), 1.0f);
    // A constant text is restored all the same.
    auto s = fromXml(R"(<param name="s" type="string" default="a" constant="1"/>)");
    EXPECT_TRUE(s->restoreFromXml(*xml(R"(<parameter name="s" value="b"/>)")));
    EXPECT_EQ(text(*s, 8), "b");
}

}  // namespace
}  // namespace qz::legacy
