// The built-in catalog description as the shared resources read it: its
// entries, categories and conventions, and its agreement with the effect type
// table and the engines' parameter tables.
#include "effects/core/EffectTypeTable.h"
#include "effects/core/EngineParamTables.h"
#include "effects/runtime/EngineParameters.h"
#include "effects/runtime/PlainParameters.h"
#include "effects/runtime/PluginCatalog.h"
#include "effects/chain/SharedRes.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/effects/chain/ChainTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

const qz::PluginCatalog& catalog()
{
    return SharedRes::getInstance()->getCatalog();
}

std::string catalogPath()
{
    return testsupport::sourceDir() + "/resources/EffectCatalog/catalog.xml";
}

juce::StringArray stepTexts(const qz::Parameter& parameter)
{
    return parameter.getStepTexts();
}

TEST(BuiltInCatalog, IsWellFormedXmlAndCompiledInAsItStands)
{
    if (!testsupport::haveProgram("xmllint"))
        GTEST_SKIP() << "xmllint is not installed";
    const auto result = testsupport::runCommand("xmllint --noout " + testsupport::shellQuote(catalogPath()) + " 2>&1");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(builtInCatalogDescription(), testsupport::readFile(catalogPath()));
}

TEST(BuiltInCatalog, HoldsOneEntryPerKeyButTheMasterAndTheTubeScreamer)
{
    const auto& c = catalog();
    EXPECT_EQ(c.getNumEffects(), 88);
    std::set<std::string> expected;
    for (const EffectTypeKey& key : effectTypeKeys())
        expected.insert(key.key);
    expected.erase("TA_MASTER");
    expected.erase("tube_screamer");
    std::set<std::string> listed;
    for (int i = 0; i < c.getNumEffects(); ++i)
    {
        const juce::String key = c.getEffectId(i);
        listed.insert(key.toStdString());
        EXPECT_EQ(c.getEffect(key)->getNumericId(), effectIdForKey(key.toStdString())) << key;
    }
    EXPECT_EQ(listed, expected);
    // Entries inside comments are no entries.
    EXPECT_FALSE(c.hasEffect("TA_SE5"));
}

TEST(BuiltInCatalog, ParameterNamesAreTheSavedOnes)
{
    // The names are the keys of saved effect state: the list in the data
    // folder is the reference they must keep.
    const auto lines = juce::StringArray::fromLines(
        juce::String(testsupport::readFile(std::string(MAROVIA_TEST_DATA_DIR) + "/catalog_parameter_names.txt")));
    int entries = 0;
    for (const auto& line : lines)
    {
        if (line.isEmpty() || line.startsWith("#"))
            continue;
        const auto words = juce::StringArray::fromTokens(line, " ", "");
        const auto* entry = catalog().getEffect(words[0]);
        ASSERT_NE(entry, nullptr) << words[0];
        ++entries;
        juce::StringArray names;
        for (int i = 0; i < entry->getNumParameters(); ++i)
            names.add(entry->getParameter(i)->getName());
        EXPECT_EQ(names.joinIntoString(" "), words.joinIntoString(" ", 1)) << words[0];
    }
    EXPECT_EQ(entries, 88);
}

TEST(BuiltInCatalog, CategoriesInOrderWithTheDefaultLast)
{
    const auto& c = catalog();
    const char* const names[] = {"inline", "Dynamic", "EQ", "Harmonic", "Modulation", "Reverb", "Delay",
                                 "Amps/Cabs", "Synth", "Other", ""};
    ASSERT_EQ(c.getNumCategories(), 11);
    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ(c.getCategoryName(i), names[i]);
        EXPECT_EQ(c.getCategory(names[i])->label, i == 0 ? "" : names[i]);
    }
    EXPECT_EQ(c.getCategory("")->effectIds, juce::StringArray("TA_GLOBAL", "TA_OUTPUT"));
    EXPECT_TRUE(c.getEffect("TA_GLOBAL")->isHidden());
    EXPECT_TRUE(c.getEffect("TA_OUTPUT")->isHidden());
    EXPECT_EQ(c.getCategory("inline")->effectIds, juce::StringArray("TA_DUMMY"));
    const auto* dummy = c.getEffect("TA_DUMMY");
    EXPECT_EQ(dummy->getLabel(), "(Empty)");
    EXPECT_EQ(dummy->getNumParameters(), 1);
    EXPECT_FLOAT_EQ(dummy->getProcessingWeight(), 0.0f);
}

