#include "HeadlessFrame.h"

#include "Log.h"
#include "VstOpcodes.h"
#include "solohost.h"

void HeadlessFrame::sampleRateChanged(double rate)
{
    if (rate == sampleRate_.load())
        return;
    sampleRate_.store(rate);
    if (AEffect* effect = effect_.load(std::memory_order_acquire)) {
        engine_.setProcessingEnabled(false);
        effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, float(rate));
        effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
        engine_.setProcessingEnabled(true);
    }
    engine_.setSampleRate(rate);
}

void HeadlessFrame::resizeToEditor(int32_t slot, int32_t width, int32_t height)
{
    logDebug("solohost-run: editor of slot %d asks for %d x %d\n", int(slot), int(width), int(height));
}

void HeadlessFrame::runAudioSettings(int32_t page)
{
    logDebug("solohost-run: the plug-in asked for the audio settings (page %d); there is no dialog\n", int(page));
}

void HeadlessFrame::setMidiChannel(int32_t channel)
{
    engine_.setChannelMask(channel >= 1 && channel <= 16 ? 1 << (channel - 1) : -1, 0);
}

void HeadlessFrame::setProjectName(const char* name)
{
    logDebug("solohost-run: project \"%s\"\n", name);
}
