// Engine-bound parameters: attachment to an effect, positions through the
// engine's parameter rows, the syncable composite and raw data with its
// digest. Engine id 94 (the pass-through engine) has one row "Dummy",
// linear from 0 to 1; id 84 has no table.
#include "effects/runtime/Effect.h"
#include "effects/runtime/EngineParameters.h"
#include "effects/runtime/EngineValueConversion.h"
#include "effects/runtime/ParameterFactory.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/effects/runtime/RuntimeLog.h"

namespace {

constexpr int kDummyEngine = 94;
constexpr int kNoTableEngine = 84;

// An effect with its default group, as the catalog makes them.
std::unique_ptr<qz::Effect> effectWithEngine(int engineId)
{
    auto effect = std::make_unique<qz::Effect>("TA_TEST", "Test", engineId, "Other", 1.0f);
    // The tests add parameters to the group "", which has to exist first; adding to an undeclared
    // group writes to the log.
    effect->addGroup("", "");
    return effect;
}

qz::EngineContinuousParameter& addContinuous(qz::Effect& effect, float defaultValue, int engineIndex = 0)
{
    auto parameter = std::make_unique<qz::EngineContinuousParameter>(-1, "mix", "Mix", engineIndex,
                                                                       defaultValue, "", "");
    // Taken before the move, which leaves the unique_ptr null. The object stays where it is, so
    // the reference holds for as long as the effect keeps the parameter.
    auto& added = *parameter;
    effect.addParameter(std::move(parameter), "");
    return added;
}

TEST(EngineValueConversion, ThroughTheRowsOrMinusThousand)
{
    // The row is linear from 0 to 1, so value and position are the same number, and every figure
    // below can be read as either.
    EXPECT_FLOAT_EQ(qz::normalizeEngineValue(kDummyEngine, 0, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(qz::normalizeEngineValue(kDummyEngine, 0, 7.0f), 1.0f);   // clamped into the row
    EXPECT_FLOAT_EQ(qz::denormalizeEngineValue(kDummyEngine, 0, 0.75f), 0.75f);
    // An engine without a table gives the marker value kNoEngineTable, not a number from 0 to 1.
    // Callers have to test for it.
    EXPECT_EQ(qz::normalizeEngineValue(kNoTableEngine, 0, 0.5f), qz::kNoEngineTable);
    EXPECT_EQ(qz::denormalizeEngineValue(kNoTableEngine, 0, 0.5f), qz::kNoEngineTable);

    // An index from a definition that lies outside the table is never read.
    clearErrorLog();
    // Index 1 is one past the only row and -1 lies before it, so both ends of the range are tried.
    EXPECT_EQ(qz::normalizeEngineValue(kDummyEngine, 1, 0.5f), qz::kNoEngineTable);
    EXPECT_EQ(qz::denormalizeEngineValue(kDummyEngine, -1, 0.5f), qz::kNoEngineTable);
    EXPECT_NE(errorLogText().find("Engine 94 has no parameter row 1"), std::string::npos);
}

TEST(EngineContinuousParameter, AttachingComputesBothPositions)
{
    // Without an effect there is no engine to ask, so both positions are -1. This differs from
    // kNoEngineTable, which means that the engine was asked and has no table.
    qz::EngineContinuousParameter loose(-1, "mix", "Mix", 0, 0.25f, "", "");
    EXPECT_FLOAT_EQ(loose.getNormalizedValue(), -1.0f);
    EXPECT_FLOAT_EQ(loose.getDefaultNormalizedValue(), -1.0f);

    auto effectOwner = effectWithEngine(kDummyEngine);
    qz::Effect& effect = *effectOwner;
    auto& p = addContinuous(effect, 0.25f);
    EXPECT_EQ(p.getEffect(), &effect);
    // The positions are worked out when the parameter is attached: 0.25 on the row from 0 to 1
    // stays 0.25.
    EXPECT_FLOAT_EQ(p.getDefaultNormalizedValue(), 0.25f);
    EXPECT_FLOAT_EQ(p.getNormalizedValue(), 0.25f);
    EXPECT_FLOAT_EQ(p.getUserValue(), 0.25f);
    EXPECT_TRUE(p.isEngineParameter());
    EXPECT_TRUE(p.hasNormalizedValue());
    EXPECT_FALSE(p.isStepped());

    // Attached once: a second effect does not take it over.
    auto otherOwner = effectWithEngine(kNoTableEngine);
    qz::Effect& other = *otherOwner;
    // The refusal shows in the return value as well as in the unchanged owner.
    EXPECT_FALSE(p.attachToEffect(other));
    EXPECT_EQ(p.getEffect(), &effect);
}

TEST(EngineContinuousParameter, ChangesCountInPositions)
{
    auto effectOwner = effectWithEngine(kDummyEngine);
    qz::Effect& effect = *effectOwner;
    auto& p = addContinuous(effect, 0.25f);
    // The result tells whether the position moved, here from 0.25 to 0.5, and not whether a value
    // was stored.
    EXPECT_TRUE(p.setUserValue(0.5f));
    EXPECT_FALSE(p.setUserValue(0.5f));
    // A new value within 1e-6 of the old position is stored but no change.
    EXPECT_FALSE(p.setUserValue(0.5000001f));
    // This has to be an exact comparison. EXPECT_FLOAT_EQ allows four float steps, and 0.5000001f
    // is only two above 0.5, so it would also pass if the old value had been kept.
    EXPECT_EQ(p.getUserValue(), 0.5000001f);
    // The row clamps the position; the value stays as given.
    EXPECT_TRUE(p.setUserValue(3.0f));
    EXPECT_FLOAT_EQ(p.getNormalizedValue(), 1.0f);

    // Setting the position works the other way: it goes from 1 to 0.4 and the user value is
    // computed from it.
    EXPECT_TRUE(p.setNormalizedValue(0.4f));
    EXPECT_FLOAT_EQ(p.getUserValue(), 0.4f);
    EXPECT_FALSE(p.setNormalizedValue(0.4000001f));
    EXPECT_FLOAT_EQ(p.getNormalizedValue(), 0.4000001f);
    // None of the changes above may touch the default.
    EXPECT_FLOAT_EQ(p.getDefaultNormalizedValue(), 0.25f);
}

TEST(EngineContinuousParameter, EngineWithoutTableGivesMinusThousand)
{
    auto effectOwner = effectWithEngine(kNoTableEngine);
    qz::Effect& effect = *effectOwner;
    auto& p = addContinuous(effect, 0.25f);
    // Attaching succeeds even without a table; the marker simply takes the place of both
    // positions.
    EXPECT_EQ(p.getNormalizedValue(), qz::kNoEngineTable);
    EXPECT_EQ(p.getDefaultNormalizedValue(), qz::kNoEngineTable);
    // The position cannot be converted back, so the marker becomes the user value and 0.25 is
    // lost.
    p.setNormalizedValue(0.5f);
    EXPECT_EQ(p.getUserValue(), qz::kNoEngineTable);
}

TEST(EngineContinuousParameter, CloneKeepsPositionsSoAttachingKeepsTheCurrentOne)
{
    auto effectOwner = effectWithEngine(kDummyEngine);
    qz::Effect& effect = *effectOwner;
    auto& p = addContinuous(effect, 0.25f);
    // Moved away from the default, so that the current and the default position can be told apart
    // after cloning.
    p.setNormalizedValue(0.8f);
    auto copy = p.clone();
    // The copy has no effect of its own; otherwise the second effect could not take it, as a
    // parameter is attached only once.
    EXPECT_EQ(copy->getEffect(), nullptr);
    EXPECT_FLOAT_EQ(copy->getNormalizedValue(), 0.8f);
    auto secondOwner = effectWithEngine(kDummyEngine);
    qz::Effect& second = *secondOwner;
    second.addParameter(std::move(copy), "");
    const qz::Parameter* attached = second.getParameter("mix");
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(attached->getEffect(), &second);
    // Had attaching started again from the default, this would be 0.25. The position that came
    // with the clone is kept.
    EXPECT_FLOAT_EQ(attached->getNormalizedValue(), 0.8f);
    EXPECT_FLOAT_EQ(attached->getDefaultNormalizedValue(), 0.25f);
}

TEST(EngineContinuousParameter, QUnitsNameTheirEnds)
{
    auto effectOwner = effectWithEngine(kDummyEngine);
    qz::Effect& effect = *effectOwner;
    auto parameter = std::make_unique<qz::EngineContinuousParameter>(-1, "q", "Q", 0, 0.0f, "Qxl", "");
    auto& q = *parameter;
    effect.addParameter(std::move(parameter), "");
    juce::String text;
    q.getValueText(true, text);
    // With the unit "Qxl" the ends of the range are shown as words: position 0 as "L-Shelf" and
    // position 1 as "HPF". In between, the number appears with two decimals.
    EXPECT_EQ(text, "L-Shelf");
    q.setNormalizedValue(1.0f);
    q.getValueText(true, text);
    EXPECT_EQ(text, "HPF");
    q.setNormalizedValue(0.5f);
    q.getValueText(true, text);
    EXPECT_EQ(text, "0.50");
}

TEST(EngineKinds, CodesAndEngineIndices)
{
    const juce::StringArray labels{"a", "b"};
    // One item is enough here, as only the kind and the engine index are looked at.
    qz::ListParameterItems items;
    items.addItem("x", 1.0f);
    const qz::EngineBoolParameter b(-1, "b", "B", 3, false, "Off", "On", "");
    const qz::EngineDiscreteParameter d(-1, "d", "D", 4, 0, labels, "");
    const qz::EngineListParameter l(-1, "l", "L", 5, 0, items, "");
    const qz::EngineRawParameter r(-1, "r", "R", 6, qz::EngineRawParameter::kHashNone, {}, "");
    EXPECT_EQ(b.getKind(), qz::kParameterEngineBool);
    EXPECT_EQ(d.getKind(), qz::kParameterEngineDiscrete);
    EXPECT_EQ(l.getKind(), qz::kParameterEngineList);
    EXPECT_EQ(r.getKind(), qz::kParameterEngineRaw);
    EXPECT_EQ(b.getEngineIndex(), 3);
    EXPECT_EQ(l.getEngineIndex(), 5);
    EXPECT_TRUE(b.isEngineParameter());
    EXPECT_TRUE(d.isEngineParameter());
    EXPECT_TRUE(l.isEngineParameter());
    EXPECT_FALSE(r.isEngineParameter());   // raw data does not count
    // Cloning must keep the engine kind, or the copy would no longer count as bound to the engine.
    EXPECT_EQ(b.clone()->getKind(), qz::kParameterEngineBool);
    EXPECT_EQ(l.clone()->getKind(), qz::kParameterEngineList);
}

qz::EngineSyncableParameter syncable()
{
    // Starts unsynced at 0.25 s, with index 1 ("1/8") waiting in the synced list. It is returned
    // by value and not attached, so a test that needs positions must add it to an effect.
    return qz::EngineSyncableParameter(7, "rate", "Rate", 0, 0.25f, "s", 0, 1,
                                       juce::StringArray{"1/4", "1/8", "1/16"}, 0, false, "Speed");
}

TEST(EngineSyncableParameter, TheSwitchChoosesWhatEveryOperationSees)
{
    auto effectOwner = effectWithEngine(kDummyEngine);
    qz::Effect& effect = *effectOwner;
    // Held on the heap because the effect takes ownership. The reference p is taken before that.
    auto owned = std::make_unique<qz::EngineSyncableParameter>(syncable());
    auto& p = *owned;
    effect.addParameter(std::move(owned), "");
    // Adding the composite must attach its three parts as well, and each carries the composite's
    // name, automation index and tooltip.
    for (qz::Parameter* part : {static_cast<qz::Parameter*>(&p.getSyncSwitch()),
                                static_cast<qz::Parameter*>(&p.getFreePart()),
                                static_cast<qz::Parameter*>(&p.getSyncedPart())})
    {
        EXPECT_EQ(part->getEffect(), &effect);
        EXPECT_EQ(part->getName(), "rate");
        EXPECT_EQ(part->getAutomationIndex(), 7);
        EXPECT_EQ(part->getTooltip(), "Speed");
    }

    EXPECT_FALSE(p.isSynced());
    // While free, the list of three steps must not show through.
    EXPECT_EQ(p.getNumSteps(), 0);
    EXPECT_FALSE(p.isStepped());
    EXPECT_TRUE(p.hasNormalizedValue());
    EXPECT_FLOAT_EQ(p.getNormalizedValue(), 0.25f);
    juce::String text;
    p.getValueText(true, text);
    // The text of 0.25 s is given in milliseconds, although the unit is still reported as "s".
    EXPECT_EQ(text, "250 ms");
    p.getUnit(text);
    EXPECT_EQ(text, "s");

    EXPECT_TRUE(p.setSynced(true));
    // The switch is already on, so nothing changes and the result is false.
    EXPECT_FALSE(p.setSynced(true));
    EXPECT_EQ(p.getNumSteps(), 3);
    EXPECT_TRUE(p.isStepped());
    EXPECT_EQ(p.getIndex(), 1);
    p.getValueText(true, text);
    EXPECT_EQ(text, "1/8");
    EXPECT_TRUE(p.setIndex(2));
    // The last of three steps sits at the top of the range: 2 / (3 - 1) = 1.
    EXPECT_FLOAT_EQ(p.getNormalizedValue(), 1.0f);
    // The default follows the switch too: it is now the list's index 1, and no longer the free
    // part's 0.25.
    EXPECT_FLOAT_EQ(p.getDefaultUserValue(), 1.0f);
    // The free value did not move while synced.
    EXPECT_FLOAT_EQ(p.getFreePart().getUserValue(), 0.25f);

    EXPECT_TRUE(p.setSynced(false));
    EXPECT_FLOAT_EQ(p.getUserValue(), 0.25f);
    // The synced choice is kept in the same way while the parameter is free, so switching to and
    // fro loses neither value.
    EXPECT_EQ(p.getSyncedPart().getIndex(), 2);

    // Not delegated.
    EXPECT_FALSE(p.setBoolValue(true));
    EXPECT_FALSE(p.getBoolValue());
    EXPECT_EQ(p.getDefaultIndex(), 0);
    // The string still holds "1/8" from above, so an empty result shows that it was cleared.
    p.getStepText(0, text);
    EXPECT_EQ(text, "");
}

TEST(EngineSyncableParameter, CloneCopiesItsParts)
{
    auto p = syncable();
    // The switch and the index work without an effect, since they need no engine table.
    p.setSynced(true);
    p.setIndex(2);
    auto copy = p.clone();
    auto& cloned = static_cast<qz::EngineSyncableParameter&>(*copy);
    // The addresses differ, so the copy has parts of its own. Moving its index to 0 below must
    // leave the original at 2.
    EXPECT_NE(&cloned.getSyncedPart(), &p.getSyncedPart());
    EXPECT_TRUE(cloned.isSynced());
    EXPECT_EQ(cloned.getIndex(), 2);
    cloned.setIndex(0);
    EXPECT_EQ(p.getIndex(), 2);
    EXPECT_EQ(cloned.getSyncSwitch().getEffect(), nullptr);
}

TEST(EngineRawParameter, DataAndDigest)
{
    // The digest is already there after construction, even with no data.
    qz::EngineRawParameter md5(-1, "ir", "IR", 0, qz::EngineRawParameter::kHashMd5, {}, "");
    EXPECT_EQ(md5.getStringValue(), "d41d8cd98f00b204e9800998ecf8427e");   // RFC 1321's empty text
    const juce::MemoryBlock abc("abc", 3);
    EXPECT_TRUE(md5.setRawData(abc));
    EXPECT_EQ(md5.getStringValue(), "900150983cd24fb0d6963f7d28e17f72");
    // The same bytes count as no change, and the digest stays as it was.
    EXPECT_FALSE(md5.setRawData(abc));
    EXPECT_EQ(md5.getStringValue(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5.getRawData(), abc);
    // Setting data does not alter the default, which was empty.
    EXPECT_EQ(md5.getDefaultData().getSize(), 0u);

    // Without a hash the string value stays empty whatever the data is, so it cannot be used to
    // tell two blocks apart.
    qz::EngineRawParameter plain(-1, "ir", "IR", 0, qz::EngineRawParameter::kHashNone, abc, "");
    EXPECT_EQ(plain.getStringValue(), "");
    plain.setRawData(juce::MemoryBlock("xyz", 3));
    EXPECT_EQ(plain.getStringValue(), "");
}

TEST(Effect, ParametersGroupsAndNames)
{
    auto effectOwner = effectWithEngine(kDummyEngine);
    qz::Effect& effect = *effectOwner;
    effect.addGroup("eq", "Equaliser");
    effect.addParameter(std::make_unique<qz::FloatParameter>(-1, "gain", "Gain", 0.0f, "dB", ""), "eq");
    effect.addParameter(std::make_unique<qz::FloatParameter>(-1, "trim", "Trim", 0.0f, "dB", ""), "");
    // A repeated name is accepted. Both parameters stay in the effect, so the count is 3 and the
    // group lists "gain" twice; the first can then be reached only by its index.
    effect.addParameter(std::make_unique<qz::FloatParameter>(-1, "gain", "Gain 2", 1.0f, "dB", ""), "eq");
    EXPECT_EQ(effect.getNumParameters(), 3);
    EXPECT_EQ(effect.getParameter("gain")->getLabel(), "Gain 2");   // a repeated name finds the later one
    EXPECT_EQ(effect.getParameter(0)->getLabel(), "Gain");
    // An index one past the end and an unknown name both give null.
    EXPECT_EQ(effect.getParameter(3), nullptr);
    EXPECT_EQ(effect.getParameter("nothing"), nullptr);
    EXPECT_EQ(effect.getNumGroups(), 2);
    EXPECT_EQ(effect.getGroup("eq")->parameterNames, (juce::StringArray{"gain", "gain"}));
    // Group 0 is the default one, added by effectWithEngine before "eq".
    EXPECT_EQ(effect.getGroup(0)->parameterNames, juce::StringArray{"trim"});
    EXPECT_TRUE(effect.hasEngineId());
    // -1 stands for no engine.
    EXPECT_FALSE(qz::Effect("TA_SE5", "", -1, "", 0.0f).hasEngineId());

    clearErrorLog();
    // An undeclared group does not cost the parameter: it can still be found in the effect, and
    // only the log tells of the mistake.
    effect.addParameter(std::make_unique<qz::FloatParameter>(-1, "x", "X", 0.0f, "", ""), "missing");
    EXPECT_TRUE(effect.hasParameter("x"));
    EXPECT_NE(errorLogText().find("undeclared group \"missing\""), std::string::npos);
}

TEST(Effect, PropertiesAreFixedOnceAttached)
{
    auto p = std::make_unique<qz::FloatParameter>(-1, "gain", "Gain", 0.0f, "dB", "");
    p->setProperty("_knob", "big");
    // Taken before the move below, after which p is null.
    auto& parameter = *p;
    auto effectOwner = effectWithEngine(kDummyEngine);
    qz::Effect& effect = *effectOwner;
    effect.addParameter(std::move(p), "");
    // Both calls are ignored without an error: the first must not change an existing property, the
    // second must not add one.
    parameter.setProperty("_knob", "small");
    parameter.setProperty("_new", 1);
    EXPECT_EQ(parameter.getProperties()["_knob"].toString(), "big");
    EXPECT_FALSE(parameter.getProperties().contains("_new"));
}

TEST(Effect, DefinitionsBecomeAttachedParameters)
{
    auto effectOwner = effectWithEngine(kDummyEngine);
    qz::Effect& effect = *effectOwner;
    const auto definition = juce::parseXML(
        R"(<param type="engine_continuous" name="mix" engine_index="0" default="0.6" unit="%"/>)");
    // The factory returns an unattached parameter; adding it to the effect supplies the engine and
    // with it the position 0.6.
    effect.addParameter(qz::createParameterFromXml(*definition), "");
    const qz::Parameter* mix = effect.getParameter("mix");
    ASSERT_NE(mix, nullptr);
    EXPECT_FLOAT_EQ(mix->getNormalizedValue(), 0.6f);
    juce::String text;
    mix->getValueText(true, text);
    // The unit is only appended: 0.6 is shown with three decimals and is not turned into 60.
    EXPECT_EQ(text, "0.600 %");
}

}  // namespace