TEST(BuiltInCatalog, ParameterKindsAndConventions)
{
    const auto& c = catalog();
    std::map<int, int> kinds;
    std::set<std::string> units;
    std::map<std::string, int> graphs;
    int volatileCount = 0;
    int total = 0;
    for (int i = 0; i < c.getNumEffects(); ++i)
    {
        const auto* entry = c.getEffect(c.getEffectId(i));
        graphs[entry->getProperties().getValue("_graph").toStdString()]++;
        const qz::Parameter* power = entry->getParameter(0);
        EXPECT_EQ(power->getName(), "power") << entry->getId();
        EXPECT_EQ(power->getKind(), qz::kParameterEngineBool);
        EXPECT_EQ(power->getEngineIndex(), 10000);
        EXPECT_EQ(power->getLabel(), "Power");
        EXPECT_EQ(stepTexts(*power), juce::StringArray("Off", "On"));
        EXPECT_TRUE(power->getDefaultBoolValue());
        EXPECT_TRUE(entry->getGroup("")->parameterNames.contains("power"));
        for (int p = 0; p < entry->getNumParameters(); ++p)
        {
            const qz::Parameter& parameter = *entry->getParameter(p);
            ++total;
            kinds[parameter.getKind()]++;
            EXPECT_EQ(parameter.getAutomationIndex(), -1);
            if (!parameter.isPersistent())
                ++volatileCount;
            const int kind = parameter.getKind();
            if (kind == qz::kParameterEngineContinuous || kind == qz::kParameterFloat)
            {
                juce::String unit;
                parameter.getUnit(unit);
                units.insert(unit.toStdString());
            }
            for (const auto& property : parameter.getProperties())
                EXPECT_EQ(property.value.toString(), "1") << entry->getId() << " " << parameter.getName();
        }
    }
    EXPECT_EQ(total, 868);
    const std::map<int, int> expected = {
        {qz::kParameterEngineContinuous, 544}, {qz::kParameterEngineBool, 222}, {qz::kParameterEngineDiscrete, 53},
        {qz::kParameterEngineSyncable, 12},    {qz::kParameterEngineList, 11},  {qz::kParameterConstant, 10},
        {qz::kParameterString, 5},             {qz::kParameterEngineRaw, 5},    {qz::kParameterList, 3},
        {qz::kParameterBool, 2},               {qz::kParameterFloat, 1},
    };
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(volatileCount, 2);
    EXPECT_EQ(graphs["compression-curve"], 14);
    EXPECT_EQ(graphs[""], 88 - 14);
    EXPECT_EQ(c.getHighestAutomationIndex(), -1);
    // Syncable parameters carry their unit on the free part; those count too.
    const std::set<std::string> allowed = {"",  "dB", "%",        "Hz",  "sec",        "s",     "Q",
                                           "Sec", "x", "mS", "inch/sec", "Oct", "slks-ratio", "volts", "dbx160-ratio"};
    for (const auto& unit : units)
        EXPECT_TRUE(allowed.count(unit)) << unit;
}

