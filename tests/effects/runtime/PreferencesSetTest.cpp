// Framework preferences: values change and notify only when they differ, are
// saved as JSON texts in an XML property file (read back here by Python's own
// XML and JSON readers), at once or after a delay, and drive widgets through
// the carers.
#include "effects/runtime/PreferencesSet.h"

#include "tests/effects/runtime/MessageLoop.h"
#include "tests/effects/runtime/PropertiesFileText.h"
#include "tests/effects/runtime/RuntimeLog.h"
#include "tests/support/TestSupport.h"

#include <chrono>
#include <string>
#include <vector>

namespace {

using qz::PreferencesSet;

// Each stored preference as "key=json" lines.
std::string storedByPython(const juce::File& file)
{
    // Passing true decodes the stored values as JSON, so strings appear in quotes and can be told
    // from numbers.
    return storedProperties(file.getFullPathName().toStdString(), true);
}

void writeProperties(const juce::File& file, const std::string& values)
{
    writePropertiesFile(file.getFullPathName().toStdString(), values);
}

// Holds a reference to the log, so several listeners can write into one list and show their order.
// The list must outlive them. An entry is the name and the preference's id, such as "l:1".
struct CallLog : PreferencesSet::Listener
{
    CallLog(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
    void preferenceChanged(PreferencesSet&, int id) override { log.push_back(name + ":" + std::to_string(id)); }
    std::string name;
    std::vector<std::string>& log;
};

// The tests use 99 as an id outside this list, for a preference that was not added.
enum PreferenceId
{
    kVolume = 1,
    kName = 2,
    kFlag = 3,
    kList = 4,
    kMode = 5,
};

class PreferencesSetTest : public MessageLoopTest
{
protected:
    testsupport::TempDir dir;
    // The fixture does not create the file, so its mere existence tells a test that something was
    // saved.
    juce::File file{juce::String(dir.file("preferences.xml"))};
};

TEST_F(PreferencesSetTest, SetValueChangesSavesAndNotifiesOnlyWhenTheValueDiffers)
{
    PreferencesSet set;
    set.addPreference(kVolume, "volume", 0.5, false);
    set.addPreference(kFlag, "flag", 1, false);
    set.setFile(file);
    std::vector<std::string> log;
    CallLog listener("l", log);
    set.addListener(&listener);

    struct Row
    {
        int id;
        juce::var value;
        bool changed;
    };
    // The row that changes a value comes last, so the file must stay absent through the first
    // three.
    const Row rows[] = {
        {kVolume, 0.5, false},  // the current value
        {99, 0.5, false},       // never added
        {kFlag, true, false},   // the stored int 1 decides: equal to true
        {kVolume, 0.75, true},
    };
    for (const auto& row : rows)
    {
        const bool fileBefore = file.existsAsFile();
        EXPECT_EQ(set.setValue(row.id, row.value, true, true), row.changed) << row.id;
        // A rejected or equal value must not create the file, while a changed one must have saved
        // it by the time setValue() returns.
        EXPECT_EQ(file.existsAsFile(), row.changed || fileBefore) << row.id;
    }
    EXPECT_EQ(log, std::vector<std::string>{"l:1"});
    EXPECT_EQ(double(set.getValue(kVolume)), 0.75);
    EXPECT_TRUE(set.getValue(99).isVoid());
    // A save writes the whole set, so flag appears too. It is still the number 1, since setting an
    // equal true did not replace it.
    EXPECT_EQ(storedByPython(file), "flag=1\nvolume=0.75\n");
}

TEST_F(PreferencesSetTest, TwoDelayedChangesGiveOneSaveAfterTheSecond)
{
    PreferencesSet set;
    set.addPreference(kVolume, "volume", 0.5, false);
    set.addPreference(kName, "name", "a", false);
    set.setFile(file);

    // Here the third argument is a delay in milliseconds instead of a save flag. The second change
    // restarts the wait, so the save is due at about 250 + 500 = 750 ms; counted from the first
    // change it would come at 500 ms and the file would exist too early.
    ASSERT_TRUE(set.setValue(kVolume, 0.25, 500, false));
    pump(250);
    ASSERT_TRUE(set.setValue(kName, "b", 500, false));
    const auto second = std::chrono::steady_clock::now();
    pump(350);  // 600 ms after the first change: not yet saved
    EXPECT_FALSE(file.existsAsFile());
    ASSERT_TRUE(pumpUntil([&] { return file.existsAsFile(); }, 2000));
    const double savedAfter = millisecondsSince(second);
    // JUCE's timers may fire a few tens of ms early and, on a loaded
    // machine (two cores running the whole suite), hundreds late; a save
    // timed from the first change would come at 250.
    EXPECT_GE(savedAfter, 400.0);
    EXPECT_LT(savedAfter, 2000.0);
    EXPECT_EQ(storedByPython(file), "name=\"b\"\nvolume=0.25\n");

    // Only one save: a file taken away stays away.
    ASSERT_TRUE(file.deleteFile());
    // Waits longer than the 500 ms delay, so a second save still pending would bring the file
    // back.
    pump(700);
    EXPECT_FALSE(file.existsAsFile());
}

TEST_F(PreferencesSetTest, ValuesAreStoredAsJsonAndLoadBack)
{
    juce::Array<juce::var> list;
    // Mixes an integer, a fraction and a text, to show that the element types survive the round
    // trip.
    list.add(1, 2.5, "x");
    {
        PreferencesSet set;
        set.addPreference(kVolume, "volume", 0.1, false);
        set.addPreference(kName, "name", "say \"hi\"\n", false);
        set.addPreference(kFlag, "flag", false, false);
        set.addPreference(kList, "list", list, false);
        set.setFile(file);
        EXPECT_TRUE(set.save());
        EXPECT_EQ(storedByPython(file),
                  "flag=false\nlist=[1, 2.5, \"x\"]\nname=\"say \\\"hi\\\"\\n\"\nvolume=0.1\n");
        set.setValue(kFlag, true, false, false);  // saved when the set goes
    }
    // The defaults differ from the stored values, so matching results must come from the file. A
    // true flag also proves that the first set saved its last change on destruction, as save() had
    // written false.
    PreferencesSet set;
    set.addPreference(kVolume, "volume", 0, false);
    set.addPreference(kName, "name", "", false);
    set.addPreference(kFlag, "flag", false, false);
    set.addPreference(kList, "list", juce::var(), false);
    set.setFile(file);
    set.load();
    EXPECT_EQ(double(set.getValue(kVolume)), 0.1);
    EXPECT_EQ(set.getValue(kName).toString(), "say \"hi\"\n");
    EXPECT_TRUE(bool(set.getValue(kFlag)));
    EXPECT_EQ(set.getValue(kList), juce::var(list));
}

// Both values load as void and replace their defaults, but for different reasons: "loud, very"
// does not parse and is logged, whereas "null" is valid JSON for an empty value and is not.
TEST_F(PreferencesSetTest, StoredTextThatIsNotJsonLoadsAsVoid)
{
    writeProperties(file, "  <VALUE name=\"volume\" val=\"loud, very\"/>\n  <VALUE name=\"name\" val=\"null\"/>\n");
    PreferencesSet set;
    set.addPreference(kVolume, "volume", 0.5, false);
    set.addPreference(kName, "name", "default", false);
    set.setFile(file);
    clearErrorLog();
    set.load();
    EXPECT_TRUE(set.getValue(kVolume).isVoid());
    EXPECT_TRUE(set.getValue(kName).isVoid());
    EXPECT_NE(errorLogText().find("Preference 'volume' holds no JSON value"), std::string::npos) << errorLogText();
    EXPECT_EQ(errorLogText().find("'name'"), std::string::npos);
}

TEST_F(PreferencesSetTest, KeyMissingFromTheFileKeepsItsDefaultUntilTheNextSave)
{
    writeProperties(file, "  <VALUE name=\"volume\" val=\"0.125\"/>\n");
    PreferencesSet set;
    set.addPreference(kVolume, "volume", 0.5, false);
    set.addPreference(kMode, "mode", 3, false);
    set.setFile(file);
    set.load();
    EXPECT_EQ(double(set.getValue(kVolume)), 0.125);
    EXPECT_EQ(int(set.getValue(kMode)), 3);
    // Loading does not write the file: mode keeps its default of 3 in memory and reaches the file
    // with save().
    EXPECT_EQ(storedByPython(file), "volume=0.125\n");
    EXPECT_TRUE(set.save());
    EXPECT_EQ(storedByPython(file), "mode=3\nvolume=0.125\n");
}

// A preferences file is read by the bounded parser: one that is not UTF-8,
// or that would hold JUCE's reader up, is refused at once with a log line;
// the defaults stand and the next save writes a good file in its place.
TEST_F(PreferencesSetTest, AFileThatIsNotUtf8OrHoldsTheReaderUpIsReplacedAtTheNextSave)
{
    // The attributes get distinct names, a0 to a39999, so the XML breaks no rule about duplicates
    // and the number of attributes is what is being tried.
    std::string manyAttributes = "  <VALUE name=\"volume\" val=\"0.25\"";
    for (int i = 0; i < 40000; ++i)
        manyAttributes += " a" + std::to_string(i) + "=\"1\"";
    manyAttributes += "/>\n";
    // The byte C3 opens a two-byte UTF-8 sequence, but the closing quote follows it instead of a
    // continuation byte, so the text is not valid UTF-8.
    const std::pair<const char*, std::string> cases[] = {
        {"not UTF-8", "  <VALUE name=\"volume\" val=\"0.25\xC3\"/>\n"},
        {"40000 attributes", manyAttributes},
    };
    for (const auto& [name, values] : cases)
    {
        SCOPED_TRACE(name);
        writeProperties(file, values);
        const auto start = std::chrono::steady_clock::now();
        clearErrorLog();
        {
            PreferencesSet set;
            set.addPreference(kVolume, "volume", 0.5, false);
            set.setFile(file);
            set.load();
            // Bounds the time as well as the result: a slow parse that ended in the right default
            // would still fail.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
            EXPECT_EQ(double(set.getValue(kVolume)), 0.5);
            EXPECT_NE(errorLogText().find("could not be read"), std::string::npos) << errorLogText();
            // The refused file must not block saving; the check after the block reads the
            // replacement once the set has been destroyed.
            EXPECT_TRUE(set.save());
        }
        EXPECT_EQ(storedByPython(file), "volume=0.5\n");
    }
}

// Added as a, b, c, d, the listeners are called from d back to a. While c runs it removes itself,
// d and a; b must still get its call and a must not. The second change therefore reaches b alone,
// and setting an equal value reaches no listener.
TEST_F(PreferencesSetTest, ListenersAreCalledLastToFirstAndMayRemoveListeners)
{
    PreferencesSet set;
    set.addPreference(kMode, "mode", 0, false);
    std::vector<std::string> log;
    CallLog a("a", log);
    CallLog b("b", log);
    CallLog d("d", log);
    // c removes itself and d, which has already been called, and a, which has not.
    struct Remover : PreferencesSet::Listener
    {
        void preferenceChanged(PreferencesSet& changed, int) override
        {
            log->push_back("c");
            changed.removeListener(this);
            changed.removeListener(first);
            changed.removeListener(last);
        }
        // Set from outside after construction, because a local class cannot use the surrounding
        // function's local variables.
        std::vector<std::string>* log = nullptr;
        PreferencesSet::Listener* first = nullptr;
        PreferencesSet::Listener* last = nullptr;
    } c;
    c.log = &log;
    c.first = &a;
    c.last = &d;
    for (PreferencesSet::Listener* listener : std::initializer_list<PreferencesSet::Listener*>{&a, &b, &c, &d})
        set.addListener(listener);

    EXPECT_TRUE(set.setValue(kMode, 1, false, true));
    EXPECT_EQ(log, (std::vector<std::string>{"d:5", "c", "b:5"}));
    log.clear();
    EXPECT_TRUE(set.setValue(kMode, 2, false, true));
    EXPECT_EQ(log, std::vector<std::string>{"b:5"});
    EXPECT_FALSE(set.setValue(kMode, 2, false, true));
    EXPECT_EQ(log, std::vector<std::string>{"b:5"});
}

// ---------------------------------------------------------------------------
// Carers, on widgets that are never put on screen.

class CarerTest : public PreferencesSetTest
{
protected:
    // No file is set here, so the carer tests work in memory unless they call setFile()
    // themselves.
    CarerTest()
    {
        set.addPreference(kMode, "mode", 0, false);
        set.addListener(&listener);
    }

