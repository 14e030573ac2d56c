// The effect catalog read from a description, effects copied from it, and an
// effect's state as XML.
#include "effects/runtime/Effect.h"
#include "effects/runtime/PluginCatalog.h"

#include <gtest/gtest.h>

#include "tests/effects/runtime/RuntimeLog.h"

namespace {

// Keys of the small description below, with made-up engine ids (the pass-
// through engine's id 94 for the effects, so that engine-bound parameters find
// a table).
int lookup(const juce::String& key)
{
    // FX_HIDDEN is left out on purpose, so one entry of the description has no engine.
    if (key == "FX_A" || key == "FX_B" || key == "TA_NEWLOOPER")
        return 94;
    // An unknown key does not stop the entry from being made; it gets -1 as its numeric id.
    return -1;
}

// The tests count on these elements. FX_A declares eight parameters, of which "wobble" is dropped;
// of the seven left, "gain" goes to the group "main" and six to the default group. Adding a
// parameter here changes those counts and the list of names in the saved state.
const char* const kDescription = R"(<?xml version="1.0" encoding="utf-8"?>
<catalog>
  <category name="Dynamic" label="Dyn"/>
  <category name="EQ" label="Equaliser"/>
  <category name="dynamic" label="Dynamics"/>
  <!-- <entry id="FX_COMMENTED" label="never"/> -->
  <entry id="FX_A" label="Effect A" category="Dynamic" processing_weight="2.5" _graph="compression-curve" _Other="x">
    <param type="engine_bool" name="power" engine_index="10000" label="Power" off_display="Off" on_display="On" default="1"/>
    <param type="engine_continuous" name="gain" engine_index="0" unit="" default="0.25" group="main" automation="7"/>
    <param type="constant" name="model" engine_index="0" default="3"/>
    <param type="bool" name="switch" retainable="1" off_display="a" on_display="b"/>
    <param type="bool" name="temp" volatile="yes"/>
    <param type="engine_bool" name="master" _master="1" engine_index="0"/>
    <param type="wobble" name="unknown"/>
    <param type="string" name="text" default="hello" automation="7"/>
    <paramgroup name="main" label="Main"/>
  </entry>
  <entry id="FX_B" label="Effect B" category="EQ">
    <param type="engine_bool" name="power" engine_index="10000" default="1"/>
    <param type="float" name="level" unit="dB" default="-3" automation="12"/>
  </entry>
  <entry id="FX_HIDDEN" label="Hidden" hidden="true">
    <param type="engine_bool" name="power" engine_index="10000" default="1"/>
  </entry>
</catalog>
)";

std::unique_ptr<qz::PluginCatalog> makeCatalog()
{
    // parseXML returns null for malformed text and the result is used unchecked, so the
    // description must stay well formed. The XML tree is gone when this function returns, while
    // the catalog is used afterwards.
    const auto root = juce::parseXML(juce::String(kDescription));
    return qz::PluginCatalog::createFromXml(*root, &lookup);
}

// Parses effect states as well as catalogs. The result is null if the text is malformed, and the
// callers dereference it directly.
std::unique_ptr<juce::XmlElement> catalogXml(const char* text)
{
    return juce::parseXML(juce::String(text));
}

TEST(PluginCatalog, CategoriesKeepDeclarationOrderAndEndWithTheDefault)
{
    // Three declarations make two categories, because the names are compared without case; the
    // default category "" is the third.
    const auto catalog = makeCatalog();
    // "dynamic" repeats "Dynamic" in another case: first place, later label.
    ASSERT_EQ(catalog->getNumCategories(), 3);
    EXPECT_EQ(catalog->getCategoryName(0), "Dynamic");
    EXPECT_EQ(catalog->getCategory("Dynamic")->label, "Dynamics");
    EXPECT_EQ(catalog->getCategoryName(1), "EQ");
    EXPECT_EQ(catalog->getCategoryName(2), "");
    EXPECT_EQ(catalog->getCategory("Dynamic")->effectIds, juce::StringArray("FX_A"));
    // An entry without a category attribute lands in the default category, and a hidden one is
    // listed like the others.
    EXPECT_EQ(catalog->getCategory("")->effectIds, juce::StringArray("FX_HIDDEN"));
    catalog->setCategoryLabel("EQ", "Filters");
    // Labelling an unknown category must not create it, which the last check confirms.
    catalog->setCategoryLabel("nothing", "x");
    EXPECT_EQ(catalog->getCategory("EQ")->label, "Filters");
    EXPECT_FALSE(catalog->hasCategory("nothing"));
}

