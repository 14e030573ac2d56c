// Helpers of the MIDI file tests: hand-made file bytes, the debug log as text,
// and the mido reference script.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "tests/support/TestSupport.h"

namespace midifiletest {

// Bytes of a file in the making.
struct Bytes
{
    std::vector<uint8_t> data;

    Bytes& raw(std::initializer_list<int> bytes)
    {
        for (int b : bytes)
            data.push_back(static_cast<uint8_t>(b));
        return *this;
    }
    Bytes& text(const std::string& s)
    {
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& u32(uint32_t v) { return raw({int(v >> 24), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)}); }
    Bytes& u16(uint32_t v) { return raw({int((v >> 8) & 0xFF), int(v & 0xFF)}); }
    Bytes& append(const std::vector<uint8_t>& more)
    {
        data.insert(data.end(), more.begin(), more.end());
        return *this;
    }
    // A header chunk.
    Bytes& header(int format, int tracks, int division)
    {
        return text("MThd").u32(6).u16(format).u16(tracks).u16(division);
    }
    // A track chunk around the event bytes; the length can be overridden.
    Bytes& track(const std::vector<uint8_t>& events, int64_t length = -1)
    {
        return text("MTrk").u32(length < 0 ? static_cast<uint32_t>(events.size()) : uint32_t(length)).append(events);
    }
};

inline std::vector<uint8_t> bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

// Collects what logDebug writes while it lives.
class DebugLogCapture
{
public:
    DebugLogCapture()
    {
        setConsoleMode(false);
        setLogFolder(dir_.path());
        openDebugLog();
    }
    ~DebugLogCapture() { finish(); }

    // Closes the log and answers everything written to it.
    std::string text()
    {
        finish();
        return testsupport::readFile(dir_.file("logfile.doc"));
    }

private:
    void finish()
    {
        if (open_) {
            closeDebugLog();
            setLogFolder("");
            open_ = false;
        }
    }
    testsupport::TempDir dir_;
    bool open_ = true;
};

inline std::string midoTool()
{
    return std::string(MAROVIA_TEST_DATA_DIR) + "/midotool.py";
}

// True when the Debian interpreter can import mido.
inline bool haveMido()
{
    static const bool found =
        testsupport::runCommand(std::string(testsupport::kPython) + " -c 'import mido' 2>/dev/null").exitCode == 0;
    return found;
}

inline testsupport::CommandResult runMidoTool(const std::string& arguments)
{
    return testsupport::runCommand(std::string(testsupport::kPython) + " "
                                   + testsupport::shellQuote(midoTool()) + " " + arguments);
}

}  // namespace midifiletest
