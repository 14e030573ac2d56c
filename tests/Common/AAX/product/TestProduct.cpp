/*
 * Renders sound that a test can predict sample by sample and writes down what the host asks of it.
 * createInstrument picks the next report in the shared control record and hands it to the
 * instrument, which fills it in as calls arrive. MIDI comes in through processEvents, waits in a
 * fixed queue, and becomes impulses, a held note and an echo to the host in processReplacing. The
 * knobs for the output count and onConstruct are read in the constructor, so they must be set
 * before the instrument is made; those for canDo, the chunk padding and the window editor are read
 * at each use.
 */
#include "tests/Common/AAX/product/TestProduct.h"

#include "platform/vstgui/view/AEffGUIEditor.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CControlListener.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/draw/CDrawContext.h"
#include "AAX/AaxProduct.h"
#include "platform/vst2/VstOpcodes.h"
#include "platform/vst2/VstSpeakerArrangement.h"
#include "platform/vst2/VstStrings.h"

#if !defined(AAX_TEST_PLAIN)
#include "platform/vstgui/x11/X11Backend.h"
#endif

#include <algorithm>
#include <memory>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

#if defined(AAX_TEST_PLAIN)
// Code that compiles in both builds tests this constant. The X11 parts keep the #if, because their
// header and the toggle class exist in the rich build alone.
constexpr bool kPlain = true;
#else
constexpr bool kPlain = false;
#endif

using namespace VSTGUI;

// The one record of the process, shared by all its instruments. The braces zero the reports and
// the counter before the two knobs that differ between the builds are set.
TestProductControl control = [] {
    TestProductControl c{};
    c.knobs = TestProductKnobs{};
    c.knobs.softBypass = kPlain;
    c.knobs.sendsMidi = !kPlain;
    return c;
}();

// Both the count announced to the host and the number of values in a chunk, so changing it changes
// the chunk's format.
constexpr int32_t kParameters = 10;
// Equal to the length of the report's events array, which it also bounds. Raising it alone would
// let processEvents write past that array.
constexpr int kMaxEvents = 256;

#if !defined(AAX_TEST_PLAIN)
// A toggle drawn as a filled rectangle.
class ColourToggle final : public COnOffButton
{
public:
    // The 0 is the control's tag, which valueChanged uses as the parameter index.
    ColourToggle(const CRect& size, CControlListener* listener) : COnOffButton(size, listener, 0, nullptr) {}
    void draw(CDrawContext* context) override
    {
        context->setFillColor(value != 0.f ? MakeCColor(40, 200, 90) : MakeCColor(200, 60, 40));
        context->drawRect(getViewSize(), kDrawFilled);
        setDirty(false);
    }
};
#endif

class TestEditor final : public AEffGUIEditor, public CControlListener
{
public:
    TestEditor(AudioEffect* effect, TestProductReport& report) : AEffGUIEditor(effect), report_(report)
    {
        // The order is top, left, bottom, right: 820 - 20 = 800 wide and 610 - 10 = 600 high, and
        // not at the origin.
        rect = ERect{10, 20, 610, 820};
    }
    // Inside a destructor this reaches the class's own close, while backend_ still exists.
    ~TestEditor() override { close(); }

