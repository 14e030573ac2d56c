// The main window's core: its life, the messages to the plug-in, the MIDI
// channel, the device's sample rate and the data folder.
#include "host/HostFrame.h"

#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "host/SoloWorkThread.h"
#include "foundation/KnownFolders.h"
#include "platform/vst2/VstOpcodes.h"
#include "host/solohost.h"

#include <sys/stat.h>

// The engine may be null; the dialogs are held by reference and must outlive the window. The MIDI
// input exists from here to the destructor, so the other methods use midiIn_ without a null check.
HostFrame::HostFrame(solohost* engine, HostAppInfo info, HostDialogs& dialogs, MidiInputOptions midiOptions)
    : engine_(engine), info_(std::move(info)), dialogs_(dialogs),
      midiIn_(std::make_unique<CMidiInDevice>(std::move(midiOptions)))
{
}

HostFrame::~HostFrame()
{
    // Withdrawn only when the engine still points at this window's input; it must happen before
    // the reset below, or the engine would keep a dangling pointer.
    if (engine_ != nullptr && engine_->getMidiInDevice() == midiIn_.get())
        engine_->setMidiInDevice(nullptr);
    midiIn_.reset();
    releaseAudioHost();
}

void HostFrame::releaseAudioHost()
{
    if (audioHost_ == nullptr)
        return;
    // The device's callback leaves the engine before anything goes.
    audioHost_->setProcessor(nullptr);
    // Same rule as for the MIDI input: the engine forgets the host before it is destroyed, and a
    // host set by someone else stays.
    if (engine_ != nullptr && engine_->getAudioHost() == audioHost_.get())
        engine_->setAudioHost(nullptr);
    // The host goes before the worker, because the device's callback is what runs the worker.
    audioHost_.reset();
    workThread_.reset();
}

// --- messages to the plug-in -----------------------------------------------------------------

intptr_t HostFrame::sendVendorSpecific(int32_t code, void* ptr, float opt)
{
    if (effect_ == nullptr)
        return 0;
    // The code travels in the value argument, the index is fixed: sendMidiDeviceCount(2) arrives
    // as index 'brwk', value 'mdvc', opt 2.0.
    return effect_->dispatcher(effect_, effVendorSpecific, kBrwkVendorIndex, code, ptr, opt);
}

void HostFrame::sendMouseWheel(int rotation)
{
    if (effect_ == nullptr || rotation == 0)
        return;
    // Calls the dispatcher directly because the index here is 'stCA', not the 'brwk' of
    // sendVendorSpecific. Only the sign of the rotation counts: 120 and 360 both send 1.0.
    effect_->dispatcher(effect_, effVendorSpecific, vstFourCC("stCA"), vstFourCC("Whee"), nullptr,
                        rotation > 0 ? 1.0f : -1.0f);
}

void HostFrame::sendProjectSaved(const std::string& path)
{
    // One "_" for each character beyond ASCII, however many UTF-8 bytes it takes.
    std::string ascii;
    ascii.reserve(path.size());
    for (unsigned char c : path) {
        // "/é" is the bytes 2F C3 A9: 2F is kept, the lead byte C3 gives "_", and the continuation
        // byte A9 is dropped, so the result is "/_".
        if (c < 0x80)
            ascii += char(c);
        else if ((c & 0xC0) != 0x80)
            ascii += '_';
    }
    // The pointer is to a local string and is valid only during this call.
    sendVendorSpecific(vstFourCC("save"), ascii.data(), 0.0f);
}

void HostFrame::sendMidiDeviceCount(int count)
{
    sendVendorSpecific(vstFourCC("mdvc"), nullptr, float(count));
}

void HostFrame::notifyAudioSettingsChanged()
{
    sendVendorSpecific(vstFourCC("aset"), nullptr, 0.0f);
}

// --- MIDI channel --------------------------------------------------------------------------

void HostFrame::setMidiChannel(int32_t channel)
{
    // Bit n-1 stands for channel n: channel 10 gives 1 << 9 = 0x200, while 0 or 17 gives -1, every
    // bit set.
    const int mask = channel >= 1 && channel <= 16 ? 1 << (channel - 1) : -1;
    if (engine_ != nullptr)
        engine_->setChannelMask(mask, 0);
    const int devices = midiIn_->getDeviceCount();
    for (int i = 0; i < devices; ++i)
        midiIn_->setChannelMask(i, mask);
    midiChannel_ = uint32_t(channel);
    sendVendorSpecific(vstFourCC("mich"), nullptr, float(channel));
}

// --- the device's sample rate ----------------------------------------------------------------

void HostFrame::sampleRateChanged(double rate)
{
    // An unchanged rate stops here, so the plug-in is not suspended and resumed for nothing.
    if (rate == sampleRate_.load())
        return;
    sampleRate_.store(rate);
    if (effect_ != nullptr && engine_ != nullptr) {
        // The order matters: processing off, plug-in suspended (effMainsChanged 0), new rate,
        // resumed (1), processing on. VST 2 expects the rate to change only while the plug-in is
        // suspended.
        engine_->setProcessingEnabled(false);
        effect_->dispatcher(effect_, effMainsChanged, 0, 0, nullptr, 0.0f);
        effect_->dispatcher(effect_, effSetSampleRate, 0, 0, nullptr, float(rate));
        effect_->dispatcher(effect_, effMainsChanged, 0, 1, nullptr, 0.0f);
        engine_->setProcessingEnabled(true);
    }
    if (engine_ != nullptr)
        engine_->setSampleRate(rate);
}

// --- data folder and the plug-in's path ------------------------------------------------------

std::string HostFrame::documentsFolder()
{
    return specialFolder(SpecialFolderKind::Documents);
}

void HostFrame::createDataFolder()
{
    // Starts again from the documents folder, so a second call does not append the levels twice.
    dataFolder_ = documentsFolder();
    if (dataFolder_.empty())
        return;
    // One level at a time; a failure shows later, when a file is written there.
    for (const std::string& level : {std::string("Brantwick"), info_.appName}) {
        // mkdir makes one level only, so the parent comes first: "/docs" grows to
        // "/docs/Brantwick", then "/docs/Brantwick/Marovia". The member keeps the full path even
        // when mkdir fails.
        dataFolder_ += "/" + level;
        if (!isDirectory(dataFolder_) && mkdir(dataFolder_.c_str(), 0755) != 0)
            logDebug("The folder %s could not be created\n", dataFolder_.c_str());
    }
}

void HostFrame::showPlugInPath()
{
    HostMessage message;
    message.caption = info_.appName + " Plug-In Path";
    message.text = "The loaded plug-in has the following path:\n\n" + plugInPath_ + "\n";
    message.style = kDialogOk | kDialogCentre;
    dialogs_.showMessage(message);
}
