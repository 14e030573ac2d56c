// The older effect model and its catalog: reading a description (categories,
// autogroups, groups that differ in case), automation targets, an effect's
// saved state and the catalog's failure codes when reading it back, and the
// built-in catalog description read whole by the older model.
#include "effects/legacy/LegacyCatalog.h"

#include "tests/support/TestSupport.h"
#include "effects/runtime/XmlAccess.h"

#include <gtest/gtest.h>

namespace qz::legacy {
namespace {

// Small description with one instance of each special case: "dyn" and "DYN", "in" and "IN", an
// unknown parameter type, automation index 3 used twice, a constant, a volatile parameter and a
// group that is not declared. The tests below rely on its exact counts, order and defaults, so a
// change here reaches most of them.
const char* const kDescription = R"(<catalog>
  <category name="dyn" label="Dynamics"/>
  <category name="DYN" label="Dynamics!"/>
  <category name="eq" label="Equalisers"/>
  <entry id="comp" label="Compressor" category="dyn" processing_weight="2.5" autogroups="1" _vendor="x">
    <paramgroup name="in" label="Input"/>
    <paramgroup name="out" label="Output"/>
    <paramgroup name="IN" label="Input stage"/>
    <param name="power" type="bool" default="1"/>
    <param name="in.gain" type="engine_continuous" engine_index="0" default="0" unit="dB" automation="3"/>
    <param name="in.thresh" type="engine_continuous" engine_index="1" default="-10" unit="dB" automation="3"/>
    <param name="out.gain" type="engine_continuous" engine_index="2" default="0" unit="dB" automation="5"/>
    <param name="model" type="string" default="A" constant="1"/>
    <param name="meter" type="engine_continuous" engine_index="3" default="0" volatile="1"/>
    <param name="mystery" type="knob"/>
  </entry>
  <entry id="eq1" label="EQ" category="eq" hidden="1">
    <param name="freq" type="engine_list" default="1" automation="4">
      <position label="100" user_value="100"/><position label="1k" user_value="1000"/></param>
    <param name="shape" type="engine_discrete" default="0" group="nowhere">
      <position label="bell"/><position label="shelf"/></param>
  </entry>
</catalog>)";

// Null when the text does not parse or the catalog cannot be created; callers that expect a
// catalog can test for that.
std::unique_ptr<Catalog> makeCatalog()
{
    auto root = juce::parseXML(juce::String(kDescription));
    return root ? Catalog::createFromXml(*root) : nullptr;
}

TEST(LegacyCatalog, ReadsCategoriesEntriesGroupsAndAutomation)
{
    auto catalog = makeCatalog();
    ASSERT_NE(catalog, nullptr);
    // Four would be wrong: "dyn" and "DYN" are one category, followed by "eq" and the default
    // category with the empty name.
    ASSERT_EQ(catalog->getNumCategories(), 3);
    EXPECT_EQ(catalog->getCategoryName(0), "dyn");
    // The repeated declaration replaces the label but keeps the first spelling of the name and its
    // place.
    EXPECT_EQ(catalog->getCategory("dyn")->label, "Dynamics!");
    EXPECT_EQ(catalog->getCategoryName(2), "");
    EXPECT_EQ(catalog->getCategory("dyn")->effectIds, juce::StringArray("comp"));
    ASSERT_EQ(catalog->getNumEffects(), 2);
    EXPECT_EQ(catalog->getEffectId(1), "eq1");

    const Effect* comp = catalog->getEffect("comp");
    ASSERT_NE(comp, nullptr);
    EXPECT_EQ(comp->getLabel(), "Compressor");
    EXPECT_EQ(comp->getProcessingWeight(), 2.5f);
    EXPECT_EQ(comp->getProperties().getValue("_vendor", {}), "x");
    EXPECT_FALSE(comp->isHidden());
    EXPECT_TRUE(catalog->getEffect("eq1")->isHidden());
    // Seven param elements are declared; "mystery" has the type "knob" and is dropped without
    // failing the entry.
    EXPECT_EQ(comp->getNumParameters(), 6);   // the unknown kind left out
    // "in" and "IN" are one group, at the first place with the later label;
    // the default group comes last.
    ASSERT_EQ(comp->getNumGroups(), 3);
    EXPECT_EQ(comp->getGroup(0)->name, "in");
    EXPECT_EQ(comp->getGroup(0)->label, "Input stage");
    // No parameter of this entry names a group. With autogroups on, the part before the dot does
    // it: "in.gain" and "in.thresh" go to "in".
    EXPECT_EQ(comp->getGroup(0)->parameterNames, juce::StringArray("in.gain", "in.thresh"));
    EXPECT_EQ(comp->getGroup(1)->parameterNames, juce::StringArray("out.gain"));
    EXPECT_EQ(comp->getGroup(2)->name, "");
    // These names have no dot, so they fall to the default group, in the order of their
    // declaration.
    EXPECT_EQ(comp->getGroup(2)->parameterNames, juce::StringArray("power", "model", "meter"));
    // An undeclared group: the default group.
    EXPECT_EQ(catalog->getEffect("eq1")->getGroup("")->parameterNames, juce::StringArray("freq", "shape"));

    // Index 3 is claimed twice: the first parameter of the effect wins.
    const Effect* effect = nullptr;
    Parameter* parameter = nullptr;
    // Both in.gain and in.thresh ask for 3; in.gain is declared first. The call hands back the
    // effect and the parameter through its reference arguments.
    ASSERT_TRUE(catalog->getAutomationTarget(3, effect, parameter));
    EXPECT_EQ(parameter->getName(), "in.gain");
    ASSERT_TRUE(catalog->getAutomationTarget(4, effect, parameter));
    EXPECT_EQ(effect->getId(), "eq1");
    // The highest index in use is out.gain's 5, not the number of automated parameters; the next
    // one, 6, has no target.
    EXPECT_EQ(catalog->getHighestAutomationIndex(), 5);
    EXPECT_FALSE(catalog->getAutomationTarget(6, effect, parameter));
    // Reads back the engine_index attribute, which is 2 for out.gain.
    EXPECT_EQ(catalog->getParameter("comp", "out.gain")->getInt(0), 2);
    EXPECT_EQ(catalog->getParameter("comp", "nothing"), nullptr);
    EXPECT_EQ(catalog->getParameter("none", "power"), nullptr);
    // The default of a list is a position counted from 0: default 1 selects "1k", whose user value
    // is 1000.
    EXPECT_EQ(catalog->cloneParameter("eq1", "freq")->getFloat(1), 1000.0f);
}

TEST(LegacyCatalog, SavedStateRoundTripLeavesOutConstantAndVolatile)
{
    auto catalog = makeCatalog();
    auto effect = catalog->createEffect("comp");
    ASSERT_NE(effect, nullptr);
    // The three changes cover a plain value, a switch and a volatile value; only the first two may
    // turn up in the saved state.
    effect->getParameter("in.gain")->setFloat(1, -4.5f, false);
    effect->getParameter("power")->setBool(1, false, false);
    effect->getParameter("meter")->setFloat(1, 3.0f, false);
    // The entry itself keeps its defaults.
    EXPECT_EQ(catalog->getParameter("comp", "in.gain")->getFloat(1), 0.0f);

    auto state = effect->createXml();
    EXPECT_EQ(state->getTagName(), "effect");
    EXPECT_EQ(state->getStringAttribute("id"), "comp");
    const auto* list = qz::firstChildNamed(*state, "parameters");
    ASSERT_NE(list, nullptr);
    juce::StringArray saved;
    for (const auto* p : list->getChildIterator())
        saved.add(p->getStringAttribute("name"));
    // "model" is constant and "meter" volatile, so neither is written. The others keep their
    // declared order, and in.thresh and out.gain are written although they still have their
    // defaults.
    EXPECT_EQ(saved, juce::StringArray("power", "in.gain", "in.thresh", "out.gain"));

    int32_t code = 0;
    // The state goes through text and a second parse, as a stored one would, instead of handing
    // over the element in memory.
    auto back = catalog->createEffectFromXml(*juce::parseXML(state->toString()), &code, false, false);
    ASSERT_NE(back, nullptr) << code;
    EXPECT_EQ(back->getParameter("in.gain")->getFloat(1), -4.5f);
    EXPECT_FALSE(back->getParameter("power")->getBool(1));
    // The 3.0 set above was never saved, so the new effect has the default.
    EXPECT_EQ(back->getParameter("meter")->getFloat(1), 0.0f);
    // Saving the restored effect must give the same text, which covers names, order and number
    // formatting at once.
    EXPECT_EQ(back->createXml()->toString(), state->toString());
    // Without a "parameters" element the entry's defaults.
    auto bare = catalog->createEffectFromXml(*juce::parseXML(R"(<effect id="eq1"/>)"), &code, false, false);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getParameter("freq")->getFloat(1), 1000.0f);
}