    bool open(void* window) override
    {
        ++report_.editorOpens;
        report_.editorWindow = window;
#if !defined(AAX_TEST_PLAIN)
        if (control.knobs.windowEditor) {
            // Taken before the frame is made, so that the frame finds a backend to attach to.
            backend_ = X11::Backend::acquire();
            auto* newFrame = new CFrame(CRect(0, 0, rect.right - rect.left, rect.bottom - rect.top), window, this);
            // A frame without a backend can't be shown. It is given up before the backend is let
            // go, and the base's open is not reached, though the attempt stays counted in
            // editorOpens.
            if (!X11::Backend::of(newFrame)) {
                newFrame->forget();
                backend_.reset();
                return false;
            }
            newFrame->addView(new ColourToggle(CRect(0, 0, 200, 100), this));
            setFrame(newFrame);
        }
#endif
        return AEffGUIEditor::open(window);
    }
    void close() override
    {
        // A close without an open editor isn't counted, which covers the destructor's call on an
        // editor that was never opened.
        if (!isOpen())
            return;
        ++report_.editorCloses;
        AEffGUIEditor::close();
#if !defined(AAX_TEST_PLAIN)
        // Released after the base's close, which may still need the connection for the frame.
        backend_.reset();
#endif
    }
    void idle() override
    {
        ++report_.editorIdles;
        AEffGUIEditor::idle();
    }
    void draw(ERect* area) override
    {
        ++report_.editorDraws;
        if (area)
            report_.lastDraw = *area;
        AEffGUIEditor::draw(area);
    }
    void valueChanged(CControl* changed) override
    {
        // The automated setter also tells the host about the change, which a plain setParameter
        // wouldn't.
        effect->setParameterAutomated(changed->getTag(), changed->getValue());
    }
    bool resize(int32_t width, int32_t height) { return frame && frame->setSize(width, height); }

private:
    TestProductReport& report_;
#if !defined(AAX_TEST_PLAIN)
    std::shared_ptr<X11::Backend> backend_;
#endif
};

class TestInstrument final : public AaxTestInstrument
{
public:
    TestInstrument(audioMasterCallback host, TestProductReport& report)
        : AaxTestInstrument(host, 1, kParameters), report_(report)
    {
        // Reports are reused after sixteen instruments, so the old contents go first. Clearing
        // later would wipe what the rest of the constructor records.
        report_ = TestProductReport{};
        report_.alive = true;
        setNumInputs(kPlain ? 2 : 0);
        outputs_ = control.knobs.outputs > 0 ? control.knobs.outputs : (kPlain ? 1 : 24);
        setNumOutputs(outputs_);
        if (!kPlain) {
            isSynth();
            setInitialDelay(64);
        }
        canProcessReplacing();
        programsAreChunks();
        setUniqueID(vstFourCC("TsPr"));
        editor_ = new TestEditor(this, report_);
        setEditor(editor_);
        // Every call of the host's processReplacing is seen, a zero-frame one too.
        layerProcess_ = cEffect.processReplacing;
        // The layer's own function has to be saved before this line. In the other order recordCall
        // would find itself in layerProcess_ and call itself without end.
        cEffect.processReplacing = &TestInstrument::recordCall;

        // These requests reach the host side before createInstrument has returned an effect, and
        // the answers are kept for the tests.
        report_.constructorVersion = callHost(audioMasterVersion);
        report_.constructorTime = callHost(audioMasterGetTime, 0, ~0);
        report_.constructorCanDo = callHost(audioMasterCanDo, 0, 0, const_cast<char*>("sendVstEvents"));
        callHost(audioMasterGetVendorString, 0, 0, report_.constructorVendor);
        // Built once, since its bytes never change; processReplacing just points the echo's first
        // slot at it.
        sysex_.type = kVstSysExType;
        sysex_.byteSize = sizeof(sysex_);
        sysex_.dumpBytes = 3;
        sysex_.sysexDump = sysexBytes_;
        if (control.knobs.onConstruct)
            control.knobs.onConstruct();
    }
    // The report outlives the instrument, so a test can still read it after the instrument is
    // gone.
    ~TestInstrument() override { report_.alive = false; }

    TestProductReport& report() override { return report_; }
    bool resizeEditor(int32_t width, int32_t height) override { return editor_->resize(width, height); }

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override
    {
        // MIDI deliveries would soon fill the 64 entries. Once they are full, later opcodes are
        // dropped and opcodeCount stays at 64, unlike callCount, which goes on counting.
        if (opcode != effProcessEvents && report_.opcodeCount < 64)
            report_.opcodes[report_.opcodeCount++] = opcode;
        return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    }