TEST(PluginCatalog, EntriesCarryTheirDescription)
{
    // The log is filled while the catalog is built, so it has to be emptied before that for the
    // message below to belong to this test.
    clearErrorLog();
    const auto catalog = makeCatalog();
    ASSERT_EQ(catalog->getNumEffects(), 3);
    EXPECT_EQ(catalog->getEffectId(0), "FX_A");
    // 3 is one past the last index and gives an empty id.
    EXPECT_EQ(catalog->getEffectId(3), "");
    EXPECT_EQ(catalog->indexOfEffect("FX_HIDDEN"), 2);
    // An entry inside an XML comment must not be read.
    EXPECT_EQ(catalog->indexOfEffect("FX_COMMENTED"), -1);

    // A reference to the catalog's own entry, valid only while the catalog keeps it.
    const auto& a = *catalog->getEffect("FX_A");
    EXPECT_EQ(a.getLabel(), "Effect A");
    EXPECT_EQ(a.getNumericId(), 94);
    EXPECT_FLOAT_EQ(a.getProcessingWeight(), 2.5f);
    EXPECT_FALSE(a.isHidden());
    EXPECT_TRUE(catalog->getEffect("FX_HIDDEN")->isHidden());
    EXPECT_EQ(catalog->getEffect("FX_HIDDEN")->getNumericId(), -1);
    EXPECT_EQ(a.getProperties().getValue("_graph"), "compression-curve");
    EXPECT_EQ(a.getProperties().getValue("_other"), "");   // names keep their case
    EXPECT_EQ(a.getProperties().getValue("_Other"), "x");

    // The unknown kind is left out with a log line; the groups come first,
    // the default one before the declared ones, whatever the text's order.
    EXPECT_EQ(a.getNumParameters(), 7);
    // Eight parameters are declared and one has an unknown type, which leaves seven.
    EXPECT_FALSE(a.hasParameter("unknown"));
    EXPECT_NE(errorLogText().find("unknown type \"wobble\""), std::string::npos) << errorLogText();
    // The test stops here on a wrong count, since the groups are dereferenced next.
    ASSERT_EQ(a.getNumGroups(), 2);
    EXPECT_EQ(a.getGroup(0)->name, "");
    EXPECT_EQ(a.getGroup(1)->label, "Main");
    EXPECT_EQ(a.getGroup("main")->parameterNames, juce::StringArray("gain"));
    // Seven parameters less "gain", the only one that names a group.
    EXPECT_EQ(a.getGroup(0)->parameterNames.size(), 6);
    // A catalog entry's parameters point back to the entry; those of a created effect point to the
    // copy.
    EXPECT_EQ(a.getParameter("gain")->getEffect(), &a);
}

TEST(PluginCatalog, AutomationIndicesAndAliases)
{
    const auto catalog = makeCatalog();
    // Two parameters of FX_A claim 7: the first one wins.
    EXPECT_EQ(catalog->getAutomationParameter(7), catalog->getParameter("FX_A", "gain"));
    // Both are passed by reference and filled in by getAutomationTarget when the index is in use.
    const qz::PluginCatalog::CatalogEffect* entry = nullptr;
    qz::Parameter* parameter = nullptr;
    // On failure the pointers could still be null, so the test must stop before it uses them.
    ASSERT_TRUE(catalog->getAutomationTarget(12, entry, parameter));
    EXPECT_EQ(entry->getId(), "FX_B");
    EXPECT_EQ(catalog->getAutomationName(12), "level");
    EXPECT_EQ(catalog->getHighestAutomationIndex(), 12);
    EXPECT_FALSE(catalog->getAutomationTarget(3, entry, parameter));

    // An alias has a name and a value but no parameter behind it. It still counts as a used index,
    // so the highest one rises from 12 to 20.
    catalog->addAutomationAlias(20, "Tempo", 0.75f);
    EXPECT_TRUE(catalog->isAutomationIndexUsed(20));
    EXPECT_EQ(catalog->getAutomationName(20), "Tempo");
    EXPECT_FLOAT_EQ(catalog->getAutomationValue(20), 0.75f);
    EXPECT_EQ(catalog->getHighestAutomationIndex(), 20);
    // For an index that belongs to a parameter, the value is that parameter's default position.
    EXPECT_FLOAT_EQ(catalog->getAutomationValue(7), catalog->getParameter("FX_A", "gain")->getDefaultNormalizedValue());
    // An unused index yields an empty name and 0 rather than an error.
    EXPECT_EQ(catalog->getAutomationName(99), "");
    EXPECT_FLOAT_EQ(catalog->getAutomationValue(99), 0.0f);

    // Removing an entry frees its indices and its keys everywhere; effects
    // made from it keep working.
    auto survivor = catalog->createEffect("FX_B");
    catalog->removeEffect("FX_B");
    // Removing an id that is already gone does nothing; the count below falls from 3 to 2, not to
    // 1.
    catalog->removeEffect("FX_B");
    EXPECT_FALSE(catalog->hasAutomationTarget(12));
    EXPECT_FALSE(catalog->hasEffect("FX_B"));
    EXPECT_EQ(catalog->getNumEffects(), 2);
    // The category itself remains, only without entries.
    EXPECT_TRUE(catalog->getCategory("EQ")->effectIds.isEmpty());
    // The effect was made before the removal, so its groups must not depend on the catalog entry
    // still being there.
    EXPECT_EQ(survivor->getGroup(0)->parameterNames, juce::StringArray("power", "level"));
}

