// A preset holder of the instrument whose state is one aspect of the
// instrument, written and read by two functions the instrument binds when it
// is built (user presets, and the presets of one settings group of every pad
// or kit position). The display name is what the preset menus show.
#pragma once

#include "mixer/MixPresetUser.h"

#include <functional>
#include <string>
#include <utility>

class InstrumentPresetHolder : public MixPresetUser
{
public:
    using Writer = std::function<void(TextStream&)>;
    using Reader = std::function<bool(RawConfigFile&)>;

    InstrumentPresetHolder(std::string displayName, Writer writer, Reader reader)
        : displayName_(std::move(displayName)), writer_(std::move(writer)), reader_(std::move(reader))
    {
    }

    const char* kindName() const override { return displayName_.c_str(); }
    const std::string& name() const { return displayName_; }
    void writeState(TextStream& out) override
    {
        if (writer_)
            writer_(out);
    }
    bool readState(RawConfigFile& text) override { return reader_ ? reader_(text) : false; }

private:
    std::string displayName_;
    Writer writer_;
    Reader reader_;
};
