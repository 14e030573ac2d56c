/*
 * Sits between the host's calls and the sampler engine: it opens the object, finds settings and
 * folders, saves and loads the state, and runs the audio block from processReplacing through
 * process, beginBlock, queryTransport and render to endBlock. The audio thread marks its work with
 * enterEngine and leaveEngine; other threads switch active or frontLockDepth and then use
 * waitForAudioBlock to learn that it has left. Events from the host's list and from the injected
 * ring both end in midiEvent. Initialized has to run before getChunk hands out a state.
 */
#include "plugin/Gorvik.h"

#include "foundation/ConfigFile.h"
#include "foundation/FileSystem.h"
#include "sampledata/ContainerConfigHook.h"
#include "foundation/Log.h"
#include "plugin/ModuleInfo.h"
#include "plugin/ProductFolders.h"
#include "plugin/Mrv2Editor.h"
#include "midi/MvMidiPlayer.h"
#include "foundation/Parse.h"
#include "foundation/PathUtil.h"
#include "foundation/Resources.h"
#include "effects/dsp/ScopedFlushToZero.h"
#include "foundation/Registry.h"
#include "foundation/KnownFolders.h"
#include "foundation/TextStream.h"
#include "platform/vst2/VstOpcodes.h"
#include "platform/vst2/VstStrings.h"
#include "sampler/VoicePart.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

std::atomic<int32_t> gLegacyHostFlag{0};

// Counts the objects alive in this process. The first one installs the container hook, and the
// last one lets ProductFolders forget its folders.
int32_t Gorvik::sInstanceCount = 0;
int32_t Gorvik::sFontsAdded = 0;

namespace {

constexpr const char* kMakerName = "Brantwick";
constexpr const char* kProductSubfolder = "/Brantwick/Marovia";

// A missing value and an empty one both come back as an empty string, which the path lookups below
// take as a reason to try the next place.
std::string readSetting(int scope, const char* name, const char* key = nullptr)
{
    return registryRead(scope, name, key).value_or(std::string());
}

}  // namespace

Gorvik::Gorvik(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams)
    : AudioEffectX(audioMaster, numPrograms, numParams)
{
    // The list's pointers are tied to the event slots once here, so queueMidiOut just fills a slot
    // and sendMidiOut sets the count.
    for (int i = 0; i < kMidiOutCapacity; ++i) {
        midiOutEvents[i].type = kVstMidiType;
        midiOutEvents[i].byteSize = int32_t(sizeof(VstMidiEvent));
        midiOutList.events[i] = reinterpret_cast<VstEvent*>(&midiOutEvents[i]);
    }
    registryKeySetup();
    // The debug log, counted per instance: open unless the setting "Logging"
    // is "0". Opened here and closed in the destructor, never on the audio
    // thread (whose lines go through the audio-thread log).
    if (readSetting(3, "Logging") != "0") {
        openDebugLog();
        debugLogHeld = true;
    }
    if (++sInstanceCount == 1) {
        // Library texts inside containers are found through the sample-data layer.
        installContainerConfigHook();
        logDebug("Module folder %s\n", moduleFolder().c_str());
    }
    ProductFolders::setUp();
    logDebug("WriteableDir %s\n", ProductFolders::writeablePath().c_str());

    // Read here because the constructor of a derived class already compares these texts.
    getHostVendorString(hostVendor);
    getHostProductString(hostProduct);
    hostVendorVersion = getHostVendorVersion();
    logDebug("Host Vendor '%s'\n", hostVendor);
    logDebug("Host Product '%s'\n", hostProduct);
    logDebug("Host Version %d\n", hostVendorVersion);
    logDebug("Created VST2.3 %d\n", gLegacyHostFlag.load());
    hostIsMaker = std::strncmp(hostVendor, kMakerName, 9) == 0 ? 1 : 0;
    if (std::strncmp(hostProduct, "Cakewalk VST Adapter", 20) == 0
        || std::strncmp(hostProduct, "Cakewalk VST Wizard", 19) == 0)
        logDebug("Sonar detected, no early resize\n");
}

Gorvik::~Gorvik()
{
    // Idle calls must end before the members go, and the audio log is flushed while the debug log
    // is still open.
    retireFromIdle();
    flushAudioLog();
    delete groovePlayer;
    groovePlayer = nullptr;
    registryKeyRelease();
    if (debugLogHeld)
        closeDebugLog();
    if (--sInstanceCount == 0)
        ProductFolders::forget();
}