TEST(BuiltInCatalog, GlobalAndOutputParametersAsTheChainAddressesThem)
{
    struct Row
    {
        const char* name;
        qz::ParameterKind kind;
        int engineIndex;
        const char* label;
        float defaultValue;
    };
    const Row global[] = {
        {"power", qz::kParameterEngineBool, 10000, "Power", 1},
        {"in_lev", qz::kParameterEngineContinuous, 0, "IN Level", 0},
        {"sidechain_on", qz::kParameterBool, -1, "Sidechain", 0},
        {"sidechain_mix", qz::kParameterFloat, -1, "Sidechain Mix", 0},
        {"ch,in,mute", qz::kParameterEngineBool, 37, "IN Mute", 0},
        {"ch,aux1,mute", qz::kParameterEngineBool, 38, "AUX1 Mute", 0},
        {"ch,aux2,mute", qz::kParameterEngineBool, 39, "AUX2 Mute", 0},
        {"ch,in,solo", qz::kParameterEngineBool, 40, "IN Solo", 0},
        {"ch,aux1,solo", qz::kParameterEngineBool, 41, "AUX1 Solo", 0},
        {"ch,aux2,solo", qz::kParameterEngineBool, 42, "AUX2 Solo", 0},
        {"ch,in,volume", qz::kParameterEngineContinuous, 10, "IN Volume", 0},
        {"ch,aux1,volume", qz::kParameterEngineContinuous, 44, "AUX1 Volume", 0},
        {"ch,aux2,volume", qz::kParameterEngineContinuous, 46, "AUX2 Volume", 0},
        {"ch,in,pan", qz::kParameterEngineContinuous, 43, "IN Pan", 0},
        {"ch,aux1,pan", qz::kParameterEngineContinuous, 45, "AUX1 Pan", 0},
        {"ch,aux2,pan", qz::kParameterEngineContinuous, 47, "AUX2 Pan", 0},
        {"ch,in,phase", qz::kParameterEngineBool, 12, "IN Phase", 0},
        {"ch,aux1,phase", qz::kParameterEngineBool, 13, "AUX1 Phase", 0},
        {"ch,aux2,phase", qz::kParameterEngineBool, 15, "AUX2 Phase", 0},
        {"auxsend,in_aux1,level", qz::kParameterEngineContinuous, 11, "IN level to AUX1", -1000},
        {"auxsend,in_aux2,level", qz::kParameterEngineContinuous, 14, "IN level to AUX2", -1000},
        {"auxsend,aux1_aux2,level", qz::kParameterEngineContinuous, 16, "AUX1 level to AUX2", -1000},
        {"auxsend,in_aux1,split", qz::kParameterList, -1, "IN to AUX1 split point", 1000},
        {"auxsend,in_aux2,split", qz::kParameterList, -1, "IN to AUX2 split point", 1000},
        {"auxsend,aux1_aux2,split", qz::kParameterList, -1, "AUX1 to AUX2 split point", 1000},
    };
    const auto* entry = catalog().getEffect("TA_GLOBAL");
    EXPECT_EQ(entry->getLabel(), "Global");
    EXPECT_EQ(entry->getNumParameters(), 25 + 16);
    for (int i = 0; i < 25; ++i)
    {
        const Row& row = global[i];
        const qz::Parameter& parameter = *entry->getParameter(i);
        EXPECT_EQ(parameter.getName(), row.name);
        EXPECT_EQ(parameter.getKind(), row.kind) << row.name;
        EXPECT_EQ(parameter.getEngineIndex(), row.engineIndex) << row.name;
        EXPECT_EQ(parameter.getLabel(), row.label);
        EXPECT_FLOAT_EQ(parameter.getDefaultUserValue(), row.defaultValue) << row.name;
    }
    const auto* split = dynamic_cast<const qz::ListParameter*>(entry->getParameter("auxsend,in_aux2,split"));
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->getStepTexts(), juce::StringArray({"Top", "After 1st", "After 2nd", "After 3rd", "After 4th",
                                                        "After 5th", "Bottom"}));
    EXPECT_EQ(split->getStepValues(), juce::Array<float>({0, 1, 2, 3, 4, 5, 1000}));
    EXPECT_EQ(split->getDefaultIndex(), 6);

    for (int n = 0; n < 4; ++n)
    {
        const juce::String lfo = "lfo," + juce::String(n) + ",";
        const int base = 17 + 5 * n;
        const auto* waveform = entry->getParameter(lfo + "waveform");
        EXPECT_EQ(waveform->getEngineIndex(), base);
        EXPECT_EQ(waveform->getStepTexts(), juce::StringArray({"Sine", "Square", "Tri", "Saw"}));
        const auto* speed = dynamic_cast<const qz::EngineSyncableParameter*>(entry->getParameter(lfo + "speed"));
        ASSERT_NE(speed, nullptr);
        EXPECT_EQ(speed->getFreePart().getEngineIndex(), base + 1);
        EXPECT_EQ(speed->getSyncedPart().getEngineIndex(), base + 2);
        EXPECT_EQ(speed->getSyncSwitch().getEngineIndex(), base + 3);
        EXPECT_FLOAT_EQ(speed->getFreePart().getDefaultUserValue(), 1.0f);
        EXPECT_EQ(speed->getSyncedPart().getNumSteps(), 19);
        EXPECT_FALSE(speed->isSynced());
        EXPECT_EQ(entry->getParameter(lfo + "depth")->getEngineIndex(), base + 4);
        EXPECT_FLOAT_EQ(entry->getParameter(lfo + "depth")->getDefaultUserValue(), 25.0f);
        EXPECT_EQ(entry->getParameter(lfo + "param")->getKind(), qz::kParameterString);
    }

    const auto* out = catalog().getEffect("TA_OUTPUT");
    EXPECT_EQ(out->getLabel(), "OUT channel parameters");
    ASSERT_EQ(out->getNumParameters(), 4);
    EXPECT_EQ(out->getParameter(1)->getName(), "ch,out,volume");
    EXPECT_EQ(out->getParameter(1)->getEngineIndex(), 0);
    EXPECT_EQ(out->getParameter(2)->getName(), "ch,out,pan");
    EXPECT_EQ(out->getParameter(2)->getEngineIndex(), 1);
    const auto* bypass = out->getParameter(3);
    EXPECT_EQ(bypass->getName(), "ch,out,bypass");
    EXPECT_EQ(bypass->getKind(), qz::kParameterBool);
    EXPECT_EQ(bypass->getStepTexts(), juce::StringArray("Off", "Bypassed"));
    EXPECT_EQ(bypass->getProperties()["_ledbutton"].toString(), "1");
}

