/*
 * Passes hits between voice groups and reads these groups' settings from text, one entry per call.
 * A member's hit enters through onHit, which drops it while the group is inactive; otherwise it
 * goes up to the parents, counted or mapped, or out to the sibling members. An entry the derived
 * readers don't know falls back to Bundle::readEntry.
 */
#include "sampler/Bundle.h"

#include "foundation/ReaderContext.h"

// --- BUNDLE -------------------------------------------------------------------------------------

void Bundle::countAndPassUp(int v)
{
    // With count 64 and value 5, a hit of 40 steps value to 4 and one of 100 to 6. A step past 127
    // lands on -128, so the raw velocity is passed again.
    if (count > 0)
        value = int8_t(v < count ? value - 1 : value + 1);   // wraps as a signed byte
    passUp(value >= 0 ? value : v);
}

void Bundle::onHit(Member*, int v)
{
    if (active)
        countAndPassUp(v);
}

int Bundle::readEntry(ReaderContext& ctx)
{
    const std::string& keyword = ctx.keyword();
    if (keyword == "value")
        value = int8_t(ctx.nextInt());
    else if (keyword == "count")
        count = int8_t(ctx.nextInt());
    else if (keyword == "velocity")
        velocity = int8_t(ctx.nextInt());
    else
        return readCommonEntry(ctx, " unknown Bundle entry '%s'\n");
    return 1;
}

// --- MAP ----------------------------------------------------------------------------------------

namespace {

constexpr int kMaxThreshold = 65535;

}  // namespace

int MapSender::mapValue(int v) const
{
    if (v == 0)
        return 0;
    // Thresholds 30, 60, 90 and v = 45: d = 1, q = 15 * 124 / 30 = 62, result (62 + 3 + 128) / 4 =
    // 48.
    const int n = thresholds_;
    const int c = n + 1;
    int d = 0;
    while (d < n && thresholdList_[size_t(d)] <= v)
        ++d;
    const int e = d > 0 ? thresholdList_[size_t(d - 1)] : 0;
    const int b = d < n ? thresholdList_[size_t(d)] : 128;
    // A top threshold of 128 leaves b equal to e for v = 128; dividing by 1 avoids a division by
    // zero.
    const int q = (v - e) * (128 - c) / (b != e ? b - e : 1);
    return (q + c - 1 + 128 * d) / c;
}

void MapSender::onHit(Member*, int velocity)
{
    if (active)
        passUp(mapValue(velocity));
}

int MapSender::readEntry(ReaderContext& ctx)
{
    if (ctx.keyword() != "map")
        return Bundle::readEntry(ctx);
    // Thresholds are compared with velocities and enter mapValue's products:
    // bounded, a product stays an int.
    const int v = ctx.nextIntWithin(-kMaxThreshold, kMaxThreshold);
    // Entry 0 is the smallest so far, so an equal value is refused too.
    if (thresholds_ > 0 && v >= thresholdList_[0]) {
        reportError(ctx, " map-values must come in decreasing order. %d >= %d\n", v, thresholdList_[0]);
        return 1;
    }
    if (thresholds_ >= kMaxThresholds) {
        reportError(ctx, " map-values: at most %d thresholds, %d dropped\n", kMaxThresholds, v);
        return 1;
    }
    // Shifts from the top down so that no threshold is overwritten before it is moved.
    for (int i = thresholds_; i > 0; --i)
        thresholdList_[size_t(i)] = thresholdList_[size_t(i - 1)];
    thresholdList_[0] = v;
    ++thresholds_;
    return 1;
}

// --- BEAT ----------------------------------------------------------------------------------------

void BeatGroup::onHit(Member* source, int v)
{
    if (!active || busy)
        return;
    // Hits that come back here while the members play are ignored, which keeps them from starting
    // another round.
    busy = true;
    const float start = startaction ? -2.0f : -1.0f;
    const int played = velocity >= 0 ? velocity : v;
    for (auto* node = members.head(); node != nullptr; node = node->next)
        if (node->value != source)
            node->value->play(played, nullptr, start);
    busy = false;
}

int BeatGroup::readEntry(ReaderContext& ctx)
{
    if (ctx.keyword() == "startaction") {
        startaction = 1;
        return 1;
    }
    return Bundle::readEntry(ctx);
}