// --- folders -------------------------------------------------------------------

std::string Gorvik::getMidiPath()
{
    if (auto path = getSetting("MidiPath"))
        return *path;
    return appendPathComponent(ProductFolders::sourcePath(), "Midi");
}

const std::string& Gorvik::mvxsPath()
{
    // The first non-empty answer wins and is kept: legacy key before the program's own, SourcePath
    // before HomePath, and the common program files folder last. Once filled, the cache is
    // returned without another look at the settings.
    if (cachedMvxsPath.empty()) {
        std::string path = readSetting(3, "SourcePath", legacyKey.c_str());
        if (path.empty())
            path = readSetting(3, "HomePath", legacyKey.c_str());
        // The folder the user chose in the editor is kept under the program's
        // own key: without it that choice would be lost at the next start.
        if (path.empty())
            path = readSetting(3, "SourcePath");
        if (path.empty())
            path = readSetting(3, "HomePath");
        if (path.empty())
            path = specialFolder(SpecialFolderKind::CommonProgramFiles) + kProductSubfolder;
        cachedMvxsPath = path;
        logDebug("MVXsPath %s\n", cachedMvxsPath.c_str());
    }
    return cachedMvxsPath;
}

const std::string& Gorvik::midiLibraryPath()
{
    if (cachedMidiLibraryPath.empty()) {
        // The program's own key first (the installer and the editor write
        // there), then the legacy key, which older settings have alone.
        const char* const keys[] = {nullptr, legacyKey.c_str()};
        std::string path;
        // Both loops leave path alone once it is filled, so the order of names and keys is the
        // order of preference. An explicit MidiPath under either key beats a folder derived from
        // SourcePath, and SourcePath under either key beats HomePath.
        for (const char* key : keys)
            if (path.empty())
                path = readSetting(3, "MidiPath", key);
        for (const char* base : {"SourcePath", "HomePath"})
            for (const char* key : keys)
                if (path.empty())
                    if (std::string folder = readSetting(3, base, key); !folder.empty())
                        path = appendPathComponent(folder, "Midi");
        if (path.empty())
            path = specialFolder(SpecialFolderKind::CommonProgramFiles) + kProductSubfolder + "/Midi";
        cachedMidiLibraryPath = path;
        logDebug("MidiLibraryPath %s\n", cachedMidiLibraryPath.c_str());
    }
    return cachedMidiLibraryPath;
}

const std::string& Gorvik::myMidiPath()
{
    if (!cachedMyMidiPath.empty())
        return cachedMyMidiPath;
    auto documentsForm = [] {
        std::string path = specialFolder(SpecialFolderKind::Documents) + "/Brantwick/MY MIDIFILES";
        makeDirectories(path, 0, 1);
        return path;
    };
    // The value's mere presence decides, not its text. The documents folder is created on this
    // way.
    if (registryRead(3, "NewMyMidiPath", legacyKey.c_str())) {
        cachedMyMidiPath = documentsForm();
    } else if (!midiLibraryPath().empty()) {
        cachedMyMidiPath = appendPathComponent(midiLibraryPath(), "MY MIDIFILES");
    } else if (registryWrite(1, "NewMyMidiPath", "1", legacyKey.c_str())) {
        cachedMyMidiPath = documentsForm();
    } else {
        cachedMyMidiPath = appendPathComponent(getMidiPath(), "MY MIDIFILES");
    }
    return cachedMyMidiPath;
}

namespace {
Gorvik::FontInstaller gFontInstaller = nullptr;
}

void Gorvik::setFontInstaller(FontInstaller installer)
{
    gFontInstaller = installer;
}

void Gorvik::addFonts()
{
    if (sFontsAdded)
        return;
    // Set before the fonts are tried, so a failed attempt is not repeated. The installer therefore
    // has to be set before the first call; without one, each font counts as not added.
    sFontsAdded = 1;
    forEachFontResource([](int id, std::span<const uint8_t> font) {
        logDebug("Found Font id: %d\n", id);
        const bool added = gFontInstaller && gFontInstaller(font.data(), font.size());
        logDebug(added ? "Added font to system\n" : "Could not add font to system\n");
    });
}

// --- settings --------------------------------------------------------------------

std::optional<std::string> Gorvik::getSetting(const char* name)
{
    if (!name)
        return std::nullopt;
    return registryRead(3, name);
}

