// An effect on our VST2 layer that writes down every virtual call it gets,
// with a host callback that writes down every call it gets.
#pragma once

#include "platform/vst2/AEffEditor.h"
#include "platform/vst2/AudioEffectX.h"
#include "platform/vst2/VstOpcodes.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// A text longer than every limit of the interface.
inline const std::string kLongText(200, 'L');

// Keeps no list of its own: every entry goes into the list handed in by reference, so the owner of
// that list must outlive each call made here.
class RecordingEditor : public AEffEditor
{
public:
    RecordingEditor(AudioEffect* effect, std::vector<std::string>& calls)
        : AEffEditor(effect), calls_(calls)
    {
    }
    // Hands out the address of a member, so the pointer is good only while this editor lives. The
    // caller may write through it, and later calls would show the change.
    bool getRect(ERect** rect) override
    {
        calls_.push_back("editor.getRect");
        *rect = &rect_;
        return true;
    }
    bool open(void* ptr) override
    {
        // Noted before the base class runs, so the entry stands ahead of anything that the base
        // call sets off.
        calls_.push_back("editor.open");
        return AEffEditor::open(ptr);
    }
    void close() override
    {
        calls_.push_back("editor.close");
        AEffEditor::close();
    }
    void idle() override { calls_.push_back("editor.idle"); }
    bool onKeyDown(VstKeyCode& key) override { return note("editor.onKeyDown", key); }
    bool onKeyUp(VstKeyCode& key) override { return note("editor.onKeyUp", key); }
    bool setKnobMode(int32_t mode) override
    {
        // The argument is part of the text: mode 2 gives "editor.setKnobMode 2".
        calls_.push_back("editor.setKnobMode " + std::to_string(mode));
        return true;
    }

    // Four different values, so that two swapped fields show up in a comparison.
    ERect rect_{10, 20, 310, 420};

private:
    bool note(const char* name, VstKeyCode& key)
    {
        // The three fields are printed as numbers, also where they are character types: 65, 0 and
        // 2 give "editor.onKeyDown 65 0 2".
        calls_.push_back(std::string(name) + " " + std::to_string(key.character) + " " + std::to_string(key.virt) + " "
                         + std::to_string(key.modifier));
        return true;
    }
    std::vector<std::string>& calls_;
};

// Overrides append one text per call to a single list in call order, with the arguments that
// matter to the tests, and then give a fixed answer. Tests steer the answers through the public
// fields and compare the list afterwards.
class RecordingEffect : public AudioEffectX
{
public:
    // Shared by all instances and not reset here, so a test has to set it to zero or compare with
    // an earlier value.
    static inline int destroyed = 0;

    explicit RecordingEffect(audioMasterCallback host, int32_t programs = 2, int32_t params = 3)
        : AudioEffectX(host, programs, params)
    {
        // One input and two outputs, so a mix-up of the two counts can be seen.
        setNumInputs(1);
        setNumOutputs(2);
        canProcessReplacing();
    }
    ~RecordingEffect() override { ++destroyed; }

    // Leaves the editor optional. It shares the effect's list, so the order between effect calls
    // and editor calls is kept. No pointer is kept here and nothing here deletes it; it is handed
    // on to setEditor.
    void addEditor() { setEditor(new RecordingEditor(this, calls)); }

    std::vector<std::string> calls;
    // What the text virtuals write: longer than every limit unless changed.
    std::string text = kLongText;
    // Answered by getChunk as it stands, without regard to the eight bytes the data pointer leads
    // to.
    int32_t chunkSize = 5;
    // Minus one means that processEvents has not run yet, which an empty list, giving 0, could not
    // tell.
    int32_t lastEventCount = -1;
    std::vector<int32_t> lastEventDeltas;