    PreferencesSet set;
    // Declared before the listener, which keeps a reference to it.
    std::vector<std::string> log;
    CallLog listener{"l", log};
};

TEST_F(CarerTest, SwitchCarerShowsOnlyItsTwoValues)
{
    juce::ToggleButton button;
    PreferencesSet::SwitchCarer carer(set, kMode, button);
    struct Row
    {
        juce::var value;
        bool before;
        bool after;
    };
    // For values the carer knows, the button starts in the opposite state, so the carer has to
    // move it. The value 2 is tried from both states to show that the button is left alone, not
    // forced one way.
    const Row rows[] = {
        {true, false, true},  {false, true, false},  // the on and off values
        {1, false, true},     {0, true, false},      // numbers equal to them
        {2, true, true},      {2, false, false},     // anything else leaves the button
        {"on", true, true},
    };
    for (const auto& row : rows)
    {
        // Sends no notification, so preparing the button does not count as a click and the
        // preference stays as it was.
        button.setToggleState(row.before, juce::dontSendNotification);
        set.setValue(kMode, row.value, false, true);  // the carer refreshes itself
        // The second row with 2 does not change the preference, so no notification comes; this
        // call makes the carer look at the value anyway.
        carer.refresh();
        EXPECT_EQ(button.getToggleState(), row.after) << row.value.toString();
    }
}

TEST_F(CarerTest, SwitchCarerStoresTheClickedState)
{
    set.setFile(file);
    juce::ToggleButton button;
    PreferencesSet::SwitchCarer carer(set, kMode, button);
    carer.setSaveOnChange(true);
    // Replaces the default true and false as stored values. The preference still holds 0, which
    // now matches neither, so the button stays off and the first click switches it on.
    carer.offValue = "off";
    carer.onValue = "on";
    button.triggerClick();
    // triggerClick() posts the click to the message loop, so the loop has to run before the
    // preference changes.
    ASSERT_TRUE(pumpUntil([&] { return !log.empty(); }));
    EXPECT_EQ(set.getValue(kMode), juce::var("on"));
    EXPECT_EQ(storedByPython(file), "mode=\"on\"\n");
    button.triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return log.size() == 2; }));
    EXPECT_EQ(set.getValue(kMode), juce::var("off"));
}