bool Gorvik::setSetting(const char* name, const char* value)
{
    if (!name)
        return false;
    return registryWrite(1, name, value);
}

// --- the kit's operations ------------------------------------------------------------

namespace {

// Opcodes a host may send from its audio thread: they never wait for the
// dispatcher lock, so the idle thread cannot hold the audio thread up.
bool audioThreadOpcode(int32_t opcode)
{
    // A handler for an opcode listed here can run at the same time as one that holds dispatchLock,
    // so it must not depend on that lock for the data it touches.
    switch (opcode) {
    case effProcessEvents:
    case effStartProcess:
    case effStopProcess:
    case effSetBypass:
    case effGetTailSize:
    case effGetProgram:
    case effGetParamDisplay:
    case effGetParamLabel:
    case effGetParamName:
    case effCanBeAutomated:
    case effGetVstVersion:
    case effGetPlugCategory:
    case effGetNumMidiInputChannels:
    case effGetNumMidiOutputChannels:
        return true;
    default:
        return false;
    }
}

}  // namespace

intptr_t Gorvik::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    if (audioThreadOpcode(opcode))
        return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    LockGuard guard(dispatchLock);
    // A host may open the editor before it ever calls resume, so the initialization that resume
    // would do is done here first.
    if (opcode == effEditOpen && !initialized) {
        logDebug("displatch doing initialize\n");
        Initialized();
        logDebug("displatch doing initialize\n");
    }
    const intptr_t answer = AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    if (opcode == effClose) {
        // The host deletes the effect right after this call: nothing may idle it any more.
        retireFromIdle();
        flushAudioLog();
    }
    return answer;
}

void Gorvik::open()
{
    if (opened)
        return;
    // Marked before the settings are read, so a call that comes back here from basicInit returns
    // at once. setSampleRate, setBlockSize, setChunk and Initialized can all lead to open, and the
    // first one does the work.
    opened = 1;
    if (auto text = getSetting("ToolTips"))
        toolTips = parseInt(*text);
    if (auto text = getSetting("Conveniences"))
        conveniences = parseInt(*text) != 0 ? 1 : 0;
    if (Mrv2Editor* view = mrvEditor())
        view->basicInit();
}

void Gorvik::close()
{
    if (editor && editor->isOpen())
        editor->close();
}

void Gorvik::suspend()
{
    logDebug("Suspend\n");
    flushAudioLog();
}

void Gorvik::resume()
{
    VoicePart::partsChanged();
    if (!initialized)
        Initialized();
    AudioEffectX::resume();
}

void Gorvik::setSampleRate(float rate)
{
    logDebug("Gorvik::setSampleRate %g\n", double(rate));
    // In place before open runs and stored again after it, so the host's rate stands whatever open
    // leads to.
    sampleRate = rate;
    open();
    sampleRate = rate;
    if (Mrv2Editor* view = mrvEditor())
        view->markForUpdate();
}

void Gorvik::setBlockSize(int32_t size)
{
    logDebug("Gorvik::setBlockSize %ld\n", long(size));
    open();
    blockSize = size;
}

void Gorvik::setProgramName(const char* name)
{
    vstStrncpy(programName, name ? name : "", 24);
}

void Gorvik::getProgramName(char* name)
{
    vstStrncpy(name, programName, 24);
}

bool Gorvik::getProgramNameIndexed(int32_t, int32_t index, char* text)
{
    if (index < 0 || index >= numPrograms)
        return false;
    vstStrncpy(text, programName, 24);
    return true;
}

bool Gorvik::getVendorString(char* text)
{
    vstStrncpy(text, kMakerName, kVstMaxVendorStrLen);
    return true;
}

bool Gorvik::getProductString(char* text)
{
    return getEffectName(text);
}

int32_t Gorvik::canDo(const char* text)
{
    if (!text)
        return -1;
    for (const char* known : {"receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo"})
        if (std::strcmp(text, known) == 0)
            return 1;
    return -1;
}

intptr_t Gorvik::vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt)
{
    char code[5] = {};
    // Four bytes of the value are copied and the fifth stays 0, so code is a terminated string;
    // bytes outside 32 to 126 become question marks for the log.
    std::memcpy(code, &value, 4);
    for (char& c : code)
        if (c && (c < 32 || c > 126))
            c = '?';
    logDebug("vendorSpecific lArg2 '%s' %ld %p %g\n", code, long(value), ptr, double(opt));
    if (index == vstFourCC("stCA") && value == vstFourCC("Whee") && editor && editor->onWheel(opt))
        return 1;
    return 0;
}

