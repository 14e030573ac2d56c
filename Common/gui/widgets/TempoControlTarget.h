// What a tempo button asks of its editor.
#pragma once

#include <cstdint>

class TempoControlTarget
{
public:
    virtual ~TempoControlTarget() = default;
    // kind 1 a click, 2 a double click.
    virtual void tempoClick(int32_t tag, int32_t kind) = 0;
    virtual void tempoWheel(int32_t tag, float distance) = 0;
};
