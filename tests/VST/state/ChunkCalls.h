// The state chunk through a test host's dispatcher, as a host saves and
// restores a project: the text without the 0 the instrument ends it with,
// and a text handed over with one.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vst2/VstOpcodes.h"
#include "tools/testhost/TestHost.h"

inline std::string getChunk(testhost::TestHost& host)
{
    void* data = nullptr;
    const intptr_t size = host.dispatch(effGetChunk, 0, 0, &data);
    return size > 0 && data ? std::string(static_cast<const char*>(data), size_t(size - 1)) : std::string();
}

inline void setChunk(testhost::TestHost& host, std::string text)
{
    text.push_back('\0');
    host.dispatch(effSetChunk, 0, intptr_t(text.size()), text.data());
}