// --- chunk entry -------------------------------------------------------------------

int32_t Gorvik::getChunk(void** data, bool)
{
    // Until Initialized has run the state is not ready, and the host is told 0 bytes.
    if (!chunkReady)
        return 0;
    logDebug("g1etChunk\n");
    std::string text;
    {
        TextStream stream(text);
        writeState(stream);
    }
    logDebug("g1etC4hunk\n");
    // The closing 0 byte counts in the size, so a text of 3 characters goes out as 4 bytes;
    // setChunk takes it off again.
    text.push_back('\0');
    if (text.size() > size_t(INT32_MAX)) {
        logError("State text of %zu bytes is too long for the host\n", text.size());
        return 0;
    }
    // The host reads the data after this call has returned, so the text lives in a member until
    // the next getChunk. A text that was too long has returned above and leaves the earlier one
    // alone.
    chunkOut = std::move(text);
    *data = chunkOut.data();
    logDebug("ge2tChunk\n");
    return int32_t(chunkOut.size());
}

int32_t Gorvik::setChunk(void* data, int32_t byteSize, bool)
{
    if (!opened)
        open();
    // applyChunk replaces data the engine reads, so processing goes off first, and nothing in this
    // method itself switches it back on.
    if (isActive() && !GoUnActive()) {
        // The audio thread never left the engine: replacing its data now
        // would pull it from under its feet.
        logError("State from the host not applied: the audio thread did not leave its block\n");
        return 0;
    }
    chunkIn.clear();
    if (data && byteSize > 0) {
        const char* bytes = static_cast<const char*>(data);
        const size_t size = size_t(byteSize);
        // If the last byte is 0 the text ends at the first 0, otherwise all bytes count: "abc"
        // with its end byte is 4 bytes and gives 3 characters, and without it 3 bytes give 3.
        chunkIn.assign(bytes, bytes[size - 1] == 0 ? strnlen(bytes, size) : size);
    }
    if (!chunkIn.empty()) {
        ConfigFile text(chunkIn, "Save Chunk");
        applyChunk(text);
        text.close();
    }
    return 1;
}

void Gorvik::writeState(TextStream&)
{
}

bool Gorvik::applyChunk(RawConfigFile&)
{
    return false;
}

// --- processing ------------------------------------------------------------------------

int32_t Gorvik::outputCount()
{
    return cEffect.numOutputs;
}

void Gorvik::clearOutputs(float** outputs, int32_t frames, int32_t count)
{
    if (!outputs || frames <= 0)
        return;
    for (int32_t i = 0; i < count; ++i)
        if (outputs[i])
            std::memset(outputs[i], 0, sizeof(float) * size_t(frames));
}

void Gorvik::processReplacing(float** inputs, float** outputs, int32_t frames)
{
    // Decaying voices, fades and filters pass through subnormal numbers.
    const dsp::ScopedFlushToZero flushToZero;
    int32_t count = outputCount();
    if (count > cEffect.numOutputs)
        count = cEffect.numOutputs;
    // Cleared before process, which returns without writing when the engine is off. In that case
    // the base version is called by name, so an override of clearOutputs is used here just while
    // the engine is on.
    if (isActive())
        clearOutputs(outputs, frames, count);
    else
        Gorvik::clearOutputs(outputs, frames, count);
    process(inputs, outputs, frames);
}

// Opens an engine section and answers whether the engine may be used. The section is open even
// when the answer is false, so each call needs its leaveEngine.
bool Gorvik::enterEngine()
{
    // Announce first, then look at the flags: a GUI thread that switched a
    // flag and then finds no section open knows that the next section sees
    // its switch (both sides use sequentially consistent operations).
    inEngine.fetch_add(1, std::memory_order_seq_cst);
    return active.load(std::memory_order_seq_cst) != 0;
}

void Gorvik::leaveEngine()
{
    // Each closing moves the epoch, so a waiter notices it even when another section has opened
    // before its next look at inEngine.
    engineEpoch.fetch_add(1, std::memory_order_acq_rel);
    inEngine.fetch_sub(1, std::memory_order_seq_cst);
}