    void open() override { calls.push_back("open"); }
    void close() override { calls.push_back("close"); }
    void setProgram(int32_t program) override { note("setProgram", program); }
    // The comma operator records the call first and then yields the value on its right; the other
    // one-line overrides work the same way.
    int32_t getProgram() override { return note("getProgram"), 1; }
    void setProgramName(const char* name) override { calls.push_back(std::string("setProgramName ") + name); }
    void getProgramName(char* name) override { note("getProgramName"), write(name); }
    void getParameterLabel(int32_t i, char* t) override { note("getParameterLabel", i), write(t); }
    void getParameterDisplay(int32_t i, char* t) override { note("getParameterDisplay", i), write(t); }
    void getParameterName(int32_t i, char* t) override { note("getParameterName", i), write(t); }
    void setSampleRate(float rate) override
    {
        AudioEffectX::setSampleRate(rate);
        // The cast drops the fraction: 44100.5 is noted as "setSampleRate 44100".
        note("setSampleRate", static_cast<int64_t>(rate));
    }
    void setBlockSize(int32_t size) override
    {
        AudioEffectX::setBlockSize(size);
        note("setBlockSize", size);
    }
    void suspend() override { note("suspend"); }
    void resume() override
    {
        // Noted ahead of the base call, unlike the two setters above, so whatever the base does
        // comes after this entry.
        note("resume");
        AudioEffectX::resume();
    }
    int32_t getChunk(void** data, bool preset) override
    {
        // The flag widens to a number, giving "getChunk preset 1" or "getChunk preset 0".
        note("getChunk preset", preset);
        *data = chunkData_;
        return chunkSize;
    }
    int32_t setChunk(void* data, int32_t size, bool preset) override
    {
        // Only whether the pointer is null is noted; the bytes are not read. Five bytes for a bank
        // give "setChunk 5 data preset 0".
        calls.push_back("setChunk " + std::to_string(size) + (data ? " data" : " null") + " preset "
                        + std::to_string(preset));
        return 1;
    }
    void setParameter(int32_t i, float v) override
    {
        char line[64];
        // The %g format drops trailing zeros: index 1 with 0.5 gives "setParameter 1 0.5".
        std::snprintf(line, sizeof(line), "setParameter %d %g", i, static_cast<double>(v));
        calls.push_back(line);
    }
    float getParameter(int32_t i) override { return note("getParameter", i), 0.5f; }
    void processReplacing(float**, float**, int32_t frames) override { note("processReplacing", frames); }
    void process(float**, float**, int32_t frames) override { note("process", frames); }
    void processDoubleReplacing(double**, double**, int32_t frames) override { note("processDoubleReplacing", frames); }

    int32_t processEvents(VstEvents* events) override
    {
        note("processEvents", events->numEvents);
        lastEventCount = events->numEvents;
        // Holds the deltas of the latest call alone, copied out because the list belongs to the
        // caller.
        lastEventDeltas.clear();
        for (int32_t i = 0; i < events->numEvents; ++i)
            lastEventDeltas.push_back(eventPointers(events)[i]->deltaFrames);
        return 1;
    }
    bool canParameterBeAutomated(int32_t i) override { return note("canParameterBeAutomated", i), true; }
    bool string2parameter(int32_t i, char* t) override
    {
        // A null text is spelled out, since appending a null character pointer to a string is
        // undefined.
        calls.push_back("string2parameter " + std::to_string(i) + " " + (t ? t : "(null)"));
        return true;
    }
    bool getProgramNameIndexed(int32_t c, int32_t i, char* t) override
    {
        calls.push_back("getProgramNameIndexed " + std::to_string(c) + " " + std::to_string(i));
        write(t);
        return true;
    }
    bool getInputProperties(int32_t i, VstPinProperties* p) override { return note("getInputProperties", i), pin(p); }
    bool getOutputProperties(int32_t i, VstPinProperties* p) override { return note("getOutputProperties", i), pin(p); }
    int32_t getPlugCategory() override { return note("getPlugCategory"), kPlugCategSynth; }
    bool setSpeakerArrangement(VstSpeakerArrangement* in, VstSpeakerArrangement* out) override
    {
        // Shows which of the two pointers was set: both give "setSpeakerArrangement in out".
        calls.push_back(std::string("setSpeakerArrangement") + (in ? " in" : "") + (out ? " out" : ""));
        return true;
    }
    bool setBypass(bool on) override { return note("setBypass", on), true; }
    bool getEffectName(char* t) override { return note("getEffectName"), write(t), true; }
    bool getVendorString(char* t) override { return note("getVendorString"), write(t), true; }
    bool getProductString(char* t) override { return note("getProductString"), write(t), true; }
    int32_t getVendorVersion() override { return note("getVendorVersion"), 2210; }
    intptr_t vendorSpecific(int32_t i, intptr_t v, void*, float opt) override
    {
        char line[80];
        std::snprintf(line, sizeof(line), "vendorSpecific %d %ld %g", i, static_cast<long>(v), static_cast<double>(opt));
        calls.push_back(line);
        // Neither 0 nor 1, so a test can tell that this very value was passed back.
        return 7;
    }
    int32_t canDo(const char* t) override
    {
        calls.push_back(std::string("canDo ") + t);
        return -1;
    }
    int32_t getTailSize() override { return note("getTailSize"), 4410; }
    bool getParameterProperties(int32_t i, VstParameterProperties*) override
    {
        return note("getParameterProperties", i), true;
    }
    // Notes the call but leaves the answer to the base class, so the layer's own version is what
    // tests see.
    int32_t getVstVersion() override { return note("getVstVersion"), AudioEffectX::getVstVersion(); }
    int32_t getMidiKeyName(int32_t channel, MidiKeyName* key) override
    {
        note("getMidiKeyName", channel);
        std::memset(key->keyName, 'K', sizeof(key->keyName));   // no terminator
        return 1;
    }
    int32_t startProcess() override { return note("startProcess"), 1; }
    int32_t stopProcess() override { return note("stopProcess"), 1; }
    int32_t getNumMidiInputChannels() override { return note("getNumMidiInputChannels"), 16; }
    int32_t getNumMidiOutputChannels() override { return note("getNumMidiOutputChannels"), 1; }
    int32_t fxIdle() override { return note("fxIdle"), 1; }

