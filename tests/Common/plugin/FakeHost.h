// An in-process host for instrument tests: answers the host callback from
// fields the test sets, counts the calls and keeps the events the plug-in
// sends. One fake host serves the effects created while it is current.
#pragma once

#include "platform/vst2/AEffect.h"
#include "platform/vst2/VstEvents.h"
#include "platform/vst2/VstOpcodes.h"
#include "platform/vst2/VstTimeInfo.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Host calls arrive at the static callback, which forwards them to whichever instance is
// registered in current(). The host constructed last takes over that registration. Its fields are
// read at the moment of each call, so a test can change an answer between two blocks. A request is
// counted first and answered afterwards, and the MIDI lists the plug-in sends are copied into
// plain vectors. Nothing here is locked, so the counters and vectors are to be read when no other
// thread is calling.
class FakeHost
{
public:
    FakeHost()
    {
        current() = this;
        time.sampleRate = 44100.0;
        time.tempo = 120.0;
        time.timeSigNumerator = 4;
        time.timeSigDenominator = 4;
        time.flags = kVstTempoValid | kVstPpqPosValid | kVstTimeSigValid | kVstBarsValid;
    }
    ~FakeHost()
    {
        // A newer host may have registered itself since, so only the own registration is
        // withdrawn. With none registered, callback answers 0.
        if (current() == this)
            current() = nullptr;
    }
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    static FakeHost*& current()
    {
        static FakeHost* host = nullptr;
        return host;
    }
    static intptr_t callback(AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
    {
        FakeHost* host = current();
        return host ? host->answer(opcode, index, value, ptr, opt) : 0;
    }

    int32_t calls(int32_t opcode) const { return opcode >= 0 && opcode < 64 ? callCounts[size_t(opcode)] : 0; }

    struct SentEvent
    {
        int32_t deltaFrames;
        uint8_t status, data1, data2;
    };

    intptr_t version = 2400;
    std::string vendor = "Test Vendor";
    std::string product = "Test Host";
    int32_t vendorVersion = 1;
    bool timeInfo = true;
    VstTimeInfo time{};
    std::vector<std::string> canDo;
    std::vector<SentEvent> sent;
    std::vector<int32_t> sentListSizes;
    std::array<int32_t, 64> callCounts{};

private:
    intptr_t answer(int32_t opcode, int32_t, intptr_t, void* ptr, float)
    {
        if (opcode >= 0 && opcode < 64)
            ++callCounts[size_t(opcode)];
        switch (opcode) {
        case audioMasterVersion:
            return version;
        case audioMasterGetTime:
            // The plug-in gets the address of the member itself, so flags changed by a test show
            // at once, and the pointer must not be used after the host is gone.
            return timeInfo ? reinterpret_cast<intptr_t>(&time) : 0;
        case audioMasterGetVendorString:
            // strncpy writes all 64 bytes, padding a short name with NULs, so the caller's buffer
            // must hold at least 64.
            std::strncpy(static_cast<char*>(ptr), vendor.c_str(), 64);
            return 1;
        case audioMasterGetProductString:
            std::strncpy(static_cast<char*>(ptr), product.c_str(), 64);
            return 1;
        case audioMasterGetVendorVersion:
            return vendorVersion;
        case audioMasterCanDo:
            for (const std::string& text : canDo)
                if (ptr && text == static_cast<const char*>(ptr))
                    return 1;
            return 0;
        case audioMasterNeedIdle:
            return 1;
        case audioMasterProcessEvents: {
            const auto* list = static_cast<const VstEvents*>(ptr);
            sentListSizes.push_back(list->numEvents);
            for (int32_t i = 0; i < list->numEvents; ++i) {
                // Entries are read as MIDI events without a look at their type, so a list must
                // hold only those.
                const auto* e = reinterpret_cast<const VstMidiEvent*>(eventPointers(list)[i]);
                sent.push_back({e->deltaFrames, uint8_t(e->midiData[0]), uint8_t(e->midiData[1]),
                                uint8_t(e->midiData[2])});
            }
            return 1;
        }
        default:
            return 0;
        }
    }
};