bool Gorvik::beginBlock(int32_t frames)
{
    blockCounter.fetch_add(1, std::memory_order_acq_rel);
    eventsBegun = 0;
    blockTimeInfo = nullptr;
    blockFrames = frames;
    if (!enterEngine()) {
        // Events the GUI handed over while processing was on are stale now.
        injected.discard();
        return false;
    }
    // A call with 0 frames has no room for events, so the injected ones stay in the ring until a
    // block with frames.
    if (frames > 0)
        playInjectedEvents();
    insideBlock.store(1, std::memory_order_release);
    // Comes before queryTransport can set the count to 2, so it reads 2 for the rest of the block
    // with the change, 1 in the next and 0 after that.
    if (transportCountdown.load(std::memory_order_relaxed) > 0)
        transportCountdown.fetch_sub(1, std::memory_order_relaxed);
    return true;
}

int32_t Gorvik::queryTransport()
{
    int32_t supported = 0;
    const int32_t playing = transportPlaying(0, &supported);
    if (!supported) {
        // Asked again every block: one empty answer does not switch the
        // transport off for the object's life.
        if (!transportWarned) {
            audioThreadLog.post("Host does not support querying for transport status\n");
            transportWarned = true;
        }
        if (transportQueryEnabled) {
            transportQueryEnabled = 0;
            onTransportUnsupported();
        }
        return 0;
    }
    if (!transportQueryEnabled) {
        transportQueryEnabled = 1;
        onTransportSupported();
    }
    // Works on the change alone, so the hooks run once per start or stop. lastTransportPlaying is
    // kept while the host gives no answer, and is updated after the hooks.
    if (playing != lastTransportPlaying) {
        transportCountdown.store(2, std::memory_order_relaxed);
        if (playing) {
            onTransportStarted();
            playerTransportStart();
        } else {
            onTransportStopped();
        }
        lastTransportPlaying = playing;
    }
    return playing;
}

void Gorvik::endBlock()
{
    if (midiOutCount > 0)
        sendMidiOut();
    insideBlock.store(0, std::memory_order_release);
    leaveEngine();
}

void Gorvik::process(float** inputs, float** outputs, int32_t frames)
{
    if (!beginBlock(frames)) {
        leaveEngine();
        return;
    }
    // The transport is read first because the player and render work from the block's time info
    // that it sets up.
    const int32_t playing = queryTransport();
    if (groovePlayer)
        playerProcessBlock(playing != 0, frames);
    render(inputs, outputs, frames);
    endBlock();
}

int32_t Gorvik::transportPlaying(int32_t mode, int32_t* supported)
{
    // Once per block, with every field the block's readers take from it (the
    // song sequencer, the groove player, the metronome): hosts fill only
    // what the filter asks for (Ardour leaves position, tempo and meter out
    // of an answer to filter 0).
    // The position with the host's rounding taken out, ahead by the latency
    // the instrument reports (HostTimeline): what the song, the groove player
    // and the metronome play from it sounds where the host's timeline is.
    const VstTimeInfo* answer = getTimeInfo(kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstCyclePosValid
                                            | kVstTimeSigValid | kVstClockValid);
    const int32_t latency = cEffect.initialDelay > 0 ? cEffect.initialDelay : 0;
    blockTimeInfo = answer ? &hostTimeline.follow(*answer, blockFrames, latency, double(sampleRate)) : nullptr;
    hostTempo_.store(blockTimeInfo && (blockTimeInfo->flags & kVstTempoValid) ? blockTimeInfo->tempo : 0.0);
    if (!blockTimeInfo) {
        if (supported)
            *supported = 0;
        return 0;
    }
    if (supported)
        *supported = 1;
    const bool playing = (blockTimeInfo->flags & kVstTransportPlaying) != 0;
    const bool changed = (blockTimeInfo->flags & kVstTransportChanged) != 0;
    // When the host starts, playing and changed are normally both set: modes 0 and 1 answer yes,
    // and mode 2 waits for the next block without a change. When it stops, mode 1 alone answers
    // yes for that block.
    switch (mode) {
    case 0:
        return playing;
    case 1:
        return playing || changed;
    case 2:
        return playing && !changed;
    default:
        return playing;
    }
}

const VstTimeInfo* Gorvik::getTransportInfo(int32_t, bool fromHost)
{
    return fromHost ? blockTimeInfo : nullptr;
}

