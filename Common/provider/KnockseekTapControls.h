// What the editor's tap panel sets and asks of the groove database
// provider's rhythm search: the tap recorder, its grid, whether taps are
// quantised, and the panel's listening and suspended states. GUI thread.
#pragma once

class Knockseek;

class KnockseekTapControls
{
public:
    virtual ~KnockseekTapControls() = default;

    // The tap recorder; null before the rhythm search is set up.
    virtual Knockseek* getKnockseek() const = 0;
    // The grid code of the rhythm search (ProviderTypes::kDefaultKnockseekState
    // lists the codes).
    virtual int getKnockseekState() const = 0;
    virtual void setKnockseekState(int state) = 0;
    virtual void setKnockseekQuantizeTaps(bool quantize) = 0;
    // Suspended, a finished take is neither kept nor searched with.
    virtual void setKnockseekSuspended(bool suspended) = 0;
    // True while the tap panel is open.
    virtual void setKnockseekListening(bool on) = 0;
    virtual bool isKnockseekListening() const = 0;
};