TEST(BuiltInCatalog, VariantsListsAndDivisions)
{
    const auto& c = catalog();
    struct Constant
    {
        const char* key;
        const char* name;
        int engineIndex;
        float value;
    };
    for (const Constant& k : {Constant{"TA_MESA_50CAL_CLEAN", "model", 0, 7}, Constant{"TA_MESA_50CAL_CLEAN", "channel", 1, 0},
                              Constant{"TA_MESA_50CAL_LEAD", "model", 0, 7}, Constant{"TA_MESA_50CAL_LEAD", "channel", 1, 1},
                              Constant{"TA_MSUPERBASS", "model", 25, 37}, Constant{"TA_MSUPERLEAD", "model", 25, 38},
                              Constant{"TA_DOLBY361MOD", "vocal_mod", 1, 1}, Constant{"TA_DOLBY361MOD", "compression", 2, 50}})
    {
        const auto* parameter = c.getParameter(k.key, k.name);
        ASSERT_NE(parameter, nullptr) << k.key << " " << k.name;
        EXPECT_EQ(parameter->getKind(), qz::kParameterConstant);
        EXPECT_EQ(parameter->getEngineIndex(), k.engineIndex);
        EXPECT_FLOAT_EQ(parameter->getUserValue(), k.value);
    }

    const auto* bits = dynamic_cast<const qz::ListParameter*>(c.getParameter("TA_BIT_CRUSH2", "bit"));
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits->getKind(), qz::kParameterEngineList);
    EXPECT_EQ(bits->getStepValues(), juce::Array<float>({0, 7, 1, 8, 9, 10, 2, 11, 12, 13, 3, 14, 15, 16, 4, 17, 18, 19,
                                                         20, 21, 22, 23, 5, 6}));
    EXPECT_EQ(bits->getStepTexts()[0], "2");
    EXPECT_EQ(bits->getStepTexts()[23], "full");
    EXPECT_EQ(bits->getDefaultIndex(), 1);

    const juce::StringArray t19({"4", "3", "2", "1", "1/2d", "1/2", "1/2t", "1/4d", "1/4", "1/4t", "1/8d", "1/8",
                                 "1/8t", "1/16d", "1/16", "1/16t", "1/32d", "1/32", "1/32t"});
    juce::StringArray t16 = t19;
    t16.removeRange(0, 3);
    const juce::StringArray rising({"1/32t", "1/32", "1/32d", "1/16t", "1/16", "1/16d", "1/8t", "1/8", "1/8d", "1/4t",
                                    "1/4", "1/4d", "1/2t", "1/2", "1/2d", "1"});
    const juce::StringArray spread({"1/64", "1/32t", "1/32", "1/32d", "1/16t", "1/16", "1/16d", "1/8t", "1/8", "1/8d",
                                    "1/4t", "1/4"});
    struct Divisions
    {
        const char* key;
        const char* name;
        const juce::StringArray* steps;
    };
    for (const Divisions& d : {Divisions{"TA_GLOBAL", "lfo,2,speed", &t19}, Divisions{"TA_AUTOWAH", "speed", &t19},
                               Divisions{"TA_FLANGER", "rate", &t19}, Divisions{"TA_VB2", "speed", &t16},
                               Divisions{"TA_TREMOLO", "rate", &t16}, Divisions{"TA_CEB3", "speed", &t16},
                               Divisions{"TA_ECHOTAPE", "time", &rising}, Divisions{"TA_ECHOFILTER", "time", &rising},
                               Divisions{"TA_ECHOTAPE", "spread", &spread}})
    {
        const auto* syncable = dynamic_cast<const qz::EngineSyncableParameter*>(c.getParameter(d.key, d.name));
        ASSERT_NE(syncable, nullptr) << d.key << " " << d.name;
        EXPECT_EQ(syncable->getSyncedPart().getStepTexts(), *d.steps) << d.key << " " << d.name;
    }
    const auto* echoTime = dynamic_cast<const qz::EngineSyncableParameter*>(c.getParameter("TA_ECHOTAPE", "time"));
    EXPECT_FLOAT_EQ(echoTime->getFreePart().getDefaultUserValue(), 0.5f);
    juce::String unit;
    echoTime->getFreePart().getUnit(unit);
    EXPECT_EQ(unit, "s");

    for (const char* name : {"profile_a", "profile_b"})
    {
        const auto* capture = c.getParameter("TA_BW_MATCHINGEQ", name);
        EXPECT_EQ(capture->getKind(), qz::kParameterEngineBool);
        EXPECT_FALSE(capture->isPersistent());
        EXPECT_EQ(capture->getStepTexts(), juce::StringArray("Start", "Stop"));
    }
    struct Raw
    {
        const char* key;
        const char* name;
        qz::EngineRawParameter::HashMode hash;
        size_t defaultBytes;
    };
    // The cabinet's default is a unit impulse (one float 1.0, the form its
    // engine reads): a fresh slot passes the sound until a response is
    // loaded. The reverb's is an empty coded stream.
    for (const Raw& r : {Raw{"TA_CABIR", "ir", qz::EngineRawParameter::kHashMd5, 4},
                         Raw{"TA_REVIR", "ir", qz::EngineRawParameter::kHashMd5, 12},
                         Raw{"TA_BW_MATCHINGEQ", "profiles", qz::EngineRawParameter::kHashNone, 32784},
                         Raw{"TA_SAMPLE_PLAYER", "sample", qz::EngineRawParameter::kHashNone, 0},
                         Raw{"TA_SAMPLE_PLAYER", "sample_loops", qz::EngineRawParameter::kHashNone, 0}})
    {
        const auto* raw = dynamic_cast<const qz::EngineRawParameter*>(c.getParameter(r.key, r.name));
        ASSERT_NE(raw, nullptr) << r.key << " " << r.name;
        EXPECT_EQ(raw->getHashMode(), r.hash);
        EXPECT_EQ(raw->getDefaultData().getSize(), r.defaultBytes) << r.key;
    }
    // The matching equaliser's default profiles: two rates of 44100, then
    // flat spectra.
    const auto profiles = c.getParameter("TA_BW_MATCHINGEQ", "profiles")->getRawData();
    const auto* floats = static_cast<const float*>(profiles.getData());
    EXPECT_FLOAT_EQ(floats[0], 44100.0f);
    EXPECT_FLOAT_EQ(floats[1], 44100.0f);
    EXPECT_FLOAT_EQ(floats[8195], 1.0f);
    EXPECT_EQ(c.getParameter("TA_BW_MATCHINGEQ", "mode")->getKind(), qz::kParameterConstant);
}