TEST_F(CarerTest, RadioCarersFollowThePreferenceAndAClickOnTheOnButtonChangesNothing)
{
    set.setFile(file);
    juce::ToggleButton zero;
    juce::ToggleButton one;
    zero.setRadioGroupId(7);
    one.setRadioGroupId(7);
    PreferencesSet::RadioCarer zeroCarer(set, kMode, 0, zero);
    PreferencesSet::RadioCarer oneCarer(set, kMode, 1, one);
    zeroCarer.setSaveOnChange(true);
    oneCarer.setSaveOnChange(true);
    // Brings both buttons in line with the stored 0 before the clicks start.
    zeroCarer.refresh();
    oneCarer.refresh();
    EXPECT_TRUE(zero.getToggleState());
    EXPECT_FALSE(one.getToggleState());

    zero.triggerClick();  // already on
    // Gives the posted click time to arrive; without it the checks below would pass before
    // anything had happened.
    pump(50);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(file.existsAsFile());
    EXPECT_TRUE(zero.getToggleState());

    one.triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return !log.empty(); }));
    EXPECT_EQ(int(set.getValue(kMode)), 1);
    EXPECT_EQ(storedByPython(file), "mode=1\n");
    EXPECT_TRUE(one.getToggleState());
    EXPECT_FALSE(zero.getToggleState());
    // Switching one on also switches zero off through the radio group. The single entry shows that
    // zero's change stored nothing of its own.
    EXPECT_EQ(log, std::vector<std::string>{"l:5"});
}

