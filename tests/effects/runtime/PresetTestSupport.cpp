/*
 * Gives preset database tests an outside view of the file and of a manager's notifications. The
 * file helpers build shell commands with quoted arguments and return what sqlite3 or Python
 * printed, so their answers don't depend on PresetManager's own reading. Recorder registers itself
 * for both kinds of callback and turns each into one line of text through add(). Both kinds share
 * one mutex-guarded vector, so tests can compare their relative order.
 */
#include "tests/effects/runtime/PresetTestSupport.h"

#include "tests/support/TestSupport.h"
#include "effects/runtime/XmlBinary.h"

namespace presettest {

std::string sqlite(const std::string& file, const std::string& sql)
{
    return testsupport::runCommand("sqlite3 -batch " + testsupport::shellQuote(file) + " "
                                   + testsupport::shellQuote(sql) + " 2>&1")
        .output;
}

std::string fileBytes(const std::string& file)
{
    return testsupport::readFile(file);
}

std::string checkFile(const std::string& file, int slots)
{
    // Error output is merged in, so a Python traceback is returned as text and can't pass for
    // "ok\n".
    return testsupport::runCommand(std::string(testsupport::kPython) + " "
                                   + testsupport::shellQuote(std::string(MAROVIA_TEST_DATA_DIR)
                                                             + "/preset_db_check.py")
                                   + " " + testsupport::shellQuote(file) + " " + std::to_string(slots) + " 2>&1")
        .output;
}

Recorder::Recorder(qz::PresetManager& manager) : manager(manager)
{
    // Registration comes after the mutex and vector are constructed, since callbacks use both. The
    // manager is held by reference and must outlive this recorder.
    manager.addListener(this);
    manager.addActionListener(this);
}

Recorder::~Recorder()
{
    // Unregistering in the body stops further callbacks before the members are destroyed.
    manager.removeActionListener(this);
    manager.removeListener(this);
}

std::vector<std::string> Recorder::events() const
{
    const std::lock_guard<std::mutex> guard(mutex);
    // The copy is made while the guard still holds the lock, so callers can iterate it while new
    // events arrive.
    return recorded;
}

void Recorder::clear()
{
    const std::lock_guard<std::mutex> guard(mutex);
    recorded.clear();
}

void Recorder::add(const std::string& event)
{
    const std::lock_guard<std::mutex> guard(mutex);
    recorded.push_back(event);
}

std::vector<std::string> Recorder::messages() const
{
    std::vector<std::string> out;
    // events() takes the lock itself; holding the non-recursive mutex here would deadlock. The
    // prefix must start at position 0: "message pm_bi;0" yields "pm_bi;0", while "bankInserted 0"
    // is skipped.
    for (const auto& event : events())
        if (event.rfind("message ", 0) == 0)
            out.push_back(event.substr(8));
    return out;
}

void Recorder::databaseOpened(qz::PresetManager&) { add("databaseOpened"); }
void Recorder::databaseClosed(qz::PresetManager&) { add("databaseClosed"); }
void Recorder::bankInserted(qz::PresetManager&, int bank) { add("bankInserted " + std::to_string(bank)); }
void Recorder::bankDeleted(qz::PresetManager&, int bank) { add("bankDeleted " + std::to_string(bank)); }
void Recorder::bankEmptied(qz::PresetManager&, int bank) { add("bankEmptied " + std::to_string(bank)); }
void Recorder::bankChanged(qz::PresetManager&, int bank) { add("bankChanged " + std::to_string(bank)); }

void Recorder::bankMoved(qz::PresetManager&, int from, int to)
{
    // Source comes before destination: a move from 2 to 0 records "bankMoved 2 0".
    add("bankMoved " + std::to_string(from) + " " + std::to_string(to));
}

void Recorder::presetInserted(qz::PresetManager&, int bank, int preset)
{
    add("presetInserted " + std::to_string(bank) + " " + std::to_string(preset));
}

void Recorder::presetDeleted(qz::PresetManager&, int bank, int preset)
{
    add("presetDeleted " + std::to_string(bank) + " " + std::to_string(preset));
}

void Recorder::presetChanged(qz::PresetManager&, int bank, int preset)
{
    add("presetChanged " + std::to_string(bank) + " " + std::to_string(preset));
}

void Recorder::presetMoved(qz::PresetManager&, int bank, int from, int to)
{
    add("presetMoved " + std::to_string(bank) + " " + std::to_string(from) + " " + std::to_string(to));
}

void Recorder::banksAvailabilityChanged(qz::PresetManager&) { add("banksAvailabilityChanged"); }

void Recorder::actionListenerCallback(const juce::String& message)
{
    add("message " + message.toStdString());
}

juce::MemoryBlock stateContent(const juce::String& xml)
{
    juce::MemoryBlock block;
    // parseXML gives null for malformed text, which leaves the returned block empty.
    if (const auto element = juce::parseXML(xml))
        qz::copyXmlToBinary(*element, block);
    return block;
}

std::string newDatabase(const std::string& file)
{
    return qz::PresetManager::createDatabase(juce::File(file)) ? file : std::string();
}

}  // namespace presettest