// The cabinets describe only their first row but take three (switches that
// their setParameter reads beyond the description).
bool takesRowsBeyondItsDescription(int effectId)
{
    return effectId == 282 || effectId == 284;
}

TEST(BuiltInCatalog, EngineIndicesNameRowsOfTheEnginesTables)
{
    const auto& c = catalog();
    for (int i = 0; i < c.getNumEffects(); ++i)
    {
        const auto* entry = c.getEffect(c.getEffectId(i));
        const int id = entry->getNumericId();
        const int rows = engineParamRowCount(id);
        const EngineParamSpec* table = findParamSpecs(id);
        for (int p = 0; p < entry->getNumParameters(); ++p)
        {
            const qz::Parameter& parameter = *entry->getParameter(p);
            const int index = parameter.getEngineIndex();
            const juce::String where = entry->getId() + " " + parameter.getName();
            if (index == 10000 || parameter.getKind() == qz::kParameterEngineRaw || index < 0)
                continue;
            std::vector<int> indices = {index};
            if (const auto* syncable = dynamic_cast<const qz::EngineSyncableParameter*>(&parameter))
                indices = {syncable->getFreePart().getEngineIndex(), syncable->getSyncedPart().getEngineIndex(),
                           syncable->getSyncSwitch().getEngineIndex()};
            for (int row : indices)
            {
                if (rows > 0 && !takesRowsBeyondItsDescription(id))
                {
                    EXPECT_LT(row, rows) << where;
                }
            }
            if (table == nullptr)
                continue;
            const EngineParamSpec& spec = table[index];
            switch (parameter.getKind())
            {
                case qz::kParameterEngineBool:
                    EXPECT_EQ(spec.curve, dsp::kCurveStepped) << where;
                    // The tube amplifier's mode rows run 0..2, 1 and 2 meaning the same.
                    EXPECT_EQ(spec.maximum - spec.minimum, id == 323 ? 2.0f : 1.0f) << where;
                    break;
                case qz::kParameterEngineDiscrete:
                    EXPECT_EQ(spec.curve, dsp::kCurveStepped) << where;
                    EXPECT_EQ(static_cast<float>(parameter.getNumSteps()), spec.maximum - spec.minimum + 1) << where;
                    break;
                case qz::kParameterEngineContinuous:
                {
                    // The default lies in the row's range, so it survives the row's clamp.
                    float value = parameter.getDefaultUserValue();
                    const float position = spec.normalize(value);
                    EXPECT_FLOAT_EQ(value, parameter.getDefaultUserValue()) << where;
                    EXPECT_FLOAT_EQ(parameter.getDefaultNormalizedValue(), position) << where;
                    break;
                }
                default:
                    break;
            }
        }
    }
}

}  // namespace