TEST_F(CarerTest, ComboBoxCarerMapsIndexOrIdBothWays)
{
    juce::ComboBox box;
    // Ids and indices differ, so they cannot be confused: "mid" has index 1 and id 20, "high" has
    // index 2 and id 30.
    box.addItem("low", 10);
    box.addItem("mid", 20);
    box.addItem("high", 30);
    for (const bool usesIds : {false, true})
    {
        SCOPED_TRACE(usesIds ? "item ids" : "item indices");
        PreferencesSet::ComboBoxCarer carer(set, kMode, box);
        carer.setUsesItemIds(usesIds);

        set.setValue(kMode, usesIds ? 30 : 2, false, true);
        EXPECT_EQ(box.getText(), "high");

        // Drops the entry from the setValue() above, so the log shows the box's own change alone.
        log.clear();
        // The synchronous notification reaches the carer before this call returns, so no pumping
        // is needed.
        box.setSelectedId(20, juce::sendNotificationSync);
        EXPECT_EQ(int(set.getValue(kMode)), usesIds ? 20 : 1);
        EXPECT_EQ(log, std::vector<std::string>{"l:5"});
    }
}

TEST_F(CarerTest, CarersListenWhileTheyLive)
{
    juce::ToggleButton button;
    {
        PreferencesSet::SwitchCarer carer(set, kMode, button);
        set.setValue(kMode, true, false, true);
        EXPECT_TRUE(button.getToggleState());
    }
    // The carer is gone: the preference becomes false while the button keeps showing true.
    set.setValue(kMode, false, false, true);
    EXPECT_TRUE(button.getToggleState());
    button.triggerClick();  // no carer listens any more
    // Lets the click arrive. It toggles the button, but the preference must stay false.
    pump(50);
    EXPECT_FALSE(bool(set.getValue(kMode)));
}

}  // namespace
