// The instrument: the product class on top of the object's class chain
//
//   AudioEffectX → Gorvik → G2Plug → ParameterPlug → ParameterPlugWithSampler
//   → ParameterSampler (+ Sampler) → ParamG2Plug → ParamG2PlugBase
//   → SongTrackPlug → MVSongTrackPlug → MV2BaseClass → XPadPlug → Zod2Idiz
//
// It fixes the identity hosts see, loads the click sounds, owns the groove
// player, and carries the product's part of the processing road: the block
// body (song sequencer, groove player), the tempo choice, the MIDI entry
// (input channel, program and bank changes, e-drum maps), GUI pad auditions
// and the metronome click. createInstrument (InstrumentFactory.h) is the
// factory that the VST2 entry and the AAX wrapper call.
//
// The product layer's state lives in owned parts, each with one job and one
// thread rule (its header says more):
//   clicks           ClickSounds        the metronome's mics, pad and samples;
//                                       built at construction, loaded by the
//                                       loader, played by the audio thread
//   auditions        AuditionRequests   pad auditions, voice cut, second hit,
//                                       the click schedule; single atomics the
//                                       message thread posts and the audio
//                                       thread takes once per block
//   catalogue        LibraryCatalogue   the core library and what the last
//                                       library scan found; message thread
//   settingPresets   KitSettingPresets  pad and position setting presets and
//                                       the texts they compare with; message
//                                       thread
//   programs         ProgramList        the host's program list, humanize
//                                       level; message thread
//   midiPaths        MidiFolderPaths    the MIDI folders worked out and the
//                                       portable MIDI paths; message thread
//   stateContext     StateTextContext   what state text, preset and project
//                                       reads and writes keep; message thread
//   mixerReferences  MixerReferences    the mixer section's texts, references,
//                                       saved levels, routing maps; message
//                                       thread
//   bounce()         BounceState        an offline bounce of pads (its tool's
//                                       thread while processing is suspended)
//   presets_         InstrumentPresets  the user, kit and combined preset
//                                       holders and the preset knobs (reached
//                                       through presets(), userPresetHolder(),
//                                       kitPresetHolder(), presetKnobs());
//                                       message thread, knob values also from
//                                       the audio thread
//   editorLink()     EditorLink         the editor's idle hook (atomic) and
//                                       preset-load marks; GUI thread
//   hostOptions()    HostOptions        options from the settings and the
//                                       host; message thread writes, the
//                                       audio thread reads two bytes
//   mixerView()      MixerChannelView   the mixer channels the editor shows;
//                                       message thread
//   drumPreview      DrumPreview        the drum browser's preview slot;
//                                       message thread
//   renderAhead      RenderAheadClock   a host rendering ahead of real time
//                                       while a kit loads; audio thread
//   mixerSection     MixerSection       mixer texts, the user's mixer, the
//                                       channels a knob reaches, the routing
//                                       snapshot; message thread
//   drumProperties   DrumProperties     drum properties, the kit preset
//                                       text; message thread
//   samplerPresetText SamplerPresetText sampler presets as text, the default
//                                       engine state; message thread
//   kitHumanize      KitHumanize        the drums' humanize; message thread
//   articulationPads ArticulationPads   the editor's pads by index, the
//                                       articulation pads; audio thread
//   vendorCodes      VendorCodes        the standalone program's vendor
//                                       codes; message thread
//   projectFile      ProjectFile        project files, the default project;
//                                       message thread
//   presetReferences PresetReferences   the references a changed preset is
//                                       told by; message thread
//   libraryPresetLists LibraryPresetLists the preset lists of the library in
//                                       force; message thread
//   percussionSlots  PercussionSlots    the extra percussion slots and their
//                                       pad settings; message thread
//   settingSwitches  SettingSwitches    the settings window's switches;
//                                       message thread
//   stereoOutputs    StereoOutputs      the stereo-outputs question and its
//                                       process-wide answer; opening thread
// The library list's lookups are the catalogue's, the program names and
// numbers the program list's, the portable MIDI paths midiPaths'; the
// instrument's calls of these names forward to the part.
// The editor and the tools reach the parts they read through the accessors
// (the names with parentheses above, and midiFolderPaths()). The editor's
// parts that need no more of the instrument hold one of its small interfaces
// instead: InstrumentSongLink (the song sequencer, its tempi, the standalone
// program link, the preview player), KitPositionQueries (the kit's positions
// and the keys that play them) and InstrumentSettings (what the settings
// window's pages read and write), or its song-track layers (MVSongTrackPlug:
// the settings, the library list and packs, the song track, the MIDI output)
// and its MIDI folders, as a PortablePathConverter where they only convert
// paths. The offline bounce and the test host's bounce command run on
// BounceHost (processing off and on, the loader, the kit's pads and
// positions, renders from silence).
// The song editor's base layer holds SongEditorLink (the window's instrument
// object, the song track, the standalone link and the preview player, the
// MIDI folders).
#pragma once