// A note's way to a voice: the host's list (audio thread, before the block)
// → midiEvent, the product's MIDI entry → the sampler's queue, where the
// event waits for its frame of the block → the pad → a voice's parts.
int32_t Gorvik::processEvents(VstEvents* events)
{
    const dsp::ScopedFlushToZero flushToZero;
    // With the engine off the events are dropped, yet the host still gets 1.
    if (!enterEngine()) {
        leaveEngine();
        return 1;
    }
    insideProcessEvents = 1;
    // The host may hand over several lists before a block; the flag makes beginEvents run for the
    // first of them, until beginBlock clears it.
    if (!eventsBegun)
        beginEvents();
    VstEvent* const* list = events ? eventPointers(events) : nullptr;
    for (int32_t i = 0; list && i < events->numEvents; ++i) {
        const VstEvent* event = list[i];
        if (!event || event->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        // char may be signed, so 0x90 could arrive as -112; the cast makes it 144 again. The data
        // bytes are masked to 0 to 127.
        midiEvent(uint8_t(midi->midiData[0]), midi->midiData[1] & 0x7F, midi->midiData[2] & 0x7F,
                  midi->deltaFrames);
    }
    insideProcessEvents = 0;
    leaveEngine();
    return 1;
}

bool Gorvik::injectMidiEvent(int32_t status, int32_t data1, int32_t data2, int32_t deltaFrames)
{
    if (!isActive())
        return false;
    // The audio thread owns the sampler's queues: hand the event over through
    // a ring that it empties before its next block (a full ring counts it).
    return injected.push(InjectedEvent{status, data1 & 0x7F, data2 & 0x7F, deltaFrames});
}

void Gorvik::playInjectedEvents()
{
    if (injected.size() == 0)
        return;
    if (!eventsBegun)
        beginEvents();
    // Only what was there at the start: events injected meanwhile wait.
    for (uint32_t n = injected.size(); n > 0; --n) {
        InjectedEvent e;
        if (!injected.pop(e))
            break;
        midiEvent(e.status, e.data1, e.data2, e.deltaFrames);
    }
}

void Gorvik::midiEvent(int32_t, int32_t, int32_t, int32_t)
{
}

void Gorvik::beginEvents()
{
    eventsBegun = 1;
}

void Gorvik::queueMidiOut(int32_t status, int32_t data1, int32_t data2, int32_t deltaFrames)
{
    if (midiOutCount >= kMidiOutCapacity) {
        midiOutDropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    VstMidiEvent& event = midiOutEvents[midiOutCount++];
    event.deltaFrames = deltaFrames > 0 ? deltaFrames : 0;
    event.flags = 0;
    event.noteLength = 0;
    event.noteOffset = 0;
    event.midiData[0] = char(status);
    event.midiData[1] = char(data1 & 0x7F);
    event.midiData[2] = char(data2 & 0x7F);
    event.midiData[3] = 0;
    event.detune = 0;
    event.noteOffVelocity = 0;
    // A full list is sent at once and filling starts again at the first slot, so a block can queue
    // more than kMidiOutCapacity events. What is left over goes out in endBlock.
    if (midiOutCount == kMidiOutCapacity)
        sendMidiOut();
}

void Gorvik::sendMidiOut()
{
    midiOutList.numEvents = midiOutCount;
    midiOutCount = 0;
    sendVstEventsToHost(midiOutList.list());
}

void Gorvik::render(float**, float**, int32_t)
{
}

void Gorvik::onTransportUnsupported()
{
}

void Gorvik::onTransportSupported()
{
}

void Gorvik::onTransportStarted()
{
}

void Gorvik::onTransportStopped()
{
}

void Gorvik::notifyPadHit(int32_t key, int32_t flag)
{
    if (Mrv2Editor* view = mrvEditor())
        view->showPadHit(key, flag);
}

Mrv2Editor* Gorvik::mrvEditor() const
{
    // Null unless the kit editor is there too, so callers must test the answer.
    return editor ? editorHooks : nullptr;
}

void Gorvik::attachEditor(Mrv2Editor* view)
{
    editorHooks = view;
    setEditor(view ? view->kitEditor() : nullptr);
}

int32_t Gorvik::beatsToSamples(double beats, double tempo) const
{
    // Written so that a NaN tempo fails too. 4 beats at 120 take 2 seconds, or 88200 frames at a
    // rate of 44100.
    if (!(tempo > 0.0) || !std::isfinite(beats))
        return 0;
    const double frames = double(sampleRate) * (60.0 / tempo * beats);
    // Too long for 32 bits: the answer stays at the nearest end of the range, since casting such a
    // value would be undefined.
    if (!(std::fabs(frames) < 2147483647.0))
        return frames < 0 ? INT32_MIN : INT32_MAX;
    return int32_t(std::round(frames));
}

bool Gorvik::parameterValueText(int32_t, char* text, float)
{
    if (text)
        *text = 0;
    return false;
}

float Gorvik::parameterTextValue(int32_t, const char*)
{
    return 0.0f;
}

// --- groove player forwards ----------------------------------------------------

void Gorvik::playerReset()
{
    // The forwards in this section do nothing, or answer 0.0 or false, when there is no player.
    if (groovePlayer)
        groovePlayer->reset();
}

void Gorvik::playerTransportStart()
{
    if (groovePlayer)
        groovePlayer->restartPass();
}

double Gorvik::songTempo()
{
    return groovePlayer ? groovePlayer->getTempo() : 0.0;
}

void Gorvik::playerProcessBlock(bool playing, int32_t frames)
{
    if (groovePlayer)
        groovePlayer->processBlock(playing, frames);
}

void Gorvik::playerStart()
{
    if (groovePlayer)
        groovePlayer->setPlaying(MvMidiPlayer::kPlaying);
}

void Gorvik::playerStop()
{
    if (groovePlayer)
        groovePlayer->setPlaying(MvMidiPlayer::kStopped);
}

void Gorvik::playerSetFixedTempo(double bpm)
{
    if (groovePlayer)
        groovePlayer->setFixedTempo(bpm);
}

double Gorvik::playerFixedTempo()
{
    return groovePlayer ? groovePlayer->getFixedTempo() : 0.0;
}

void Gorvik::playerSaveState()
{
    if (groovePlayer)
        groovePlayer->saveState();
}

void Gorvik::playerRestoreState()
{
    if (groovePlayer)
        groovePlayer->restoreState();
}

bool Gorvik::playerIsPlaying()
{
    return groovePlayer && groovePlayer->getPlayState() != MvMidiPlayer::kStopped;
}

// --- processing states ---------------------------------------------------------------

bool Gorvik::waitForAudioBlock()
{
    // Read before the first look at inEngine, so a section that closes between the two still shows
    // as a changed epoch. The audio thread must not call this from inside its own section: it
    // would wait for itself until the time is up.
    const uint32_t epoch = engineEpoch.load(std::memory_order_acquire);
    for (int step = 0;; ++step) {
        if (inEngine.load(std::memory_order_seq_cst) == 0)
            return true;
        // A section that was open when we looked has closed; any section that
        // opened since saw the flags as they are now.
        if (engineEpoch.load(std::memory_order_acquire) != epoch)
            return true;
        if (step == kWaitSteps)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kWaitStepMs));
    }
    logError("The audio thread did not leave its block within %d ms\n", kWaitSteps * kWaitStepMs);
    return false;
}