TEST(PluginCatalog, CreatedEffectsAreIndependentCopiesWithTheDefaults)
{
    const auto catalog = makeCatalog();
    // Two effects from one entry, so that a value shared between them or with the catalog would be
    // noticed.
    auto first = catalog->createEffect("FX_A");
    auto second = catalog->createEffect("FX_A");
    ASSERT_NE(first, nullptr);
    // An unknown id gives null, so callers have to check the result.
    EXPECT_EQ(catalog->createEffect("FX_NONE"), nullptr);
    EXPECT_EQ(first->getParameter("gain")->getEffect(), first.get());
    EXPECT_FLOAT_EQ(first->getParameter("gain")->getUserValue(), 0.25f);
    EXPECT_EQ(first->getProperties().getValue("_graph"), "compression-curve");

    // Only the first effect is changed; the second and the catalog's entry must both stay at the
    // default of 0.25.
    first->getParameter("gain")->setUserValue(0.75f);
    first->getParameter("switch")->setBoolValue(true);
    EXPECT_FLOAT_EQ(second->getParameter("gain")->getUserValue(), 0.25f);
    EXPECT_FLOAT_EQ(catalog->getParameter("FX_A", "gain")->getUserValue(), 0.25f);
    EXPECT_FALSE(second->getParameter("switch")->getBoolValue());

    // A clone of a live effect carries its values; the groups are shared.
    auto third = first->clone();
    EXPECT_FLOAT_EQ(third->getParameter("gain")->getUserValue(), 0.75f);
    // This compares pointers: both effects refer to the same group object, so a change to it would
    // reach both.
    EXPECT_EQ(third->getGroup("main"), first->getGroup("main"));
    // A parameter cloned on its own belongs to no effect until it is added to one.
    EXPECT_EQ(catalog->cloneParameter("FX_A", "gain")->getEffect(), nullptr);
}

TEST(EffectState, WritesPersistentParametersInOrder)
{
    const auto catalog = makeCatalog();
    const auto effect = catalog->createEffect("FX_A");
    const auto element = effect->createXml();
    EXPECT_EQ(element->getTagName(), "effect");
    EXPECT_EQ(element->getStringAttribute("id"), "FX_A");
    const auto* list = element->getChildByName("parameters");
    ASSERT_NE(list, nullptr);
    // The elements follow the order of declaration, not of the groups: "gain" comes second
    // although its group stands after the default one.
    juce::StringArray names;
    for (const auto* parameter : list->getChildIterator())
        names.add(parameter->getStringAttribute("name"));
    // "temp" is volatile; the constant is written.
    EXPECT_EQ(names, juce::StringArray({"power", "gain", "model", "switch", "master", "text"}));

    // Being hidden does not keep an effect from saving its state.
    const auto hidden = catalog->createEffect("FX_HIDDEN");
    hidden->getParameter("power")->setBoolValue(false);
    const auto single = hidden->createXml();
    EXPECT_EQ(single->getChildByName("parameters")->getNumChildElements(), 1);
}

TEST(EffectState, RestoreRulesAndMessages)
{
    const auto catalog = makeCatalog();
    auto effect = catalog->createEffect("FX_A");

    // The id is checked first. The message is compared in full, including the space at its end.
    auto result = effect->restoreState(*catalogXml(R"(<effect id="FX_B"><parameters/></effect>)"), 2);
    EXPECT_EQ(result.getErrorMessage(), "Mismatching class id: \"FX_A\" expected, got \"FX_B\" instead ");
    // An absent id reads as an empty one and is refused in the same way.
    result = effect->restoreState(*catalogXml(R"(<effect><parameters/></effect>)"), 2);
    EXPECT_EQ(result.getErrorMessage(), "Mismatching class id: \"FX_A\" expected, got \"\" instead ");

    // A name it does not have is skipped; an unnamed element stops the restore,
    // after the parameters before it have their new values.
    result = effect->restoreState(*catalogXml(R"(<effect id="FX_A"><parameters>
        <parameter name="nothing" user_value="1"/>
        <parameter name="gain" user_value="0.5"/>
        <parameter user_value="1"/>
        <parameter name="switch" user_value="1"/>
      </parameters></effect>)"),
                                  2);
    EXPECT_EQ(result.getErrorMessage(), "Parameter is missing its \"name\" attribute, which is required");
    // A failed restore is not rolled back: "gain" keeps 0.5, while "switch", which follows the
    // unnamed element, was never reached. Callers cannot take an error to mean that nothing
    // changed.
    EXPECT_FLOAT_EQ(effect->getParameter("gain")->getUserValue(), 0.5f);
    EXPECT_FALSE(effect->getParameter("switch")->getBoolValue());

    // A parameter's own failure is passed on.
    result = effect->restoreState(*catalogXml(R"(<effect id="FX_A"><parameters><parameter name="gain"/></parameters></effect>)"), 2);
    EXPECT_EQ(result.getErrorMessage(), "missing \"user_value\" attribute");

    // No "parameters": nothing to do.
    EXPECT_TRUE(effect->restoreState(*catalogXml(R"(<effect id="FX_A"/>)"), 2).wasOk());
}