    // Widened for tests.
    using AudioEffectX::callHost;

private:
    void note(const char* name) { calls.push_back(name); }
    // Bools and 32-bit numbers widen to this one type, so a single overload serves them all.
    void note(const char* name, int64_t value) { calls.push_back(std::string(name) + " " + std::to_string(value)); }
    // Copies without a limit: the buffer must hold the text and its terminator, 201 bytes for the
    // default of 200 letters.
    void write(char* out) { std::strcpy(out, text.c_str()); }
    bool pin(VstPinProperties* p)
    {
        // Both labels are filled to their last byte without a terminator, so a reader has to go by
        // the field sizes.
        std::memset(p->label, 'P', sizeof(p->label));
        std::memset(p->shortLabel, 'S', sizeof(p->shortLabel));
        p->flags = kVstPinIsActive | kVstPinIsStereo;
        return true;
    }
    char chunkData_[8] = "chunk!";
};

// A host callback that writes down each call and answers from a table.
struct FakeHost
{
    // The pointer is kept as an address only; what it led to may be gone when a test looks at the
    // entry.
    struct Call
    {
        int32_t opcode;
        int32_t index;
        intptr_t value;
        void* ptr;
        float opt;
    };
    std::vector<Call> calls;
    // Given for every opcode except the time request, also after a text has been copied.
    intptr_t answer = 1;
    std::string text = "Fake host";
    VstTimeInfo time{};
    bool giveTime = true;

    // The callback gets no pointer to its host object, so it finds it here. That allows one living
    // host at a time: a second would take the place of the first.
    static inline FakeHost* current = nullptr;

    static intptr_t callback(AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
    {
        // Needs a living FakeHost, so a test must create it before the effect and keep it until
        // the effect's last host call.
        FakeHost& host = *current;
        host.calls.push_back(Call{opcode, index, value, ptr, opt});
        // Answers with the address of the member itself, so changes a test makes to it are seen
        // through a pointer given out earlier; giveTime off yields 0.
        if (opcode == audioMasterGetTime)
            return host.giveTime ? reinterpret_cast<intptr_t>(&host.time) : 0;
        if ((opcode == audioMasterGetVendorString || opcode == audioMasterGetProductString) && ptr)
            std::strcpy(static_cast<char*>(ptr), host.text.c_str());
        return host.answer;
    }

    FakeHost() { current = this; }
    ~FakeHost() { current = nullptr; }
};
