// The instrument as an offline bounce of pads sees it: processing switched
// off and on around the run at the host's rate and block size, the loader
// thread, the kit's pads and positions, the mixer the layers come out of,
// renders from silence through the instrument's whole signal path, the run's
// state and the editor's progress and status lines. Zod2Idiz implements it;
// OfflineBounce and BouncePad run on it, and the test host's bounce command
// starts a run through it.
//
// Thread rule: as OfflineBounce's: the switches and the loader on the
// message thread, the renders on the tool's thread while processing is off.
#pragma once

#include <cstdint>
#include <string>

class Mixer;
class Mrv2Editor;
class Pad;
class PosHolder;
struct BounceState;

class BounceHost
{
public:
    // Stops the loader thread and waits for it; starts it again.
    virtual void stopLoaderThread() = 0;
    virtual void startLoaderThread() = 0;
    // Processing off (the audio thread leaves its block) and on again.
    virtual void switchProcessingOff() = 0;
    virtual void switchProcessingOn() = 0;
    virtual float hostSampleRate() const = 0;
    virtual int32_t hostBlockSize() const = 0;
    virtual void setHostSampleRate(float rate) = 0;
    virtual void setHostBlockSize(int32_t frames) = 0;
    virtual Mixer& bounceMixer() = 0;
    // The library rate over the host rate, as the output resamplers convert.
    virtual double engineRatio() const = 0;
    virtual const PosHolder& bouncePositions() = 0;
    // The kit's pad of that name; null when there is none.
    virtual Pad* findBouncePad(const std::string& name) const = 0;
    // Stops every voice, clears the block buffers, mixer histories and
    // effects and resets the resamplers: a render starts from silence.
    virtual void resetForRender() = 0;
    // Renders one block for an offline run (null pointers: outputs not wanted).
    virtual void renderOffline(float** outputs, int32_t frames) = 0;
    virtual BounceState& bounce() = 0;
    // The open editor (null without one) and its progress hook.
    virtual Mrv2Editor* bounceEditor() const = 0;
    virtual void editorProgress(float fraction) = 0;

protected:
    ~BounceHost() = default;
};
