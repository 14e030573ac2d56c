// The bundle family of voice groups: groups that are members of other
// groups and pass hits on. BUNDLE passes its members' hits up and everything
// a parent asks down; COLLECTOR, RECEIVER, KEEPER, RELEASER and SENDER pass
// only some of it (see each class); MAP turns uneven velocity zones into even
// ones for a following group; BEAT plays every other member with the hit.
#pragma once

#include <array>
#include <cstdint>

#include "sampler/Group.h"

class Bundle : public MemberGroup
{
public:
    using MemberGroup::MemberGroup;

    // Steps the counter (count > 0) and passes the hit up as the counted
    // value when set, else as the velocity.
    void onHit(Member* source, int velocity) override;
    const char* kindName() const override { return "BUNDLE"; }
    int readEntry(ReaderContext& ctx) override;

    // Signed 8-bit settings: a stored 200 reads -56 and counts as unset.
    int8_t value = -1;
    int8_t velocity = -1;
    int8_t count = 0;

protected:
    int playVelocity(int v) const override { return velocity >= 0 ? velocity : v; }
    void countAndPassUp(int v);
};

// Passes hits up, plays, stops and ramps its members; does not hand voices over.
class CollectorBundle : public Bundle
{
public:
    using Bundle::Bundle;
    const char* kindName() const override { return "COLLECTOR"; }
    void receive(Member*, const TransferInfo*, float) override {}
};

// Takes what a parent asks (play, stop, hand-over, ramps); its members' hits
// stay inside.
class ReceiverBundle : public Bundle
{
public:
    using Bundle::Bundle;
    const char* kindName() const override { return "RECEIVER"; }
    void onHit(Member*, int) override {}
};

// Like RECEIVER, without hand-over of voices.
class KeeperBundle : public Bundle
{
public:
    using Bundle::Bundle;
    const char* kindName() const override { return "KEEPER"; }
    void onHit(Member*, int) override {}
    void receive(Member*, const TransferInfo*, float) override {}
};

// Passes hits up; stops, hands over and ramps, but plays nothing and forwards nowhere.
class ReleaserBundle : public Bundle
{
public:
    using Bundle::Bundle;
    const char* kindName() const override { return "RELEASER"; }
    void play(int, HitInfo*, float) override {}
    Member* forward(bool) override { return nullptr; }
};

// Only passes its members' hits up.
class SenderBundle : public Bundle
{
public:
    using Bundle::Bundle;
    const char* kindName() const override { return "SENDER"; }
    void play(int, HitInfo*, float) override {}
    void stop(float, int) override {}
    void receive(Member*, const TransferInfo*, float) override {}
    Member* forward(bool) override { return nullptr; }
    void ramp(int, float, float) override {}
};

// Maps a hit's velocity through thresholds into n + 1 even zones and passes
// it up, so that a following group with n + 1 members takes one per zone.
class MapSender : public SenderBundle
{
public:
    // A threshold per velocity step at most: with more, zones would be empty.
    static constexpr int kMaxThresholds = 127;

    using SenderBundle::SenderBundle;
    const char* kindName() const override { return "MAP"; }
    void onHit(Member* source, int velocity) override;
    int readEntry(ReaderContext& ctx) override;

    // v = 0 gives 0; thresholds 30, 60, 90 map 10 to 11, 45 to 48, 100 to 104.
    int mapValue(int v) const;
    int thresholdCount() const { return thresholds_; }
    int threshold(int i) const { return thresholdList_[size_t(i)]; }

private:
    // Ascending (the text gives them in decreasing order, newest first).
    std::array<int, kMaxThresholds> thresholdList_{};
    int thresholds_ = 0;
};

// A hit on one member plays every other member with it.
class BeatGroup : public Bundle
{
public:
    using Bundle::Bundle;
    const char* kindName() const override { return "BEAT"; }
    void onHit(Member* source, int velocity) override;
    int readEntry(ReaderContext& ctx) override;

    int startaction = 0;      // the members play as a start action (-2)
    bool busy = false;
};