#include "sampler/AudioRetirer.h"
#include "plugin/BounceHost.h"
#include "plugin/BounceState.h"
#include "plugin/CompoundPreset.h"
#include "plugin/DrumPreview.h"
#include "plugin/DrumProperties.h"
#include "plugin/ArticulationPads.h"
#include "plugin/DrumSlotChooser.h"
#include "plugin/EditorLink.h"
#include "plugin/HostOptions.h"
#include "plugin/RoutingSnapshot.h"
#include "mixer/EffectDSP.h"
#include "plugin/InstrumentPresetHolder.h"
#include "plugin/InstrumentPresets.h"
#include "plugin/InstrumentSettings.h"
#include "plugin/InstrumentSongLink.h"
#include "plugin/LibraryCatalogue.h"
#include "plugin/LibraryPresetLists.h"
#include "plugin/MidiFolderPaths.h"
#include "plugin/MixerSection.h"
#include "plugin/MixerChannelView.h"
#include "foundation/LossReport.h"
#include "plugin/KitHumanize.h"
#include "plugin/KitPositionQueries.h"
#include "kit/LibraryScan.h"
#include "plugin/MV2BaseClass.h"
#include "mixer/MV2DSPProvider.h"
#include "sampledata/MicSet.h"
#include "sampler/PadBack.h"
#include "sampler/PadHolder.h"
#include "midi/MvMidiPlayerListener.h"
#include "foundation/PortableMidiPath.h"
#include "plugin/PresetParamUser.h"
#include "kit/SoundLibrary.h"
#include "plugin/PadSettingPresetHolders.h"
#include "plugin/PositionPresets.h"
#include "plugin/PresetReferences.h"
#include "plugin/ProgramList.h"
#include "plugin/PadVoices.h"
#include "plugin/PercussionSlots.h"
#include "plugin/ProgramNames.h"
#include "plugin/ProjectFile.h"
#include "plugin/RenderAheadClock.h"
#include "plugin/SamplerPresetText.h"
#include "plugin/SettingSwitches.h"
#include "plugin/SongEditorLink.h"
#include "plugin/StereoOutputs.h"
#include "plugin/VendorCodes.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Farray;
class InstrumentSetup;
class MidiPlayer;
class Pad;
class Position;
class PositionPresetRecord;
struct ProgramGroup;
struct AuditionRequests;
struct KitSettingPresets;
struct ClickSounds;
struct MixerReferences;
struct StateTextContext;