    void open() override { ++report_.opens; }
    void close() override { ++report_.closes; }
    void suspend() override { ++report_.suspends; }
    void resume() override
    {
        ++report_.resumes;
        AudioEffectX::resume();
    }
    void setSampleRate(float rate) override
    {
        AudioEffectX::setSampleRate(rate);
        report_.sampleRate = rate;
    }
    void setBlockSize(int32_t size) override
    {
        AudioEffectX::setBlockSize(size);
        report_.blockSize = size;
    }
    void setParameter(int32_t index, float value) override
    {
        ++report_.setParameterCalls;
        report_.lastParameterIndex = index;
        report_.lastParameterValue = value;
        parameters_[index] = value;
    }
    float getParameter(int32_t index) override { return parameters_[index]; }
    // Names are copied without a length limit: the one for index 1 has 26 characters, so the
    // caller's buffer needs 27 bytes. For index 2 the text is left as the caller passed it.
    void getParameterName(int32_t index, char* text) override
    {
        // The third parameter has no name.
        if (index == 0)
            std::strcpy(text, "Gain");
        else if (index == 1)
            std::strcpy(text, "Parameter with a long name");
        else if (index > 2)
            std::snprintf(text, 16, "P%d", static_cast<int>(index));
    }
    bool getEffectName(char* name) override
    {
        std::strcpy(name, kPlain ? "Plain Test Effect, named beyond thirty-one characters" : "Test Synth");
        return true;
    }
    bool getProductString(char* text) override
    {
        std::strcpy(text, "Plain Test Product String");
        return true;
    }
    // Answers 1 for yes and -1 for no, never the 0 that stands for "don't know" in VST2. The two
    // answers that depend on knobs come before the fixed list.
    int32_t canDo(const char* text) override
    {
        if (std::strcmp(text, "bypass") == 0)
            return control.knobs.softBypass ? 1 : -1;
        if (std::strcmp(text, "sendVstMidiEvent") == 0)
            return control.knobs.sendsMidi ? 1 : -1;
        static const char* const yes[] = {"receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents",
                                          "receiveVstTimeInfo"};
        for (const char* known : yes)
            if (std::strcmp(text, known) == 0)
                return 1;
        return -1;
    }
    bool setBypass(bool on) override
    {
        ++report_.setBypassCalls;
        report_.bypass = on;
        return true;
    }
    bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output) override
    {
        ++report_.speakerCalls;
        // A channel count of -1 marks an arrangement that wasn't passed, apart from one with 0
        // channels.
        report_.speakerInputChannels = input ? input->numChannels : -1;
        report_.speakerOutputChannels = output ? output->numChannels : -1;
        report_.speakerInputType = input ? input->type : -1;
        report_.speakerOutputType = output ? output->type : -1;
        return true;
    }
    bool getOutputProperties(int32_t index, VstPinProperties* pin) override
    {
        pin->flags = kVstPinIsActive;
        if (kPlain) {
            vstStrncpy(pin->label, "Plain", sizeof(pin->label) - 1);
            return index == 0;
        }
        if (index == 5)
            return false;
        // The flag goes on the first pin of a pair only. The last output gets it too, although no
        // output follows it: index 23 of 24, or index 6 of 7.
        if (index == 0 || index == 3 || index == outputs_ - 1)
            pin->flags |= kVstPinIsStereo;
        if (index <= 1)
            std::snprintf(pin->label, sizeof(pin->label), "Main");
        else if (index == 3)
            std::snprintf(pin->label, sizeof(pin->label), "Aux 4-5");
        else
            std::snprintf(pin->label, sizeof(pin->label), "Aux %d", index + 1);
        return true;
    }

    // Ten values of nine characters each, such as "0.250000 ", and the closing zero make 91 bytes.
    // Padding adds spaces at the end, which setChunk never reads.
    int32_t getChunk(void** data, bool) override
    {
        ++report_.chunksTaken;
        // A new buffer every time: the last one is freed.
        std::string fresh;
        for (float value : parameters_) {
            char text[32];
            std::snprintf(text, sizeof(text), "%.6f ", double(value));
            fresh += text;
        }
        fresh.append(size_t(control.knobs.chunkPadding), ' ');
        // The caller gets a pointer into the member, not into the local string, so it stays valid
        // until the next getChunk.
        chunk_ = std::move(fresh);
        *data = chunk_.data();
        return static_cast<int32_t>(chunk_.size() + 1);
    }
    int32_t setChunk(void* data, int32_t bytes, bool) override
    {
        report_.chunkBytesSet = bytes;
        // The copy ends in a zero even if the host's bytes don't, which sscanf needs.
        const std::string text(static_cast<const char*>(data), size_t(bytes));
        // Values are collected here first, so a chunk with fewer than ten numbers returns 0 and
        // leaves the parameters as they were.
        float values[kParameters] = {};
        const char* at = text.c_str();
        for (float& value : values) {
            int used = 0;
            // %n isn't counted in sscanf's result, so 1 means that a number was read; used then
            // moves the reading point behind it.
            if (std::sscanf(at, "%f%n", &value, &used) != 1)
                return 0;
            at += used;
        }
        std::copy(std::begin(values), std::end(values), parameters_);
        return 1;
    }

    int32_t processEvents(VstEvents* events) override
    {
        for (int32_t i = 0; i < events->numEvents; ++i) {
            const VstEvent* event = events->events[i];
            if (event->type != kVstMidiType)
                continue;
            const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
            // The report and the queue fill up separately: the report keeps the first 256 events
            // of the instrument's life, while the queue gets room again as blocks are rendered.
            if (report_.eventCount < kMaxEvents)
                report_.events[report_.eventCount++] = {report_.callCount, uint8_t(midi->midiData[0]),
                                                        uint8_t(midi->midiData[1]), uint8_t(midi->midiData[2]),
                                                        midi->deltaFrames};
            if (pending_ < kMaxEvents)
                pendingEvents_[pending_++] = *midi;
        }
        return 1;
    }

    void processReplacing(float** inputs, float** outputs, int32_t frames) override
    {
        // Without time info from the host, the report keeps what an earlier block stored.
        if (const VstTimeInfo* time = getTimeInfo(~0)) {
            report_.hadTime = true;
            report_.lastTime = *time;
        }
        if (kPlain) {
            for (int32_t i = 0; i < frames; ++i)
                outputs[0][i] = (inputs[0][i] + inputs[1][i]) * parameters_[0];
            // The cleared event has a delta of 0, so the note is sent at the first frame of each
            // block.
            echoEvents_[0] = VstMidiEvent{};
            echoEvents_[0].type = kVstMidiType;
            echoEvents_[0].byteSize = sizeof(VstMidiEvent);
            echoEvents_[0].midiData[0] = char(0x90);
            echoEvents_[0].midiData[1] = 60;
            echoEvents_[0].midiData[2] = 100;
            echo_.events[0] = reinterpret_cast<VstEvent*>(&echoEvents_[0]);
            echo_.numEvents = 1;
            sendVstEventsToHost(echo_.list());
            return;
        }
        // Events at or after the block's end wait for a later block, as the
        // instrument's own key queue keeps them.
        for (int32_t i = 0; i < frames; ++i) {
            // Cleared first because play adds to it: several notes at one frame sum up. A negative
            // delta counts as frame 0.
            outputs[0][i] = 0.0f;
            for (int e = 0; e < pending_; ++e)
                if (std::max(pendingEvents_[e].deltaFrames, 0) == i)
                    play(pendingEvents_[e], outputs[0][i]);
            // Read after this frame's events, so a note-on shows here at its own frame: note 36
            // gives 36 / 128 = 0.28125.
            outputs[1][i] = heldNote_ < 0 ? 0.0f : float(heldNote_) / 128.0f;
        }
        for (int32_t o = 2; o < outputs_; ++o)
            for (int32_t i = 0; i < frames; ++i)
                outputs[o][i] = float(o + 1) / 100.0f;
        int played = 0;
        // The SysEx takes slot 0 and the notes follow from slot 1, which is why numEvents is one
        // more than played.
        echo_.events[0] = reinterpret_cast<VstEvent*>(&sysex_);
        echo_.numEvents = 1;
        int kept = 0;
        for (int e = 0; e < pending_; ++e) {
            VstMidiEvent event = pendingEvents_[e];
            if (std::max(event.deltaFrames, 0) < frames) {
                echoEvents_[played] = event;
                echo_.events[played + 1] = reinterpret_cast<VstEvent*>(&echoEvents_[played]);
                echo_.numEvents = ++played + 1;
            } else {
                // Makes the delta relative to the next block: 1500 becomes 476 after 1024 frames.
                // Moving the event down within the array overwrites nothing unread, as kept never
                // passes e. In a block of 0 frames all events stay as they are.
                event.deltaFrames -= frames;
                pendingEvents_[kept++] = event;
            }
        }
        pending_ = kept;
        // Without a note or other event due in this block, the SysEx isn't sent either.
        if (played > 0)
            sendVstEventsToHost(echo_.list());
    }