TEST(LegacyCatalog, ReadingStateFailsWithItsCode)
{
    auto catalog = makeCatalog();
    struct Case
    {
        const char* xml;
        int32_t code;
    };
    // Codes 101 to 105 are for a wrong root tag, a missing or empty effect id, a parameter without
    // a name, an unknown effect and an unknown parameter. The last three rows name a parameter but
    // give no value, and the code depends on its kind: 203 continuous, 503 discrete, 903 text.
    // "Comp" fails because effect ids, unlike category names, must match in case.
    const Case cases[] = {
        {R"(<effects id="comp"/>)", 101},
        {R"(<effect id=""/>)", 102},
        {R"(<effect/>)", 102},
        {R"(<effect id="comp"><parameters><parameter user_value="1"/></parameters></effect>)", 103},
        {R"(<effect id="Comp"/>)", 104},
        {R"(<effect id="comp"><parameters><parameter name="gone" user_value="1"/></parameters></effect>)", 105},
        {R"(<effect id="comp"><parameters><parameter name="in.gain"/></parameters></effect>)", 203},
        {R"(<effect id="eq1"><parameters><parameter name="shape"/></parameters></effect>)", 503},
        {R"(<effect id="comp"><parameters><parameter name="model"/></parameters></effect>)", 903},
    };
    for (const Case& c : cases) {
        // Reset for each row, so that a code left by the row before cannot satisfy the check.
        int32_t code = 0;
        EXPECT_EQ(catalog->createEffectFromXml(*juce::parseXML(juce::String(c.xml)), &code, false, false), nullptr)
            << c.xml;
        EXPECT_EQ(code, c.code) << c.xml;
    }
    // Skipping: unknown names and constants pass.
    int32_t code = 0;
    // "gone" would give 105 and the valueless "model" 903 without skipping. The valid out.gain
    // comes last to show that reading goes on after both.
    auto skipped = catalog->createEffectFromXml(
        *juce::parseXML(R"(<effect id="comp"><parameters><parameter name="gone"/><parameter name="model"/>
                           <parameter name="out.gain" user_value="2"/></parameters></effect>)"),
        &code, true, true);
    ASSERT_NE(skipped, nullptr);
    EXPECT_EQ(skipped->getParameter("out.gain")->getFloat(1), 2.0f);
    // Without skipping, a constant named in the state is restored like any
    // other; a constant text takes the saved text.
    auto constant = catalog->createEffectFromXml(
        *juce::parseXML(R"(<effect id="comp"><parameters><parameter name="model" value="B"/>
                           </parameters></effect>)"), nullptr, false, false);
    ASSERT_NE(constant, nullptr);
    juce::String model;
    constant->getParameter("model")->getText(8, model, 0);
    EXPECT_EQ(model, "B");
}

TEST(LegacyCatalog, RemovingAnEntryDropsItsAutomationAndKeepsCopiesAlive)
{
    auto catalog = makeCatalog();
    // Made before the removal, so that it can be examined after its entry is gone.
    auto copy = catalog->createEffect("comp");
    catalog->removeEffect("comp");
    catalog->removeEffect("comp");   // absent now: nothing
    EXPECT_FALSE(catalog->hasEffect("comp"));
    EXPECT_EQ(catalog->getNumEffects(), 1);
    // The category itself stays, with an empty list.
    EXPECT_EQ(catalog->getCategory("dyn")->effectIds.size(), 0);
    const Effect* effect = nullptr;
    Parameter* parameter = nullptr;
    // Index 3 was also claimed by in.thresh, but that parameter belonged to the same entry, so
    // nothing takes the index over. Index 4 belongs to eq1 and must survive.
    EXPECT_FALSE(catalog->getAutomationTarget(3, effect, parameter));
    EXPECT_FALSE(catalog->getAutomationTarget(5, effect, parameter));
    EXPECT_TRUE(catalog->getAutomationTarget(4, effect, parameter));
    // The copy outlives its entry and even the catalog: its group records are its own to keep.
    catalog.reset();
    EXPECT_EQ(copy->getGroup("in")->label, "Input stage");
    // The default group is the third and still lists power, model and meter.
    EXPECT_EQ(copy->getGroup(2)->parameterNames.size(), 3);
}

TEST(LegacyCatalog, ExplicitEntriesAndRepeatedKeys)
{
    juce::StringPairArray categories;
    categories.set("fx", "Effects");
    Catalog catalog(categories);
    std::vector<std::unique_ptr<Parameter>> parameters;
    ParameterDescription gain;
    gain.name = "gain";
    gain.group = "main";
    // 0 is a usable automation index, not a mark for none; "power" below leaves the field at its
    // default.
    gain.automation = 0;
    parameters.push_back(createEngineContinuousParameter(gain, 2, -3.0f, "dB"));
    ParameterDescription power;
    power.name = "power";
    parameters.push_back(createBoolParameter(power, true, "off", "on"));
    juce::StringPairArray groups;
    groups.set("main", "Main");
    // The catalog takes over the parameters; the local vector must not be used for them
    // afterwards.
    catalog.addCatalogEffect("amp", "Amp", "fx", false, 1.0f, {}, std::move(parameters), groups);
    const Effect* amp = catalog.getEffect("amp");
    ASSERT_NE(amp, nullptr);
    EXPECT_NE(dynamic_cast<const CatalogEffect*>(amp), nullptr);
    // The catalog holds a CatalogEffect, while the effects it hands out are not of that type. The
    // temporary lives to the end of the statement, so the cast looks at a live object.
    EXPECT_EQ(dynamic_cast<const CatalogEffect*>(catalog.createEffect("amp").get()), nullptr);
    EXPECT_EQ(amp->getGroup("main")->parameterNames, juce::StringArray("gain"));
    EXPECT_EQ(amp->getParameter("power")->getTypeCode(), Parameter::kPowerBool);
    EXPECT_EQ(amp->getParameter("gain")->getFloat(0), -1.0f);
    // An undeclared category lists the entry under the default one; a second
    // entry of a key replaces the first.
    catalog.addEffect(std::make_unique<Effect>("amp", "Amp 2", "nowhere", false, 0.0f, juce::NamedValueSet()));
    EXPECT_EQ(catalog.getNumEffects(), 1);
    EXPECT_EQ(catalog.getEffect("amp")->getLabel(), "Amp 2");
    EXPECT_EQ(catalog.getCategory("")->effectIds, juce::StringArray("amp"));
    EXPECT_EQ(catalog.getCategory("fx")->effectIds.size(), 0);
    const Effect* effect = nullptr;
    Parameter* parameter = nullptr;
    EXPECT_FALSE(catalog.getAutomationTarget(0, effect, parameter));
}

// The built-in catalog description through the older model: every entry
// read, and the state of every effect, with every parameter moved off its
// default, read back to the same text.
TEST(LegacyCatalog, TheBuiltInDescriptionRoundTrips)
{
    const auto root = juce::parseXML(juce::String(testsupport::readFile(testsupport::sourceDir() +
                                                                        "/resources/EffectCatalog/catalog.xml")));
    ASSERT_NE(root, nullptr);
    auto catalog = Catalog::createFromXml(*root);
    // An exact count: adding an entry to the catalog file or removing one means changing this
    // number too.
    EXPECT_EQ(catalog->getNumEffects(), 88);
    int parameters = 0;
    for (int i = 0; i < catalog->getNumEffects(); ++i) {
        const juce::String key = catalog->getEffectId(i);
        auto effect = catalog->createEffect(key);
        ASSERT_NE(effect, nullptr) << key;
        // The parameter total runs on across all effects, while k starts again for each one.
        for (int k = 0; k < effect->getNumParameters(); ++k, ++parameters) {
            Parameter* p = effect->getParameter(k);
            // The setters are called on every parameter whatever its kind. The test compares saved
            // texts, so it needs no expected value for each kind.
            p->setFloat(1, p->getFloat(3) + 1.0f, false);
            p->setBool(1, !p->getBool(1), false);
            p->setBool(0, !p->getBool(0), false);
            // With a reading of 4 the parameter is set to 3. Readings of 1 and 0 are passed over,
            // as subtracting one would give 0 or -1.
            if (p->getInt(6) > 1)
                p->setInt(7, p->getInt(6) - 1, false);
        }
        const juce::String saved = effect->createXml()->toString();
        int32_t code = 0;
        auto back = catalog->createEffectFromXml(*juce::parseXML(saved), &code, true, false);
        ASSERT_NE(back, nullptr) << key << " code " << code;
        // A value that is lost, reordered or formatted differently on the way through shows up as
        // a difference in the text; the key names the effect that failed.
        EXPECT_EQ(back->createXml()->toString(), saved) << key;
    }
    // Guards against passing with nothing tested, as would happen if the entries were read without
    // their parameters.
    EXPECT_GT(parameters, 500);
}

}  // namespace
}  // namespace qz::legacy
