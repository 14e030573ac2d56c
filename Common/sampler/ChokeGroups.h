// The plain voice groups (never members themselves): MUTE, the choke group
// (a closed hi-hat cuts the open one; mono playing with priority), and
// CONTROL, which turns a member's hit velocity into a pitch or gain ramp on
// the other members.
#pragma once

#include "sampler/Group.h"

class MuteGroup : public Group
{
public:
    using Group::Group;

    void onHit(Member* source, int velocity) override;
    const char* kindName() const override { return "MUTE"; }
    int readEntry(ReaderContext& ctx) override;

    int all = 0;              // the source's own voices are cut too
    float fade = 0.003f;      // seconds
    int synthmono = 0;        // mono with priority: 1 keeps the last held member, others the first
    int closemicsonly = 0;

private:
    void stopMembers(Member* source, float seconds, int closeOnly);
};

class ControlGroup : public Group
{
public:
    using Group::Group;

    void onHit(Member* source, int velocity) override;
    const char* kindName() const override { return "CONTROL"; }
    int readEntry(ReaderContext& ctx) override;

    int kind = 0;             // the ramp kind: 1 pitch, others gain
    float time = 0.003f;      // seconds
    float low = 0.0f;
    float high = 1.0f;
};