TEST(EffectState, FlagsKeepRetainableAndRestoreConstants)
{
    const auto catalog = makeCatalog();
    // Parsed once and applied in each round. The values differ from the defaults, so it shows
    // which of them were taken over.
    const auto state = catalogXml(R"(<effect id="FX_A"><parameters>
        <parameter name="switch" user_value="1"/>
        <parameter name="master" user_value="1"/>
        <parameter name="model" user_value="9"/>
      </parameters></effect>)");
    struct Case
    {
        int flags;
        bool retainableRestored;
    };
    // Bit 1 holds back the retainable parameters: 2 and 4 restore them, 1 does not, and neither
    // does 5, which is 4 with bit 1 added.
    for (const Case c : {Case{2, true}, Case{1, false}, Case{5, false}, Case{4, true}})
    {
        // Each round needs a fresh effect; otherwise "switch" and "master" would still be on from
        // the round before.
        auto effect = catalog->createEffect("FX_A");
        ASSERT_TRUE(effect->restoreState(*state, c.flags).wasOk());
        EXPECT_EQ(effect->getParameter("switch")->getBoolValue(), c.retainableRestored) << c.flags;
        // "master" has no retainable attribute, yet with _master="1" it follows the same rule as
        // "switch".
        EXPECT_EQ(effect->getParameter("master")->getBoolValue(), c.retainableRestored) << c.flags;
        // A constant ignores every value it is given, even when restored.
        EXPECT_FLOAT_EQ(effect->getParameter("model")->getUserValue(), 3.0f);
    }
}

TEST(EffectState, TheNewLooperAcceptsTheOldLoopersStateWithoutReading)
{
    // "level" defaults to 1 and the state below holds 0, so the value tells whether the state was
    // read.
    const auto root = catalogXml(R"(<catalog><entry id="TA_NEWLOOPER">
        <param type="float" name="level" default="1"/></entry></catalog>)");
    const auto catalog = qz::PluginCatalog::createFromXml(*root, &lookup);
    auto looper = catalog->createEffect("TA_NEWLOOPER");
    // With any other id than its own, FX_A refused the state above; this pair of ids is accepted,
    // but the parameters are ignored.
    const auto state = catalogXml(R"(<effect id="TA_LOOPER"><parameters><parameter name="level" user_value="0"/></parameters></effect>)");
    EXPECT_TRUE(looper->restoreState(*state, 2).wasOk());
    EXPECT_FLOAT_EQ(looper->getParameter("level")->getUserValue(), 1.0f);
}

TEST(PluginCatalog, DuplicateKeysAndUndeclaredCategoriesAreLogged)
{
    // The messages checked at the end come from building the catalog, so older text must go first.
    clearErrorLog();
    const auto root = catalogXml(R"(<catalog><category name="EQ" label="EQ"/>
        <entry id="X" label="first" category="EQ"/>
        <entry id="X" label="second" category="Nowhere"/></catalog>)");
    const auto catalog = qz::PluginCatalog::createFromXml(*root, &lookup);
    // The later entry replaces the earlier one completely: one effect is left, with the second
    // label.
    EXPECT_EQ(catalog->getNumEffects(), 1);
    EXPECT_EQ(catalog->getEffect("X")->getLabel(), "second");
    // The replaced entry must also leave its category, or "EQ" would list an id that is no longer
    // there.
    EXPECT_TRUE(catalog->getCategory("EQ")->effectIds.isEmpty());
    // "Nowhere" is not declared, so the entry falls back to the default category and only a log
    // line tells of it.
    EXPECT_EQ(catalog->getCategory("")->effectIds, juce::StringArray("X"));
    EXPECT_NE(errorLogText().find("second entry X"), std::string::npos);
    EXPECT_NE(errorLogText().find("undeclared category \"Nowhere\""), std::string::npos);
}

}  // namespace