bool Gorvik::waitForRampedBlock()
{
    if (isActive()) {
        // Block c may be half done; block c + 1 begins after the gain change
        // and is whole once block c + 2 begins or the engine is left.
        const uint32_t start = blocksCounted();
        const double rate = sampleRate > 0.0f ? double(sampleRate) : 44100.0;
        const double blockMs = 1000.0 * double(blockSize > 0 ? blockSize : 512) / rate;
        // A block of 512 frames at 44100 lasts 11.6 ms, so the limit is 29 + 50 = 79 ms. It keeps
        // the wait finite when the host has stopped calling.
        const int limitMs = int(2.5 * blockMs) + 50;
        for (int waited = 0; waited < limitMs; ++waited) {
            const uint32_t now = blocksCounted();
            // The unsigned difference stays right when the counter wraps past its end.
            if (now - start >= 2 || (now - start == 1 && inEngine.load(std::memory_order_seq_cst) == 0))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return waitForAudioBlock();
}

bool Gorvik::setActive(int32_t a)
{
    logDebug("SetActive %d %d\n", a, active.load());
    if (a == active.load(std::memory_order_seq_cst))
        return true;
    if (a != 0)
        VoicePart::partsChanged();
    active.store(a, std::memory_order_seq_cst);
    // Switching off waits for the audio thread to leave; false means that active is down but the
    // thread was not seen to leave, and audioThreadHeld was not called.
    if (a == 0)
        return heldOnceOut();
    return true;
}

void Gorvik::GoActive()
{
    logDebug("GoActive %d\n", active.load());
    if (GoActiveAction()) {
        logDebug("GoActive 2\n");
        setActive(1);
        logDebug("END GoActive\n");
    }
}

int32_t Gorvik::GoActiveAction()
{
    return isActive() ? 0 : 1;
}

bool Gorvik::GoUnActive()
{
    logDebug("GoUnActive\n");
    if (!setActive(0)) {
        logError("GoUnActive: the audio thread is still inside its block; nothing is changed\n");
        return false;
    }
    GoUnActiveAction();
    logDebug("END GoUnActive\n");
    return true;
}

int32_t Gorvik::GoUnActiveAction()
{
    return 0;
}

void Gorvik::productSuspend()
{
}

bool Gorvik::lockFront()
{
    const int32_t depth = frontLockDepth.load(std::memory_order_relaxed);
    if (depth == 0)
        logDebug("Front locked\n");
    // Nested locks add up, and the outermost one alone waits. The load and the store are separate
    // steps, so lockFront and unlockFront must not run on two threads at once. Unlike a suspension
    // this leaves active as it is, so the engine can go on rendering.
    frontLockDepth.store(depth + 1, std::memory_order_seq_cst);
    frontLockHook();
    if (isActive() && depth == 0)
        return waitForAudioBlock();
    return true;
}

void Gorvik::unlockFront()
{
    VoicePart::partsChanged();
    const int32_t depth = frontLockDepth.load(std::memory_order_relaxed);
    if (depth > 0) {
        frontLockDepth.store(depth - 1, std::memory_order_seq_cst);
        if (depth - 1 == 0)
            logDebug("Front unlocked\n");
        return;
    }
    logDebug("Front unlocked\n");
}

bool Gorvik::suspendProcessing()
{
    // The depth goes up even when the wait below fails, so each call needs its resumeProcessing.
    // Nested calls return true without waiting.
    ++suspendDepth;
    suspendHook();
    if (suspendDepth != 1)
        return true;
    // Saved by the outermost call alone: an inner one would save the 0 set here, and processing
    // would not come back.
    savedActive = active.load(std::memory_order_seq_cst);
    logDebug("SetActive %d %d\n", 0, savedActive);
    if (savedActive) {
        active.store(0, std::memory_order_seq_cst);
        return heldOnceOut();
    }
    return true;
}

bool Gorvik::heldOnceOut()
{
    if (!waitForAudioBlock())
        return false;
    audioThreadHeld();
    return true;
}

bool Gorvik::resumeProcessing()
{
    // What the GUI changed while processing was held may include sounding parts.
    VoicePart::partsChanged();
    // After two suspensions with the engine on, the first resume takes the depth to 1 and leaves
    // active at 0; the second takes it to 0 and restores 1.
    if (suspendDepth > 0)
        --suspendDepth;
    if (suspendDepth > 0)
        return true;
    const int32_t now = active.load(std::memory_order_seq_cst);
    logDebug("SetActive %d %d\n", savedActive, now);
    if (savedActive != now) {
        active.store(savedActive, std::memory_order_seq_cst);
        if (savedActive == 0)
            return waitForAudioBlock();
    }
    return true;
}

void Gorvik::suspendWithState(int32_t a)
{
    // Chooses the state that the outermost resumeProcessing will restore. active is not changed
    // and the audio thread is not waited for, so the caller has to see to both.
    ++suspendDepth;
    savedActive = a;
}

void Gorvik::resetTransportState()
{
    // active drops without a wait, unlike in setActive, and open suspensions are forgotten; a
    // caller that needs the audio thread out must wait for it.
    active.store(0, std::memory_order_seq_cst);
    savedActive = 0;
    suspendDepth = 0;
    lastTransportPlaying = 0;
    hostTimeline.restart();
    transportCountdown.store(0, std::memory_order_relaxed);
    transportQueryEnabled = 1;
    playerReset();
}

void Gorvik::resetEngineState()
{
    insideBlock.store(0, std::memory_order_release);
    insideProcessEvents = 0;
    resetTransportState();
}

void Gorvik::Initialized()
{
    logDebug("Gorvik::Initialized()\n");
    if (!opened)
        open();
    resetEngineState();
    // Set after the reset: from here on resume and the editor opcode skip this method, and
    // getChunk hands out the state.
    initialized = 1;
    chunkReady = 1;
    if (Mrv2Editor* view = mrvEditor())
        view->buildViewsIfPending();
}