private:
    void play(const VstMidiEvent& event, float& impulse)
    {
        // Drops the channel, so 0x99 counts as a note-on like 0x90. A note-on with velocity 0
        // falls through to the release branch.
        const int status = uint8_t(event.midiData[0]) & 0xF0;
        const int note = event.midiData[1] & 0x7F;
        const int velocity = event.midiData[2] & 0x7F;
        if (status == 0x90 && velocity > 0) {
            impulse += float(velocity) / 127.0f * parameters_[0];
            heldNote_ = note;
        } else if ((status == 0x80 || status == 0x90) && note == heldNote_) {
            heldNote_ = -1;
        }
    }
    // Static because the effect structure holds a plain function pointer; fromAeffect leads back
    // to the object.
    static void recordCall(AEffect* effect, float** inputs, float** outputs, int32_t frames)
    {
        auto* self = static_cast<TestInstrument*>(AudioEffect::fromAeffect(effect));
        TestProductReport& r = self->report_;
        if (r.callCount < 64)
            r.calls[r.callCount] = {frames, outputs ? outputs[0] : nullptr, inputs ? inputs[0] : nullptr};
        // Counts every call, also those beyond the 64 that are stored, and before the block is
        // rendered.
        ++r.callCount;
        self->layerProcess_(effect, inputs, outputs, frames);
    }

    TestProductReport& report_;
    TestEditor* editor_ = nullptr;      // owned by the effect base
    int32_t outputs_ = 0;
    AEffectProcessProc layerProcess_ = nullptr;
    float parameters_[kParameters] = {1.0f, 0.25f, 0.75f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    std::string chunk_;
    VstMidiEvent pendingEvents_[kMaxEvents] = {};
    int pending_ = 0;
    // -1 means no note, since 0 is a valid note number.
    int heldNote_ = -1;
    VstMidiSysexEvent sysex_{};
    char sysexBytes_[3] = {char(0xF0), 0x7D, char(0xF7)};
    // The echo list points into this array and into sysex_, so they are members that last beyond
    // the send, and rendering needs no allocation for them.
    VstMidiEvent echoEvents_[kMaxEvents] = {};
    // One slot more than the queue, for the SysEx in front.
    VstEventsArray<kMaxEvents + 1> echo_;
};

}  // namespace

TestProductControl* aaxTestProduct()
{
    return &control;
}

AudioEffect* createInstrument(audioMasterCallback audioMaster)
{
    if (control.knobs.factoryFails)
        return nullptr;
    // The seventeenth instrument gets report 0 again, while created keeps counting. A failing
    // factory returns earlier and uses up no report.
    TestProductReport& report = control.reports[control.created++ % kTestProductReports];
    return new (std::nothrow) TestInstrument(audioMaster, report);
}

const char* getAaxStereoNames()
{
    return kPlain ? nullptr : "Test Synth\nTSyn";
}

const char* getAaxMonoNames()
{
    return nullptr;
}

const char* getAaxMixdownNames()
{
    return kPlain ? nullptr : "Test Mixdown\nTMix";
}

const char* getAaxMonoStereoNames()
{
    return nullptr;
}

const char* getAaxPackageNames()
{
    return kPlain ? nullptr : "Test Package\nTP";
}

uint32_t getAaxProductId()
{
    // The same code that the constructor passes to setUniqueID.
    return static_cast<uint32_t>(vstFourCC("TsPr"));
}

bool isAaxInstrument()
{
    // Follows the same constant as the isSynth call in the constructor, so both give the same
    // answer.
    return !kPlain;
}
