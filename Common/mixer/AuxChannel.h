// A channel that sends its signal on: a route to an output or bus pair and
// 32 sends to the bus pairs, each tapped before the effects, after them or
// after the fader, with delay taps that keep every path time-aligned. The
// mixer's buses are AuxChannels; mic channels build on them.
#pragma once

#include <array>
#include <atomic>

#include "foundation/RelaxedAtomic.h"
#include "mixer/AuxSend.h"
#include "mixer/OutChannel.h"

class AuxChannel : public OutChannel
{
public:
    static constexpr int kSends = 32;
    static constexpr int kBankSize = 16;   // sends 0-15 bank 0, 16-31 bank 1 (mic bleed)
    static constexpr int kNoRoute = -1;
    static constexpr int kNoPendingRoute = -4;
    // Route requests: -2 selects pair 0, -3 the default route.
    static constexpr int kRouteFirstPair = -2;
    static constexpr int kRouteDefault = -3;

    // A bus: the mixer as targets, its solo-out counter and mute-blocks flag.
    AuxChannel(std::atomic<int>* soloCounter, TargetVector* targets, std::atomic<int>* soloOutCounter,
               int* muteBlocksFlag);
    // The copy a mic set makes (the OutChannel copy; sends and route default).
    AuxChannel(const AuxChannel& other);

    void resetLatency() override;
    int computeLatency() override;
    void sizeDelays() override;
    void applyDelays() override;
    void clearHistories() override;
    bool isOutput() const override;
    void applyPending() override;
    void registerTargets() override;
    void setPartner(OutChannel* right) override;
    void postSends(int frames) override;
    void process(int frames) override;
    void finishOutput(int frames) override;
    void resetDefaults() override;
    void write(TextStream& out) const override;

    // Raises the base latency of the bus pairs fed by the bank's switched-on
    // sends of that mode to latency (when not 0), and gathers their base
    // latencies into min and max (when given).
    virtual void pushLatency(int latency, int* min, int* max, int bank, int mode);
    // The tap of a mode delayed for a target of that base latency.
    virtual const float* delayedTap(int mode, int targetBaseLatency, int frames, const float* signal,
                                    const CircularFloatBuffer& history);
    // The signal a bank's sends read now: the main buffer (mic channels: the
    // bleed buffer for bank 1).
    virtual const float* signalBuffer(int bank);
    // The signal a send of that mode and bank takes, delayed for its target.
    virtual const float* sendSource(int mode, int targetBaseLatency, int frames, int bank);
    virtual bool isBus() const;
    virtual void registerSends();
    // Send index takes the settings of the other channel's send otherIndex
    // (a pair's right partner likewise from the other's partner).
    virtual void copySend(int index, const AuxChannel& other, int otherIndex);
    // Pre-fader sends of bank 0 (buses; mic channels send before the ordered
    // pass).
    virtual void preSends(int frames);
    virtual void postFaderSends(int frames);

    // Sums every switched-on send of the bank and mode into its bus pair;
    // a busy target is retried after the others. Most channels have none of
    // a mode: that answer costs no call once the sends are picked.
    void sendToBuses(int frames, int bank, int mode)
    {
        if (sendsPicked_ && bank >= 0 && bank < 2 && mode >= 0 && mode <= AuxSend::kPostFader
            && pickedSends_[bank][mode] == 0)
            return;
        sumSends(frames, bank, mode);
    }
    // Picks the switched-on sends of every bank and mode, so that a block's
    // taps do not look through all 32 sends each time. The first send after
    // a change picks them. Sends switch when an order or new delays are put
    // in force (the pending switches) and when the channel reads its text or
    // is reset; whoever writes a send's switch or mode straight calls
    // sendsChanged, or puts a new order in force.
    void pickSends();
    void sendsChanged() { sendsPicked_ = false; }
    // The output pair the channel finally reaches (-1: none); direct is 1
    // when its own route leads there.
    int resolveOutput(int* direct) const;
    void setRoute(int value);
    void setPendingRoute(int value);
    void setSoloOut(bool on);
    // The route that counts for routing: the pending one when one waits.
    int effectiveRoute() const;
    // The channel's default send pan: 0.5, on a pair 0.0 left and 1.0 right.
    float defaultSendPan() const;
    int readEntry(ReaderContext& ctx) override;
    // The pair channel of the route (null for none or a missing pair).
    OutChannel* routeTarget() const;

    TargetVector* targets;
    int route = kNoRoute;
    int defaultRoute = kNoRoute;
    std::atomic<int> pendingRoute {kNoPendingRoute};   // set by the editor while the audio thread runs
    std::atomic<int>* soloOutCounter;   // as the solo counter (OutChannel)
    int* muteBlocksFlag;
    RelaxedAtomic<uint8_t> soloOut = 0;
    std::array<AuxSend, kSends> sends;
    int sendMin = kNoLatencyYet;   // samples
    int sendMax = 0;
    CircularFloatBuffer preHistory;
    CircularFloatBuffer postFxHistory;
    FloatBuffer stagedPre;
    FloatBuffer stagedPostFx;

protected:
    AuxChannel* rightAux() const { return static_cast<AuxChannel*>(rightPartner); }
    // The block's steps after the skip of an idle channel (process).
    void mixBlock(int frames);
    // Sums this channel (and its pair) into the route target.
    void sumIntoRoute(int frames);
    // Adds left (and rightSignal, a pair's right half; null for a mono
    // channel) into target's buffers under a claim: a mono signal into a
    // stereo target is panned by this channel's pan.
    void addIntoTarget(OutChannel& target, const float* left, const float* rightSignal, int frames);
    // Writes the newest samples of the main buffers into a history of this
    // channel and of its partner.
    void recordHistory(CircularFloatBuffer AuxChannel::*history, int frames);
    // sendToBuses past its quick answer.
    void sumSends(int frames, int bank, int mode);
    // The bus pair fed by send index i (any bank), or null.
    OutChannel* sendTarget(int i) const;

    // Bits 0-15: the switched-on sends of a bank (first index) and mode
    // (second), while sendsPicked_ (see pickSends).
    uint16_t pickedSends_[2][3] = {};
    bool anySendPicked_ = false;   // any bit of pickedSends_
    bool sendsPicked_ = false;
};
