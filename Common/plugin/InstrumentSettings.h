// The instrument's settings as the settings window's pages read and write
// them: the transport stop, the MIDI input channel, the MIDI output and
// program changes, the e-drum mapping and pedal curve, and the humanize. The
// instrument implements it; the editor hands it to the settings window, which
// opens and lives only while the editor has its instrument.
//
// Thread rule: the message thread (the settings window).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

class InstrumentSettings
{
public:
    // The standalone program is the host: it keeps its own transport and MIDI output.
    virtual bool standaloneHost() const = 0;

    // The host's transport stop stops the song ("TransportStopsAll").
    virtual bool stopsSongOnHostStop() const = 0;
    virtual void setTransportStopsAll(bool on) = 0;

    // 0 to 15, or -1 for every channel.
    virtual int32_t midiInputChannel() const = 0;
    virtual void setMidiInChannel(int32_t channel) = 0;
    virtual bool isMidiOutEnabled() const = 0;
    virtual bool isMidiOutAllowed() const = 0;
    // The editor's MIDI-out control: 2 sends nothing.
    virtual int32_t getMidiOutState() const = 0;
    virtual bool ignoresProgramChanges() const = 0;
    virtual void setIgnoreProgramChange(bool ignore) = 0;

    // The e-drum mapping by its position ("None" at 0, then the mappings) and
    // the pedal curve (0-based, -1 none); a name is missing beyond the tables.
    virtual std::optional<std::string_view> getEdrumMappingName(int32_t position) const = 0;
    virtual std::optional<std::string_view> getEdrumCurveName(int32_t index) const = 0;
    virtual int32_t getEdrumMapping() const = 0;
    virtual int32_t getEdrumCurve() const = 0;
    virtual void setEdrumMapping(int32_t position) = 0;
    virtual void setEdrumCurve(int32_t index) = 0;

    // Humanize of every drum: off (0), on (1) or the libraries' own (2).
    virtual int32_t getHumanize() const = 0;
    virtual void setHumanize(int32_t level) = 0;

protected:
    ~InstrumentSettings() = default;
};