class Zod2Idiz : public XPadPlug<MV2BaseClass>,
                 public MvMidiPlayerListener,
                 public AudioClock,
                 public PadLoadOwner,
                 public DrumSlotChooser,
                 public PadVoices,
                 public InstrumentSongLink,
                 public SongEditorLink,
                 public KitPositionQueries,
                 public InstrumentSettings,
                 public BounceHost
{
public:
    static constexpr int32_t kPrograms = 1;
    static constexpr int32_t kVendorVersion = 2210;   // "2.2.1"
    static constexpr int32_t kClickBarKey = 127;      // the first beat of a bar
    static constexpr int32_t kClickBeatKey = 126;

    Zod2Idiz(audioMasterCallback audioMaster, bool mostDerived = true);
    ~Zod2Idiz() override;

    // --- kit operations ------------------------------------------------------------------
    void open() override;
    void process(float** inputs, float** outputs, int32_t frames) override;
    bool getEffectName(char* name) override;
    int32_t getVendorVersion() override { return kVendorVersion; }
    int32_t getMidiKeyName(int32_t channel, MidiKeyName* keyName) override;
    void getParameterName(int32_t index, char* text) override;
    int32_t fxIdle() override;

    // --- the object's own operations -------------------------------------------------------
    void Initialized() override;
    int32_t outputCount() override;
    void render(float** inputs, float** outputs, int32_t frames) override;
    void renderEngine(int32_t frames, bool noEvents, double ratio, int32_t hostFrames) override;
    void pieceRendered(int32_t hostFrames, int32_t engineFrames) override;
    // Logs (error log) what the audio thread dropped since the last idle.
    void reportLosses();
    void engineRestarted() override;
    void renderBlock(int32_t* offset, int32_t frames) override;
    // The kit's mics and the click mics.
    void settleParts() override;
    void audioThreadHeld() override { settleParts(); }
    void midiEvent(int32_t status, int32_t data1, int32_t data2, int32_t deltaFrames) override;
    // The instrument's MIDI event entry for the song sequencer and the groove
    // player: one event played like incoming MIDI (inside the block it goes
    // straight to the sampler).
    void processMidiEvent(int32_t status, int32_t data1, int32_t data2, int32_t frameOffset)
    {
        midiEvent(status, data1 & 0x7F, data2 & 0x7F, frameOffset);
    }
    using Sampler::processMidiEvent;
    void onTransportStarted() override;
    void onTransportStopped() override;
    int32_t GoActiveAction() override;
    int32_t GoUnActiveAction() override;
    void productSuspend() override;
    const char* outputNamePrefix() override { return "MV"; }
    int32_t parameterOverride(int32_t index) override;
    void requestDue(TimedRequest* request) override;
    void muteNotification() override;
    void setMasterVolume(float gain) override;
    float songTrackGain() override;
    MidiLoop* nextLoop() override { return nullptr; }

    // A kit changed from the GUI while processing goes on: the loader is
    // stopped and held until construction ends.
    void GoConstruction();
    void UnGoConstruction();
    bool constructionInProgress() const { return inConstruction != 0; }

    // GUI pad auditions; velocity 0 releases. A hit of a hi-hat trigger pad
    // can name the pedal value (0-127) its DISTRIBUTIONTRIGGER group takes
    // first, on the audio thread.
    void queuePadAudition(Pad* pad, int32_t velocity, int32_t triggerValue = -1);
    // The editor's pads by index; in articulation-pad mode pads 1 to 3 play
    // articulations of three kit positions (ArticulationPads.h).
    bool padNoteOn(int32_t padIndex, int32_t velocity, bool quiet) override
    {
        return articulationPads.padNoteOn(padIndex, velocity, quiet);
    }
    bool padNoteOff(int32_t padIndex, int32_t velocity, bool quiet) override
    {
        return articulationPads.padNoteOff(padIndex, velocity, quiet);
    }
    // The pad of an articulation of a kit position; null when either is missing.
    Pad* positionPad(int32_t position, int32_t articulation)
    {
        return articulationPads.positionPad(position, articulation);
    }
    // The pad of articulation pad 1 to 3 for an articulation; null when the
    // position or the articulation does not exist.
    Pad* articulationPad(int32_t padIndex, int32_t articulation)
    {
        return articulationPads.articulationPad(padIndex, articulation);
    }
    // A note whose layerless pad the editor flashes with every hit (-1: none).
    int32_t secondHitNote() const;
    void setSecondHitNote(int32_t note);
    // The song stopped in the standalone program: the voices of the
    // articulation pads' second and third positions fade out at once.
    void cutArticulationVoices() { articulationPads.cutArticulationVoices(); }
    int32_t voiceCutPendingNow() const;
    void requestStopAudition();
    // The editor stopped the song in the standalone program: the next block
    // cuts the articulation pads' voices (any thread).
    void raiseVoiceCut();
    void clearAudition();
    static int32_t encodePadVelocity(int32_t velocity, int32_t index, bool on)
    {
        return ArticulationPads::encodePadVelocity(velocity, index, on);
    }
    // Answers the velocity; index gets the articulation.
    static int32_t decodePadVelocity(int32_t code, bool on, int32_t* index)
    {
        return ArticulationPads::decodePadVelocity(code, on, index);
    }

    // Stores the tempo in force and tells the mixer's effects.
    void passTempo(float bpm);
    // The instrument's own metronome: switched by the editor's metronome
    // button in a plug-in host (the standalone program clicks itself).
    void setClickEnabled(bool on);
    bool isClickEnabled() const;
    bool clickSoundsLoaded() const;
    const Farray* clickSample(int i) const;
    int32_t scheduledClickKey() const;

    static int32_t outputChannels() { return StereoOutputs::outputChannels(); }
    // Whether the process's database page cache is in place.
    static bool databaseCacheConfigured();

    // --- sound libraries ------------------------------------------------------------
    // Rebuilds the library list and the MIDI packs from the add-on folder;
    // answers the libraries found, not counting a core kit at its root.
    int32_t scanLibraries() { return catalogue->scanLibraries(); }
    // The editor's choice of the add-on folder; "HomePath" keeps it when
    // libraries were found.
    void setLibraryRoot(const std::string& folder);
    // Puts a library in force and rebuilds the kit from it; a negative index
    // selects the default library.
    void selectLibrary(int32_t index) override;
    // The editor's or the host's choice: a library the project named but
    // that is not installed is forgotten, then the library is selected.
    void userSelectsLibrary(int32_t index);
    // A library named by a saved state: selected when installed; otherwise
    // the name is kept for the next save (libraryNameForState) and false
    // is answered.
    bool selectLibraryByName(const std::string& identifier);
    // The identifier a save writes: the missing library's when the project
    // named one, else that of the library in force (empty for none).
    std::string libraryNameForState() const { return catalogue->libraryNameForState(); }
    int32_t defaultLibraryIndex() const { return catalogue->defaultLibraryIndex(); }
    // "MVXE_Voravovo_Edition" is looked up as "MVX2_Marovia2_Modern".
    int32_t findLibrary(std::string_view identifier) const { return catalogue->findLibrary(identifier); }
    std::string libraryDisplayName(int32_t index) const { return catalogue->libraryDisplayName(index); }
    std::string libraryPackKey(int32_t index) const { return catalogue->libraryPackKey(index); }
    bool isVersion2Library(int32_t index) const { return catalogue->isVersion2Library(index); }
    InstrumentSetup* librarySetup(int32_t index) { return catalogue->librarySetup(index, micSet()); }
    int32_t percussionLibraryIndex() const { return catalogue->percussionLibrary; }
    // The kit as the editor's note names and piece lists ask (KitPositionQueries.h).
    int32_t kitPositionCount() const override { return positionCount(); }
    const Position* kitPositionAt(int32_t index) const override { return positionAt(index); }
    const std::vector<PadEntry>* kitPositionArticulations(int32_t index) const override
    {
        return positionArticulations(index);
    }
    const Drum* drumOfKey(int32_t key, int32_t* pad, int32_t* position) const override
    {
        return findPositionForKey(key, pad, position);
    }
    bool playsExtraPercussion() const override { return percussionLibraryIndex() >= 0; }
    int32_t programGroupTotal() const { return catalogue->programGroupCount; }
    bool newerVersionIsNeeded() const { return catalogue->newerVersionNeeded != 0; }
    // GUI thread: the editor's prompt takes the mark once it told the user.
    bool takeNewerVersionMark() { return catalogue->takeNewerVersionMark(); }
    // GUI thread: the library folders the last scan refused, once, for the
    // editor to tell the user (empty when it told of them already).
    std::vector<LibraryRefusal> takeLibraryRefusals() { return catalogue->takeRefusals(); }
    SoundLibrary& getCoreLibrary() { return catalogue->coreLibrary; }

    // --- host programs ---------------------------------------------------------------
    // Program 0 is the signature, program p the name p - 1 of all groups.
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    // The whole name (hosts get it cut to their field); none beyond the list.
    std::optional<std::string> programName(int32_t index) { return programs->programName(index); }
    void setProgram(int32_t program) override;
    int32_t programCount() override;
    void selectProgram(int32_t entry) override;
    bool selectBank(int32_t bank) override;
    void setCurrentProgramEntry(int32_t entry) override { programs->setCurrentProgramEntry(entry); }
    int32_t programNumberOf(int32_t entry) const { return programs->programNumberOf(entry); }
    void requestNamesRebuild() { programs->requestNamesRebuild(); }
    int32_t programListChanges() const { return programs->listChangeCount; }
    int32_t lastProgramKindNow() const { return programs->lastProgramKind; }
    bool lastProgramWasMix() const { return programs->lastProgramIsMix != 0; }
    // What the program loaded last was: 0 its library's name, 1 its sampler
    // preset (empty for a mix), 2 its mix (empty for a sampler preset).
    const std::string& programDescription(int32_t which) const { return programs->programDescription(which); }
    bool inUserPresetMode() const { return programs->userPresetMode != 0; }
    void setUserPresetMode(bool on) { programs->userPresetMode = on ? 1 : 0; }
    // The kit's positions as the drum kit preset writes them, and read back
    // (the state code answers; a mix program keeps the drums through them).
    virtual std::string drumKitStateText() { return presetReferences.drumKitStateText(); }
    virtual void restoreDrumKitState(const std::string& text);
    // A library selection has rebuilt the mixer: the mixer section resets
    // its comparison state and takes the library's default output routing
    // (kitMap) from the new microphones (the mixer-section code answers).
    virtual void libraryRoutingChanged();
    // The user's default project, read when the instrument becomes ready
    // without a state (the project code answers).
    virtual bool loadDefaultProject() { return projectFile.loadDefaultProject(); }
    // A user preset is the instrument's whole state with its library choice
    // (the state code answers).
    virtual void writeUserPreset(TextStream& out);
    virtual bool readUserPreset(RawConfigFile& text);
    // The editor's load of user preset index while processing runs: held
    // outside the audio block, read, the routing rebuilt, resumed. False
    // (nothing loaded) for an index outside the list or when the audio
    // thread did not leave its block.
    bool loadUserPreset(int32_t index);
    InstrumentPresetHolder& userPresetHolder() { return presets_.userPresets; }
    // The eight holders of pad and position settings, in construction order.
    std::array<InstrumentPresetHolder*, 8> settingPresetHolders();

    // --- MIDI folders and portable paths -------------------------------------------
    // The editor's parts that need only these hold the part itself
    // (MidiFolderPaths.h).
    MidiFolderPaths& midiFolderPaths() override { return *midiPaths; }
    const std::string& getMidiLibraryPath() { return midiPaths->getMidiLibraryPath(); }
    const std::string& getUserMidiPath() { return midiPaths->getUserMidiPath(); }
    std::string copyMidiFolder() { return midiPaths->copyMidiFolder(); }
    void clearMidiPathCaches() { midiPaths->clearMidiPathCaches(); }

    // --- settings --------------------------------------------------------------------
    // The settings window's switches (SettingSwitches.h) and what its pages
    // read (InstrumentSettings.h).
    void setTransportStopsAll(bool on) override { settingSwitches.setTransportStopsAll(on); }
    void setMidiInChannel(int32_t channel) override { settingSwitches.setMidiInChannel(channel); }
    bool stopsSongOnHostStop() const override { return hostOptions_.stopSongOnHostStop != 0; }
    int32_t midiInputChannel() const override { return midiInChannel.load(std::memory_order_acquire); }
    bool isMidiOutEnabled() const override { return MVSongTrackPlug::isMidiOutEnabled(); }
    bool isMidiOutAllowed() const override { return MVSongTrackPlug::isMidiOutAllowed(); }
    int32_t getMidiOutState() const override { return MVSongTrackPlug::getMidiOutState(); }
    bool ignoresProgramChanges() const override { return MVSongTrackPlug::ignoresProgramChanges(); }
    void setIgnoreProgramChange(bool ignore) override { MVSongTrackPlug::setIgnoreProgramChange(ignore); }

    // --- e-drums (the settings window): the selected mapping by its position
    // ("None" at 0, then the mappings) and the pedal curve (0-based, -1 none).
    std::optional<std::string_view> getEdrumMappingName(int32_t position) const override
    {
        return eDrumTables.mappingName(position);
    }
    std::optional<std::string_view> getEdrumCurveName(int32_t index) const override
    {
        return eDrumTables.pedalCurveName(index);
    }
    int32_t getEdrumMapping() const override { return eDrumMapIndex.load(std::memory_order_relaxed); }
    int32_t getEdrumCurve() const override { return extraMapIndex.load(std::memory_order_relaxed); }
    // A position or index the tables do not hold selects none.
    void setEdrumMapping(int32_t position) override
    {
        selectMapping(position >= 0 && getEdrumMappingName(position) ? position : 0);
    }
    void setEdrumCurve(int32_t index) override
    {
        selectPedalCurve(index >= 0 && getEdrumCurveName(index) ? index : -1);
    }
    uint32_t memoryLimitMB() const { return micSet().memoryLimitMB(); }
    // The sample memory is over the kit's limit (never without one).
    bool overMemoryLimit() const { return micSet().overMemoryLimit(); }
    // The sample memory the kit's pads will need once loaded (bytes).
    uint64_t kitMemoryNeeded();
    // The song link (InstrumentSongLink.h): what the editor's song, groove
    // and tempo parts ask.
    MidiPlayer* previewPlayer() const override;
    double playbackTempo() override { return getPlaybackTempo(); }
    double sequencerTempo() override { return songTempo(); }
    double fixedSongTempo() override { return songSequencer->getFixedTempo(); }
    MidiProviderBase& sequencer() override { return *songSequencer; }
    SequencerPlug& songSequencerPlug() override { return sequencerPlug; }
    bool songStartsAt120() const override { return hostOptions_.tempoFlag != 0; }
    bool standaloneHost() const override { return hostIsStandalone != 0; }
    bool songPlaybackSuspended() const override { return songTrack && songTrack->isPlaybackSuspended(); }
    void playSongNote(int32_t note, int32_t velocity) override { injectMidiEvent(0x90, note, velocity, 0); }
    // The song editor's base layer (SongEditorLink.h).
    Gorvik& editedPlug() override { return *this; }
    SongMidiTrack* editedSongTrack() override { return songTrack.get(); }
    bool songRestarting() const override
    {
        return songSequencer && songSequencer->restart.load(std::memory_order_relaxed);
    }

    // GUI thread, under the dispatcher lock (the idle thread holds it while it
    // idles): the song sequencer plays the new track from its next block. The
    // old track is retired, and freed only once the audio thread has begun
    // two blocks since, so a block in progress never loses it.
    void adoptSongTrack(std::unique_ptr<SongMidiTrack> track);
    size_t retiredPending() const { return retirer.pending(); }

    // The editor's idle hook and preset-load marks (EditorLink.h): the
    // editor's GUI thread.
    EditorLink& editorLink() { return editorLink_; }
    const EditorLink& editorLink() const { return editorLink_; }
    // The options from the settings and the host (HostOptions.h).
    HostOptions& hostOptions() { return hostOptions_; }
    const HostOptions& hostOptions() const { return hostOptions_; }
    // The mixer's channels as the editor shows them (MixerChannelView.h).
    MixerChannelView& mixerView() { return mixerView_; }
    const MixerChannelView& mixerView() const { return mixerView_; }

    // The preset holders and the 18 preset parameter knobs (InstrumentPresets.h).
    InstrumentPresets& presets() { return presets_; }
    DrumKitPresetHolder& kitPresetHolder() { return presets_.kitPresets; }
    PresetParamUser& presetKnobs() { return presets_.knobs; }

protected:
    // The kit's pads as the processing road uses them (Zod2IdizKit.cpp): play
    // or release a pad with its key, stop its voices, its published key and a
    // text of its last layer, an audition's controller value for its hi-hat
    // trigger, its name (none: empty), and the metronome's click key played
    // on the click sounds.
    Pad* playPad(Pad* pad, int32_t key, int32_t velocity, bool quiet) override;
    Pad* releasePad(Pad* pad, int32_t key, int32_t velocity, bool quiet) override;
    void stopPadVoices(Pad* pad, float fadeSeconds) override;
    virtual int32_t padKey(Pad* pad);
    virtual int32_t padPublishedKey(Pad* pad);
    virtual bool padStatusText(Pad* pad, char* text, size_t size);
    void padTriggerChanged(Pad* pad, int32_t value);
    virtual void playClick(int32_t key);
    // Walks every pad of every library and cuts the voices of those marked.
    virtual void performClean();

public:
    // --- the drum exchange (Zod2IdizExchange.cpp) ------------------------------------------------
    // Puts drum `drum` of library `library` into slot `slot` for kit position
    // (or extra slot) `position`; library -1 empties the slot, a negative slot
    // is the position's own. Answers 0 when the library gives no kit, else 1.
    int32_t exchangeDrum(int32_t position, int32_t library, int32_t drum, int32_t slot) override;
    // Every position plays its own drum again.
    void restoreOwnDrums() override;
    // The drum browser's preview of a drum for a position.
    int32_t setDrumOfLastPosition(int32_t position, int32_t library, int32_t drum);
    // After a change of the caching or memory options: every library's
    // samples are marked and the loader runs.
    void restartLoading();
    // The editor changed the kit (a kit preset, a retry after the memory
    // warning): the samples the kit now needs are marked and loaded.
    void applyKitChange() { restartLoading(); }
    bool isKitLoadHeld() const { return loadingHeld(); }
    // A position's drum: its own (library in force, drum = position, or a
    // negative variant) or one of a library, with a variant. 0 without slots.
    int32_t selectPositionDrum(int32_t position, int32_t library, int32_t drum, int32_t variant) override;
    // The preview slot's drum plays this variant; the row for the velocity is
    // loaded. False when nothing changed or the slot is empty.
    bool setPreview(int32_t variant, int32_t velocity);
    int32_t previewPositionNow() const { return drumPreview.position; }
    // Humanize of every drum: off (0), on (1) or the libraries' own (2).
    int32_t getHumanize() const override { return programs->humanizeLevel; }
    void setHumanize(int32_t level) override { kitHumanize.setHumanize(level); }
    void setHumanizeAll(bool on) { kitHumanize.setHumanizeAll(on); }
    // The reference set of position presets (at every library selection) and
    // the working set (after a sampler preset: what differs from the reference).
    void captureReferencePositionPresets();
    void captureWorkingPositionPresets();
    const std::vector<PositionPresetRecord>& workingPresets() const;
    const std::vector<std::string>& defaultHumanizeTextList() const;

    // --- the kit (Zod2IdizKit.cpp) -------------------------------------------------------------
    // Rebuilds the kit from the setup of the selected library (-1: the mixer only).
    void rebuildKit(int32_t arg);
    // The knob definitions of the library ("knobconf"), after its first
    // sampler preset.
    void readKnobConfiguration();
    // The extra percussion pads' settings as text, and read back.
    std::string percussionStateText() { return percussionSlots.percussionStateText(); }
    void readPercussionState(RawConfigFile& text) { percussionSlots.readPercussionState(text); }
    // The engine state of the kit as the library selection built it.
    const std::string& defaultEngineState() const;
    // The last load pass stopped at the sample memory limit (the error log
    // and the editor were told).
    bool memoryLimitNoted() const { return memoryLimitReached != 0; }
    static constexpr int32_t kMemoryLimitNotification = 7;   // the editor's code for the note
    const MVXNameList& libraryList() const { return libraryNames; }
    bool hasPads() override;
    void stopAllVoicesAll() override;
    void releaseUnusedMicsAll() override;
    bool needsMicCleanupAll() override;
    int32_t initLoadAll() override;
    void loaderPass(Loader* loader) override;
    // Every library's loading stops at the next pad (the sum of the pads
    // told), and may go on again; nothing while a drum exchange runs.
    int32_t abortLoadingAll();
    void clearAbortAll();
    void abandonLoads() override;
    void endAbandonLoads() override;
    PadHolder& clickPadSet();
    // The kit's pad holder hears of load requests, retires through the
    // instrument and logs through the audio thread's log.
    void attachKitPads();
    // The metronome: a click mic and one pad whose layers are the clicks.
    void buildClickPads();

    // AudioClock: what freeing pad data needs of the audio thread.
    uint32_t audioBlocks() const override { return blocksCounted(); }
    bool audioRunning() const override { return isActive(); }
    bool waitForAudioThread() override { return waitForAudioBlock(); }
    // PadLoadOwner: rows wait for the loader (any thread).
    void rowsRequested(PadBack& pad) override;

    // --- offline bounce of pads (OfflineBounce.h) -------------------------------------------
    // Nothing in the product starts a bounce. A tool runs an OfflineBounce
    // (startBounce or startBounceSelection, runBounce, resumeAfterBounce)
    // over what the instrument hands it here (BounceHost.h).
    void stopLoaderThread() override { stopLoader(); }
    void startLoaderThread() override { Loader::start(); }
    void switchProcessingOff() override { GoUnActive(); }
    void switchProcessingOn() override { GoActive(); }
    float hostSampleRate() const override { return getSampleRate(); }
    int32_t hostBlockSize() const override { return getBlockSize(); }
    void setHostSampleRate(float rate) override { setSampleRate(rate); }
    void setHostBlockSize(int32_t frames) override { setBlockSize(frames); }
    Mixer& bounceMixer() override { return getMixer(); }
    double engineRatio() const override { return rateRatio(); }
    const PosHolder& bouncePositions() override { return kitSetup().positions(); }
    Pad* findBouncePad(const std::string& name) const override { return pads().findPadByName(name); }
    Mrv2Editor* bounceEditor() const override { return mrvEditor(); }
    void resetForRender() override;
    void renderOffline(float** outputs, int32_t frames) override { render(nullptr, outputs, frames); }
    // The editor's progress hook (the pad bounce reports its layers).
    void editorProgress(float fraction) override;
    BounceState& bounce() override { return bounceState; }
    const BounceState& bounce() const { return bounceState; }

protected:
    void prepareSlot(XPad& slot) override;
    std::vector<bool> positionMicUsage(int32_t position) const;
    std::vector<Pad*> ownPadsOf(int32_t position) const;
    void buildRelayLinks(int32_t position, XPad& slot);
    void mirrorIfOtherSide(int32_t position, XPad& slot, int32_t library);
    static void setDrumHumanize(Drum& drum, bool on) { KitHumanize::setDrumHumanize(drum, on); }
    void loadPercussionSlots() { percussionSlots.loadPercussionSlots(); }
    static Pad* firstPadOf(const Drum& drum);
    bool loadingHeld() const;
    // Marked rows are loaded: at once, or by the loader thread.
    void startLoading();
    // A host rendering offline (an export, a freeze), or faster than real
    // time without saying so (some hosts' freewheeling export), waits for a
    // load the loader thread is running, as it would had the load begun
    // offline; called before a block of `frames` enters the engine.
    void waitForLoadingWhenRenderingAhead(int32_t frames);
    void reportMemoryLimit();

    // The metronome step of an engine block.
    void scheduleClick(int32_t hostFrames, double ratio);
    uint8_t clickRolling = 0;   // the transport rolled at the last step (audio thread)
    void sendToSampler(int32_t status, int32_t data1, int32_t data2, int32_t deltaFrames, bool record);

    // The metronome's sounds (ClickSounds.h): built at construction, loaded
    // by the loader, played by the audio thread.
    const std::unique_ptr<ClickSounds> clicks;
    // Samples and matrix storage the pads let go of, until the audio thread
    // has moved on.
    AudioRetirer retirer{this};
    LossReport losses;
    // Auditions, voice cut, second-hit note and the metronome's click
    // (AuditionRequests.h): posted by the message thread as single atomics,
    // taken by the audio thread once per block.
    const std::unique_ptr<AuditionRequests> auditions;
    BounceState bounceState;

    // The stereo-outputs question, asked once per process in hosts of the
    // Cakewalk family: a setting takes the place of the dialog.
    void askStereoOutputs() { stereoOutputs.askStereoOutputs(); }
    // (Re)builds the program groups of the libraries found by the scan.
    void buildProgramGroups() { programs->buildProgramGroups(); }
    void rebuildGroup(ProgramGroup& group) { programs->rebuildGroup(group); }
    // The group of the library in force, null when it has none; before gets
    // the names of the groups in front of it.
    const ProgramGroup* groupOfLibrary(int32_t library, int32_t* before) const
    {
        return programs->groupOfLibrary(library, before);
    }
    // Re-reads the sampler presets of the library in force.
    void readSamplerPresets() { libraryPresetLists.readSamplerPresets(); }
    MidiFolders midiFolders() { return midiPaths->midiFolders(); }

    // The core library, what the last library scan found (LibraryCatalogue.h):
    // message thread only.
    const std::unique_ptr<LibraryCatalogue> catalogue;
    // The presets of the kit's pad and position settings and the texts they
    // compare with (KitSettingPresets.h): message thread only.
    const std::unique_ptr<KitSettingPresets> settingPresets;
    // The last load pass stopped at the sample memory limit (message thread).
    uint8_t memoryLimitReached = 0;
    // While the loader runs, tells a host that renders ahead of real time
    // (RenderAheadClock.h): audio thread only.
    RenderAheadClock renderAhead;
    // The preview slot's kit position, velocity and variant (DrumPreview.h):
    // message thread only.
    DrumPreview drumPreview;
    // The host's program list and the humanize level (ProgramList.h): message
    // thread only.
    const std::unique_ptr<ProgramList> programs;
    // What a state text, preset or project read or write keeps
    // (StateTextContext.h): message thread only. Built before the presets,
    // whose combined presets mark it.
    const std::unique_ptr<StateTextContext> stateContext;
    // The user, kit and combined preset holders and the preset knobs
    // (InstrumentPresets.h): message thread; knob values also move on the
    // audio thread, as PresetParamUser allows.
    // The kit holder only keeps drumProperties, built after it; nothing reads it before then.
    InstrumentPresets presets_{[this](TextStream& out) { writeUserPreset(out); },
                               [this](RawConfigFile& text) { return readUserPreset(text); }, drumProperties,
                               settingPresetHolders(), getMixer(), micChannels(), *stateContext,
                               registry(), prototypes()};
    EditorLink editorLink_;
    HostOptions hostOptions_;
    // The mixer's channels as the editor shows them and the state text
    // writes them (MixerChannelView.h): message thread; the editor reads them.
    MixerChannelView mixerView_;

    // The MIDI folders worked out so far (MidiFolderPaths.h): message thread only.
    const std::unique_ptr<MidiFolderPaths> midiPaths;

    // The mixer's effect provider (effect chains), made when the instrument opens.
    std::unique_ptr<MV2DSPProvider> dspProvider;

    static std::string sFavouritesRoot;

    // === the state text, presets, project file and vendor codes ===================
    // (Zod2IdizState.cpp; the parts VendorCodes, ProjectFile, MixerSection,
    //  DrumProperties and SamplerPresetText)
public:
    // The base logs the call and answers the mouse wheel of other hosts; the
    // standalone program's codes are the vendor codes' (VendorCodes.h).
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override
    {
        return vendorCodes.vendorSpecific(Gorvik::vendorSpecific(index, value, ptr, opt), index, value, ptr, opt);
    }
    // The standalone program's codes go out only while it is the host.
    intptr_t sendToStandalone(const char* code, void* ptr, float opt) override
    {
        return vendorCodes.sendToStandalone(code, ptr, opt);
    }
    // The song starts or stops; under the standalone program through its
    // transport ('splp' from the song's position, 'stop').
    void setSongPlaying(bool play) { vendorCodes.setSongPlaying(play); }
    static constexpr size_t kHostTextBound = VendorCodes::kHostTextBound;

    // --- the state text -------------------------------------------------------------
    void writeState(TextStream& out) override;
    bool applyChunk(RawConfigFile& text) override;
    // Checks the whole text first (blocks closed, a version-1 text complete);
    // a text that fails is refused with a log line and nothing is changed.
    // Answers whether the text was read.
    bool parseStateText(RawConfigFile& text);
    int readStateEntry(ReaderContext& ctx);
    bool isStateUnsettled();
    void writeLibraryLine(TextStream& out);

    // --- project file and default project (ProjectFile.h) ----------------------------
    // Written to a temporary file renamed into place; false (with a log line)
    // when it could not be written.
    bool saveProject(const std::string& path) { return projectFile.saveProject(path); }
    bool openProject(const std::string& path) { return projectFile.openProject(path); }
    bool saveDefaultProject() { return projectFile.saveDefaultProject(); }
    std::string defaultProjectPath() const { return ProjectFile::defaultProjectPath(); }
    // The project file's bytes for a state text.
    static std::string projectFileBytes(const std::string& stateText)
    {
        return ProjectFile::projectFileBytes(stateText);
    }

    // --- drum properties ------------------------------------------------------------
    void writeDrumProperties(TextStream& out, bool withExtraSlots)
    {
        drumProperties.writeDrumProperties(out, withExtraSlots);
    }
    void writeExtraSlotProperties(TextStream& out) { drumProperties.writeExtraSlotProperties(out); }
    void writePositionProperties(TextStream& out, int32_t row) { drumProperties.writePositionProperties(out, row); }
    int readDrumProperties(ReaderContext& ctx) { return drumProperties.readDrumProperties(ctx); }
    int readExtraSlotProperties(ReaderContext& ctx) { return drumProperties.readExtraSlotProperties(ctx); }
    int readDrumPropertyLine(ReaderContext& ctx) { return drumProperties.readDrumPropertyLine(ctx); }

    // --- kit presets ----------------------------------------------------------------
    void readKitPresetString(const std::string& text, const char* name)
    {
        drumProperties.readKitPresetString(text, name);
    }

    // --- presets --------------------------------------------------------------------
    void writeSamplerPreset(TextStream& out, int32_t kind) override { samplerPresetText.writeSamplerPreset(out, kind); }
    void writeOldSamplerPreset(TextStream& out) override { samplerPresetText.writeOldSamplerPreset(out); }
    bool applySamplerPreset(RawConfigFile& source) override;
    int readNewSamplerPresetEntry(ReaderContext& ctx) { return samplerPresetText.readNewSamplerPresetEntry(ctx); }
    int readOldSamplerPresetEntry(ReaderContext& ctx) { return samplerPresetText.readOldSamplerPresetEntry(ctx); }
    int readEngineStateEntry(ReaderContext& ctx) { return samplerPresetText.readEngineStateEntry(ctx); }
    void readDefaultEngineState() { samplerPresetText.readDefaultEngineState(); }
    void writePadsBlock(TextStream& out) { samplerPresetText.writePadsBlock(out); }
    void resetPresetSelections() { samplerPresetText.resetPresetSelections(); }
    // The preset lists of a library just selected: kit presets (the earlier
    // generation's as built-in ones, then the user's), the user's mixes, the
    // mixer's "Default" and the library's mixer presets.
    bool setUpPresetLists() { return libraryPresetLists.setUpPresetLists(); }
    // The setup's own pad configuration (the first it names) read into the
    // kit's pad holder when a library is selected; false when it has none or
    // it cannot be read.
    bool readPadConfiguration() { return samplerPresetText.readPadConfiguration(); }
    // The lists of the eight pad and position holders and the combined
    // presets: "Default" first, then the library's combined presets.
    void setUpPadPresetLists() { libraryPresetLists.setUpPadPresetLists(); }
    // Reads a mixer text with load flags and an optional channel mask.
    void readMixerText(RawConfigFile& text, uint8_t flags, const ChannelMask* mask)
    {
        mixerSection.readMixerText(text, flags, mask);
    }
    int readMixerBlock(ReaderContext& ctx, uint8_t flags, const ChannelMask* mask)
    {
        return mixerSection.readMixerBlock(ctx, flags, mask);
    }

    // --- mixer section, references, routing snapshot -----------------------------------
    void writeMixerSection(TextStream& out, bool noRoutes) { mixerSection.writeMixerSection(out, noRoutes); }
    // The references a changed preset is told by (PresetReferences.h).
    void captureMixerDefaults() { presetReferences.captureMixerDefaults(); }
    void updateMultiOutLevels() { mixerSection.updateMultiOutLevels(); }
    void captureUserMixer(std::string& text, std::array<float, 10>* values)
    {
        mixerSection.captureUserMixer(text, values);
    }
    void restoreUserMixer(const std::string* text, const std::array<float, 10>* values)
    {
        mixerSection.restoreUserMixer(text, values);
    }
    void restoreCurrentUserMixer() { mixerSection.restoreCurrentUserMixer(); }
    void captureReference(std::string& text) { presetReferences.captureReference(text); }
    bool isReferenceUnchanged() { return presetReferences.isReferenceUnchanged(); }
    // The mixer channels (128 bits, the mixer's numbering) that preset knob
    // `knob` reaches, and those a channel feeds: the channels its targets
    // name (a send's bus pair, a channel selection, the microphones a kit
    // position's pads play into), then every channel they feed through
    // routes and sends, until no more are added.
    void channelsOfKnob(int32_t knob, ChannelMask& out) { mixerSection.channelsOfKnob(knob, out); }
    void channelsFedBy(int32_t channel, ChannelMask& out) { mixerSection.channelsFedBy(channel, out); }
    void markUserPresetReference() { presetReferences.markUserPresetReference(); }
    void setUserPresetReference(const std::string& presetText) { mixerSection.setUserPresetReference(presetText); }
    void captureKitText(std::string& text) { presetReferences.captureKitText(text); }
    void setKitReference(int32_t index) { presetReferences.setKitReference(index); }
    bool isKitUnchanged() { return presetReferences.isKitUnchanged(); }
    void restoreDefaultHumanize() { presetReferences.restoreDefaultHumanize(); }
    void takeRoutingSnapshot() { mixerSection.takeRoutingSnapshot(); }
    void applyRoutingSnapshot(RoutingSnapshot* snapshot) { mixerSection.applyRoutingSnapshot(snapshot); }
    // The library's default routing (kitMap), rebuilt for every library.
    void rebuildKitMap() { mixerSection.rebuildKitMap(); }
    // Left or right bus meter of a bus pair (0 to 1).
    float busPairLevel(int32_t pair, bool right) { return mixerSection.busPairLevel(pair, right); }
    // The state text's channels: the mask, with every mic channel and every
    // bus pair a mic feeds (routed to an output or not).
    ChannelMask stateChannelMask() { return mixerSection.stateChannelMask(); }

    // The mixer texts, references, saved levels and routing maps the mixer
    // section compares and restores (MixerReferences.h): message thread only.
    const std::unique_ptr<MixerReferences> mixerReferences;
    // The mixer section's operations on the mixer, the channel view and the
    // references (MixerSection.h): message thread only.
    MixerSection mixerSection;
    // The drum properties and the kit preset text (DrumProperties.h):
    // message thread only.
    DrumProperties drumProperties;
    // Sampler presets as text and the default engine state
    // (SamplerPresetText.h): message thread only.
    SamplerPresetText samplerPresetText;
    // Humanize of the kit's drums (KitHumanize.h): message thread only.
    KitHumanize kitHumanize;
    // The editor's pads by index and the articulation pads
    // (ArticulationPads.h): audio thread.
    ArticulationPads articulationPads;
    // The standalone program's vendor codes (VendorCodes.h): message thread.
    VendorCodes vendorCodes;
    // Project files and the default project (ProjectFile.h): message thread.
    ProjectFile projectFile;
    // The preset, kit and mixer references the editor's changed mark is told
    // by (PresetReferences.h): message thread only.
    PresetReferences presetReferences;
    // The preset lists of the library in force (LibraryPresetLists.h):
    // message thread only.
    LibraryPresetLists libraryPresetLists;
    // The extra percussion slots (PercussionSlots.h): message thread only.
    PercussionSlots percussionSlots;
    // The settings window's switches (SettingSwitches.h): message thread.
    SettingSwitches settingSwitches;
    // The stereo-outputs question (StereoOutputs.h): the opening thread.
    StereoOutputs stereoOutputs;
};
